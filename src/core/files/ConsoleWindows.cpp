#include "core/files/Console.h"

#include "core/files/WindowsCalls.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // argv is in the ANSI code page, which cannot hold every name: the
    // UTF-16 command line can.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

void UseBinaryStandardStreams()
{
    ::_setmode(_fileno(stdin), _O_BINARY);
    ::_setmode(_fileno(stdout), _O_BINARY);
    ::_setmode(_fileno(stderr), _O_BINARY);
}

bool StandardOutputIsTerminal()
{
    return ::_isatty(_fileno(stdout)) != 0;
}

bool StandardErrorIsTerminal()
{
    return ::_isatty(_fileno(stderr)) != 0;
}
