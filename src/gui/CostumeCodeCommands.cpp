/*
 * Carries out the costume-code commands for the window through the shared WindowParts. Copy turns
 * the selected rows' keys into one code on the clipboard, while Paste and dropped text files both
 * pass their texts to AddCodes. AddCodes asks the document to add them, then selects the new rows
 * and shows the main view. CanPaste follows the Add Slot button's enabled state, so adding by code
 * is allowed exactly when adding a slot is. The MainFrame members at the end hand the command
 * table's rows over to this handler.
 */
#include "gui/CostumeCodeCommands.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/code/CostumeCode.h"
#include "core/document/CostumeDocument.h"
#include "core/files/FileBytes.h"
#include "core/savefile/SlotNaming.h"
#include "gui/ExceptionMessage.h"
#include "gui/MainFrame.h"
#include "gui/OutcomeMessages.h"
#include "gui/SlotListView.h"
#include "gui/SlotShow.h"
#include "gui/TextConversion.h"

namespace {

constexpr const char* kPasteCaption = "Paste Costume Code";

// A refusal is cut to the display length and shown as a warning over the frame, under the paste
// caption.
void ShowCodeRefusal(wxFrame* frame, const std::string& why)
{
    wxMessageBox(FromUtf8Lossy(CutForDisplay(why)), kPasteCaption, wxOK | wxICON_WARNING | wxCENTRE, frame);
}

} // namespace

// Only the last four characters are compared, after lowering ASCII capitals: "Notes.TXT" passes,
// while "a.txt.bak" and names shorter than four characters do not.
bool LooksLikeCodeFile(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".txt";
}

bool CostumeCodeCommands::CanCopy() const
{
    return m_parts.document->IsOpen() && !m_parts.slots->SelectedRows().empty();
}

bool CostumeCodeCommands::CanPaste() const
{
    return m_parts.addSlot->IsEnabled();
}

void CostumeCodeCommands::Copy(bool withPicture)
{
    if (!CanCopy())
        return;
    try {
        std::vector<std::string> keys;
        // One key for each selected row, in the order that SelectedRows returns them.
        for (const std::size_t row : m_parts.slots->SelectedRows())
            keys.push_back(m_parts.document->KeyAt(row));
        std::string code;
        {
            // The busy cursor covers only the building of the code, so it is gone before any
            // message box appears.
            wxBusyCursor busy;
            code = MakeCostumeCode(m_parts.document->Records(), keys, withPicture);
        }
        wxClipboardLocker clipboard;
        // A failed lock or a failed SetData shows an error, and nothing is reported as copied.
        if (!clipboard || !wxTheClipboard->SetData(new wxTextDataObject(FromUtf8(code)))) {
            wxMessageBox("The clipboard cannot be written.", "Copy Costume Code", wxOK | wxICON_ERROR | wxCENTRE,
                         m_parts.frame);
            return;
        }
        wxLogStatus(m_parts.frame, "Copied a costume code for %zu %s (%zu characters%s)", keys.size(),
                    keys.size() == 1 ? "slot" : "slots", code.size(), withPicture ? "" : ", without pictures");
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

void CostumeCodeCommands::Paste()
{
    if (!CanPaste())
        return;
    wxString text;
    {
        wxClipboardLocker clipboard;
        wxTextDataObject data;
        // Only Unicode text is accepted; a clipboard that is empty or holds no text gets a
        // warning, not an error box.
        if (!clipboard || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data)) {
            ShowCodeRefusal(m_parts.frame, "The clipboard holds no text: copy a costume code first.");
            return;
        }
        text = data.GetText();
    }
    AddCodes({ToUtf8(text)});
}

void CostumeCodeCommands::AddFromTextFiles(const std::vector<std::filesystem::path>& files)
{
    if (!CanPaste())
        return;
    std::vector<std::string> texts;
    for (const std::filesystem::path& file : files) {
        std::string text, why;
        // The first file that cannot be read stops the whole drop, so none of the files' codes are
        // added; the file name shown is cut to 200 bytes.
        if (!ReadFileBytes(file, text, &why, kMaxCostumeCodeTextBytes)) {
            ShowCodeRefusal(m_parts.frame, CutForDisplay(file.filename().u8string(), 200) + ": " + why);
            return;
        }
        texts.push_back(std::move(text));
    }
    AddCodes(texts);
}

void CostumeCodeCommands::AddCodes(const std::vector<std::string>& texts)
{
    try {
        DocumentOutcome outcome;
        {
            wxBusyCursor busy;
            outcome = m_parts.document->AddCodes(texts);
        }
        // A picture failure gets the paste warning; every other failure goes through ShowFailure.
        if (outcome.result == DocumentOutcome::Result::PictureFailed) {
            ShowCodeRefusal(m_parts.frame, outcome.why);
            return;
        }
        // Nothing is selected or reported when no row was added.
        if (ShowFailure(outcome) || !outcome.Done() || outcome.rows.empty())
            return;
        // The added rows become the selection, with the first of them passed as the row to show;
        // selectionChanged then lets the rest of the window follow the new selection.
        m_parts.slots->SelectRows(outcome.rows, outcome.rows.front());
        m_parts.selectionChanged();
        m_show.ShowMain();
        wxLogStatus(m_parts.frame, "Added %zu costume %s from a costume code", outcome.rows.size(),
                    outcome.rows.size() == 1 ? "slot" : "slots");
        // Costumes that were left out, counted in notAdded, are reported in a warning after the
        // status line.
        if (outcome.notAdded > 0)
            wxMessageBox(wxString::Format("Max Slot Reached: %zu costumes were not added.", outcome.notAdded),
                         kPasteCaption, wxOK | wxICON_WARNING | wxCENTRE, m_parts.frame);
    } catch (...) {
        ShowExceptionMessage(std::current_exception());
    }
}

// The command table's rows for costume codes hand over to the handler.
bool MainFrame::CanCopyCode() const
{
    // While m_codes is null, both checks are false, so the rows stay disabled until the handler
    // exists.
    return m_codes && m_codes->CanCopy();
}

bool MainFrame::CanPasteCode() const
{
    return m_codes && m_codes->CanPaste();
}

void MainFrame::OnCopyCode(wxCommandEvent&)
{
    // Copy and Paste check their own conditions again, so a stale menu or key state cannot run
    // them out of turn.
    m_codes->Copy(/*withPicture=*/true);
}

void MainFrame::OnCopyCodeWithoutPicture(wxCommandEvent&)
{
    m_codes->Copy(/*withPicture=*/false);
}

void MainFrame::OnPasteCode(wxCommandEvent&)
{
    m_codes->Paste();
}
