#pragma once

// The window's commands, each described once: the menus, the buttons'
// tooltips, the keyboard shortcuts and the enabling are all made from this
// table (gui/CommandTable.cpp), so a command looks and acts the same from
// wherever it is reached.

#include <vector>

#include <wx/string.h>

class MainFrame;
class wxButton;
class wxCommandEvent;

enum class CommandMenu
{
    None, // reached by its button or key only
    File,
    Edit,
    Slot,
    Help
};

struct Command
{
    int id;
    CommandMenu menu;
    // The menu text with its mnemonic; null for a stock item's own text.
    const char* label;
    // The key as the menu shows it ("Ctrl-Up"); null for none, or for a
    // stock item, which brings its own.
    const char* accelerator;
    // Further keys for the same command, not shown.
    std::vector<const char*> moreAccelerators;
    // The status-line help of the menu item.
    const char* help;
    // The tooltip of the command's button, which runs it when clicked.
    const char* toolTip;
    wxButton* MainFrame::*button;
    // A text that follows the state (the Edit menu's "Undo Delete Slot");
    // null for the fixed label.
    wxString (MainFrame::*currentLabel)() const;
    // A line of the menu that is there only while its label is not empty
    // and can never be chosen.
    bool noticeOnly;
    bool (MainFrame::*canRun)() const;
    void (MainFrame::*run)(wxCommandEvent&);
};
