#pragma once

// Windows only, for the tests: starting a program with its standard streams
// as pipes, bytes exactly as they pass.

#include <windows.h>

#include <string>
#include <vector>

struct ProcessRun
{
    DWORD status = ~DWORD(0);
    std::string out;
    std::string err;
};

// Quotes one argument the way CommandLineToArgvW splits it back.
std::wstring QuoteArgument(const std::wstring& argument);

// Runs `program` with `arguments` (UTF-8), feeding it `input`; waits for it.
ProcessRun RunProgram(const std::wstring& program, const std::vector<std::string>& arguments,
                      const std::string& input = {});

// What a console window showed after a program ran in it.
struct ConsoleRun
{
    // False where no console window can be made (Wine without a display).
    bool made = false;
    DWORD status = ~DWORD(0);
    // The window's rows as UTF-8, joined, each as wide as the window, so a
    // line that wrapped reads whole.
    std::string shown;
};

// Runs `program` in a new console window of this process, showing bytes in
// `codePage` (437 for a Western console), with standard output and error
// on the window.
ConsoleRun RunInConsole(const std::wstring& program, const std::vector<std::string>& arguments, UINT codePage);

// A second process that holds a file open until it is destroyed, with the
// given sharing (FILE_SHARE_... flags): the game, in the tests.
class FileHolder
{
public:
    FileHolder(const std::wstring& path, DWORD share);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    // True once the other process has the file open.
    bool Holding() const { return m_holding; }

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_input = nullptr;
    bool m_holding = false;
};

// This test program's own path, for starting helpers that live beside it.
std::wstring ProgramFolder();
