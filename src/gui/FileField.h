#pragma once

// The status bar's field that names the open file and marks unsaved
// changes; the full path is its tooltip.

class CostumeDocument;
class wxStaticText;
class wxSizeEvent;
class wxStatusBar;

class FileField
{
public:
    // Makes the bar's second field and the control in it.
    FileField(wxStatusBar* bar, const CostumeDocument& document);
    ~FileField();
    FileField(const FileField&) = delete;
    FileField& operator=(const FileField&) = delete;

    // Shows the document's file and state as they are now.
    void Update();

    wxStaticText* Text() const { return m_text; }

private:
    void Place();
    void OnBarSize(wxSizeEvent& event);

    wxStatusBar* m_bar;
    const CostumeDocument& m_document;
    wxStaticText* m_text = nullptr;
};
