// MainFrame: the command table, and the menus, buttons, keys and enabling
// made from it.

#include "gui/CommandTable.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>

#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/ParameterView.h"
#include "gui/TextFieldUndo.h"

// Built on the first call and kept for the rest of the run. Row order matters: menus get their
// items in this order, and OnCommandKey runs the first runnable row whose key matches.
const std::vector<Command>& MainFrame::Commands()
{
    using F = MainFrame;
    static const std::vector<Command> commands = {
        {wxID_OPEN, CommandMenu::File, nullptr, nullptr, {}, nullptr, nullptr, nullptr, nullptr, false,
         &F::Always, &F::OnOpenFile},
        {wxID_SAVE, CommandMenu::File, nullptr, nullptr, {}, nullptr, nullptr, nullptr, nullptr, false,
         &F::CanSave, &F::OnSaveFile},
        {wxID_EXIT, CommandMenu::File, nullptr, nullptr, {}, nullptr, nullptr, nullptr, nullptr, false,
         &F::Always, &F::OnQuit},

        {ID_UNDO_STEP, CommandMenu::Edit, "&Undo", "Ctrl+Z", {}, " Take back the last change to the costume slots.",
         nullptr, nullptr, &F::UndoLabel, false, &F::CanUndo, &F::OnUndo},
        {ID_REDO_STEP, CommandMenu::Edit, "&Redo", "Ctrl+Shift+Z", {"Ctrl+Y"},
         " Make the last change taken back again.", nullptr, nullptr, &F::RedoLabel, false, &F::CanRedo,
         &F::OnRedo},
        {ID_HISTORY_DROPPED, CommandMenu::Edit, "", nullptr, {}, nullptr, nullptr, nullptr, &F::DroppedStepsLabel,
         true, &F::Never, nullptr},

        {ID_MOVE_SLOT_UP, CommandMenu::Slot, "Move Slot &Up", "Ctrl-Up", {}, " Shift currently selected costume slot up.",
         "Move Slot Up (Ctrl+Up)", &F::m_moveSlotUpButton, nullptr, false, &F::CanMoveSlotUp, &F::OnMoveSlotUp},
        {ID_MOVE_SLOT_DOWN, CommandMenu::Slot, "Move Slot &Down", "Ctrl-Down", {},
         " Shift currently selected costume slot down.", "Move Slot Down (Ctrl+Down)", &F::m_moveSlotDownButton,
         nullptr, false, &F::CanMoveSlotDown, &F::OnMoveSlotDown},
        {ID_ADD_SLOT, CommandMenu::Slot, "&Add Slot", "Ctrl-U", {},
         " Add an empty costume slot at the currently selected position.", "Add Slot (Ctrl+U)", &F::m_addSlotButton,
         nullptr, false, &F::CanAddSlot, &F::OnAddSlot},
        {ID_DELETE_SLOT, CommandMenu::Slot, "D&elete Slot", "Del", {}, " Delete the currently selected costume slot.",
         "Delete Slot (Delete)", &F::m_removeSlotButton, nullptr, false, &F::CanDeleteSlot, &F::OnDeleteSlot},
        // After the described items, which keep their places.
        {ID_ADD_FROM_PICTURES, CommandMenu::Slot, "Add from &Pictures...", "Ctrl-Shift-U", {},
         " Add a costume slot at the end for each costume picture chosen.", nullptr, nullptr, nullptr, false,
         &F::CanAddFromPictures, &F::OnAddFromPictures},
        {ID_COPY_CODE, CommandMenu::Slot, "&Copy Costume Code", "Ctrl-Shift-C", {},
         " Copy a costume code for the selected costume slots, to share them as text.", nullptr, nullptr, nullptr,
         false, &F::CanCopyCode, &F::OnCopyCode},
        {ID_COPY_CODE_WITHOUT_PICTURE, CommandMenu::Slot, "Copy Costume Code &without Picture", nullptr, {},
         " Copy a short costume code for the selected costume slots, without their pictures.", nullptr, nullptr,
         nullptr, false, &F::CanCopyCode, &F::OnCopyCodeWithoutPicture},
        {ID_PASTE_CODE, CommandMenu::Slot, "Pa&ste Costume Code", "Ctrl-Shift-V", {},
         " Add the costumes of the costume code on the clipboard as slots at the end.", nullptr, nullptr, nullptr,
         false, &F::CanPasteCode, &F::OnPasteCode},
        {ID_EXPORT_ONTO_PICTURE, CommandMenu::Slot, "Export &onto Picture...", nullptr, {},
         " Export the shown costume slot on a PNG or JPEG picture of your choosing, such as a screenshot.", nullptr,
         nullptr, nullptr, false, &F::CanExportOntoPicture, &F::OnExportOntoPicture},

        {wxID_ABOUT, CommandMenu::Help, nullptr, nullptr, {}, nullptr, nullptr, nullptr, nullptr, false, &F::Always,
         &F::OnAbout},

        // Buttons without a menu item: their keys act only while the button
        // can be clicked, on the page that is showing.
        {ID_EXPORT_COSTUME, CommandMenu::None, nullptr, nullptr, {"Ctrl+E"}, nullptr,
         "Export Selected Costume (Ctrl+E)", &F::m_exportButton, nullptr, false, &F::CanExport,
         &F::OnButtonExportCostume},
        {ID_OVERWRITE_COSTUME, CommandMenu::None, nullptr, nullptr, {"Ctrl+I"}, nullptr,
         "Overwrite Selected Costume From File (Ctrl+I)", &F::m_overwriteButton, nullptr, false, &F::CanOverwrite,
         &F::OnButtonImportCostume},
        {ID_TRANSFER_SLOT, CommandMenu::None, nullptr, nullptr, {"Ctrl+T"}, nullptr,
         "Transfer the selected slot into the main list (Ctrl+T)", &F::m_transferButton, nullptr, false,
         &F::CanTransfer, &F::OnTransferSlot},
        // The Gallery's filter field.
        {ID_FIND_IN_GALLERY, CommandMenu::None, nullptr, nullptr, {"Ctrl+F"}, nullptr, nullptr, nullptr, nullptr,
         false, &F::Always, &F::OnFindInGallery},
    };
    return commands;
}

