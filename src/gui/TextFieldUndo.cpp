#include "gui/TextFieldUndo.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include <wx/clntdata.h>
#include <wx/textctrl.h>

namespace {

// A field holding a long text keeps fewer versions of it.
constexpr std::size_t kTypingSteps = 1000;
constexpr std::size_t kTypingBytes = 8u * 1024 * 1024;

class TypingHistory : public wxClientData
{
public:
    explicit TypingHistory(wxTextCtrl* field) : m_field(field), m_current(field->GetValue())
    {
        m_field->Bind(wxEVT_TEXT, &TypingHistory::OnText, this);
    }

    bool Undo() { return Step(m_undo, m_redo); }
    bool Redo() { return Step(m_redo, m_undo); }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Forget()
    {
        m_undo.clear();
        m_redo.clear();
        m_current = m_field->GetValue();
    }

private:
    void OnText(wxCommandEvent& event)
    {
        event.Skip();
        const wxString now = m_field->GetValue();
        // A value the program puts in while the box is shut is no typing.
        if (m_field->HasFocus() && m_field->IsEnabled()) {
            Push(m_undo, m_current);
            m_redo.clear();
        } else {
            // The program showed another value: the typing before belongs to
            // the value before.
            m_undo.clear();
            m_redo.clear();
        }
        m_current = now;
    }

    bool Step(std::deque<wxString>& from, std::deque<wxString>& to)
    {
        if (from.empty())
            return true;
        const wxString replaced = m_current;
        m_current = from.back();
        from.pop_back();
        Push(to, replaced);
        // No text event: this is no new typing.
        m_field->ChangeValue(m_current);
        // The cursor goes to the end of the part that changed.
        const std::size_t shorter = std::min(m_current.length(), replaced.length());
        std::size_t suffix = 0;
        while (suffix < shorter && m_current[m_current.length() - 1 - suffix] == replaced[replaced.length() - 1 - suffix])
            ++suffix;
        m_field->SetInsertionPoint(static_cast<long>(m_current.length() - suffix));
        return true;
    }

    static void Push(std::deque<wxString>& versions, const wxString& text)
    {
        versions.push_back(text);
        std::size_t bytes = 0;
        for (const wxString& version : versions)
            bytes += version.length() * sizeof(wxChar);
        while (!versions.empty() && (versions.size() > kTypingSteps || bytes > kTypingBytes)) {
            bytes -= versions.front().length() * sizeof(wxChar);
            versions.pop_front();
        }
    }

    wxTextCtrl* m_field;
    wxString m_current;
    std::deque<wxString> m_undo;
    std::deque<wxString> m_redo;
};

TypingHistory* HistoryOf(wxWindow* field)
{
    return field ? dynamic_cast<TypingHistory*>(field->GetClientObject()) : nullptr;
}

} // namespace

void AttachTypingUndo(wxTextCtrl* field)
{
    // The field owns its client object and deletes it with itself.
    field->SetClientObject(new TypingHistory(field));
}

bool UndoTyping(wxWindow* field)
{
    TypingHistory* history = HistoryOf(field);
    return history && history->Undo();
}

bool RedoTyping(wxWindow* field)
{
    TypingHistory* history = HistoryOf(field);
    return history && history->Redo();
}

bool HasTypingHistory(wxWindow* field)
{
    return HistoryOf(field) != nullptr;
}

bool CanUndoTyping(wxWindow* field)
{
    TypingHistory* history = HistoryOf(field);
    return history && history->CanUndo();
}

bool CanRedoTyping(wxWindow* field)
{
    TypingHistory* history = HistoryOf(field);
    return history && history->CanRedo();
}

void ForgetTyping(wxWindow* field)
{
    if (TypingHistory* history = HistoryOf(field))
        history->Forget();
}
