/*
 * Runs child processes for the Windows tests. RunProgram connects standard input, output and error
 * to anonymous pipes and gathers the output as raw bytes. RunInConsole runs a program on a newly
 * allocated console and reads back the text the window shows. FileHolder starts hold_file.exe
 * beside the test program and waits for its "held" reply. Each builds its command line with
 * QuoteArgument, turning UTF-8 arguments into UTF-16 with Wide. After starting a child, the parent
 * closes its copies of the child's pipe ends, so its own reads reach end of file when the child
 * exits.
 */
#include "windows/WindowsProcess.h"

#include <thread>

namespace {
std::wstring Wide(const std::string& text)
{
    // The first call only measures; the second fills a string of that length; empty text gives an
    // empty result.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string ReadAllFrom(HANDLE pipe)
{
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

void MakePipe(HANDLE& read, HANDLE& write, bool childReads)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    ::CreatePipe(&read, &write, &inherit, 0);
    ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// Starts `commandLine` without a window, its standard handles the given
// (inheritable) ones; the caller closes its copies of them.
bool StartProcess(std::wstring commandLine, HANDLE input, HANDLE output, HANDLE error, PROCESS_INFORMATION& process)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    // bInheritHandles is TRUE so the child gets the standard handles; CREATE_NO_WINDOW keeps it
    // off any console.
    return ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &process);
}
} // namespace

std::wstring QuoteArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows; before a quote they are doubled plus
        // one. Example: a\"b becomes "a\\\"b".
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

ProcessRun RunProgram(const std::wstring& program, const std::vector<std::string>& arguments, const std::string& input)
{
    ProcessRun run;
    std::wstring commandLine = QuoteArgument(program);
    for (const std::string& argument : arguments)
        commandLine += L" " + QuoteArgument(Wide(argument));
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    MakePipe(inRead, inWrite, true);
    MakePipe(outRead, outWrite, false);
    MakePipe(errRead, errWrite, false);
    PROCESS_INFORMATION process{};
    const bool started = StartProcess(commandLine, inRead, outWrite, errWrite, process);
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (started) {
        // Input is written and closed on its own thread, and standard error is read on another, so
        // a full pipe on one stream cannot stall the others.
        std::thread feeder([&] {
            DWORD written = 0;
            if (!input.empty())
                ::WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
            ::CloseHandle(inWrite);
        });
        std::thread errors([&] { run.err = ReadAllFrom(errRead); });
        // Standard output is read here until the child's write ends close, then both threads are
        // joined before waiting on the process.
        run.out = ReadAllFrom(outRead);
        errors.join();
        feeder.join();
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &run.status);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    } else {
        ::CloseHandle(inWrite);
    }
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return run;
}

ConsoleRun RunInConsole(const std::wstring& program, const std::vector<std::string>& arguments, UINT codePage)
{
    ConsoleRun run;
    ::FreeConsole();
    // Detaching from any current console first lets AllocConsole make a new one.
    if (!::AllocConsole())
        return run;
    ::SetConsoleOutputCP(codePage);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // CONOUT$ is opened inheritable so the child can get it as its standard output and error.
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode)) {
        run.made = true;
        std::wstring commandLine = QuoteArgument(program);
        for (const std::string& argument : arguments)
            commandLine += L" " + QuoteArgument(Wide(argument));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = console;
        startup.hStdError = console;
        PROCESS_INFORMATION process{};
        // No creation flags: the program shares this process's console.
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process)) {
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::GetExitCodeProcess(process.hProcess, &run.status);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
        }
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (::GetConsoleScreenBufferInfo(console, &info)) {
            // Each row is read at the full buffer width, from row 0 to the cursor's row, so text
            // that wrapped reads as one piece.
            std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
            for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
                DWORD got = 0;
                ::ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &got);
                // Only the got characters actually read are converted, first measuring and then
                // filling.
                const int length = ::WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(got), nullptr, 0,
                                                         nullptr, nullptr);
                std::string text(static_cast<std::size_t>(length), '\0');
                ::WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(got), text.data(), length, nullptr,
                                      nullptr);
                run.shown += text;
            }
        }
    }
    if (console != INVALID_HANDLE_VALUE)
        ::CloseHandle(console);
    ::FreeConsole();
    return run;
}

std::wstring ProgramFolder()
{
    std::wstring path(32768, L'\0');
    // Resizing to the returned length trims the buffer; find_last_of then drops the file name and
    // keeps the folder.
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/"));
}

FileHolder::FileHolder(const std::wstring& path, DWORD share)
{
    HANDLE inRead, outRead, outWrite;
    // m_input keeps the write end of the child's standard input; closing it in the destructor
    // tells the child to let go.
    MakePipe(inRead, m_input, true);
    MakePipe(outRead, outWrite, false);
    const std::wstring commandLine = QuoteArgument(ProgramFolder() + L"\\hold_file.exe") + L" " +
                                     QuoteArgument(path) + L" " + std::to_wstring(share);
    // Standard output and error share one pipe, so any error text would also reach the read below.
    const bool started = StartProcess(commandLine, inRead, outWrite, outWrite, m_process);
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    if (started) {
        char answer[5] = {};
        DWORD got = 0;
        // Exactly four bytes are read into a zeroed five-byte buffer so it compares as a C string;
        // a child that fails to open the file exits, and the read finds end of file.
        m_holding = ::ReadFile(outRead, answer, 4, &got, nullptr) && got == 4 && std::string(answer) == "held";
    }
    ::CloseHandle(outRead);
}

FileHolder::~FileHolder()
{
    // Its standard input closing is the sign to let go.
    ::CloseHandle(m_input);
    // Waits up to 10 seconds for the child to exit before closing the handles.
    if (m_process.hProcess) {
        ::WaitForSingleObject(m_process.hProcess, 10000);
        ::CloseHandle(m_process.hProcess);
        ::CloseHandle(m_process.hThread);
    }
}
