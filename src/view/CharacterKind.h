#pragma once

#include <nlohmann/json.hpp>

// A costume's characterKind that is missing, null or an empty container counts
// as the integer 0. Uses keyed access, so a record or costumeParameter that is
// null becomes an object, and one of another type throws the library's error.
void NormaliseCharacterKind(nlohmann::json& record);
