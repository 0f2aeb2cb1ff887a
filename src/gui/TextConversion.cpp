#include "gui/TextConversion.h"

#include <cstdlib>

#include <wx/utils.h>

std::string ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

wxString FromUtf8Lossy(const std::string& text)
{
    const wxString converted = FromUtf8(text);
    if (converted.empty() && !text.empty())
        return wxString::From8BitData(text.data(), text.size());
    return converted;
}

bool ReadPathVariable(const char* name, wxString& value)
{
#ifdef __WINDOWS__
    return wxGetEnv(name, &value);
#else
    // wxGetEnv converts with the C library's locale, which loses every
    // non-ASCII folder name under the "C" locale; paths here are UTF-8.
    const char* raw = std::getenv(name);
    if (!raw)
        return false;
    value = FromUtf8Lossy(raw);
    return true;
#endif
}

std::filesystem::path ToFilePath(const wxString& path)
{
    const std::string utf8 = ToUtf8(path);
    return std::filesystem::u8path(utf8.begin(), utf8.end());
}
