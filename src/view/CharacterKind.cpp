#include "view/CharacterKind.h"

void NormaliseCharacterKind(nlohmann::json& record)
{
    nlohmann::json& kind = record["costumeParameter"]["characterKind"];
    if (kind.empty())
        kind = 0;
}

void CheckCharacterKindRule(const nlohmann::json& record)
{
    // Only the types on the way to characterKind decide whether the rule
    // throws, so a probe of empty values of those types fails the same way
    // without copying the record.
    nlohmann::json probe(record.type());
    if (record.is_object()) {
        const auto parameters = record.find("costumeParameter");
        if (parameters != record.end())
            probe["costumeParameter"] = nlohmann::json(parameters->type());
    }
    NormaliseCharacterKind(probe);
}
