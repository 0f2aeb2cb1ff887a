#include "gui/FileField.h"

#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "core/document/CostumeDocument.h"
#include "core/editing/VisibleText.h"
#include "gui/TextConversion.h"

namespace {
// Wide enough for "costume.sav" and a mark with room to spare; a longer name
// is shortened in the middle.
constexpr int kFileFieldWidth = 240;
} // namespace

FileField::FileField(wxStatusBar* bar, const CostumeDocument& document) : m_bar(bar), m_document(document)
{
    const int widths[] = {-1, bar->FromDIP(kFileFieldWidth)};
    bar->SetFieldsCount(2, widths);
    // A control of its own, so that the name has a tooltip of its own.
    m_text = new wxStaticText(bar, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    bar->Bind(wxEVT_SIZE, &FileField::OnBarSize, this);
    Place();
}

FileField::~FileField()
{
    // The window owns the bar and outlives this.
    m_bar->Unbind(wxEVT_SIZE, &FileField::OnBarSize, this);
}

void FileField::OnBarSize(wxSizeEvent& event)
{
    Place();
    event.Skip();
}

void FileField::Place()
{
    wxRect field;
    if (!m_bar->GetFieldRect(1, field))
        return;
    const int height = m_text->GetBestSize().y;
    const int margin = m_bar->FromDIP(4);
    m_text->SetSize(field.x + margin, field.y + (field.height - height) / 2, field.width - 2 * margin, height);
}

void FileField::Update()
{
    // Only a loaded document has a file that Save writes; after a refused
    // load nothing is open.
    const wxString path = FromUtf8Lossy(m_document.Path().u8string());
    const bool open = !path.empty() && m_document.IsOpen();
    wxString label, tip;
    if (open) {
        const std::string name = VisibleText(ToUtf8(wxFileName(path).GetFullName()), 200);
        label = (m_document.HasChanges() ? "* " : "") + FromUtf8Lossy(name);
        tip = FromUtf8Lossy(VisibleText(ToUtf8(path)));
    }
    if (m_text->GetLabelText() != label)
        m_text->SetLabelText(label);
    if (m_text->GetToolTipText() != tip) {
        if (tip.empty())
            m_text->UnsetToolTip();
        else
            m_text->SetToolTip(tip);
    }
}
