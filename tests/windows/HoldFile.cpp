// A stand-in for the game in the Windows tests: opens the file named by its
// first argument with the sharing its second argument gives (FILE_SHARE_...
// flags as a number), says "held", and keeps it open until its standard input
// closes.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 64;
    const DWORD share = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD count = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held", 4, &count, nullptr);
    char byte;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count > 0) {
    }
    ::CloseHandle(file);
    return 0;
}
