#pragma once

// Driving the real main window from the window benchmarks, the way a user's
// clicks reach the handlers.

#include <cstdio>

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/listbox.h>
#include <wx/wx.h>

// An application object with nothing of its own to start.
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

inline void Press(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Selects an entry as a click would, through the list's own event.
inline void Select(wxListBox* list, int index)
{
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->ProcessWindowEvent(event);
}

// A message box is reported and answered, so the run goes on.
class ReportDialogs : public wxModalDialogHook
{
public:
    int count = 0;
    // The answer given to every box.
    int answer = wxID_OK;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++count;
        wxString text = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            text += ": " + box->GetMessage().Left(200);
        std::fprintf(stderr, "message box %s\n", static_cast<const char*>(text.utf8_str()));
        return answer;
    }
    void Exit(wxDialog*) override {}
};
