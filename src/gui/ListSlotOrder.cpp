/*
 * Adapts a list box to the SlotOrder interface by forwarding each call to the list or to the
 * slot-key helpers, narrowing size_t indices to the int or unsigned they take.
 */
#include "gui/ListSlotOrder.h"

#include <wx/listbox.h>

#include "gui/SlotListKeys.h"

std::size_t ListSlotOrder::Count() const
{
    return m_list->GetCount();
}

std::string ListSlotOrder::KeyAt(std::size_t index) const
{
    return SlotKeyAt(m_list, static_cast<int>(index));
}

void ListSlotOrder::Insert(std::size_t index, const std::string& key)
{
    InsertSlotKey(m_list, static_cast<int>(index), key);
}

void ListSlotOrder::Erase(std::size_t index)
{
    m_list->Delete(static_cast<unsigned>(index));
}

void ListSlotOrder::Swap(std::size_t first, std::size_t second)
{
    SwapSlotEntries(m_list, static_cast<int>(first), static_cast<int>(second));
}
