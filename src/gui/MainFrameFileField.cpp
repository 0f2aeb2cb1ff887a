// MainFrame: the status bar's field that names the open file and marks
// unsaved changes; the full path is its tooltip.

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "gui/MainFrame.h"
#include "gui/TextConversion.h"
#include "core/editing/VisibleText.h"

namespace {
// Wide enough for "costume.sav" and a mark with room to spare; a longer name
// is shortened in the middle.
constexpr int kFileFieldWidth = 240;
} // namespace

void MainFrame::BuildFileField()
{
    wxStatusBar* bar = GetStatusBar();
    const int widths[] = {-1, FromDIP(kFileFieldWidth)};
    bar->SetFieldsCount(2, widths);
    // A control of its own, so that the name has a tooltip of its own.
    m_fileField = new wxStaticText(bar, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceFileField();
        event.Skip();
    });
    PlaceFileField();
}

void MainFrame::PlaceFileField()
{
    wxRect field;
    if (!m_fileField || !GetStatusBar()->GetFieldRect(1, field))
        return;
    const int height = m_fileField->GetBestSize().y;
    const int margin = FromDIP(4);
    m_fileField->SetSize(field.x + margin, field.y + (field.height - height) / 2, field.width - 2 * margin, height);
}

void MainFrame::UpdateFileField()
{
    if (!m_fileField)
        return;
    // Only a loaded document has a file that Save writes; after a refused
    // load nothing is open.
    const wxString path = DocumentPath();
    const bool open = !path.empty() && m_document.IsOpen();
    wxString label, tip;
    if (open) {
        const std::string name = VisibleText(ToUtf8(wxFileName(path).GetFullName()), 200);
        label = (m_document.HasChanges() ? "* " : "") + FromUtf8Lossy(name);
        tip = FromUtf8Lossy(VisibleText(ToUtf8(path)));
    }
    if (m_fileField->GetLabelText() != label)
        m_fileField->SetLabelText(label);
    if (m_fileField->GetToolTipText() != tip) {
        if (tip.empty())
            m_fileField->UnsetToolTip();
        else
            m_fileField->SetToolTip(tip);
    }
}
