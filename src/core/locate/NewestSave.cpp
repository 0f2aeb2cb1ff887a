#include "core/locate/NewestSave.h"

#include <utility>

#include "core/savefile/SlotNaming.h"

namespace {

// A status line holds one line that someone reads at a glance.
constexpr std::size_t kShownPathBytes = 300;
constexpr std::size_t kShownReasonBytes = 200;

std::string Shown(const std::filesystem::path& path, const HomeEnvironment& environment)
{
    return CutForDisplay(SlotLabel(PathForDisplay(path, environment)), kShownPathBytes);
}

} // namespace

SaveChoice LoadNewestSave(const std::vector<FoundSave>& saves)
{
    SaveChoice choice;
    choice.found = saves.size();
    std::size_t loads = 0;
    for (const FoundSave& save : saves) {
        std::string why = save.problem;
        if (why.empty()) {
            if (loads == kMaxSaveLoads)
                break;
            ++loads;
            if (auto loaded = LoadCostumeSave(save.path, why)) {
                choice.loaded = std::move(loaded);
                choice.opened = save.path;
                break;
            }
        }
        if (choice.unreadable++ == 0) {
            choice.newestUnreadable = save.path;
            choice.why = why;
        }
    }
    return choice;
}

std::string DescribeSaveChoice(const SaveChoice& choice, const HomeEnvironment& environment)
{
    if (choice.found == 0)
        return "No save file was found. Use File > Open to choose costume.sav.";
    const std::string why = CutForDisplay(SlotLabel(choice.why), kShownReasonBytes);
    if (!choice.loaded) {
        if (choice.found == 1)
            return "The save found at " + Shown(choice.newestUnreadable, environment) + " could not be read: " + why;
        return "None of the " + std::to_string(choice.found) + " saves found could be read; the newest, " +
               Shown(choice.newestUnreadable, environment) + ": " + why;
    }
    const std::string opened = Shown(choice.opened, environment);
    if (choice.unreadable == 0)
        return choice.found == 1 ? "Opened the save found at " + opened
                                 : "Opened the newest of " + std::to_string(choice.found) + " saves found: " + opened;
    const std::string newer = Shown(choice.newestUnreadable, environment);
    if (choice.unreadable == 1)
        return "Opened " + opened + ". The newer save " + newer + " could not be read: " + why;
    return "Opened " + opened + ". " + std::to_string(choice.unreadable) +
           " newer saves could not be read; the newest, " + newer + ": " + why;
}
