/*
 * Reads one slot record of a save without changing it, and reports the values shown for the slot
 * and every reason the editor could not show it. SummariseSlot treats a null record as an empty
 * object and takes characterKind from costumeParameter. It reads allowR15Mode as a boolean, then
 * passes the record to ThumbnailFromRecord. That function reports "none" or "not a string" itself
 * and hands any thumbnail text to CheckThumbnailText. Only the thumbnail's header is checked
 * unless decodePicture asks for the full decode.
 */
#include "cli/SlotSummary.h"

#include "core/savefile/ThumbnailText.h"

using nlohmann::json;

std::string TypeName(const json& value)
{
    return value.type_name();
}

ThumbnailCheck ThumbnailFromRecord(const CostumeSaveData& data, const json& record)
{
    // find is only called on an object; for any other type `member` is end(), so one test covers a
    // non-object, a missing member and a null member, all reported as "none".
    const auto member = record.is_object() ? record.find(kThumbnailMember) : record.end();
    if (!record.is_object() || member == record.end() || member->is_null()) {
        ThumbnailCheck none;
        none.why = "none";
        return none;
    }
    // The save data is passed because the thumbnail text may be held by the save; an empty result
    // is reported as "not a string".
    const std::optional<std::string_view> text = TextOf(data, *member);
    if (!text) {
        ThumbnailCheck other;
        other.why = "not a string";
        return other;
    }
    return CheckThumbnailText(*text);
}

SlotSummary SummariseSlot(const CostumeSaveData& data, const std::string& name, const json& record,
                          bool decodePicture, ThumbnailPicture* pixels)
{
    SlotSummary summary;
    summary.name = name;

    // The editor's keyed access turns a null record into an object first.
    static const json kEmptyObject = json::object();
    // The static object outlives this call, so the reference stays valid; a null record then has
    // no members, which gives characterKind 0, "allowR15Mode is missing" and no thumbnail.
    const json& view = record.is_null() ? kEmptyObject : record;
    if (!view.is_object()) {
        summary.problems.push_back("record is not an object (it is " + TypeName(record) + ")");
        summary.thumbnailProblem = "none";
        return summary;
    }

    const auto parameters = view.find("costumeParameter");
    if (parameters == view.end() || parameters->is_null()) {
        // A missing or null costumeParameter counts as characterKind 0 and is no problem; a
        // non-object one leaves characterKind empty.
        summary.characterKind = 0;
    } else if (parameters->is_object()) {
        const auto kind = parameters->find("characterKind");
        // json::empty() is true for null, [] and {}, which become 0; any other value, such as 3 or
        // "x", is copied unchanged.
        summary.characterKind = (kind == parameters->end() || kind->empty()) ? json(0) : *kind;
    } else {
        summary.problems.push_back("costumeParameter is not an object (it is " + TypeName(*parameters) + ")");
    }

    const auto flag = view.find("allowR15Mode");
    if (flag == view.end())
        summary.problems.push_back("allowR15Mode is missing");
    else if (!flag->is_boolean())
        summary.problems.push_back("allowR15Mode is not a boolean (it is " + TypeName(*flag) + ")");
    else
        summary.allowR15Mode = flag->get<bool>();

    const ThumbnailCheck thumbnail = ThumbnailFromRecord(data, view);
    summary.thumbnailSize = thumbnail.size;
    summary.thumbnailProblem = thumbnail.why;
    if (thumbnail.why.empty() && decodePicture) {
        std::optional<ThumbnailPicture> decoded = DecodeThumbnailPng(thumbnail, summary.thumbnailProblem);
        // The decoded picture is kept only when the caller passed `pixels`; otherwise it is
        // dropped.
        if (decoded && pixels)
            *pixels = std::move(*decoded);
    }
    // A record without a thumbnail is shown with an empty panel; only a text
    // that should be a picture and is not makes the editor fail.
    if (!summary.thumbnailProblem.empty() && summary.thumbnailProblem != "none" &&
        summary.thumbnailProblem != "not a string")
        summary.problems.push_back("thumbnail is " + summary.thumbnailProblem);
    return summary;
}
