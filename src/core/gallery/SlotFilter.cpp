#include "core/gallery/SlotFilter.h"

#include <utility>

namespace {

void AppendFolded(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.append(text);
    for (std::size_t i = start; i < out.size(); ++i) {
        const char c = out[i];
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
}

void AppendScalar(std::string& out, const nlohmann::json& value)
{
    out += '\n';
    if (value.is_string())
        AppendFolded(out, value.get_ref<const std::string&>());
    else
        AppendFolded(out, value.dump()); // a scalar: dump does not recurse
}

} // namespace

std::string FoldCase(std::string_view text)
{
    std::string folded;
    AppendFolded(folded, text);
    return folded;
}

std::string SlotSearchText(std::string_view name, const nlohmann::json* record)
{
    std::string text;
    AppendFolded(text, name);
    if (record == nullptr || !record->is_object())
        return text;
    const auto parameters = record->find("costumeParameter");
    if (parameters == record->end() || !parameters->is_structured())
        return text;

    std::vector<const nlohmann::json*> pending{&*parameters};
    while (!pending.empty()) {
        const nlohmann::json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) {
            for (auto member = node->begin(); member != node->end(); ++member) {
                text += '\n';
                AppendFolded(text, member.key());
                if (member->is_structured())
                    pending.push_back(&*member);
                else
                    AppendScalar(text, *member);
            }
        } else if (node->is_array()) {
            for (const nlohmann::json& element : *node) {
                if (element.is_structured())
                    pending.push_back(&element);
                else
                    AppendScalar(text, element);
            }
        }
    }
    return text;
}

void SlotFilterIndex::Build(const std::vector<std::string>& keys, const nlohmann::json& dictionary)
{
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    const bool object = dictionary.is_object();
    for (const std::string& key : keys) {
        const nlohmann::json* record = nullptr;
        if (object) {
            const auto found = dictionary.find(key);
            if (found != dictionary.end())
                record = &*found;
        }
        texts.push_back(SlotSearchText(key, record));
    }
    m_texts = std::move(texts);
    m_built = true;
}

void SlotFilterIndex::Reset()
{
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_built = false;
}

std::vector<int> SlotFilterIndex::Matching(std::string_view text) const
{
    const std::string needle = FoldCase(text);
    std::vector<int> positions;
    positions.reserve(m_texts.size());
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        if (needle.empty() || m_texts[i].find(needle) != std::string::npos)
            positions.push_back(static_cast<int>(i));
    return positions;
}
