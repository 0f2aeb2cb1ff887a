#pragma once

// The gallery's filter: which slots hold a typed text in their name or in
// their parameters, ignoring case.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Unicode case folding of every code point (utf8proc's, without
// normalisation), so "Élodie" and "éLODIE" fold alike. Bytes that are not
// valid UTF-8 stay as they are.
std::string FoldCase(std::string_view text);

// What the filter looks through for one slot, case folded: its name, then
// every key and every scalar value of the record's costumeParameter (a
// string by its content, any other value by its JSON text as the parameter
// tree shows it: a number in its shortest form, a whole real with ".0"), one
// per line. The thumbnail and the other members of the
// record are not searched. A record that is not an object, or parameters
// that are missing or not a container, add nothing. Walks the parameters
// without recursion, so any depth is safe.
std::string SlotSearchText(std::string_view name, const nlohmann::json* record);
// The same, appended to `text`.
void AppendSlotSearchText(std::string& text, std::string_view name, const nlohmann::json* record);

// The search texts of a document's slots in list order, and the slots that
// hold a text.
class SlotFilterIndex
{
public:
    // Takes the search text of each listed key's record (a key that names no
    // record adds only its name).
    void Build(const std::vector<std::string>& keys, const nlohmann::json& dictionary);
    // Marks the texts out of date (their memory is kept for the next build).
    void Reset();
    bool IsBuilt() const { return m_built; }

    // The positions in list order of the slots whose name or parameters
    // contain `text`, ignoring case; every position for an empty text; none
    // while the texts are out of date.
    std::vector<int> Matching(std::string_view text) const;

private:
    // The search texts one after another, and where each slot's ends.
    std::string m_text;
    std::vector<std::size_t> m_ends;
    bool m_built = false;
};
