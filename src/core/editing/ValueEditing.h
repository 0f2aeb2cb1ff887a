#pragma once

// The value editor's rules, free of any window: which values can be edited,
// the text the value box shows for them, what Enter makes of a typed text,
// and the walk from a tree item's labels to the value it stands for.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/editing/ValueKind.h"

// How a stored value is edited; nothing for null, objects and arrays, which
// the editor never writes.
std::optional<ValueKind> EditableValueKind(const nlohmann::json& value);

// The text the value box shows for an editable value: integers exactly, reals
// in the real text form, booleans as 1 or 0, strings as they are (UTF-8,
// without quotes).
std::string ShownValueText(const nlohmann::json& value);

// The value box holds at most this many characters (a GTK text entry's
// limit); a longer string is shown cut and is not edited in the box. Laying
// out a string of megabytes would also hold the window for seconds.
inline constexpr std::size_t kMaxValueBoxCharacters = 65535;
// How much of such a string the box shows, in bytes of its visible text.
inline constexpr std::size_t kCutValueBytes = 4000;

// What the value box shows for an editable value, and whether it is edited
// there.
struct ValueBoxText
{
    std::string text;
    bool editable = true;
};

// ShownValueText, editable, for every value up to kMaxValueBoxCharacters
// characters. A longer string shows its start (VisibleText, cut after
// kCutValueBytes), its size and why it is not edited here:
// "abc… (52,428,800 bytes: too long to edit in this box)". The long string
// is never copied whole.
ValueBoxText ValueBoxContent(const nlohmann::json& value);

// The label of a scalar's value item in the parameter tree: its JSON text with
// control characters made visible, cut after kMessageLength bytes
// (VisibleText). A long string is not written out whole to make it.
std::string ValueItemLabel(const nlohmann::json& value);

// A count with a comma between each group of three digits: 52,428,800.
std::string GroupedNumber(std::size_t number);

// "%.14f" with trailing zeros dropped, keeping at least one decimal
// (0.5, 2.0, 0.33333333333333). Always "." as the decimal separator.
std::string RealText(double value);

// The value Enter writes over `stored` for `text`, or nothing when Enter must
// change nothing: `stored` is not of `kind` (or not editable), the text is
// exactly `shownText` (the text that stands for the stored value, so showing
// 1e-20 as 0.0 never rounds it), or the text does not read as that kind.
// Integers: a stored value inside the signed 32-bit range takes only that
// range and comes back signed; a stored value outside it takes any integer
// from -2^63 to 2^64-1, unsigned when not negative. Booleans read a signed
// 32-bit integer and are true above 0. Reals must be finite.
std::optional<nlohmann::json> EnteredValue(const nlohmann::json& stored, ValueKind kind,
                                           const std::string& shownText, const std::string& text);

// The label of a value item after an edit: the shown text of the value, its
// control characters made visible (VisibleText).
std::string EditedLabel(const nlohmann::json& value);

// Follows member keys from the parameters down. Never adds a member: a missing
// key, or a key asked of an array or a scalar, throws the JSON library's error.
nlohmann::json& FindParameterNode(nlohmann::json& parameters, const std::vector<std::string>& path);
const nlohmann::json& FindParameterNode(const nlohmann::json& parameters, const std::vector<std::string>& path);
