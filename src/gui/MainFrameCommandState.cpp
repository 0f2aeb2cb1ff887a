// MainFrame: what the command table asks of the window: whether each command
// can run now, and the texts that follow the document.

#include <wx/button.h>

#include "gui/EditMenuLabels.h"
#include "gui/MainFrame.h"
#include "gui/SlotListView.h"

namespace {
// A button's key acts only when the button could be clicked: enabled, and on
// the page that is showing.
bool Clickable(const wxButton* button)
{
    return button->IsEnabled() && button->IsShownOnScreen();
}
} // namespace

bool MainFrame::Always() const
{
    return true;
}

bool MainFrame::Never() const
{
    return false;
}

bool MainFrame::CanSave() const
{
    // A main file is open.
    return m_document.IsOpen();
}

bool MainFrame::CanUndo() const
{
    return m_document.History().UndoName() != nullptr;
}

bool MainFrame::CanRedo() const
{
    return m_document.History().RedoName() != nullptr;
}

wxString MainFrame::UndoLabel() const
{
    return UndoMenuLabel(m_document.History());
}

wxString MainFrame::RedoLabel() const
{
    return RedoMenuLabel(m_document.History());
}

wxString MainFrame::DroppedStepsLabel() const
{
    return DroppedStepsMenuLabel(m_document.History());
}

// The slot commands are enabled together while a main file is shown.
bool MainFrame::CanMoveSlotUp() const
{
    return m_moveSlotUpButton->IsEnabled();
}

bool MainFrame::CanMoveSlotDown() const
{
    return m_moveSlotDownButton->IsEnabled();
}

bool MainFrame::CanAddSlot() const
{
    return m_addSlotButton->IsEnabled();
}

bool MainFrame::CanDeleteSlot() const
{
    return m_removeSlotButton->IsEnabled();
}

bool MainFrame::CanAddFromPictures() const
{
    return m_addSlotButton->IsEnabled();
}

bool MainFrame::CanExport() const
{
    return Clickable(m_exportButton);
}

bool MainFrame::CanOverwrite() const
{
    // Into the one slot selected, never into one of several.
    return Clickable(m_overwriteButton) && m_slots->SelectedRows().size() == 1;
}

bool MainFrame::CanTransfer() const
{
    return Clickable(m_transferButton);
}
