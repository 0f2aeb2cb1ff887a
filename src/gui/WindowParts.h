#pragma once

// What the window's handlers work with: the document, its views and the
// controls a command enables or reads. The window makes and owns all of
// them; a handler only borrows them.

#include <functional>

class CostumeDocument;
class FileField;
class ParameterView;
class SlotListView;
class ThumbnailView;
class wxButton;
class wxCheckBox;
class wxFrame;
class wxStaticText;

struct WindowParts
{
    wxFrame* frame = nullptr;
    CostumeDocument* document = nullptr;

    SlotListView* slots = nullptr;
    SlotListView* importSlots = nullptr;
    ParameterView* parameters = nullptr;
    ThumbnailView* thumbnail = nullptr;
    ThumbnailView* importThumbnail = nullptr;
    wxStaticText* importFileLabel = nullptr;
    wxCheckBox* allowR15Mode = nullptr;

    wxButton* addSlot = nullptr;
    wxButton* removeSlot = nullptr;
    wxButton* moveSlotUp = nullptr;
    wxButton* moveSlotDown = nullptr;
    wxButton* overwrite = nullptr;
    wxButton* exportPicture = nullptr;
    wxButton* transfer = nullptr;

    // A command selected rows itself: the Gallery's marks follow.
    std::function<void()> selectionChanged;
    // Brings every command's enabling and changing label up to date.
    std::function<void()> updateCommands;
};
