#pragma once

// File > Open Recent: the files every main load adds, kept in the settings
// file, in a submenu right below Open.

#include <functional>

#include <wx/filehistory.h>

class wxCommandEvent;
class wxFrame;
class wxMenu;
class wxMenuItem;

class RecentFilesMenu
{
public:
    // Loads the list and puts the submenu into `fileMenu`; a file chosen
    // from it goes to `open`.
    RecentFilesMenu(wxFrame* frame, wxMenu* fileMenu, std::function<void(const wxString&)> open);
    // Writes a list that is still unsaved; there is nowhere left to show a failure.
    ~RecentFilesMenu();
    RecentFilesMenu(const RecentFilesMenu&) = delete;
    RecentFilesMenu& operator=(const RecentFilesMenu&) = delete;

    void Remember(const wxString& path);
    // While the window is being built, a change only marks the list as
    // unsaved: the settings file is written (and flushed) once the event
    // loop runs, after the first screen is up, or when the window goes first.
    void StartedUp();

    const wxFileHistory& Files() const { return m_files; }
    wxMenu* Menu() const { return m_menu; }
    wxMenuItem* Item() const { return m_item; }

private:
    void Store();
    void OnOpen(wxCommandEvent& event);

    wxFrame* m_frame;
    std::function<void(const wxString&)> m_open;
    wxFileHistory m_files{9};
    wxMenu* m_menu = nullptr;
    wxMenuItem* m_item = nullptr;
    bool m_startingUp = true;
    bool m_unsaved = false;
};