namespace {

// Puts the key after a tab, the form wx menus use to show and register an accelerator; for
// example, "Move Slot &Up" and "Ctrl-Up" give "Move Slot &Up\tCtrl-Up".
wxString MenuText(const wxString& label, const char* accelerator)
{
    return accelerator ? label + "\t" + accelerator : label;
}

// Both the key code and the whole modifier set must be equal, so Ctrl+Shift+Z does not match a
// Ctrl+Z entry.
bool Matches(const wxAcceleratorEntry& entry, const wxKeyEvent& event)
{
    return entry.IsOk() && entry.GetKeyCode() == event.GetKeyCode() && entry.GetFlags() == event.GetModifiers();
}

bool MatchesKey(const Command& command, const wxKeyEvent& event)
{
    // A stock menu row (null label) has no key text in the table, so its key comes from wx's stock
    // accelerators; rows with no menu never use that lookup.
    if (!command.label && command.menu != CommandMenu::None && Matches(wxGetStockAccelerator(command.id), event))
        return true;
    wxAcceleratorEntry entry;
    // When FromString cannot parse a key text, that key simply never matches.
    if (command.accelerator && entry.FromString(command.accelerator) && Matches(entry, event))
        return true;
    for (const char* more : command.moreAccelerators)
        if (entry.FromString(more) && Matches(entry, event))
            return true;
    return false;
}

// A text field keeps Undo and Redo while it has typing of its own to take
// back; Redo also while it has typing to make again.
bool FieldHasTyping(wxWindow* focus, wxTextEntry* field, bool redo)
{
    // A field with a typing history of its own answers from that history; otherwise the control's
    // native undo state decides.
    if (HasTypingHistory(focus))
        return CanUndoTyping(focus) || (redo && CanRedoTyping(focus));
    return field->CanUndo() || (redo && field->CanRedo());
}

} // namespace

