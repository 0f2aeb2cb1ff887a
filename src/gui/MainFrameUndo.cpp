// MainFrame: the Edit menu's Undo and Redo of changes to the main document,
// and the keys that leave a text field's typing to the field.
//
// The history lives in the core (core/history), which knows what each step
// changes; the menu is driven from it directly. wxCommandProcessor would keep
// a second list of commands, bounded by their number only, and could not drop
// old steps by the memory they hold.

#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "gui/ExceptionMessage.h"
#include "gui/ListSelection.h"
#include "gui/MainFrame.h"
#include "gui/ParameterTree.h"
#include "gui/TextFieldUndo.h"

namespace {

enum class UndoKey
{
    None,
    Undo,
    Redo
};

UndoKey UndoKeyOf(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_CONTROL && key == 'Z')
        return UndoKey::Undo;
    if ((modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'Z') || (modifiers == wxMOD_CONTROL && key == 'Y'))
        return UndoKey::Redo;
    return UndoKey::None;
}

} // namespace

void MainFrame::SetUpUndo()
{
    m_editMenu = new wxMenu;
    m_editMenu->Append(ID_UNDO_STEP, "&Undo\tCtrl+Z", " Take back the last change to the costume slots.");
    wxMenuItem* redo =
        m_editMenu->Append(ID_REDO_STEP, "&Redo\tCtrl+Shift+Z", " Make the last change taken back again.");
    redo->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Y', ID_REDO_STEP));
    // Between File and Costume Slot.
    size_t position = 0;
    while (position < m_menuBar->GetMenuCount() && m_menuBar->GetMenu(position) != m_slotMenu)
        ++position;
    m_menuBar->Insert(position, m_editMenu, "   &Edit   ");

    Bind(wxEVT_MENU, &MainFrame::OnUndo, this, ID_UNDO_STEP);
    Bind(wxEVT_MENU, &MainFrame::OnRedo, this, ID_REDO_STEP);
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnUndoKey, this);
    AttachTypingUndo(m_valueText);
    UpdateEditMenu();
}

void MainFrame::UpdateEditMenu()
{
    if (!m_editMenu)
        return;
    const char* undo = m_document.History().UndoName();
    const char* redo = m_document.History().RedoName();
    m_editMenu->SetLabel(ID_UNDO_STEP,
                         undo ? wxString::Format("&Undo %s\tCtrl+Z", undo) : wxString("&Undo\tCtrl+Z"));
    m_editMenu->SetLabel(ID_REDO_STEP,
                         redo ? wxString::Format("&Redo %s\tCtrl+Shift+Z", redo) : wxString("&Redo\tCtrl+Shift+Z"));
    m_editMenu->Enable(ID_UNDO_STEP, undo != nullptr);
    m_editMenu->Enable(ID_REDO_STEP, redo != nullptr);
    // A line that cannot be chosen, below Redo, while the oldest changes are
    // out of reach.
    const std::string notice = m_document.History().DroppedStepsNotice();
    wxMenuItem* item = m_editMenu->FindItem(ID_HISTORY_DROPPED);
    if (notice.empty()) {
        if (item)
            m_editMenu->Destroy(item);
        return;
    }
    if (!item)
        item = m_editMenu->Append(ID_HISTORY_DROPPED, notice);
    else
        item->SetItemLabel(notice);
    item->Enable(false);
}

void MainFrame::AfterMainDocumentChanged()
{
    UpdateEditMenu();
    UpdateFileField();
    RefreshGallery();
}

void MainFrame::OnUndo(wxCommandEvent&)
{
    StepThroughHistory(false);
}

void MainFrame::OnRedo(wxCommandEvent&)
{
    StepThroughHistory(true);
}

void MainFrame::StepThroughHistory(bool redo)
{
    try {
        const EditStep* step = redo ? m_document.History().StepToRedo() : m_document.History().StepToUndo();
        if (!step)
            return;
        const std::vector<std::string>* changedValue = step->ChangedValuePath();
        const std::vector<std::string> valuePath = changedValue ? *changedValue : std::vector<std::string>();
        const std::string treeKey = m_treeShowsShownSlot ? m_treeSlotKey : std::string();
        const std::vector<std::vector<std::size_t>> expanded =
            changedValue ? ExpandedItems(m_parameterTree) : std::vector<std::vector<std::size_t>>();

        const DocumentOutcome outcome = redo ? m_document.Redo() : m_document.Undo();
        if (ShowFailure(outcome) || !outcome.Done())
            return;
        FollowImportList(outcome.importRow);
        // The slot the step changed is shown again, whatever was shown before.
        if (outcome.row == kNoRow || m_costumeSlotList->IsEmpty()) {
            ShowNoSlot(m_costumeSlotList);
        } else {
            SelectListRow(m_costumeSlotList, static_cast<int>(outcome.row));
            LoadMainCostume();
            if (!valuePath.empty())
                ShowChangedValue(treeKey, expanded, valuePath);
        }
        wxLogStatus(this, redo ? "Redone: %s" : "Undone: %s", wxString::FromUTF8(outcome.step));
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void MainFrame::ShowChangedValue(const std::string& treeKey, const std::vector<std::vector<std::size_t>>& expanded,
                                 const std::vector<std::string>& valuePath)
{
    if (!m_treeShowsShownSlot || valuePath.size() < 2 || valuePath.front() != "costumeParameter")
        return;
    m_parameterTree->Freeze();
    if (treeKey == m_shownSlotKey)
        ExpandItems(m_parameterTree, expanded);
    const wxTreeItemId value =
        FindValueItem(m_parameterTree, std::vector<std::string>(valuePath.begin() + 1, valuePath.end()));
    m_parameterTree->Thaw();
    if (!value.IsOk())
        return;
    m_parameterTree->SelectItem(value);
    m_parameterTree->EnsureVisible(value);
}

void MainFrame::OnUndoKey(wxKeyEvent& event)
{
    const UndoKey key = UndoKeyOf(event);
    wxWindow* focus = FindFocus();
    wxTextEntry* field = key == UndoKey::None || !focus ? nullptr : dynamic_cast<wxTextEntry*>(focus);
    if (!field) {
        event.Skip();
        return;
    }
    // In a text field these keys take back typing, never a change to the slots.
    if (key == UndoKey::Undo) {
        if (!UndoTyping(focus) && field->CanUndo())
            field->Undo();
    } else {
        if (!RedoTyping(focus) && field->CanRedo())
            field->Redo();
    }
}
