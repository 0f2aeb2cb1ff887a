#pragma once

// The costume save file being edited, and the import file beside it. The
// document owns everything a view shows: the records, the slot order, the
// counter that numbers new slot names, the edit history, whether the file
// holds the document (and which version of the file that was), the path and
// whether this opened file has its safety copy yet. Views read it and redraw
// when it tells them; they keep none of it.
//
// Every change is one of the operations below. Each returns an outcome and,
// when it fails, leaves the document exactly as it was. Expected failures
// (a refused file, a full list, a value that does not apply) come back in the
// outcome, never as an exception.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/document/DocumentOutcome.h"
#include "core/editing/DocumentState.h"
#include "core/editing/ValueKind.h"
#include "core/history/EditHistory.h"
#include "core/history/SlotOrder.h"
#include "core/savefile/CostumeSaveData.h"
#include "core/savefile/LoadCostumeSave.h"

// What a view hears after the document changed. The order changes come one by
// one, as they happen, so a list can follow without being rebuilt; every
// operation that changed anything ends with Changed.
struct DocumentChange
{
    enum class Kind
    {
        Opened,             // a new main document (or none, after a refused file)
        SlotInserted,       // row
        SlotErased,         // row
        SlotsSwapped,       // row and otherRow
        ImportOpened,       // a new import document (or none)
        ImportSlotInserted, // row
        ImportSlotErased,   // row
        Changed,            // records, history or saved state: redraw what shows them
    };
    Kind kind = Kind::Changed;
    std::size_t row = kNoRow;
    std::size_t otherRow = kNoRow;
};

// The slot order as the document keeps it: keys in list order. Every change
// is told to the document's listeners.
class NotifyingSlotOrder final : public SlotOrder
{
public:
    NotifyingSlotOrder(bool import, std::function<void(const DocumentChange&)> notify)
        : m_import(import), m_notify(std::move(notify))
    {
    }
    std::size_t Count() const override { return m_keys.size(); }
    std::string KeyAt(std::size_t index) const override { return m_keys.at(index); }
    void Insert(std::size_t index, const std::string& key) override;
    void Erase(std::size_t index) override;
    void Swap(std::size_t first, std::size_t second) override;

    const std::vector<std::string>& Keys() const { return m_keys; }
    // Replaces the whole order without a change per entry.
    void Reset(std::vector<std::string> keys) { m_keys = std::move(keys); }

private:
    bool m_import;
    std::function<void(const DocumentChange&)> m_notify;
    std::vector<std::string> m_keys;
};

// The answers the user gave to Save's questions so far; Save asks for what is
// still missing through its outcome.
struct SaveAnswers
{
    // "Confirm Overwrite" was answered Yes.
    bool overwriteConfirmed = false;
    // "File Changed on Disk" was answered Yes for this version of the file.
    std::optional<FileStamp> replaceAccepted;
    // Told once the questions are over, right before the file is written.
    std::function<void()> beforeWriting;
};

inline constexpr const char* kPasteCodeStep = "Paste Costume Code";

class CostumeDocument
{
public:
    using Listener = std::function<void(const DocumentChange&)>;

    explicit CostumeDocument(std::size_t historyBytes = kHistoryBytes);
    CostumeDocument(const CostumeDocument&) = delete;
    CostumeDocument& operator=(const CostumeDocument&) = delete;

    // Views register once; each hears every change in order.
    void Listen(Listener listener) { m_listeners.push_back(std::move(listener)); }

    // --- The main document -------------------------------------------------
    // Loads the file. On failure nothing is open any more (Save has nothing
    // to write) and the outcome carries the LoadProblem.
    DocumentOutcome Open(const std::filesystem::path& path);
    // A file loaded already (by the save search).
    DocumentOutcome Adopt(const std::filesystem::path& path, LoadedCostumeSave&& save);

