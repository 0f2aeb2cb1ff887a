/*
 * Place works the same on both systems: it takes the prepared temporary file, lets the caller's
 * beforeReplace hook cancel the write, hands the file to PutAtName and fills in the result.
 */
#include "core/files/NoFollowWrite.h"

#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"

PreparedFile::~PreparedFile() = default;

SafeWriteResult PreparedFile::Place(AtName mode, const SafeWriteOptions& options)
{
    SafeWriteResult result;
    if (!m_temporary) {
        // A second Place, or one after a failed prepare, finds no temporary and reports the saved
        // reason instead.
        result.error = m_error.empty() ? "The file was already placed" : m_error;
        return result;
    }
    // Whatever happens below, the temporary name goes with this object.
    const std::unique_ptr<TemporaryFile> temporary = std::move(m_temporary);
    // A hook that returns false cancels the write, and ok stays false.
    if (options.beforeReplace && !options.beforeReplace()) {
        result.cancelled = true;
        return result;
    }
    if (!PutAtName(m_folderFd, *temporary, m_name, mode, result.error))
        return result;
    result.replaced = true;
    result.ok = true;
    result.stamp = m_stamp;
    return result;
}
