#include "core/files/WindowsCalls.h"

#include <cerrno>
#include <algorithm>

// Two passes: the first call, with no buffer, returns the wide length, and the second fills a
// string of exactly that length. A failed measure (0) yields an empty string.
std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The same two passes as WideFromUtf8, the other way; the length counts bytes, so L"é" measures 2.
std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                              nullptr);
    return narrow;
}

std::wstring SystemPath(const std::filesystem::path& path)
{
    std::wstring wide = path.wstring();
    // The "\\?\" form takes back slashes only, so forward slashes are swapped first.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0)
        return wide;
    // GetFullPathNameW resolves "." and "..", which the prefix would not.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // When no full path can be had, the path goes back without the prefix rather than failing.
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    // The first call counted the terminator, so a good result is shorter than `needed`; anything
    // else is treated as failure.
    if (length == 0 || length >= needed)
        return wide;
    full.resize(length);
    // A device ("\\.\NUL") or an already extended path stays as it is.
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    // A network path "\\server\share\x" becomes "\\?\UNC\server\share\x"; "C:\a\..\b", resolved
    // above to "C:\b", becomes "\\?\C:\b".
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Two errors get fixed wording. The rest come from FormatMessageW with the trailing ".\r\n"
// trimmed, so "Access is denied.\r\n" becomes "Access is denied"; a code with no message reads
// "Windows error " and its number.
std::string ErrorText(DWORD error)
{
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "File exists";
    case ERROR_SHARING_VIOLATION:
        return "The file is in use by another program";
    default:
        break;
    }
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length && buffer ? Utf8FromWide(std::wstring_view(buffer, length)) : std::string();
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate `buffer`, so LocalFree releases it
    // whatever the conversion gave.
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(error);
    return text;
}

std::int64_t NanosecondsSinceEpoch(const FILETIME& time)
{
    const std::int64_t ticks =
        static_cast<std::int64_t>((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    // The offset is subtracted before scaling to nanoseconds; one tick past 1970 gives 100.
    return (ticks - kTicksFrom1601To1970) * 100;
}

FileStamp StampOfInformation(const BY_HANDLE_FILE_INFORMATION& info)
{
    FileStamp stamp;
    stamp.present = true;
    stamp.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedNanoseconds = NanosecondsSinceEpoch(info.ftLastWriteTime);
    return stamp;
}

bool FlushAndMeasure(HANDLE file, BY_HANDLE_FILE_INFORMATION& written, DWORD& error, const char*& step)
{
    // The flush comes first, so the size and time read back belong to the data on disk; `step` is
    // set only on failure.
    if (!::FlushFileBuffers(file))
        step = "Cannot flush the file to disk";
    else if (!::GetFileInformationByHandle(file, &written))
        step = "Cannot read the file's status";
    else
        return true;
    // Assigning `step` makes no system call, so GetLastError still holds the failing call's code.
    error = ::GetLastError();
    return false;
}

bool Handle::Close()
{
    if (!Valid())
        return true;
    // The handle is marked invalid even when CloseHandle fails, so the destructor after an
    // explicit Close never closes it twice.
    const bool closed = ::CloseHandle(m_handle) != 0;
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
}

HANDLE OpenSharedForReading(const std::filesystem::path& path, DWORD flags)
{
    // The raw HANDLE is returned, INVALID_HANDLE_VALUE on failure; the caller owns it and must
    // close it, for instance through a Handle.
    return ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

bool WriteAllTo(HANDLE file, std::string_view bytes, DWORD& error)
{
    while (!bytes.empty()) {
        // WriteFile takes a DWORD count, so the bytes go in chunks of at most 1 << 24 bytes; a 40
        // MiB buffer takes three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        // A short write moves on by what was written, and the loop asks for the rest.
        bytes.remove_prefix(written);
    }
    return true;
}

std::wstring SystemPathOfHandle(HANDLE handle)
{
    std::wstring path(512, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        // When the path fits, the call returns its length without the terminator; when it does
        // not, it returns the size needed with it. A 600-character path first returns 601, the
        // string grows to 602, and the next attempt fits.
        const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
    return {};
}

namespace {
ReplaceFileStandIn::Call& StandInCall()
{
    // One slot for the whole process, made on first use; while it is empty, the real ReplaceFileW
    // runs.
    static ReplaceFileStandIn::Call call;
    return call;
}
} // namespace

BOOL ReplaceFileAtName(const std::wstring& replaced, const std::wstring& replacement)
{
    if (StandInCall())
        return StandInCall()(replaced, replacement);
    return ::ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr);
}

ReplaceFileStandIn::ReplaceFileStandIn(Call call) : m_previous(std::move(StandInCall()))
{
    StandInCall() = std::move(call);
}

ReplaceFileStandIn::~ReplaceFileStandIn()
{
    StandInCall() = std::move(m_previous);
}

int ErrnoFromError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DISK_FULL:
        return ENOSPC;
    // Any error not listed maps to EIO.
    default:
        return EIO;
    }
}
