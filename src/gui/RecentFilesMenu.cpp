/*
 * Owns the Open Recent submenu and its wxFileHistory, loading the list at construction and storing
 * it after each change. While m_startingUp is set, Store only marks m_unsaved. StartedUp then
 * schedules one store through CallAfter, and the destructor writes anything still pending.
 * Choosing an item either opens it through the callback or, when the file is gone, drops it and
 * stores the list.
 */
#include "gui/RecentFilesMenu.h"

#include <filesystem>
#include <system_error>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "core/savefile/SlotNaming.h"
#include "gui/ExceptionMessage.h"
#include "gui/RecentFiles.h"
#include "gui/TextConversion.h"

RecentFilesMenu::RecentFilesMenu(wxFrame* frame, wxMenu* fileMenu, std::function<void(const wxString&)> open)
    : m_frame(frame), m_open(std::move(open))
{
    m_menu = new wxMenu;
    // Every save is called costume.sav: only the folder tells them apart.
    m_files.SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    // Loaded before the menu is attached, which then gets each file once.
    LoadRecentFiles(m_files);
    m_files.UseMenu(m_menu);
    m_files.AddFilesToMenu();
    LabelRecentFilesMenu(m_files, m_menu);
    // Right below Open, as in other desktop programs.
    m_item = new wxMenuItem(fileMenu, wxID_ANY, "Open &Recent", "Open a recently used file", wxITEM_NORMAL, m_menu);
    // Position 1 puts the submenu right after the File menu's first item.
    fileMenu->Insert(1, m_item);
    // The submenu item stays disabled while the list is empty; Store keeps this up to date.
    m_item->Enable(m_files.GetCount() > 0);
    // The range wxID_FILE1 to wxID_FILE9 covers the nine entries m_files holds.
    m_frame->Bind(wxEVT_MENU, &RecentFilesMenu::OnOpen, this, wxID_FILE1, wxID_FILE9);
}

RecentFilesMenu::~RecentFilesMenu()
{
    // Unbound first, so no menu event reaches this object while it is being destroyed.
    m_frame->Unbind(wxEVT_MENU, &RecentFilesMenu::OnOpen, this, wxID_FILE1, wxID_FILE9);
    if (m_unsaved) {
        std::string why;
        // A failure is dropped here, since there is no window left to report it.
        SaveRecentFiles(m_files, why);
    }
}

void RecentFilesMenu::Remember(const wxString& path)
{
    wxFileName name(path);
    // Stored as an absolute path, since LoadRecentFiles drops relative entries on the next start.
    name.MakeAbsolute();
    m_files.AddFileToHistory(name.GetFullPath());
    Store();
}

void RecentFilesMenu::StartedUp()
{
    m_startingUp = false;
    if (m_unsaved)
        m_frame->CallAfter([this] {
            // Checked again when the call runs, because a store in between may have saved the list
            // already.
            if (m_unsaved)
                Store();
        });
}

void RecentFilesMenu::Store()
{
    m_item->Enable(m_files.GetCount() > 0);
    LabelRecentFilesMenu(m_files, m_menu);
    // During startup, the menu is relabelled but the file is not written yet.
    if (m_startingUp) {
        m_unsaved = true;
        return;
    }
    m_unsaved = false;
    std::string why;
    if (!SaveRecentFiles(m_files, why))
        wxLogStatus(m_frame, "Recent files not saved: %s", FromUtf8Lossy(CutForDisplay(why, 300)));
}

void RecentFilesMenu::OnOpen(wxCommandEvent& event)
{
    try {
        // Menu ids map to list positions from wxID_FILE1; an id outside the current list is
        // ignored.
        const int index = event.GetId() - wxID_FILE1;
        if (index < 0 || static_cast<std::size_t>(index) >= m_files.GetCount())
            return;
        const wxString path = m_files.GetHistoryFile(index);
        std::error_code error;
        // With the error_code overload, a path that cannot be checked also counts as gone.
        if (!std::filesystem::exists(ToFilePath(path), error)) {
            m_files.RemoveFileFromHistory(index);
            // Storing after the removal also relabels the remaining items and may disable the
            // submenu.
            Store();
            wxMessageBox(wxString::Format("%s no longer exists and was removed from Open Recent.",
                                          FromUtf8(CutForDisplay(ToUtf8(path), 300))),
                         "File Not Found", wxOK | wxICON_INFORMATION, m_frame);
            return;
        }
        // The callback runs only for a path that exists at this moment.
        m_open(path);
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}
