#pragma once

// The JSON library's own parser as the reference for the editor's parse, and
// a description of a value that spells out the kind of every number (the
// library's == holds 1 unsigned, 1 signed and 1.0 equal).

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/savefile/SaveFile.h"

// The library's parser with the nesting limit as a callback.
inline nlohmann::json ReferenceParse(const std::string& text)
{
    const nlohmann::json::parser_callback_t limitDepth = [](int depth, nlohmann::json::parse_event_t,
                                                            nlohmann::json&) {
        if (depth > kMaxJsonDepth)
            throw std::runtime_error("JSON nesting is deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return true;
    };
    return nlohmann::json::parse(text, limitDepth, true, false);
}

inline void DescribeJson(const nlohmann::json& value, std::string& out)
{
    using nlohmann::json;
    switch (value.type()) {
    case json::value_t::object:
        out += '{';
        for (const auto& member : value.items()) {
            out += json(member.key()).dump() + ':';
            DescribeJson(member.value(), out);
            out += ',';
        }
        out += '}';
        break;
    case json::value_t::array:
        out += '[';
        for (const json& element : value) {
            DescribeJson(element, out);
            out += ',';
        }
        out += ']';
        break;
    default:
        out += std::string(value.type_name()) + '/' + std::to_string(static_cast<int>(value.type())) + ':' +
               value.dump();
    }
}

inline std::string DescribeJson(const nlohmann::json& value)
{
    std::string out;
    DescribeJson(value, out);
    return out;
}

// "value " + description, or the exception's kind and text.
inline std::string ParseOutcome(const std::string& text, nlohmann::json (*parse)(const std::string&))
{
    try {
        return "value " + DescribeJson(parse(text));
    } catch (const nlohmann::json::parse_error& error) {
        return std::string("parse_error ") + error.what();
    } catch (const std::exception& error) {
        return std::string("error ") + error.what();
    }
}
