// Runs the window tests inside a real wx application (under Xvfb in ctest).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/filehistory.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include "RealBoxAnswer.h"
#include "support/Fixtures.h"

namespace {
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// A dialog that no test expected fails the test instead of waiting for a user.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        // A test answers it on screen.
        if (RealBoxAnswer::Waiting())
            return wxID_NONE;
        wxString text = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            text += ": " + box->GetMessage();
        ADD_FAILURE() << "unexpected dialog " << text;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "wx assertion " << cond << " (" << msg << ") in " << func << " at " << file << ":" << line;
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The toolkit's own files (recently used files, caches) and the editor's
    // settings go to a folder of this run, never to the real user's; set
    // before the toolkit starts, which reads them once.
    TempDir home;
    for (const char* folder : {"config", "data", "cache"})
        std::filesystem::create_directories(home.Path() / folder);
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.Path() / "cache").c_str(), 1);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    // wxFileHistory also hands each file to GTK's list of recently used
    // files, which picks its own file once, on first use: this run's folder.
    wxFileHistory().AddFileToHistory((home.Path() / "data" / "first").string());
    wxSetAssertHandler(FailOnAssert);
    UnexpectedDialogHook fallback;
    fallback.Register();

    const int result = RUN_ALL_TESTS();

    fallback.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
