// Runs the window tests inside a real wx application (under Xvfb in ctest).

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/wx.h>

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
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    UnexpectedDialogHook fallback;
    fallback.Register();

    const int result = RUN_ALL_TESTS();

    fallback.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