    // Writes the document to its file through the safe writer, with the
    // safety copy on the first save. Asks (through the outcome) before it
    // replaces a file that another program changed, and before it replaces
    // any file at all; call again with the answer.
    DocumentOutcome Save(const SaveAnswers& answers = {});

    // `selected`: the selected row, kNoRow for none. Add puts the new slot
    // after it (at the end with none).
    DocumentOutcome Add(std::size_t selected);
    DocumentOutcome Delete(std::size_t row);
    // Exchanges the slot at `row` with its neighbour (`step` -1 or +1).
    DocumentOutcome Move(std::size_t row, int step);
    // Enters `entered` for the value at `path` (member keys below
    // costumeParameter) of the slot at `row`, read as `kind`; `shown` is the
    // text the box was opened with. Nothing changes when the text does not
    // change the value.
    DocumentOutcome EditValue(std::size_t row, const std::vector<std::string>& path, ValueKind kind,
                              const std::string& shown, const std::string& entered);
    // Replaces the slot at `row` with what the costume picture at `picture` holds.
    DocumentOutcome Overwrite(std::size_t row, const std::filesystem::path& picture);
    // Copies the import slot at `importRow` in before the main row `selected`
    // (at the end with none) and takes it out of the import list.
    DocumentOutcome Transfer(std::size_t importRow, std::size_t selected);
    DocumentOutcome Undo();
    DocumentOutcome Redo();

    // --- Several slots at once ---------------------------------------------
    // Each is one step of the history (one Undo) and all or nothing. Rows may
    // come in any order and more than once; a row that is not there makes the
    // call do Nothing. Given a single row, each does exactly what the
    // single-slot operation above does. Views hear a batch entry by entry
    // (SlotInserted, SlotErased, SlotsSwapped, ImportSlotErased) and then one
    // Changed, so a list follows without being rebuilt. `rows` of the outcome
    // lists where the slots stand afterwards.
    //
    // Each costume picture becomes a new slot at the end, named as Add names
    // one, holding what Overwrite would put into it; each is read and checked
    // as Overwrite reads it. Pictures that fail are left out and listed in
    // `refused`; once the list holds kSlotLimit slots the rest are counted in
    // `notAdded`. Done when at least one slot was added; PictureFailed (`why`:
    // the first reason) when every picture failed; SlotLimit when the list was
    // full already. Selects the first new slot.
    DocumentOutcome AddPictures(const std::vector<std::filesystem::path>& pictures);
    // Each costume code in `texts` (core/code/CostumeCode.h) read whole, then
    // every costume they carry a new slot at the end, named as Add names one,
    // in one step named kPasteCodeStep, the slot limit kept as AddPictures
    // keeps it. PictureFailed (`why`: the first code's reason, and nothing
    // added) when any code cannot be read: a code is never pasted in part.
    DocumentOutcome AddCodes(const std::vector<std::string>& texts);
    // Deletes the slots at `rows`; selects the slot that takes the place of
    // the first one.
    DocumentOutcome DeleteRows(const std::vector<std::size_t>& rows);
    // Moves the slots at `rows` one place up (`step` -1) or down (+1), each
    // past the unselected slot beside it: a run of neighbours moves as one
    // block and the gaps between runs stay. Nothing when the first is at the
    // top (moving up) or the last at the bottom (moving down). Selects the
    // new row of the first.
    DocumentOutcome MoveRows(const std::vector<std::size_t>& rows, int step);
    // Transfers the import entries at `importRows`, in the import list's
    // order, as consecutive slots before the main row `selected` (at the end
    // with none), as Transfer does one. Once the list holds kSlotLimit slots
    // the rest stay in the import list, counted in `notAdded`; SlotLimit when
    // it was full already.
    DocumentOutcome TransferRows(const std::vector<std::size_t>& importRows, std::size_t selected);
    // An import file loaded already (costume-tool reads it with its own checks).
    DocumentOutcome AdoptImport(LoadedCostumeSave&& save);
    // ------------------------------------------------------------------------
    // A change made outside the operations: no state of the document counts
    // as the one its file holds any more.
    void ForgetSaved();

