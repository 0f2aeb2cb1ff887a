#include "core/savefile/LoadCostumeSave.h"

#include <exception>
#include <utility>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"

std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, std::string& why)
{
    why.clear();
    try {
        LoadedCostumeSave save;
        std::string text;
        if (!ReadFileBytes(path, text, &why, kMaxFileBytes, &save.stamp)) {
            why = CutForDisplay(why);
            return std::nullopt;
        }
        nlohmann::json outer;
        std::string parserSays;
        try {
            outer = ParseJsonText(std::move(text));
        } catch (const std::exception& error) {
            // Refused below as not being the outer document; the parser's
            // reason follows.
            parserSays = error.what();
            outer = nullptr;
        }
        if (const auto refusal = FindRefusal(outer)) {
            why = CutForDisplay(parserSays.empty() ? *refusal : *refusal + ": " + parserSays);
            return std::nullopt;
        }
        save.data = DecodeCostumeSaveData(std::move(outer));
        save.slotNames = SlotNames(save.data.dictionary);
        return save;
    } catch (const std::exception& error) {
        why = CutForDisplay(error.what());
    } catch (...) {
        why = "an unknown error";
    }
    return std::nullopt;
}
