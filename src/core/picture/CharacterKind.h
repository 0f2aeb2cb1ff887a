#pragma once

#include <nlohmann/json.hpp>

// A costume's characterKind that is missing, null or an empty container counts
// as the integer 0. Uses keyed access, so a record or costumeParameter that is
// null becomes an object, and one of another type throws the library's error.
void NormaliseCharacterKind(nlohmann::json& record);

// Readies a record for the main view and returns its allowR15Mode. A record
// that cannot be shown (not an object, costumeParameter neither an object nor
// null, allowR15Mode not a boolean) throws the JSON library's error and is left
// exactly as it was. One that can is changed only as showing it always has:
// its characterKind normalised, and base64ThumbnailImage added as null when
// missing, so the next save writes the same members for it every time.
bool PrepareShownRecord(nlohmann::json& record);

// Throws exactly what NormaliseCharacterKind would throw for the record, but
// leaves the record as it is: for views that must not change what they show.
void CheckCharacterKindRule(const nlohmann::json& record);
