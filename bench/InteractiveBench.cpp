// Times the commands a player uses on a big wardrobe through the real window
// handlers: showing a slot, Add, Remove, moving a slot, editing a value and a
// transfer. Needs a display (run under xvfb-run); not a test.
//
//   cmake --build build --target interactive_bench
//   NO_AT_BRIDGE=1 xvfb-run -a build/interactive_bench SAVEFILE [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/treectrl.h>
#include <wx/wx.h>

#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/LoadCostumeSave.h"
#include "gui/FileDialogs.h"
#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
#include "gui/SlotListBox.h"
#include "support/Fixtures.h"

#include "WindowDriving.h"

namespace {
using Clock = std::chrono::steady_clock;


// Only the work call is timed, while prepare runs before each run outside the timed span, so setup
// such as selecting a row is not counted. After sorting, times[size / 2] is the median (the eighth
// of 15 runs), front the fastest and back the slowest, printed as one Markdown table row. It
// expects runs of at least 1.
void Report(const char* name, int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("| %s | %.2f | %.2f | %.2f | %d |\n", name, times[times.size() / 2], times.front(), times.back(),
                runs);
}

// Walks every descendant depth first, not just direct children, and appends each window that casts
// to Control in the order the walk meets them; main relies on that order when it takes lists[0] as
// the slot list and lists[1] as the import list.
template <class Control>
void FindAll(wxWindow* parent, std::vector<Control*>& found)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            found.push_back(control);
        FindAll(child, found);
    }
}

