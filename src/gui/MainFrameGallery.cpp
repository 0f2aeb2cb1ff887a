// MainFrame: the Gallery page, which shows every slot of the main document
// as its picture and follows every change of the document and its list.

#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/notebook.h>

#include "gui/ExceptionMessage.h"
#include "gui/GalleryPanel.h"
#include "gui/SlotListView.h"
#include "gui/StatusLineText.h"
#include "gui/MainFrame.h"

void MainFrame::BuildGalleryPage()
{
    GalleryPanel::Actions actions;
    actions.browse = [this](int row) { ShowSlotFromGallery(row, false, SlotProblems::InStatusLine); };
    actions.show = [this](int row) { ShowSlotFromGallery(row, false, SlotProblems::InBox); };
    actions.showAndEdit = [this](int row) { ShowSlotFromGallery(row, true, SlotProblems::InBox); };
    actions.selectRows = [this](const std::vector<int>& rows, int current) {
        try {
            std::vector<std::size_t> selected;
            for (int row : rows)
                if (row >= 0 && static_cast<std::size_t>(row) < m_slots->Count())
                    selected.push_back(static_cast<std::size_t>(row));
            if (selected.empty())
                return;
            m_slotCommands->SelectRows(selected, static_cast<std::size_t>(current));
            m_show->ShowMain(SlotProblems::InStatusLine);
        } catch (...) {
            wxLogStatus(this, "%s", StatusLineText(ExceptionText(std::current_exception())));
        }
    };
    m_galleryPage = new GalleryPanel(m_notebook, m_slots->List(), &m_document, std::move(actions));
    m_notebook->AddPage(m_galleryPage, "Gallery", false);

    // Bound after the list's own handler, so it runs first and passes the
    // event on to it: the mark follows every selection made in the list.
    m_slots->List()->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        event.Skip();
        m_galleryPage->SelectionChanged();
    });
}

void MainFrame::ShowSlotFromGallery(int row, bool openEditPage, SlotProblems problems)
{
    try {
        if (row < 0 || static_cast<std::size_t>(row) >= m_slots->Count())
            return;
        // What choosing the entry in the list does.
        m_slots->Select(static_cast<std::size_t>(row));
        m_show->ShowMain(problems);
        if (openEditPage)
            m_notebook->SetSelection(static_cast<size_t>(m_notebook->FindPage(m_editPage)));
    } catch (...) {
        if (problems == SlotProblems::InStatusLine)
            wxLogStatus(this, "%s", StatusLineText(ExceptionText(std::current_exception())));
        else
            ShowExceptionMessage(std::current_exception());
    }
}

void MainFrame::OnFindInGallery(wxCommandEvent&)
{
    try {
        m_notebook->SetSelection(static_cast<size_t>(m_notebook->FindPage(m_galleryPage)));
        m_galleryPage->CatchUp();
        m_galleryPage->FocusFilter();
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}
