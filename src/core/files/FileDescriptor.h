#pragma once

#include <filesystem>

// A file descriptor that is closed on every way out.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Opens a file for reading without blocking (a plain open of a named pipe waits
// for a writer); the caller refuses what fstat says is not a regular file.
// Returns a negative value, with errno set, when the file cannot be opened.
int OpenForReadingWithoutBlocking(const std::filesystem::path& path);
