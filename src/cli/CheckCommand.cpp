#include "cli/CheckCommand.h"

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/SlotSummary.h"
#include "core/savefile/SaveFile.h"

using nlohmann::json;

namespace {

struct CheckResult
{
    LoadStatus status = LoadStatus::Unreadable;
    std::vector<std::string> errors; // why it cannot be read, or what the parser said
    std::string refusal;             // the verdict on a refused file
    std::size_t slotCount = 0;
    std::vector<SlotSummary> troubled; // slots the editor would fail to show
};

CheckResult CheckFile(const CommandContext& context)
{
    CheckResult result;
    LoadedFile file = LoadSaveFile(std::filesystem::u8path(context.call.positional.at(0)), context.options.input);
    result.status = file.status;
    if (file.status == LoadStatus::Refused) {
        // The last message is the verdict; any before it say what the parser found.
        result.refusal = file.messages.back();
        file.messages.pop_back();
    }
    result.errors = std::move(file.messages);
    if (file.status != LoadStatus::Loaded)
        return result;
    const json& dictionary = file.data.dictionary;
    for (const std::string& name : SlotNames(dictionary)) {
        ++result.slotCount;
        SlotSummary slot = SummariseSlot(file.data, name, dictionary.at(name), /*decodePicture=*/true);
        if (!slot.problems.empty())
            result.troubled.push_back(std::move(slot));
    }
    return result;
}

int ExitStatus(const CheckResult& result)
{
    if (result.status != LoadStatus::Loaded)
        return kExitFailed;
    return result.troubled.empty() ? kExitOk : kExitWarnings;
}

// One object: "status" ("ok", "warnings", "refused", "unreadable"), "errors",
// "refusal" (null unless refused), "slotCount" (null unless loaded) and
// "slots": the slots with problems, each {"name", "problems"} as list --json
// gives them.
json CheckJson(const CheckResult& result)
{
    const char* status = result.status == LoadStatus::Unreadable ? "unreadable"
                         : result.status == LoadStatus::Refused  ? "refused"
                         : result.troubled.empty()               ? "ok"
                                                                 : "warnings";
    json slots = json::array();
    for (const SlotSummary& slot : result.troubled)
        slots.push_back({{"name", slot.name}, {"problems", slot.problems}});
    json document = json::object();
    document["status"] = status;
    document["errors"] = result.errors;
    document["refusal"] = result.status == LoadStatus::Refused ? json(result.refusal) : json();
    document["slotCount"] = result.status == LoadStatus::Loaded ? json(result.slotCount) : json();
    document["slots"] = std::move(slots);
    return document;
}

} // namespace

int RunCheck(const CommandContext& context)
{
    const CheckResult result = CheckFile(context);

    // Errors and refusals go to standard error in both forms; the report itself
    // (the warnings and the verdict of a file that loads) to standard output.
    for (const std::string& error : result.errors)
        context.err << (result.status == LoadStatus::Unreadable ? std::string(kProgram) + ": " : "Error: ") << error
                    << '\n';
    if (result.status == LoadStatus::Refused)
        context.err << "Refused: " << result.refusal << '\n';

    if (context.call.Has("--json")) {
        context.out << CheckJson(result).dump(2, ' ', false, json::error_handler_t::replace) << '\n';
        return ExitStatus(result);
    }
    if (result.status != LoadStatus::Loaded)
        return kExitFailed;
    for (const SlotSummary& slot : result.troubled)
        for (const std::string& problem : slot.problems)
            context.out << "Warning: slot " << Shown(slot.name) << ": " << problem << '\n';
    if (!result.troubled.empty())
        context.out << "Loads with warnings: the editor cannot show " << result.troubled.size() << " of "
                    << result.slotCount << " slots\n";
    else
        context.out << "OK: " << result.slotCount << (result.slotCount == 1 ? " slot\n" : " slots\n");
    return ExitStatus(result);
}
