/*
 * Keeps a HANDLE in an integer field. The constructor rules out folders by their attributes, opens
 * the file shared and accepts only a disk file whose information can be read, storing a message
 * otherwise. Read makes one ReadFile call, and the destructor closes a real handle.
 */
#include <algorithm>

#include "core/files/SystemPrimitives.h"
#include "core/files/WindowsCalls.h"

ReadingFile::ReadingFile(const std::filesystem::path& path, const std::string& name)
    : m_handle(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))
{
    // A folder cannot be opened as a file; say what it is instead.
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        m_error = "Cannot read " + name + ": it is a folder, not a regular file";
        return;
    }
    const HANDLE file = OpenSharedForReading(path);
    m_handle = reinterpret_cast<std::intptr_t>(file);
    BY_HANDLE_FILE_INFORMATION info;
    // Both INVALID_HANDLE_VALUE and null count as failure, here and in the destructor.
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        m_error = "Cannot open " + name + ": " + ErrorText(::GetLastError());
    else if (::GetFileType(file) != FILE_TYPE_DISK)
        m_error = "Cannot read " + name + ": it is a device, not a regular file";
    else if (!::GetFileInformationByHandle(file, &info))
        m_error = "Cannot read " + name + ": " + ErrorText(::GetLastError());
    else
        m_measured = StampOfInformation(info);
}

ReadingFile::~ReadingFile()
{
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    if (file != INVALID_HANDLE_VALUE && file != nullptr)
        ::CloseHandle(file);
}

std::int64_t ReadingFile::Read(char* into, std::size_t want, std::string& reason)
{
    DWORD got = 0;
    // ReadFile takes a DWORD count, so a larger request is capped and the caller sees a short
    // read. Success with zero bytes is end of file.
    if (!::ReadFile(reinterpret_cast<HANDLE>(m_handle), into, static_cast<DWORD>(std::min<std::size_t>(want, MAXDWORD)),
                    &got, nullptr)) {
        reason = ErrorText(::GetLastError());
        return -1;
    }
    return got;
}
