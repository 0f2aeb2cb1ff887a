/*
 * Pulls library paths out of Steam's libraryfolders.vdf with a small tokenizer and a flat loop
 * that tracks brace depth instead of building a tree. ReadSteamLibraryFolders reads the file,
 * capped at kMaxLibraryFoldersBytes. ParseLibraryFolderPaths takes the tokens as key/value pairs,
 * and Keep filters and deduplicates the values it chooses.
 */
#include "core/locate/SteamLibraryFolders.h"

#include <cctype>

#include "core/files/FileBytes.h"

namespace {

constexpr int kMaxDepth = 32;

enum class TokenKind { String, Open, Close, End, Bad };

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
};

// Quoted strings (with \\, \", \n and \t escapes), bare words, braces, and
// // comments; a [$CONDITION] after a value is skipped like a comment.
class Tokenizer
{
public:
    // Only a reference is kept, so the text must outlive the tokenizer.
    explicit Tokenizer(const std::string& text) : m_text(text) {}

    Token Next()
    {
        SkipSpaceAndComments();
        if (m_pos >= m_text.size())
            return {TokenKind::End, {}};
        const char c = m_text[m_pos];
        if (c == '{' || c == '}') {
            ++m_pos;
            return {c == '{' ? TokenKind::Open : TokenKind::Close, {}};
        }
        if (c == '"')
            return Quoted();
        // A bare word ends at white space, a brace or a quote, so a"b gives the word a and then a
        // quoted string.
        Token word{TokenKind::String, {}};
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != '{' &&
               m_text[m_pos] != '}' && m_text[m_pos] != '"')
            word.text += m_text[m_pos++];
        return word;
    }

private:
    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    void SkipSpaceAndComments()
    {
        for (;;) {
            while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
                ++m_pos;
            // m_pos may equal the size here; compare accepts that position and reports a mismatch.
            if (m_text.compare(m_pos, 2, "//") == 0) {
                const auto end = m_text.find('\n', m_pos);
                m_pos = end == std::string::npos ? m_text.size() : end;
            } else if (m_pos < m_text.size() && m_text[m_pos] == '[') {
                const auto end = m_text.find(']', m_pos);
                // An unclosed '[' uses up the rest of the text, so Next returns End. The outer
                // loop lets space, comments and conditions follow one another in any order.
                m_pos = end == std::string::npos ? m_text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    Token Quoted()
    {
        Token token{TokenKind::String, {}};
        ++m_pos;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return token;
            if (c == '\\' && m_pos < m_text.size()) {
                const char escaped = m_text[m_pos++];
                c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            }
            token.text += c;
        }
        // A string with no closing quote is Bad, which stops the parse.
        return {TokenKind::Bad, {}};
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    // Only a is folded to lower case, so b must be given in lower case.
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return i == a.size() && !b[i];
}

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void Keep(const std::string& path, std::vector<std::string>& paths)
{
    // Refused are paths past the cap of kMaxSteamLibraries, empty or relative paths, paths longer
    // than kMaxLibraryPathBytes, and paths holding a NUL.
    if (paths.size() >= kMaxSteamLibraries || path.empty() || path.front() != '/' ||
        path.size() > kMaxLibraryPathBytes || path.find('\0') != std::string::npos)
        return;
    // A linear scan is enough for at most kMaxSteamLibraries entries.
    for (const std::string& known : paths)
        if (known == path)
            return;
    paths.push_back(path);
}

} // namespace

std::vector<std::string> ParseLibraryFolderPaths(const std::string& text)
{
    Tokenizer tokens(text);
    std::vector<std::string> paths;
    int depth = 0;
    for (;;) {
        Token key = tokens.Next();
        if (key.kind == TokenKind::End)
            break;
        if (key.kind == TokenKind::Close) {
            // A closing brace with no open block is out of place, so reading stops.
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (key.kind != TokenKind::String)
            break;
        Token value = tokens.Next();
        if (value.kind == TokenKind::Open) {
            if (++depth > kMaxDepth)
                break;
            continue;
        }
        if (value.kind != TokenKind::String)
            break;
        // In "libraryfolders" { "0" { "path" "/x" } } the path sits at depth 2 and is kept. In the
        // older "LibraryFolders" { "1" "/mnt/g" } the numbered key sits at depth 1.
        if (depth >= 1 && EqualsIgnoringCase(key.text, "path"))
            Keep(value.text, paths);
        else if (depth == 1 && AllDigits(key.text))
            Keep(value.text, paths);
    }
    return paths;
}

std::vector<std::filesystem::path> ReadSteamLibraryFolders(const std::filesystem::path& steamRoot)
{
    std::string text;
    if (!ReadFileBytes(steamRoot / "steamapps" / "libraryfolders.vdf", text, nullptr, kMaxLibraryFoldersBytes))
        return {};
    std::vector<std::filesystem::path> folders;
    for (const std::string& path : ParseLibraryFolderPaths(text))
        folders.push_back(std::filesystem::u8path(path));
    return folders;
}
