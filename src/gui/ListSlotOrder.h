#pragma once

// The slot order of a list box, for the edit history: entries are inserted,
// removed and exchanged with their keys, as the slot commands do it.

#include "core/history/SlotOrder.h"

class wxListBox;

class ListSlotOrder final : public SlotOrder
{
public:
    explicit ListSlotOrder(wxListBox* list) : m_list(list) {}

    std::size_t Count() const override;
    std::string KeyAt(std::size_t index) const override;
    void Insert(std::size_t index, const std::string& key) override;
    void Erase(std::size_t index) override;
    void Swap(std::size_t first, std::size_t second) override;

private:
    wxListBox* m_list;
};
