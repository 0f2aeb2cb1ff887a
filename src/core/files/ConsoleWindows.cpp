#include "core/files/Console.h"

#include "core/files/WindowsCalls.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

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

namespace {
bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

// How many bytes at the end of `text` begin a UTF-8 sequence whose other
// bytes have not come yet.
std::size_t UnfinishedTail(const char* text, std::size_t size)
{
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// A stream's bytes, taken as UTF-8, written to a console as UTF-16 text. A
// character split between two writes is held back until it is whole; bytes
// that are not UTF-8 show as U+FFFD.
class ConsoleText : public std::streambuf
{
public:
    explicit ConsoleText(HANDLE console) : m_console(console) { setp(m_buffer, m_buffer + sizeof m_buffer); }

protected:
    int_type overflow(int_type c) override
    {
        if (!Flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Flush() ? 0 : -1; }

private:
    bool Flush()
    {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t tail = UnfinishedTail(pbase(), size);
        const bool written = Write(std::string_view(pbase(), size - tail));
        std::memmove(m_buffer, pbase() + (size - tail), tail);
        setp(m_buffer, m_buffer + sizeof m_buffer);
        pbump(static_cast<int>(tail));
        return written;
    }

    bool Write(std::string_view text) const
    {
        const std::wstring wide = WideFromUtf8(text);
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            // Both halves of a surrogate pair in one call.
            if (done + chunk < wide.size() && chunk > 1 && IS_HIGH_SURROGATE(wide[done + chunk - 1]))
                --chunk;
            DWORD written = 0;
            if (!::WriteConsoleW(m_console, wide.data() + done, chunk, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
        return true;
    }

    HANDLE m_console;
    char m_buffer[4096];
};

void WriteAsText(DWORD which, std::ostream& stream)
{
    const HANDLE handle = ::GetStdHandle(which);
    if (!IsConsole(handle))
        return;
    stream.flush();
    // Never deleted: the stream may still be flushed as the program ends.
    stream.rdbuf(new ConsoleText(handle));
}
} // namespace

void WriteConsolesAsText()
{
    WriteAsText(STD_OUTPUT_HANDLE, std::cout);
    WriteAsText(STD_ERROR_HANDLE, std::cerr);
}

// A console window; _isatty would also take the NUL device for one.
bool StandardOutputIsTerminal()
{
    return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
}

bool StandardErrorIsTerminal()
{
    return IsConsole(::GetStdHandle(STD_ERROR_HANDLE));
}
