/*
 * Implements the step kinds as classes that each hold only the data the document lacks and swap it
 * in or out: insert, delete, move, replace, and a transfer that wraps an insert. Each Apply and
 * Revert first checks that the document is as the step expects and calls Mismatch otherwise. It
 * then changes the slot order and the record dictionary in an order that lets a throw from the
 * dictionary be rolled back. The classes are visible only here; the Make functions hand them out,
 * and JsonBytes and StringBytes supply the estimates their Bytes methods report.
 */
#include "core/history/EditSteps.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/editing/ValueEditing.h"

using nlohmann::json;

namespace {

// The history and the document went apart: something changed the document
// outside the history. Nothing is touched then.
[[noreturn]] void Mismatch()
{
    throw std::runtime_error("The change cannot be taken back or made again: the costume slots are no longer "
                             "as the change left them");
}

std::size_t StringBytes(const std::string& text)
{
    // Short strings live inside the object.
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

bool Listed(const SlotOrder& order, std::size_t row, const std::string& key)
{
    // The bounds test comes first, so KeyAt is called only on an existing row.
    return row < order.Count() && order.KeyAt(row) == key;
}

// The row of `key`: `hint` when it is there, otherwise the first that lists it.
std::size_t RowOfKey(const SlotOrder& order, std::size_t hint, const std::string& key)
{
    if (Listed(order, hint, key))
        return hint;
    // A linear scan, used when the hint row holds another key; kNoRow when the key is listed
    // nowhere.
    for (std::size_t row = 0; row < order.Count(); ++row)
        if (order.KeyAt(row) == key)
            return row;
    return kNoRow;
}

std::size_t ClampedRow(const SlotOrder& order, std::size_t row)
{
    const std::size_t count = order.Count();
    // With 3 entries, row 5 gives 2.
    return count == 0 ? kNoRow : std::min(row, count - 1);
}

class InsertSlotStep final : public EditStep
{
public:
    InsertSlotStep(const char* name, std::string key, std::size_t position, json record, std::uint32_t counter,
                   std::size_t rowAfterRevert)
        : m_name(name), m_key(std::move(key)), m_position(position), m_record(std::move(record)),
          m_counter(counter), m_rowAfterRevert(rowAfterRevert)
    {
    }

    const char* Name() const override { return m_name; }

    std::size_t Apply(MainDocument& document) override
    {
        json& dictionary = document.data.dictionary;
        // Refuses a second Apply (the record was already handed over), a position past the end, a
        // dictionary that is neither null nor an object, and a key already present.
        if (!m_record || m_position > document.order.Count() || !(dictionary.is_null() || dictionary.is_object()) ||
            (dictionary.is_object() && dictionary.contains(m_key)))
            Mismatch();
        // The list changes first and is taken back if the dictionary assignment throws, so either
        // both change or neither does.
        document.order.Insert(m_position, m_key);
        // Read before the assignment, since operator[] on a null json turns it into an object;
        // stored only once the insert has succeeded.
        const bool wasNull = dictionary.is_null();
        try {
            dictionary[m_key] = std::move(*m_record);
        } catch (...) {
            document.order.Erase(m_position);
            throw;
        }
        m_dictionaryWasNull = wasNull;
        m_record.reset();
        // m_counter starts as counterAfter. After the swap it holds the document's previous
        // counter, and Revert swaps again to restore it.
        std::swap(document.slotNameCounter, m_counter);
        return m_position;
    }

    std::size_t Revert(MainDocument& document) override
    {
        json& dictionary = document.data.dictionary;
        // Refuses a Revert while the record is still held here, or when the key is no longer
        // listed at m_position.
        if (m_record || !dictionary.is_object() || !Listed(document.order, m_position, m_key))
            Mismatch();
        const auto found = dictionary.find(m_key);
        if (found == dictionary.end())
            Mismatch();
        document.order.Erase(m_position);
        m_record.emplace(std::move(*found));
        dictionary.erase(found);
        // A file without slots holds null there, not an empty object.
        if (m_dictionaryWasNull && dictionary.empty())
            dictionary = nullptr;
        std::swap(document.slotNameCounter, m_counter);
        return ClampedRow(document.order, m_rowAfterRevert);
    }

    std::size_t Bytes() const override
    {
        // The record counts only while it is held here, that is while the insert is undone.
        return sizeof *this + StringBytes(m_key) + (m_record ? JsonBytes(*m_record) : 0);
    }

private:
    const char* m_name;
    std::string m_key;
    std::size_t m_position;
    std::optional<json> m_record; // while the slot is not in the document
    std::uint32_t m_counter;      // the counter value the document does not hold
    std::size_t m_rowAfterRevert;
    bool m_dictionaryWasNull = false;
};

class DeleteSlotStep final : public EditStep
{
public:
    DeleteSlotStep(std::string key, std::size_t position) : m_key(std::move(key)), m_position(position) {}

    const char* Name() const override { return kDeleteSlotStep; }

    std::size_t Apply(MainDocument& document) override
    {
        json& dictionary = document.data.dictionary;
        // Refuses a second Apply, or a key not listed at m_position.
        if (m_record || !Listed(document.order, m_position, m_key))
            Mismatch();
        document.order.Erase(m_position);
        // A listed name without a record (only a damaged document has one)
        // still comes back as it was: listed, without a record.
        if (dictionary.is_object()) {
            const auto found = dictionary.find(m_key);
            if (found != dictionary.end()) {
                m_record.emplace(std::move(*found));
                dictionary.erase(found);
            }
        }
        // Selects the slot that moved up into the deleted row, or the new last row: deleting row 4
        // of 5 selects row 3.
        return ClampedRow(document.order, m_position);
    }

    std::size_t Revert(MainDocument& document) override
    {
        json& dictionary = document.data.dictionary;
        // The dictionary is checked only when a record comes back; a name deleted without a record
        // is simply listed again.
        if (m_position > document.order.Count() ||
            (m_record && (!(dictionary.is_null() || dictionary.is_object()) ||
                          (dictionary.is_object() && dictionary.contains(m_key)))))
            Mismatch();
        document.order.Insert(m_position, m_key);
        if (m_record) {
            try {
                dictionary[m_key] = std::move(*m_record);
            } catch (...) {
                document.order.Erase(m_position);
                throw;
            }
            m_record.reset();
        }
        return m_position;
    }

    std::size_t Bytes() const override
    {
        return sizeof *this + StringBytes(m_key) + (m_record ? JsonBytes(*m_record) : 0);
    }

private:
    std::string m_key;
    std::size_t m_position;
    std::optional<json> m_record; // while the slot is not in the document
};

class MoveSlotStep final : public EditStep
{
public:
    MoveSlotStep(std::size_t from, std::size_t to) : m_from(from), m_to(to) {}

    // Only the direction matters: a move from 5 to 4 is Move Slot Up.
    const char* Name() const override { return m_to < m_from ? kMoveSlotUpStep : kMoveSlotDownStep; }

    std::size_t Apply(MainDocument& document) override
    {
        Exchange(document);
        return m_to;
    }
    std::size_t Revert(MainDocument& document) override
    {
        Exchange(document);
        return m_from;
    }
    std::size_t Bytes() const override { return sizeof *this; }

private:
    // Swapping the same two rows is its own inverse, so Apply and Revert share this and differ
    // only in the row they select.
    void Exchange(MainDocument& document) const
    {
        if (m_from >= document.order.Count() || m_to >= document.order.Count())
            Mismatch();
        document.order.Swap(m_from, m_to);
    }

    std::size_t m_from;
    std::size_t m_to;
};

class ReplaceValueStep final : public EditStep
{
public:
    ReplaceValueStep(const char* name, std::string key, std::size_t row, std::vector<std::string> path, json value)
        : m_name(name), m_key(std::move(key)), m_row(row), m_path(std::move(path)), m_value(std::move(value))
    {
    }

    const char* Name() const override { return m_name; }

    // An empty path stands for the whole record, not a single value, so it reports null.
    const std::vector<std::string>* ChangedValuePath() const override { return m_path.empty() ? nullptr : &m_path; }
    std::size_t Apply(MainDocument& document) override { return Exchange(document); }
    std::size_t Revert(MainDocument& document) override { return Exchange(document); }

    std::size_t Bytes() const override
    {
        std::size_t bytes = sizeof *this + StringBytes(m_key) + JsonBytes(m_value);
        // Each path key counts its string object plus any heap buffer.
        for (const std::string& key : m_path)
            bytes += sizeof key + StringBytes(key);
        return bytes;
    }

private:
    // Swapping the held value with the document's node is its own inverse. The first call puts the
    // new value in and keeps the old one, and the next call puts the old one back.
    std::size_t Exchange(MainDocument& document)
    {
        json& dictionary = document.data.dictionary;
        // A missing record, or a dictionary that is not an object, is refused before any lookup.
        if (!dictionary.is_object() || !dictionary.contains(m_key))
            Mismatch();
        json* node = nullptr;
        try {
            // Lookups that never add a member.
            node = &FindParameterNode(dictionary.at(m_key), m_path);
        } catch (const json::exception&) {
            // Any JSON error along the path is reported as a mismatch; nothing has been swapped
            // yet.
            Mismatch();
        }
        // The node stays where it is: references to it stay valid.
        node->swap(m_value);
        // Uses m_row when the record still stands there, otherwise scans the list; kNoRow when the
        // record is not listed.
        return RowOfKey(document.order, m_row, m_key);
    }

    const char* m_name;
    std::string m_key;
    std::size_t m_row;
    std::vector<std::string> m_path;
    json m_value; // the version the document does not hold
};

// A transfer: the new slot, and the import entry it came from, which leaves
// the import list while the slot is in the document. The import list holds
// no data of its own (the import records stay where they are), so only the
// entry moves, and only in the list of the file it came from.
class TransferSlotStep final : public EditStep
{
public:
    TransferSlotStep(std::unique_ptr<EditStep> insert, std::string importKey, std::size_t importPosition,
                     std::uint64_t importFile)
        : m_insert(std::move(insert)), m_importKey(std::move(importKey)), m_importPosition(importPosition),
          m_importFile(importFile)
    {
    }

    const char* Name() const override { return m_insert->Name(); }

    std::size_t Apply(MainDocument& document) override
    {
        // The insert goes first: if it throws, the import list is still untouched.
        const std::size_t row = m_insert->Apply(document);
        ImportSlots* import = SameImportFile(document);
        // The import list changes only when it still shows the same file and holds the key at the
        // remembered row; otherwise only the main document changes, and nothing throws.
        if (import && Listed(import->order, m_importPosition, m_importKey)) {
            import->order.Erase(m_importPosition);
            import->changedRow = m_importPosition;
        }
        return row;
    }

    std::size_t Revert(MainDocument& document) override
    {
        const std::size_t row = m_insert->Revert(document);
        ImportSlots* import = SameImportFile(document);
        // Puts the entry back only when the row is within the list and the key is not already
        // listed anywhere, so the key is never listed twice.
        if (import && m_importPosition <= import->order.Count() &&
            RowOfKey(import->order, m_importPosition, m_importKey) == kNoRow) {
            import->order.Insert(m_importPosition, m_importKey);
            import->changedRow = m_importPosition;
        }
        return row;
    }

    std::size_t Bytes() const override { return sizeof *this + m_insert->Bytes() + StringBytes(m_importKey); }

private:
    ImportSlots* SameImportFile(MainDocument& document) const
    {
        // With no import, or one that shows another file, this yields null and the import list is
        // left alone.
        return document.import && document.import->file == m_importFile ? document.import : nullptr;
    }

    std::unique_ptr<EditStep> m_insert;
    std::string m_importKey;
    std::size_t m_importPosition;
    std::uint64_t m_importFile;
};

} // namespace

std::unique_ptr<EditStep> MakeInsertSlotStep(const char* name, std::string key, std::size_t position, json record,
                                             std::uint32_t counterAfter, std::size_t rowAfterRevert)
{
    return std::make_unique<InsertSlotStep>(name, std::move(key), position, std::move(record), counterAfter,
                                            rowAfterRevert);
}

std::unique_ptr<EditStep> MakeTransferSlotStep(std::string key, std::size_t position, json record,
                                               std::uint32_t counterAfter, std::size_t rowAfterRevert,
                                               std::string importKey, std::size_t importPosition,
                                               std::uint64_t importFile)
{
    // The wrapped insert is named kTransferStep, and the transfer reports that name through it.
    return std::make_unique<TransferSlotStep>(
        std::make_unique<InsertSlotStep>(kTransferStep, std::move(key), position, std::move(record), counterAfter,
                                         rowAfterRevert),
        std::move(importKey), importPosition, importFile);
}

std::unique_ptr<EditStep> MakeDeleteSlotStep(std::string key, std::size_t position)
{
    return std::make_unique<DeleteSlotStep>(std::move(key), position);
}

std::unique_ptr<EditStep> MakeMoveSlotStep(std::size_t from, std::size_t to)
{
    return std::make_unique<MoveSlotStep>(from, to);
}

std::unique_ptr<EditStep> MakeReplaceValueStep(const char* name, std::string key, std::size_t row,
                                               std::vector<std::string> path, json value)
{
    return std::make_unique<ReplaceValueStep>(name, std::move(key), row, std::move(path), std::move(value));
}

std::size_t JsonBytes(const json& value)
{
    // Without recursion: a record may be nested hundreds of levels deep.
    std::size_t bytes = 0;
    // An explicit stack of nodes still to count replaces recursion; the order does not matter
    // because only the sum is kept.
    std::vector<const json*> pending = {&value};
    while (!pending.empty()) {
        const json* node = pending.back();
        pending.pop_back();
        // Every node, of any type, counts one json object; numbers, booleans and null add nothing
        // more.
        bytes += sizeof(json);
        switch (node->type()) {
        case json::value_t::string:
            bytes += sizeof(std::string) + StringBytes(node->get_ref<const std::string&>());
            break;
        case json::value_t::object:
            // The map object itself; each member adds its own node below.
            bytes += sizeof(json::object_t);
            for (auto member = node->begin(); member != node->end(); ++member) {
                // A tree node: links and colour, the key, the value.
                bytes += 4 * sizeof(void*) + sizeof(std::string) + StringBytes(member.key());
                pending.push_back(&member.value());
            }
            break;
        case json::value_t::array:
            // The array object itself; its elements are counted as they come off the stack.
            bytes += sizeof(json::array_t);
            for (const json& element : *node)
                pending.push_back(&element);
            break;
        case json::value_t::binary:
            // Binary data counts its byte vector by capacity.
            bytes += sizeof(json::binary_t) + node->get_binary().capacity();
            break;
        default:
            break;
        }
    }
    return bytes;
}
