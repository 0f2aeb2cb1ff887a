// MainFrame: File > Open Recent.

#include <system_error>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/RecentFiles.h"
#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

void MainFrame::BuildRecentFilesMenu()
{
    // The submenu is created here, and the File menu below receives it through the item made from
    // it.
    m_recentMenu = new wxMenu;
    // Every save is called costume.sav: only the folder tells them apart.
    m_recentFiles.SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    // Loaded before the menu is attached, which then gets each file once.
    LoadRecentFiles(m_recentFiles);
    // Attached only after loading, so AddFilesToMenu writes the loaded entries into the new menu
    // in one pass.
    m_recentFiles.UseMenu(m_recentMenu);
    m_recentFiles.AddFilesToMenu();
    LabelRecentFilesMenu(m_recentFiles, m_recentMenu);
    // Right below Open, as in other desktop programs.
    m_openRecentItem = new wxMenuItem(m_fileMenu, wxID_ANY, "Open &Recent", "Open a recently used file",
                                      wxITEM_NORMAL, m_recentMenu);
    // Index 1 places it second, which relies on Open being the File menu's first item.
    m_fileMenu->Insert(1, m_openRecentItem);
    // An empty history leaves the submenu greyed; StoreRecentFiles keeps this in step as entries
    // come and go.
    m_openRecentItem->Enable(m_recentFiles.GetCount() > 0);
    // wxFileHistory numbers its entries from wxID_FILE1 upward, so one handler covers the nine IDs
    // and turns each back into an index.
    Bind(wxEVT_MENU, &MainFrame::OnOpenRecentFile, this, wxID_FILE1, wxID_FILE9);
}

void MainFrame::RememberRecentFile(const wxString& path)
{
    wxFileName name(path);
    // Made absolute so the entry still opens after the working folder changes, and one file
    // reached by different relative paths is listed once.
    name.MakeAbsolute();
    m_recentFiles.AddFileToHistory(name.GetFullPath());
    StoreRecentFiles();
}

void MainFrame::StoreRecentFiles()
{
    if (m_openRecentItem)
        m_openRecentItem->Enable(m_recentFiles.GetCount() > 0);
    LabelRecentFilesMenu(m_recentFiles, m_recentMenu);
    // During startup the write is only flagged, and StoreDeferredRecentFiles does it later.
    if (m_startingUp) {
        m_recentFilesUnsaved = true;
        return;
    }
    // The flag is cleared before the write, so a failed write is reported once on the status line
    // and not retried by StoreDeferredRecentFiles.
    m_recentFilesUnsaved = false;
    std::string why;
    if (!SaveRecentFiles(m_recentFiles, why))
        wxLogStatus(this, "Recent files not saved: %s", FromUtf8Lossy(CutForDisplay(why, 300)));
}

void MainFrame::StoreDeferredRecentFiles()
{
    if (m_recentFilesUnsaved)
        StoreRecentFiles();
}

void MainFrame::OnOpenRecentFile(wxCommandEvent& event)
{
    try {
        // Example: wxID_FILE3 gives index 2, the third entry.
        const int index = event.GetId() - wxID_FILE1;
        // The bound range reaches wxID_FILE9 even when fewer files are listed, so indexes past the
        // count are ignored.
        if (index < 0 || static_cast<std::size_t>(index) >= m_recentFiles.GetCount())
            return;
        const wxString path = m_recentFiles.GetHistoryFile(index);
        std::error_code error;
        // The error_code form does not throw: a path that cannot be checked counts as missing and
        // is dropped from the list.
        if (!std::filesystem::exists(ToFilePath(path), error)) {
            m_recentFiles.RemoveFileFromHistory(index);
            StoreRecentFiles();
            wxMessageBox(wxString::Format("%s no longer exists and was removed from Open Recent.",
                                          FromUtf8(CutForDisplay(ToUtf8(path), 300))),
                         "File Not Found", wxOK | wxICON_INFORMATION, this);
            return;
        }
        OpenChosenMainFile(path);
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}
