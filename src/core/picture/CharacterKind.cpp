#include "core/picture/CharacterKind.h"

void NormaliseCharacterKind(nlohmann::json& record)
{
    nlohmann::json& kind = record["costumeParameter"]["characterKind"];
    if (kind.empty())
        kind = 0;
}

bool PrepareShownRecord(nlohmann::json& record)
{
    // Every check reads through const access, which never adds a member, and
    // throws the same library errors keyed access would have.
    const nlohmann::json& view = record;
    if (!view.is_object())
        (void)view.at("costumeParameter");
    const auto parameters = view.find("costumeParameter");
    if (parameters != view.end() && !parameters->is_null() && !parameters->is_object())
        (void)parameters->at("characterKind");
    static const nlohmann::json missing;
    const auto flag = view.find("allowR15Mode");
    const bool allowR15Mode = (flag == view.end() ? missing : *flag).get<bool>();

    NormaliseCharacterKind(record);
    if (!record.contains("base64ThumbnailImage"))
        record["base64ThumbnailImage"] = nullptr;
    return allowR15Mode;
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
