/*
 * Makes the Windows pending copy. The constructor refuses a real folder at the destination and
 * opens the source for shared reading. It copies the source into a WindowsTemporary beside the
 * destination while hashing the bytes, flushes the temporary and closes it. Place moves the
 * temporary over the destination with write-through. `m_held` is set only after every step
 * succeeded, and Place takes it away, so a second Place or a failed copy reports an error instead.
 */
#include "core/files/PendingCopy.h"

#include <vector>

#include "core/files/SafeFileWrite.h"
#include "core/files/SystemPrimitives.h"
#include "core/files/TemporaryFile.h"
#include "core/files/WindowsCalls.h"

namespace fs = std::filesystem;

// Only the temporary is held here; Place addresses the destination by path.
struct PendingCopy::Held
{
    std::unique_ptr<WindowsTemporary> temporary;
};

namespace {
std::string SystemError(const std::string& what, DWORD error)
{
    return what + ": " + ErrorText(error);
}

// Copies `in` from its start into `out` and hashes the bytes on the way, in
// blocks filled whole as the stamps hash a file.
bool CopyAndHash(HANDLE in, HANDLE out, ContentHash& hash, std::uint64_t& copied, DWORD& error)
{
    // The buffer is 1 MiB, and each block is filled completely before it is hashed, so a short
    // ReadFile does not split the hash differently from the stamp's.
    std::vector<char> block(1 << 20);
    for (;;) {
        std::size_t filled = 0;
        while (filled < block.size()) {
            DWORD got = 0;
            if (!::ReadFile(in, block.data() + filled, static_cast<DWORD>(block.size() - filled), &got, nullptr)) {
                error = ::GetLastError();
                return false;
            }
            // Zero bytes read marks the end of the file and ends the block early.
            if (got == 0)
                break;
            filled += got;
        }
        hash.Add(block.data(), filled);
        copied += filled;
        if (filled > 0 && !WriteAllTo(out, std::string_view(block.data(), filled), error))
            return false;
        // A short block means the end. A 2.5 MiB file gives blocks of 1, 1 and 0.5 MiB. An exact 2
        // MiB file ends only after a third, empty block.
        if (filled < block.size())
            return true;
    }
}
} // namespace

PendingCopy::PendingCopy(const fs::path& source, const fs::path& destination) : m_destination(destination)
{
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    const std::string name = destination.filename().u8string();
    if (name.empty()) {
        m_error = "No file name to copy to";
        return;
    }
    // A real folder is refused, but a reparse point such as a link to a folder is not, because
    // Place replaces the entry itself.
    const DWORD existing = ::GetFileAttributesW(SystemPath(destination).c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) &&
        !(existing & FILE_ATTRIBUTE_REPARSE_POINT)) {
        m_error = "Cannot replace " + destination.u8string() + ": Is a directory";
        return;
    }
    const Handle in(OpenSharedForReading(source));
    BY_HANDLE_FILE_INFORMATION before;
    if (!in.Valid() || !::GetFileInformationByHandle(in.Get(), &before)) {
        m_error = SystemError("Cannot read the file to copy", ::GetLastError());
        return;
    }
    // Pipes and devices are not disk files and are refused like folders.
    if ((before.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || ::GetFileType(in.Get()) != FILE_TYPE_DISK) {
        m_error = "Not a regular file: " + source.u8string();
        return;
    }

    // Temporaries left by earlier copies to this name are removed only once they are older than
    // kStaleTemporaryAge seconds.
    RemoveStaleTemporariesIn(folder, name, std::chrono::seconds(kStaleTemporaryAge).count());
    auto held = std::make_unique<Held>();
    held->temporary = std::make_unique<WindowsTemporary>(folder, name);
    WindowsTemporary& temporary = *held->temporary;
    if (!temporary.Valid()) {
        const DWORD error = temporary.Error();
        const SafeWriteResult refused =
            CannotCreate(error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT, ErrorText(error), true);
        m_error = refused.error;
        m_folderRefused = refused.folderRefused;
        return;
    }
    ContentHash hash;
    std::uint64_t copied = 0;
    DWORD error = 0;
    const char* step = nullptr;
    BY_HANDLE_FILE_INFORMATION written{};
    if (!CopyAndHash(in.Get(), temporary.File(), hash, copied, error))
        step = "Cannot copy the file";
    else
        FlushAndMeasure(temporary.File(), written, error, step);
    // A close failure is reported only when no earlier step failed, with the temporary's own error
    // code.
    if (!temporary.Close() && !step)
        error = temporary.Error(), step = "Cannot close the file";
    if (step) {
        m_error = SystemError(step, error);
        return;
    }
    BY_HANDLE_FILE_INFORMATION after;
    // The starting size joins its two halves, so high 1 and low 0 give 4 GiB.
    const std::uint64_t size = (std::uint64_t(before.nFileSizeHigh) << 32) | before.nFileSizeLow;
    // Checks only size and last write time against the start, and that the bytes copied match that
    // size.
    m_whole = ::GetFileInformationByHandle(in.Get(), &after) && after.nFileSizeHigh == before.nFileSizeHigh &&
              after.nFileSizeLow == before.nFileSizeLow &&
              ::CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime) == 0 && copied == size;
    // The stamp describes the source at the start, with the hash of the bytes actually copied.
    m_copied = StampOfInformation(before);
    m_copied.contentHash = hash.Value();
    m_held = std::move(held);
}

PendingCopy::~PendingCopy() = default;

bool PendingCopy::Place(std::string& error)
{
    // Covers a copy that failed, reported with its own error, and a second call after a successful
    // Place.
    if (!m_held) {
        error = m_error.empty() ? "The copy was put in place already" : m_error;
        return false;
    }
    // Whatever happens below, the temporary name goes with this.
    const std::unique_ptr<Held> held = std::move(m_held);
    // The entry at the name is replaced itself, a link included.
    if (!::MoveFileExW(held->temporary->SystemName().c_str(), SystemPath(m_destination).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // After a failed move, dropping `held` on return takes the temporary away.
        error = SystemError("Cannot replace " + m_destination.u8string(), ::GetLastError());
        return false;
    }
    // Keep is reached only once the move succeeded, so dropping `held` does not affect the file
    // now at the destination.
    held->temporary->Keep();
    return true;
}