// Creates the four menus and fills them from the table in row order, then hands them to the menu
// bar. Notice rows and rows without a menu get no item here.
void MainFrame::BuildMenus()
{
    m_fileMenu = new wxMenu;
    m_editMenu = new wxMenu;
    m_slotMenu = new wxMenu;
    auto* helpMenu = new wxMenu;
    for (const Command& command : Commands()) {
        wxMenu* menu = command.menu == CommandMenu::File   ? m_fileMenu
                       : command.menu == CommandMenu::Edit ? m_editMenu
                       : command.menu == CommandMenu::Slot ? m_slotMenu
                       : command.menu == CommandMenu::Help ? helpMenu
                                                           : nullptr;
        if (!menu || command.noticeOnly)
            continue; // a notice line comes and goes with UpdateCommands
        // Exit is the only row with a separator before it.
        if (command.id == wxID_EXIT)
            menu->AppendSeparator();
        // Stock items take the text, help and key that wx has for their id.
        if (!command.label) {
            menu->Append(command.id);
            continue;
        }
        wxMenuItem* item = menu->Append(command.id, MenuText(command.label, command.accelerator),
                                        command.help ? command.help : "");
        // Extra keys are registered on the item so the menu answers to them too, while only the
        // main accelerator appears in the item's text.
        wxAcceleratorEntry entry;
        for (const char* more : command.moreAccelerators)
            if (entry.FromString(more))
                item->AddExtraAccel(wxAcceleratorEntry(entry.GetFlags(), entry.GetKeyCode(), command.id));
    }

    m_menuBar = new wxMenuBar;
    m_menuBar->Append(m_fileMenu, "   &File   ");
    m_menuBar->Append(m_editMenu, "   &Edit   ");
    m_menuBar->Append(m_slotMenu, "   &Costume Slot   ");
    m_menuBar->Append(helpMenu, "   &Help   ");
    SetMenuBar(m_menuBar);
    // Until a file is loaded there is nothing to save; the other items follow
    // UpdateCommands once the controls exist.
    m_fileMenu->Enable(wxID_SAVE, false);
    // These ids start disabled so nothing can be chosen before the first UpdateCommands; Open,
    // Exit and About stay enabled.
    for (int id : {ID_UNDO_STEP, ID_REDO_STEP, ID_MOVE_SLOT_UP, ID_MOVE_SLOT_DOWN, ID_ADD_SLOT, ID_ADD_FROM_PICTURES,
                   ID_DELETE_SLOT, ID_COPY_CODE, ID_COPY_CODE_WITHOUT_PICTURE, ID_PASTE_CODE,
                   ID_EXPORT_ONTO_PICTURE})
        m_menuBar->Enable(id, false);
}

// Connects each runnable row to its handler: the menu id and, if the row has one, its button both
// call the same member. It must run after the buttons and m_parameters exist, because it uses
// them.
void MainFrame::BindCommands()
{
    for (const Command& command : Commands()) {
        if (!command.run)
            continue;
        const auto run = command.run;
        Bind(wxEVT_MENU, run, this, command.id);
        if (!command.button)
            continue;
        // Reads the button through the member pointer stored in the row, for example
        // m_addSlotButton for Add Slot.
        wxButton* button = this->*command.button;
        button->Bind(wxEVT_BUTTON, run, this);
        if (command.toolTip)
            button->SetToolTip(command.toolTip);
    }
    // Keys reach the window before any control sees them.
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCommandKey, this);
    // Skip lets wx carry on with the menu opening, and labels and enabling are refreshed each time
    // a menu opens.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        event.Skip();
        UpdateCommands();
    });
    // The value box keeps the typing of a value until Enter has stored it;
    // from then on its Ctrl+Z takes back the stored edit.
    wxTextCtrl* valueBox = m_parameters->ValueBox();
    AttachTypingUndo(valueBox);
    valueBox->Bind(wxEVT_TEXT_ENTER, [this, valueBox](wxCommandEvent& event) {
        event.Skip();
        // Deferred until this Enter event has been fully processed, so the check sees the state
        // the Enter left behind; only then is the box's typing history dropped.
        CallAfter([this, valueBox] {
            if (m_parameters->BoxHoldsStoredValue())
                ForgetTyping(valueBox);
        });
    });
    UpdateCommands();
}

