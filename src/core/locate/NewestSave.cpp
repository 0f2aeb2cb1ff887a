#include "core/locate/NewestSave.h"

#include <utility>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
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

namespace {

bool IsJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Why the file cannot be a save, from its first bytes alone: the outer layer
// is a JSON object, so after an optional byte order mark and white space
// comes "{". Empty when it may be one (white space alone says nothing yet).
std::string RefusalFromStart(const std::filesystem::path& path)
{
    std::string start, why;
    if (!ReadFileStart(path, kSaveStartBytes, start, &why))
        return why;
    std::size_t at = start.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < start.size() && IsJsonSpace(start[at]))
        ++at;
    if (at == start.size() || start[at] == '{')
        return std::string();
    return std::string(kIncorrectDataFormat) + ": the file does not begin as a save file does";
}

} // namespace

SaveChoice LoadNewestSave(const std::vector<FoundSave>& saves, std::chrono::milliseconds readTime)
{
    SaveChoice choice;
    choice.found = saves.size();
    const auto end = std::chrono::steady_clock::now() + readTime;
    std::size_t loads = 0;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const FoundSave& save = saves[i];
        std::string why = save.problem;
        bool tooSlow = false;
        if (why.empty())
            why = RefusalFromStart(save.path);
        if (why.empty()) {
            if (loads == kMaxSaveLoads)
                break;
            ++loads;
            // Half of the time left, so that an older save still gets its
            // turn; all of it for the last that may be read.
            const auto now = std::chrono::steady_clock::now();
            const bool last = loads == kMaxSaveLoads || i + 1 == saves.size();
            ReadDeadline deadline;
            deadline.at = last || now >= end ? end : now + (end - now) / 2;
            LoadProblem problem;
            if (auto loaded = LoadCostumeSave(save.path, problem, deadline)) {
                choice.loaded = std::move(loaded);
                choice.opened = save.path;
                break;
            }
            why = problem.OneLine();
            tooSlow = deadline.passed;
        }
        if (choice.unreadable++ == 0) {
            choice.newestUnreadable = save.path;
            choice.why = why;
            choice.newestTooSlow = tooSlow;
        }
    }
    return choice;
}

std::string DescribeSaveChoice(const SaveChoice& choice, const HomeEnvironment& environment)
{
    if (choice.found == 0)
        return "No save file was found. Use File > Open to choose costume.sav.";
    const std::string why = choice.newestTooSlow ? std::string("it was skipped as too slow to read")
                                                 : CutForDisplay(SlotLabel(choice.why), kShownReasonBytes);
    const std::string failed = choice.unreadable ? Where(choice.newestUnreadable, environment) : std::string();
    if (!choice.loaded) {
        if (choice.found == 1 && choice.newestTooSlow)
            return "The save in " + failed + " was skipped as too slow to read. Use File > Open to choose it.";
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
    if (choice.unreadable == 1 && choice.newestTooSlow)
        return "Opened the save in " + opened + ". The newer one in " + failed + " was skipped as too slow to read.";
    if (choice.unreadable == 1)
        return "Opened the save in " + opened + ". The newer one in " + failed + " could not be read: " + why;
    return "Opened the save in " + opened + ". " + std::to_string(choice.unreadable) +
           " newer saves could not be read; the newest, in " + failed + ": " + why;
}
