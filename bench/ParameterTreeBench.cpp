// Times showing, expanding and selecting in the parameter tree of the real
// window for records with millions of values, and the process's peak memory:
// a costume picture whose parameters hold an array of 4,000,000 zeros
// (overwritten into a slot, then shown), and a save file whose records hold
// an array of 2,000,000 numbers and an object of 2,000,000 members. Needs a
// display (run under xvfb-run); not a test.
//
//   cmake --build build --target parameter_tree_bench
//   NO_AT_BRIDGE=1 xvfb-run -a build/parameter_tree_bench [picture|record]
//
// Each case alone gives the memory of that case; without an argument both run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/treectrl.h>
#include <wx/wx.h>

#include "core/picture/Base64.h"
#include "core/savefile/SaveFile.h"
#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "support/Fixtures.h"

#include "ProcessMemory.h"
#include "WindowDriving.h"

namespace {
using Clock = std::chrono::steady_clock;
// The largest VmHWM, in MiB, seen at the end of any Step; it is printed in the last line.
double g_highestPeakMiB = 0;


// Runs the step, lets the window paint, and prints its time and the peak
// memory while it ran.
void Step(const char* name, const std::function<void()>& work)
{
    // Returns the resident size in KiB (hence the /1024 for "MiB before") and restarts the
    // high-water mark, so that VmHWM afterwards covers this step alone.
    const long before = ResetPeak();
    const auto start = Clock::now();
    work();
    // The handler time stops before pending events and painting, while painted includes them, so
    // the difference is the deferred work plus the repaint.
    const double handler = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    wxTheApp->ProcessPendingEvents();
    // Update repaints the invalidated parts of the window now instead of at the next idle time.
    wxTheApp->GetTopWindow()->Update();
    const double painted = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double peak = StatusKiB("VmHWM") / 1024.0;
    g_highestPeakMiB = std::max(g_highestPeakMiB, peak);
    std::printf("| %s | %.1f | %.1f | %.0f | %.0f |\n", name, handler, painted, peak, before / 1024.0);
    std::fflush(stdout);
}

template <class Control>
void FindAll(wxWindow* parent, std::vector<Control*>& found)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            found.push_back(control);
        FindAll(child, found);
    }
}

// Returns the first child whose text equals label, or the first child of any text when label is
// empty; otherwise it returns an invalid id.
wxTreeItemId Child(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& label)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
        if (label.empty() || tree->GetItemText(child) == label)
            return child;
    return {};
}

void Enter(wxTextCtrl* box, const wxString& text)
{
    // ChangeValue sets the text without sending a text-changed event; only the Enter event below
    // reaches the handlers.
    box->ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, box->GetId());
    event.SetEventObject(box);
    event.SetString(text);
    box->ProcessWindowEvent(event);
}

// Builds the text by hand rather than through nlohmann::json, reserving two bytes per zero plus
// the closing brackets. For member "zeros" and count 3, it gives
// {"characterKind":0,"zeros":[0,0,0]}.
std::string ZerosJson(const char* member, std::size_t count)
{
    std::string text = std::string("{\"characterKind\":0,\"") + member + "\":[";
    text.reserve(text.size() + 2 * count + 2);
    for (std::size_t i = 0; i < count; ++i)
        text += i ? ",0" : "0";
    return text + "]}";
}

