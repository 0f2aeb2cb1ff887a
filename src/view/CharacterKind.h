#pragma once

#include <nlohmann/json.hpp>

// A costume's characterKind that is missing, null or an empty container counts
// as the integer 0. Uses keyed access, so a record or costumeParameter that is
// null becomes an object, and one of another type throws the library's error.
void NormaliseCharacterKind(nlohmann::json& record);

// Throws exactly what NormaliseCharacterKind would throw for the record, but
// leaves the record as it is: for views that must not change what they show.
void CheckCharacterKindRule(const nlohmann::json& record);
