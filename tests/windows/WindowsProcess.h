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
