#pragma once

// The order of the main document's slots. Steps of the edit history change
// the order only through this, so the same steps run on the costume
// document's order (core/document, which tells the views) and, in tests and
// benchmarks, on a plain vector of keys.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class SlotOrder
{
public:
    virtual ~SlotOrder() = default;
    virtual std::size_t Count() const = 0;
    // The key of the entry at the index (which is below Count()).
    virtual std::string KeyAt(std::size_t index) const = 0;
    // Inserts an entry at the index (0 to Count()).
    virtual void Insert(std::size_t index, const std::string& key) = 0;
    virtual void Erase(std::size_t index) = 0;
    // Exchanges two entries.
    virtual void Swap(std::size_t first, std::size_t second) = 0;
};

// The order as a vector of keys.
class KeyVectorOrder final : public SlotOrder
{
public:
    KeyVectorOrder() = default;
    explicit KeyVectorOrder(std::vector<std::string> keys) : keys(std::move(keys)) {}

    std::size_t Count() const override { return keys.size(); }
    std::string KeyAt(std::size_t index) const override { return keys.at(index); }
    void Insert(std::size_t index, const std::string& key) override
    {
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(index), key);
    }
    void Erase(std::size_t index) override { keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(index)); }
    void Swap(std::size_t first, std::size_t second) override { std::swap(keys.at(first), keys.at(second)); }

    std::vector<std::string> keys;
};
