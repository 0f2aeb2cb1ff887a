#pragma once

// A folder looked up once and then held open: every file made through it
// lands in that folder, whatever its path comes to name later (another
// program may rename it and put a link in its place while files are written).

#include <filesystem>
#include <string>
#include <system_error>

class HeldFolder
{
public:
    enum class Status
    {
        Open,
        Missing,    // nothing at the path (or a link to nothing)
        NotAFolder, // something else is there
        Failed,     // see Error()
    };

    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Opens the folder at `path`; a link the user named there is followed,
    // this once.
    Status Open(const std::filesystem::path& path);
    // Makes the folder at `path` and opens it; what is at the path by then
    // is never followed as a link.
    Status Create(const std::filesystem::path& path);

    int Fd() const { return m_fd; }
    int Error() const { return m_error; }
    // Why it failed, in the system's own words.
    std::string Reason() const { return m_reason.empty() ? std::generic_category().message(m_error) : m_reason; }

    // Something (even a link to nothing) is at `name` in the folder.
    bool Occupied(const std::string& name) const;
    // Makes the names created in the folder durable; false with `error`.
    bool Flush(int& error) const;

private:
    Status Opened(int fd);

    int m_fd = -1;
    int m_error = 0;
    // The system's text where its error has no errno of the same words
    // (Windows).
    std::string m_reason;
};
