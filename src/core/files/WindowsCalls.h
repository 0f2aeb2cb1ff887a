#pragma once

// Windows only (included by the *Windows.cpp files): the program's UTF-8
// paths at the system's UTF-16 boundary, handles closed on every way out,
// and the system's reasons as text.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/files/FileStamp.h"

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The path as the wide calls take it: absolute, back slashes, with the
// "\\?\" prefix so that no 260-character limit applies.
std::wstring SystemPath(const std::filesystem::path& path);

// The system's reason for `error`, one line of UTF-8; a few read as the
// POSIX build words them ("File exists"), which callers show.
std::string ErrorText(DWORD error);

// Nanoseconds since 1970 from a FILETIME (100 ns ticks since 1601).
std::int64_t NanosecondsSinceEpoch(const FILETIME& time);

// A stamp's size and time from a file's information; which file it is and
// its content are left unknown.
FileStamp StampOfInformation(const BY_HANDLE_FILE_INFORMATION& info);

// A handle that is closed on every way out.
class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    bool Close();
    void Reset(HANDLE handle)
    {
        Close();
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// Opens an existing file to read, sharing read, write and delete with
// everyone (the game may open, write or replace its file meanwhile).
// `flags` adds to FILE_FLAG_... (FILE_FLAG_OPEN_REPARSE_POINT, say).
HANDLE OpenSharedForReading(const std::filesystem::path& path, DWORD flags = 0);

// Writes all of `bytes`; false with `error` set.
bool WriteAllTo(HANDLE file, std::string_view bytes, DWORD& error);

// Flushes a file just written through `file` to disk and reads its
// information into `written`; false with `error` set and `step` naming what
// failed.
bool FlushAndMeasure(HANDLE file, BY_HANDLE_FILE_INFORMATION& written, DWORD& error, const char*& step);

// A save's temporary file beside its target, ".<target name>.<number>.tmp"
// as on Linux, created new (never through anything already at that name).
// While its writer holds it open, deleting it is refused to everyone else:
// that is how a later save tells a killed save's leftover from a live one.
// Removed on every way out unless kept.
class WindowsTemporary
{
public:
    WindowsTemporary(const std::filesystem::path& folder, const std::string& targetName);
    ~WindowsTemporary();
    WindowsTemporary(const WindowsTemporary&) = delete;
    WindowsTemporary& operator=(const WindowsTemporary&) = delete;

    HANDLE File() const { return m_file.Get(); }
    bool Valid() const { return m_file.Valid(); }
    DWORD Error() const { return m_error; }
    const std::wstring& SystemName() const { return m_path; }
    // Closes the file; false with the reason in Error().
    bool Close();
    // The file now lives under another name: leave it.
    void Keep() { m_kept = true; }

private:
    Handle m_file;
    std::wstring m_path;
    DWORD m_error = 0;
    bool m_kept = false;
};

// Removes the leftovers of killed saves of `targetName` from `folder`: regular
// files (never a link or junction), not changed for `olderThan` seconds, that
// no live writer holds. Returns how many went.
int RemoveStaleTemporariesIn(const std::filesystem::path& folder, const std::string& targetName,
                             std::int64_t olderThanSeconds);

// The path of the file or folder open as `handle` (links resolved), in the
// "\\?\" form; empty with the error in GetLastError() when it cannot be had.
std::wstring SystemPathOfHandle(HANDLE handle);

// ReplaceFileW as the safe writer calls it: no backup name, merge errors
// ignored. While a ReplaceFileStandIn lives, its call is made instead: the
// Windows tests fail it on purpose the ways Windows can fail it, leaving the
// files as Windows would. One thread only.
BOOL ReplaceFileAtName(const std::wstring& replaced, const std::wstring& replacement);

class ReplaceFileStandIn
{
public:
    using Call = std::function<BOOL(const std::wstring& replaced, const std::wstring& replacement)>;
    explicit ReplaceFileStandIn(Call call);
    ~ReplaceFileStandIn();
    ReplaceFileStandIn(const ReplaceFileStandIn&) = delete;
    ReplaceFileStandIn& operator=(const ReplaceFileStandIn&) = delete;

private:
    Call m_previous;
};

// The nearest errno for a Windows error, for callers that word errnos.
int ErrnoFromError(DWORD error);
