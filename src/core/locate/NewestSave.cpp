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

std::string ShownName(const std::filesystem::path& name)
{
    return CutForDisplay(SlotLabel(name.u8string()), kShownPathBytes);
}

// Where a save is, short enough that two fit on a status line beside a
// reason: "Steam prefix 4711 in ~/.local/share/Steam", "Wine prefix ~/.wine,
// user alice"; the whole path for anything else.
std::string Where(const std::filesystem::path& save, const HomeEnvironment& environment)
{
    std::filesystem::path user = save;
    for (int i = 0; i < 5; ++i) // AppData/LocalLow/Brightfen/Thornvale/costume.sav
        user = user.parent_path();
    const std::filesystem::path users = user.parent_path();
    const std::filesystem::path prefix = users.parent_path().parent_path();
    if (users.filename() != "users" || users.parent_path().filename() != "drive_c")
        return Shown(save, environment);
    const std::filesystem::path compatdata = prefix.parent_path().parent_path();
    if (prefix.filename() == "pfx" && compatdata.filename() == "compatdata")
        return "Steam prefix " + ShownName(prefix.parent_path().filename()) + " in " +
               Shown(compatdata.parent_path().parent_path(), environment);
    return "Wine prefix " + Shown(prefix, environment) + ", user " + ShownName(user.filename());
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
    const std::string failed = choice.unreadable ? Where(choice.newestUnreadable, environment) : std::string();
    if (!choice.loaded) {
        if (choice.found == 1)
            return "The save in " + failed + " could not be read: " + why;
        return "None of the " + std::to_string(choice.found) + " saves found could be read; the newest, in " +
               failed + ": " + why;
    }
    if (choice.unreadable == 0) {
        const std::string opened = Shown(choice.opened, environment);
        return choice.found == 1 ? "Opened the save found at " + opened
                                 : "Opened the newest of " + std::to_string(choice.found) + " saves found: " + opened;
    }
    const std::string opened = Where(choice.opened, environment);
    if (choice.unreadable == 1)
        return "Opened the save in " + opened + ". The newer one in " + failed + " could not be read: " + why;
    return "Opened the save in " + opened + ". " + std::to_string(choice.unreadable) +
           " newer saves could not be read; the newest, in " + failed + ": " + why;
}