nlohmann::json Numbers(std::size_t count)
{
    nlohmann::json numbers = nlohmann::json::array();
    // Elements are 0 to count - 1.
    for (std::size_t i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

nlohmann::json Members(std::size_t count)
{
    nlohmann::json members = nlohmann::json::object();
    char key[16];
    for (std::size_t i = 0; i < count; ++i) {
        // The key is "m" plus seven zero-padded digits (m0000000 up to m1999999 for 2,000,000), so
        // the keys sort in index order, and main finds the first one by name.
        std::snprintf(key, sizeof key, "m%07zu", i);
        members[key] = i;
    }
    return members;
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    ReportDialogs dialogs;
    dialogs.Register();

    // The files: made before the window exists, so their memory is not counted
    // in the window's steps.
    TempDir dir;
    const Rgba white{255, 255, 255, 255};
    const std::string thumbnail = QuadrantPngBase64(8, 8, white, white, white, white);
    // "picture" or "record" runs only that case, no argument runs both, and any other argument
    // runs neither.
    const std::string only = argc > 1 ? argv[1] : "";
    const bool pictureCase = only.empty() || only == "picture";
    const bool recordCase = only.empty() || only == "record";
    // "small" is present in both cases; it is the slot the picture overwrites.
    nlohmann::json dictionary = {{"small", CostumeRecord({{"characterKind", 1}}, true, thumbnail)}};
    if (recordCase) {
        dictionary["numbers"] = CostumeRecord({{"characterKind", 0}, {"numbers", Numbers(2000000)}}, true, thumbnail);
        dictionary["members"] = CostumeRecord({{"characterKind", 0}, {"members", Members(2000000)}}, true, thumbnail);
    }
    dir.Write("AppData/LocalLow/Brightfen/Thornvale/costume.sav", SaveFileText(InnerDocument(dictionary)));
    // Setting the dictionary to null frees its millions of values before the window opens.
    dictionary = nullptr;
    std::string parameters = ZerosJson("zeros", 4000000);
    const std::filesystem::path picture = dir.Write(
        "zeros.png", PngWithChunksAtEnd({ZtxtChunk("cPRp", parameters), ZtxtChunk("rJHo", "1"),
                                         ZtxtChunk("tMNl", thumbnail)}));
    std::printf("picture: %ju bytes, parameters text %zu bytes\n", static_cast<std::uintmax_t>(file_size(picture)),
                parameters.size());
    // Swapping with an empty string releases the text's capacity, which clear() alone may keep.
    std::string().swap(parameters);
    wxSetEnv("USERPROFILE", dir.Path().string());

    std::puts("| step | handler ms | with paint ms | peak MiB | MiB before |");
    std::puts("|---|---:|---:|---:|---:|");
    MainFrame* frame = nullptr;
    Step("open the window and the save file", [&] {
        frame = new MainFrame(kWindowTitle);
        frame->SetClientSize(1000, 800);
        frame->Show();
        // Step repaints GetTopWindow(), so this frame has to be the top window.
        wxTheApp->SetTopWindow(frame);
    });
    std::vector<wxListBox*> lists;
    std::vector<wxTreeCtrl*> trees;
    std::vector<wxTextCtrl*> texts;
    FindAll(frame, lists);
    FindAll(frame, trees);
    FindAll(frame, texts);
    wxWindow* overwrite = wxWindow::FindWindowByLabel("Overwrite Selected Costume From File", frame);
    if (lists.empty() || trees.empty() || texts.empty() || !overwrite) {
        std::fprintf(stderr, "controls not found\n");
        return 1;
    }
    wxListBox* slots = lists[0];
    wxTreeCtrl* tree = trees[0];
    wxTextCtrl* box = texts.back();
    // The search is case sensitive; a missing name gives wxNOT_FOUND.
    const auto row = [&](const char* name) { return slots->FindString(name, true); };

    if (pictureCase) {
        // The picture: overwritten into "small", which is then shown.
        Select(slots, row("small"));
        SetFileDialogHandler([&](const FileDialogRequest&) { return wxString::FromUTF8(picture.u8string()); });
        Step("overwrite from the 4,000,000-zero picture (read, store, show)", [&] { Press(overwrite); });
        SetFileDialogHandler({});
        Step("show the slot again", [&] { Select(slots, row("small")); });
        // The item is looked up after the slot has been shown again, from the tree as it stands
        // now.
        wxTreeItemId zeros = Child(tree, tree->GetRootItem(), "zeros");
        Step("expand the 4,000,000-element array", [&] { tree->Expand(zeros); });
        // An empty label takes the first element, whatever its text.
        Step("select its first element", [&] { tree->SelectItem(Child(tree, zeros, "")); });
        Step("select characterKind's value", [&] {
            tree->SelectItem(Child(tree, Child(tree, tree->GetRootItem(), "characterKind"), ""));
        });
        Step("edit it", [&] { Enter(box, "3"); });
    }
    wxTreeItemId first;
    if (recordCase) {
        Step("show the record with 2,000,000 numbers", [&] { Select(slots, row("numbers")); });
        wxTreeItemId numbers = Child(tree, tree->GetRootItem(), "numbers");
        Step("expand the 2,000,000-element array", [&] { tree->Expand(numbers); });
        Step("select its first element", [&] { tree->SelectItem(Child(tree, numbers, "")); });

        Step("show the record with 2,000,000 members", [&] { Select(slots, row("members")); });
        wxTreeItemId members = Child(tree, tree->GetRootItem(), "members");
        Step("expand the 2,000,000-member object", [&] { tree->Expand(members); });
        // Kept outside the block so that the last line can read the edited value back; it prints
        // "-" when the record case did not run.
        first = Child(tree, Child(tree, members, "m0000000"), "");
        Step("select the first member's value", [&] { tree->SelectItem(first); });
        Step("edit it", [&] { Enter(box, "42"); });
    }
    const wxString edited = first.IsOk() ? tree->GetItemText(first) : wxString("-");
    std::printf("\ntree items at the end: %u; the edited member reads %s; message boxes: %d; "
                "highest peak of the steps %.0f MiB\n",
                tree->GetCount(), static_cast<const char*>(edited.utf8_str()), dialogs.count, g_highestPeakMiB);

    dialogs.Unregister();
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
