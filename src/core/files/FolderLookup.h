#pragma once

// Looking through folders that may hold anything (a search through other
// programs' folders): names and file facts only, never opening a file, so
// nothing here reads or blocks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PathFacts
{
    enum class Kind { Missing, Regular, Folder, Other };
    Kind kind = Kind::Missing; // links followed; Missing also when it cannot be looked at
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    // Which file it is: the same pair for every path that reaches it.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// What is at `path`, links followed.
PathFacts LookAt(const std::filesystem::path& path);

// Whether this program may open the file at `path` for reading.
bool MayRead(const std::filesystem::path& path);

// A folder held open, so that many lookups below it do not walk its own path
// again and all of them see the same folder.
class OpenFolder
{
public:
    // Links followed; not open when `path` is no folder or cannot be read.
    explicit OpenFolder(const std::filesystem::path& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The folder itself.
    PathFacts Facts() const;
    // The names of at most maxNames entries that are, or may be, folders
    // (plain files are left out when the listing tells; "." and ".." always),
    // in the system's order.
    std::vector<std::string> FolderNames(std::size_t maxNames) const;
    // What is at `relative` below the folder, links followed.
    PathFacts LookAt(const std::filesystem::path& relative) const;

private:
    int m_fd = -1;
};
