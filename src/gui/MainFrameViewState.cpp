// MainFrame: the small operations that empty or enable parts of the window.

#include "gui/MainFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "gui/ListSelection.h"
#include "gui/PaintPanel.h"
#include "gui/TextConversion.h"

wxString MainFrame::DocumentPath() const
{
    return FromUtf8Lossy(m_document.Path().u8string());
}

std::size_t MainFrame::SelectedSlotRow() const
{
    const int selection = m_costumeSlotList->GetSelection();
    return selection == wxNOT_FOUND ? kNoRow : static_cast<std::size_t>(selection);
}

std::vector<std::size_t> MainFrame::SelectedSlotRows() const
{
    return SelectedListRows(m_costumeSlotList);
}

void MainFrame::ClearCostumeView()
{
    m_shownSlotName.clear();
    m_shownSlotKey.clear();
    EnableSlotCommands(false);
    m_exportButton->Disable();
    m_overwriteButton->Disable();
    m_allowR15ModeCheckBox->Disable();
    m_costumeSlotList->Clear();
    m_parameterTree->DeleteAllItems();
    ClearValueEditor();
    ClearThumbnail();
    Layout();
}

void MainFrame::ClearThumbnail()
{
    m_thumbnailBitmap = wxBitmap();
    m_thumbnailPanel->Refresh(true);
    m_thumbnailPanel->Update();
}

void MainFrame::ClearImportThumbnail()
{
    m_importThumbnailPanel->m_bitmap = wxBitmap();
    m_importThumbnailPanel->Refresh(true);
    m_importThumbnailPanel->Update();
}

void MainFrame::ClearValueEditor()
{
    m_valueText->Disable();
    m_valueText->Clear();
    m_valueString.clear();
}

void MainFrame::EnableSlotCommands(bool enable)
{
    for (wxButton* button : {m_addSlotButton, m_removeSlotButton, m_moveSlotUpButton, m_moveSlotDownButton})
        button->Enable(enable);
    UpdateCommands();
}

void MainFrame::ClearImportPreview()
{
    m_transferButton->Disable();
    ClearImportThumbnail();
}
