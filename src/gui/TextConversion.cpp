/*
 * Converts text between wxString, UTF-8 std::string and filesystem paths. FromUtf8Lossy falls back
 * from the strict UTF-8 reading for byte strings that are not valid UTF-8, and path environment
 * variables go through it.
 */
#include "gui/TextConversion.h"

#include <cstdlib>

#include <wx/utils.h>

#include "core/files/Environment.h"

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
    // An empty result from a non-empty input means the bytes were not valid UTF-8, so each byte is
    // taken as one character instead.
    if (converted.empty() && !text.empty())
        return wxString::From8BitData(text.data(), text.size());
    return converted;
}

bool ReadPathVariable(const char* name, wxString& value)
{
    // Not wxGetEnv: it converts with the C library's locale, which loses
    // every non-ASCII folder name under the "C" locale.
    std::string raw;
    if (!ReadEnvironmentVariable(name, raw))
        return false;
    value = FromUtf8Lossy(raw);
    return true;
}

std::filesystem::path ToFilePath(const wxString& path)
{
    const std::string utf8 = ToUtf8(path);
    return std::filesystem::u8path(utf8.begin(), utf8.end());
}