// A value of a top-level member (a leaf two levels below the root): a value
// the player can edit whatever the member holds.
wxTreeItemId TopLevelValue(wxTreeCtrl* tree)
{
    const wxTreeItemId root = tree->GetRootItem();
    wxTreeItemIdValue memberCookie;
    // Only the first child of each member is looked at: it is returned if it is a leaf, and the
    // member is skipped if that child has children of its own or if there is no child.
    for (wxTreeItemId member = tree->GetFirstChild(root, memberCookie); member.IsOk();
         member = tree->GetNextChild(root, memberCookie)) {
        wxTreeItemIdValue valueCookie;
        const wxTreeItemId value = tree->GetFirstChild(member, valueCookie);
        if (value.IsOk() && !tree->ItemHasChildren(value))
            return value;
    }
    // An invalid id makes main print a placeholder row instead of timing edits.
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SAVEFILE [runs]\n", argv[0]);
        return 2;
    }
    // Made absolute so that the symlink created in the temporary folder points at this file
    // whatever the working directory is.
    const std::filesystem::path saveFile = std::filesystem::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    // The app is driven by hand rather than by a main loop: wxEntryStart and CallOnInit set it up,
    // and the handlers below are called directly.
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    // Answers modal dialogs in code and counts them; its answer is switched for the bulk Remove,
    // and its count is reported at the end.
    ReportDialogs dialogs;
    dialogs.Register();

    TempDir dir;
    // The real save file is linked into a profile folder inside the temporary directory, and
    // USERPROFILE points there, so the window finds this file under that profile.
    std::filesystem::create_directories(dir.Path() / "AppData/LocalLow/Brightfen/Thornvale");
    std::filesystem::create_symlink(saveFile, dir.Path() / "AppData/LocalLow/Brightfen/Thornvale/costume.sav");
    wxSetEnv("USERPROFILE", dir.Path().string());
    // Recent files go to the temporary folder, not the user's settings.
    wxSetEnv("XDG_CONFIG_HOME", dir.Path().string());

    auto* frame = new MainFrame(kWindowTitle);
    frame->SetClientSize(1000, 800);
    frame->Show();
    std::vector<wxListBox*> lists;
    std::vector<wxTreeCtrl*> trees;
    std::vector<wxTextCtrl*> texts;
    FindAll(frame, lists);
    FindAll(frame, trees);
    FindAll(frame, texts);
    // Buttons are found by their visible label, so a changed label makes the bench stop with
    // "controls not found".
    wxWindow* add = wxWindow::FindWindowByLabel("Add", frame);
    wxWindow* remove = wxWindow::FindWindowByLabel("Remove", frame);
    wxWindow* up = wxWindow::FindWindowByLabel(wxString(wxUniChar(0x2191)), frame);
    wxWindow* down = wxWindow::FindWindowByLabel(wxString(wxUniChar(0x2193)), frame);
    wxWindow* openImport = wxWindow::FindWindowByLabel("Open costume.sav to import from", frame);
    wxWindow* transfer = wxWindow::FindWindowByLabel("<<", frame);
    if (lists.size() < 2 || trees.empty() || texts.empty() || !add || !remove || !up || !down || !openImport ||
        !transfer) {
        std::fprintf(stderr, "controls not found\n");
        return 1;
    }
    wxListBox* slots = lists[0];
    wxListBox* imports = lists[1];
    wxTreeCtrl* tree = trees[0];
    // The last text control found is taken as the value box.
    wxTextCtrl* value = texts.back();
    const int count = static_cast<int>(slots->GetCount());
    const int middle = count / 2;

    const wxString importPath = wxString::FromUTF8(saveFile.u8string());
    // The import dialog is answered with the same save file, and the handler is cleared afterwards
    // so that later dialogs are not answered with it.
    SetFileDialogHandler([&](const FileDialogRequest&) { return importPath; });
    Press(openImport);
    SetFileDialogHandler({});

    std::printf("\n%s: %d slots (the import list: %u)\n\n", saveFile.filename().string().c_str(), count,
                imports->GetCount());
    std::puts("| command | median ms | min ms | max ms | runs |");
    std::puts("|---|---:|---:|---:|---:|");
    int shown = 0;
    // Each run shows the slot 37 rows past the previous one, wrapping at count, so consecutive
    // runs show different slots: with 1000 slots, runs show rows 37, 74, 111 and so on.
    Report("show a slot", runs, [&] { shown = (shown + 37) % count; }, [&] { Select(slots, shown); });
    Report("move up", runs, [&] { Select(slots, middle); }, [&] { Press(up); });
    Report("move down", runs, [&] { Select(slots, middle); }, [&] { Press(down); });
    // Each run removes the middle row again, so the list shrinks by one per run.
    Report("remove", runs, [&] { Select(slots, middle); }, [&] { Press(remove); });
    // Each Remove above made room for one Add and one transfer below.
    Report("add", runs / 2, [&] { Select(slots, middle); }, [&] { Press(add); });
    // runs / 2 and runs - runs / 2 add up to runs (15 gives 7 Adds and 8 transfers), which matches
    // the number of Removes before.
    Report("transfer", runs - runs / 2, [&] {
        Select(imports, middle);
        Select(slots, middle);
    }, [&] { Press(transfer); });
    Select(slots, middle);
    // The leaf is looked up in the tree of the middle slot, which was just shown.
    const wxTreeItemId leaf = TopLevelValue(tree);
    if (leaf.IsOk()) {
        tree->SelectItem(leaf);
        const wxString original = value->GetValue();
        std::printf("(editing %s = %s)\n", static_cast<const char*>(tree->GetItemText(tree->GetItemParent(leaf)).utf8_str()),
                    static_cast<const char*>(original.utf8_str()));
        bool flip = false;
        // The "| 1" makes the count odd (14 becomes 15, and 15 stays 15). Prepare alternates the
        // box between original with "1" appended and original, so every Enter submits a value that
        // differs from the one before it.
        Report("edit a value", runs | 1, [&] {
            flip = !flip;
            value->ChangeValue(flip ? original + "1" : original);
        }, [&] {
            // Pressing Enter is imitated by processing wxEVT_TEXT_ENTER on the box itself,
            // carrying its current text.
            wxCommandEvent event(wxEVT_TEXT_ENTER, value->GetId());
            event.SetEventObject(value);
            event.SetString(value->GetValue());
            value->ProcessWindowEvent(event);
        });
        // The edits may have built the tree again, so `leaf` is not read any more.
        std::printf("(the value box now reads %s)\n", static_cast<const char*>(value->GetValue().utf8_str()));
    } else {
        std::puts("| edit a value | (no value to edit) | | | |");
    }

    // Several slots at once: 500 selected removed (each run taken back
    // before the next), then 100 costume pictures added into the room made.
    // The deferred work the changes queue (the list's column, the Gallery)
    // is timed too.
    auto runCommand = [&](int id) {
        // Commands are sent by id as wxEVT_MENU events to the frame, the way a menu click would
        // send them.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    };
    // Runs queued events, so that deferred work posted by a command falls inside the timed span.
    auto finish = [&] { wxTheApp->ProcessPendingEvents(); };
    // At least 600 slots are needed, because rows 50 to 549 are selected.
    if (slots->GetCount() >= 600) {
        std::vector<std::size_t> block;
        for (std::size_t row = 50; row < 550; ++row)
            block.push_back(row);
        bool removed = false;
        // Yes answers any question Remove asks about several rows; boxes remembers the count so
        // that only this block's questions are reported.
        dialogs.answer = wxID_YES;
        const int boxes = dialogs.count;
        Report("remove 500 selected", runs, [&] {
            // From the second run on, the previous removal is undone first, so every run removes
            // the same 500 rows from a full list.
            if (removed)
                runCommand(ID_UNDO_STEP);
            finish();
            // Casting to a reference throws std::bad_cast if the first list is not a SlotListBox.
            dynamic_cast<SlotListBox&>(*slots).SelectRows(block, 50);
            removed = true;
        }, [&] {
            Press(remove);
            finish();
        });
        // Later dialogs get OK again.
        dialogs.answer = wxID_OK;
        std::printf("(questions asked: %d; slots left: %u)\n", dialogs.count - boxes, slots->GetCount());
    }

    // 100 pictures made from the file's own records, as Export would.
    std::vector<wxString> pictures;
    std::string why;
    // The save is loaded again, apart from the window, to make pictures from its records; if it
    // fails to load, the dictionary is empty and no pictures are made.
    const std::optional<LoadedCostumeSave> loaded = LoadCostumeSave(saveFile, why);
    const nlohmann::json dictionary = loaded ? loaded->data.dictionary : nlohmann::json::object();
    // Records without a string thumbnail, with one that does not decode, or with one that
    // BuildCostumePicture refuses are skipped; the loop stops at 100 pictures.
    for (auto it = dictionary.begin(); it != dictionary.end() && pictures.size() < 100; ++it) {
        const auto thumbnail = it->find("base64ThumbnailImage");
        if (thumbnail == it->end() || !thumbnail->is_string())
            continue;
        const std::optional<std::string> base = DecodeBase64(thumbnail->get<std::string>());
        std::string picture, error;
        if (!base || !BuildCostumePicture(*base, *it, picture, error))
            continue;
        // Each picture is written as pictures/N.png, with N its index, and its path is kept for
        // the dialog handler.
        pictures.push_back(wxString::FromUTF8(
            dir.Write("pictures/" + std::to_string(pictures.size()) + ".png", picture).u8string()));
    }
    // All 100 pictures are needed, and at most 899 slots, so that the 100 added slots leave the
    // list at 999 or fewer.
    if (pictures.size() == 100 && slots->GetCount() <= 899) {
        bool added = false;
        std::size_t next = 0;
        // Hands out the pictures one per request, then empty strings once all 100 have been given.
        SetFileDialogHandler([&](const FileDialogRequest&) {
            return next < pictures.size() ? pictures[next++] : wxString();
        });
        Report("add 100 pictures", runs, [&] {
            // The previous run's additions are undone first, and next is reset, so every run adds
            // the same 100 pictures to the same list.
            if (added)
                runCommand(ID_UNDO_STEP);
            finish();
            next = 0;
            added = true;
        }, [&] {
            runCommand(ID_ADD_FROM_PICTURES);
            finish();
        });
        SetFileDialogHandler({});
    } else {
        std::printf("| add 100 pictures | (%zu pictures, %u slots) | | | |\n", pictures.size(), slots->GetCount());
    }

    std::printf("\nslots at the end: %u; message boxes: %d\n", slots->GetCount(), dialogs.count);

    dialogs.Unregister();
    // The frame is destroyed before OnExit and wxEntryCleanup, which undo the wxEntryStart above.
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
