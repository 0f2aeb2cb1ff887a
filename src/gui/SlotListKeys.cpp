#include "gui/SlotListKeys.h"

#include <wx/clntdata.h>
#include <wx/listbox.h>

#include "gui/ListSelection.h"
#include "gui/TextConversion.h"
#include "core/savefile/SlotNaming.h"

namespace {
class SlotKeyData : public wxClientData
{
public:
    explicit SlotKeyData(std::string key) : m_key(std::move(key)) {}
    const std::string& Key() const { return m_key; }

private:
    std::string m_key;
};
} // namespace

wxString SlotLabelText(const std::string& key)
{
    return FromUtf8(SlotLabel(key));
}

void AppendSlotKeys(wxListBox* list, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return;
    wxArrayString labels;
    labels.reserve(keys.size());
    std::vector<wxClientData*> data;
    data.reserve(keys.size());
    for (const std::string& key : keys) {
        labels.Add(SlotLabelText(key));
        data.push_back(new SlotKeyData(key));
    }
    list->Append(labels, data.data());
}

void InsertSlotKey(wxListBox* list, int position, const std::string& key)
{
    list->Insert(SlotLabelText(key), static_cast<unsigned>(position), new SlotKeyData(key));
    // GTK's list ignores a click on the index it last reported, even when another
    // entry has moved there since; selecting again makes it remember the new index.
    const int selection = list->GetSelection();
    if (selection != wxNOT_FOUND)
        SelectListRow(list, selection);
}

std::string SlotKeyAt(const wxListBox* list, int index)
{
    if (index < 0 || static_cast<unsigned>(index) >= list->GetCount())
        return std::string();
    const auto* data = static_cast<const SlotKeyData*>(list->GetClientObject(static_cast<unsigned>(index)));
    return data ? data->Key() : std::string();
}

std::vector<std::string> ListedSlotKeys(const wxListBox* list)
{
    std::vector<std::string> keys;
    const unsigned count = list->GetCount();
    keys.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        keys.push_back(SlotKeyAt(list, static_cast<int>(i)));
    return keys;
}

void SwapSlotEntries(wxListBox* list, int first, int second)
{
    const std::string firstKey = SlotKeyAt(list, first);
    const std::string secondKey = SlotKeyAt(list, second);
    const wxString firstLabel = list->GetString(static_cast<unsigned>(first));
    const wxString secondLabel = list->GetString(static_cast<unsigned>(second));
    list->SetString(static_cast<unsigned>(first), secondLabel);
    list->SetString(static_cast<unsigned>(second), firstLabel);
    // Setting a client object deletes the one it replaces.
    list->SetClientObject(static_cast<unsigned>(first), new SlotKeyData(secondKey));
    list->SetClientObject(static_cast<unsigned>(second), new SlotKeyData(firstKey));
}
