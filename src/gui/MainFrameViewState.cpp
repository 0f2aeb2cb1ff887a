// MainFrame: the small operations that empty or enable parts of the window.

#include "gui/MainFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>

#include "gui/ParameterView.h"
#include "gui/SlotListView.h"
#include "gui/TextConversion.h"
#include "gui/ThumbnailView.h"

wxString MainFrame::DocumentPath() const
{
    // Converted from the path's UTF-8 form into the wxString used for messages and dialogs.
    return FromUtf8Lossy(m_document.Path().u8string());
}

void MainFrame::ClearCostumeView()
{
    // Forgotten first, so nothing can look up the shown record while the list is being emptied.
    m_slots->ForgetShown();
    EnableSlotCommands(false);
    m_exportButton->Disable();
    m_overwriteButton->Disable();
    m_allowR15ModeCheckBox->Disable();
    m_slots->List()->Clear();
    m_parameters->Clear();
    m_thumbnail->Clear();
    Layout();
}

void MainFrame::EnableSlotCommands(bool enable)
{
    for (wxButton* button : {m_addSlotButton, m_removeSlotButton, m_moveSlotUpButton, m_moveSlotDownButton})
        button->Enable(enable);
    // Each call also runs UpdateCommands, so the other commands follow the buttons' new state.
    UpdateCommands();
}

void MainFrame::ClearImportPreview()
{
    // Transfer goes off together with the thumbnail, so it is never offered without a shown
    // preview.
    m_transferButton->Disable();
    m_importThumbnail->Clear();
}