    // Readies the record at `row` for the main view (its characterKind
    // normalised, a missing thumbnail made null, as showing always did) and
    // returns it with its allowR15Mode; null with `why` when it cannot be shown.
    const nlohmann::json* ShowRecord(std::size_t row, bool& allowR15Mode, std::string& why);

    // True while a file is open that Save may write.
    bool IsOpen() const { return m_open; }
    const std::filesystem::path& Path() const { return m_path; }
    const CostumeSaveData& Records() const { return m_data; }
    const std::vector<std::string>& Order() const { return m_order.Keys(); }
    std::size_t SlotCount() const { return m_order.Count(); }
    // The key at `row`; empty when there is none.
    std::string KeyAt(std::size_t row) const;
    // The record named `key`, or null.
    const nlohmann::json* Record(const std::string& key) const;
    const EditHistory& History() const { return m_history; }
    // An empty history with another bound (the default is kHistoryBytes).
    void LimitHistory(std::size_t maxBytes) { m_history = EditHistory(maxBytes); }
    bool HasChanges() const { return m_state.HasChanges(); }
    const DocumentState& State() const { return m_state; }
    bool BackupMade() const { return m_backupMade; }
    std::uint32_t SlotNameCounter() const { return m_counter; }
    // The exact bytes Save would write.
    std::string SavedText() const;

    // --- The import document (read-only; Transfer takes from it) ----------
    DocumentOutcome OpenImport(const std::filesystem::path& path);
    const CostumeSaveData& ImportRecords() const { return m_importData; }
    const std::vector<std::string>& ImportOrder() const { return m_importOrder.Keys(); }
    std::string ImportKeyAt(std::size_t row) const;
    const nlohmann::json* ImportRecord(const std::string& key) const;
    // Counts the import files opened: a transfer's undo puts its entry back
    // only into the list of the file it came from.
    std::uint64_t ImportFileNumber() const { return m_importFile; }

private:
    // A copy of the import record named `importKey`, ready to join this
    // document; throws when there is none.
    nlohmann::json ImportedRecord(const std::string& importKey) const;
    void Notify(const DocumentChange& change);
    void Notify(DocumentChange::Kind kind) { Notify(DocumentChange{kind, kNoRow, kNoRow}); }
    // Applies a new step through the history and reports it.
    DocumentOutcome DoStep(std::unique_ptr<EditStep> step);
    DocumentOutcome Step(bool redo);
    // Runs `change` (a step done, undone or redone, named `name`) on the
    // document and reports it; a fault leaves the document as it was.
    DocumentOutcome RunStep(const std::string& name, const std::function<std::size_t(MainDocument&)>& change);
    // Overwrite's reading of a costume picture: `record` becomes `base` with
    // what the picture at `picture` holds put in, unless the outcome says why not.
    DocumentOutcome ReadPicture(const std::filesystem::path& picture, const nlohmann::json& base,
                                nlohmann::json& record);
    // New slots at the end for `records`, as one step named `stepName`
    // (CostumeDocumentCodes.cpp).
    DocumentOutcome AddRecordsAtEnd(std::vector<nlohmann::json> records, const char* stepName);
    // The record Add gives a new slot.
    static nlohmann::json NewSlotRecord();
    void AfterChange();
    void AfterSave(const SafeWriteResult& result);
    MainDocument View(ImportSlots& import);

    std::vector<Listener> m_listeners;

    CostumeSaveData m_data;
    NotifyingSlotOrder m_order;
    std::uint32_t m_counter = 0;
    EditHistory m_history;
    DocumentState m_state;
    std::filesystem::path m_path;
    bool m_open = false;
    bool m_backupMade = false;

    CostumeSaveData m_importData;
    NotifyingSlotOrder m_importOrder;
    std::uint64_t m_importFile = 0;
};
