#include "view/CharacterKind.h"

void NormaliseCharacterKind(nlohmann::json& record)
{
    nlohmann::json& kind = record["costumeParameter"]["characterKind"];
    if (kind.empty())
        kind = 0;
}
