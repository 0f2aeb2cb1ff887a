#include "core/savefile/SaveFileOuter.h"

#include <future>
#include <string_view>
#include <system_error>

#include <simdjson.h>

#include "core/json/JsonStringCharacters.h"

using nlohmann::json;

namespace {

// The outer layer of a save file exactly as the game and the editor write
// it: the costume key and one string that fills nearly the whole text.
constexpr std::string_view kSaveOuterOpening = R"({"keys":["costume"],"values":[")";
constexpr std::string_view kSaveOuterEnding = R"("]})";

} // namespace

std::optional<json> ParseSaveFileOuter(std::string& text)
{
    if (text.size() < kSaveOuterOpening.size() + kSaveOuterEnding.size() ||
        text.compare(0, kSaveOuterOpening.size(), kSaveOuterOpening) != 0 ||
        text.compare(text.size() - kSaveOuterEnding.size(), kSaveOuterEnding.size(), kSaveOuterEnding) != 0)
        return std::nullopt;
    const char* begin = text.data() + kSaveOuterOpening.size();
    const char* close = text.data() + text.size() - kSaveOuterEnding.size();
    const std::size_t length = static_cast<std::size_t>(close - begin);
    // UTF-8 is checked on a second thread meanwhile: both checks only read,
    // and each takes as long as reading the whole text from memory.
    std::future<bool> utf8;
    try {
        utf8 = std::async(std::launch::async, [begin, length] { return simdjson::validate_utf8(begin, length); });
    } catch (const std::system_error&) {
        utf8 = std::async(std::launch::deferred, [begin, length] { return simdjson::validate_utf8(begin, length); });
    }
    // A quote would end the string early; a control character is refused.
    const bool plain = CheckStringCharacters(begin, close);
    if (!utf8.get() || !plain)
        return std::nullopt;

    json result = json::object();
    result["keys"] = json::array({"costume"});
    result["values"] = json::array({TakeResolved(text, begin, close)});
    return result;
}