// Brings every menu row's label, notice line and enabled state up to date with the frame's current
// state; BindCommands calls it, and so does every menu opening.
void MainFrame::UpdateCommands()
{
    // Before BuildMenus there is no menu to update.
    if (!m_menuBar)
        return;
    for (const Command& command : Commands()) {
        if (command.menu == CommandMenu::None)
            continue;
        wxMenuItem* item = m_menuBar->FindItem(command.id);
        const wxString label = command.currentLabel ? (this->*command.currentLabel)()
                               : command.label      ? wxString(command.label)
                                                    : wxString();
        // A notice row is appended to the Edit menu when its label becomes non-empty and destroyed
        // when the label empties again, so the line exists only while it has something to say.
        if (command.noticeOnly) {
            if (label.empty()) {
                if (item)
                    item->GetMenu()->Destroy(item);
                continue;
            }
            if (!item)
                item = m_editMenu->Append(command.id, label);
        }
        if (!item)
            continue;
        if (command.label) {
            const wxString text = MenuText(label, command.accelerator);
            // The label is set only when it has changed, so opening a menu does not relabel every
            // item.
            if (item->GetItemLabel() != text)
                item->SetItemLabel(text);
        }
        // The notice row's canRun is Never, so it always shows disabled.
        item->Enable((this->*command.canRun)());
    }
}

// Handles keys for the whole window before controls see them. It finds the first runnable row
// whose key matches, lets unmatched keys through, and runs a match as if its menu item had been
// chosen.
void MainFrame::OnCommandKey(wxKeyEvent& event)
{
    const Command* found = nullptr;
    for (const Command& command : Commands())
        if (command.run && MatchesKey(command, event)) {
            found = &command;
            break;
        }
    if (!found) {
        event.Skip();
        return;
    }
    wxWindow* focus = FindFocus();
    auto* field = focus ? dynamic_cast<wxTextEntry*>(focus) : nullptr;
    if (field) {
        // Keys that type or move in the text are the field's.
        if ((event.GetModifiers() & ~wxMOD_SHIFT) == 0) {
            event.Skip();
            return;
        }
        // Undo and Redo take back the field's own typing while it has some.
        const bool undo = found->id == ID_UNDO_STEP;
        const bool redo = found->id == ID_REDO_STEP;
        if ((undo || redo) && FieldHasTyping(focus, field, redo)) {
            // When the typing history does not take the step, the control's own Undo or Redo does
            // it; either way the key is used up here and the document's history is not touched.
            if (undo ? !UndoTyping(focus) : !RedoTyping(focus)) {
                if (undo)
                    field->Undo();
                else
                    field->Redo();
            }
            return;
        }
    }
    try {
        // A key does nothing while its command is not allowed, just as the menu item would be
        // disabled; for example, Ctrl+E is ignored while the Export button is disabled.
        if (!(this->*found->canRun)())
            return;
        // A menu event with the row's id, so a handler reached by key gets the same kind of event
        // as one reached from the menu.
        wxCommandEvent command(wxEVT_MENU, found->id);
        command.SetEventObject(this);
        (this->*found->run)(command);
    } catch (...) {
        // An exception thrown by a handler is shown in a box and does not leave the key handler.
        ShowExceptionMessage(std::current_exception());
    }
}
