#include "core/document/CostumeDocument.h"
#include "core/document/OutcomeMaking.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "core/editing/CharacterKind.h"
#include "core/editing/ReplaceConsent.h"
#include "core/editing/ValueEditing.h"
#include "core/files/FileBytes.h"
#include "core/files/SaveBackup.h"
#include "core/files/WriteAccess.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/savefile/ThumbnailText.h"

namespace {

const nlohmann::json* FindRecord(const CostumeSaveData& data, const std::string& key)
{
    if (!data.dictionary.is_object())
        return nullptr;
    const auto found = data.dictionary.find(key);
    return found == data.dictionary.end() ? nullptr : &*found;
}

} // namespace

void NotifyingSlotOrder::Insert(std::size_t index, const std::string& key)
{
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(index), key);
    m_notify({m_import ? DocumentChange::Kind::ImportSlotInserted : DocumentChange::Kind::SlotInserted, index, kNoRow});
}

void NotifyingSlotOrder::Erase(std::size_t index)
{
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(index));
    m_notify({m_import ? DocumentChange::Kind::ImportSlotErased : DocumentChange::Kind::SlotErased, index, kNoRow});
}

void NotifyingSlotOrder::Swap(std::size_t first, std::size_t second)
{
    std::swap(m_keys.at(first), m_keys.at(second));
    m_notify({DocumentChange::Kind::SlotsSwapped, first, second});
}

CostumeDocument::CostumeDocument(std::size_t historyBytes)
    : m_order(false, [this](const DocumentChange& change) { Notify(change); }),
      m_history(historyBytes),
      m_importOrder(true, [this](const DocumentChange& change) { Notify(change); })
{
}

void CostumeDocument::Notify(const DocumentChange& change)
{
    for (const Listener& listener : m_listeners)
        listener(change);
}

MainDocument CostumeDocument::View(ImportSlots& import)
{
    return MainDocument{m_data, m_order, m_counter, &import};
}

std::string CostumeDocument::KeyAt(std::size_t row) const
{
    return row < m_order.Count() ? m_order.Keys()[row] : std::string();
}

std::string CostumeDocument::ImportKeyAt(std::size_t row) const
{
    return row < m_importOrder.Count() ? m_importOrder.Keys()[row] : std::string();
}

const nlohmann::json* CostumeDocument::Record(const std::string& key) const
{
    return FindRecord(m_data, key);
}

const nlohmann::json* CostumeDocument::ImportRecord(const std::string& key) const
{
    return FindRecord(m_importData, key);
}

std::string CostumeDocument::SavedText() const
{
    return SerialiseSaveFileInListOrder(m_data, m_order.Keys());
}

DocumentOutcome CostumeDocument::Open(const std::filesystem::path& path)
{
    LoadProblem problem;
    std::optional<LoadedCostumeSave> loaded = LoadCostumeSave(path, problem);
    if (loaded)
        return Adopt(path, std::move(*loaded));
    // A refused file must not stay the target of Save: the user may have
    // picked any file by mistake, and saving would replace it with an empty
    // document. Nothing is open until a file loads.
    // The records read before stay as they were; nothing lists them.
    m_order.Reset({});
    m_counter = 0;
    m_history.Clear();
    m_state.MatchesFile(FileStamp());
    m_path = path;
    m_open = false;
    m_backupMade = false;
    Notify(DocumentChange::Kind::Opened);
    Notify(DocumentChange::Kind::Changed);
    DocumentOutcome outcome = Outcome(DocumentOutcome::Result::LoadFailed);
    outcome.problem = std::move(problem);
    return outcome;
}

DocumentOutcome CostumeDocument::Adopt(const std::filesystem::path& path, LoadedCostumeSave&& save)
{
    m_data = std::move(save.data);
    m_order.Reset(std::move(save.slotNames));
    m_counter = 0;
    // A new document starts without a history, matching its file as it was
    // stamped while it was read.
    m_history.Clear();
    m_state.MatchesFile(save.stamp);
    m_path = path;
    m_open = true;
    m_backupMade = false;
    Notify(DocumentChange::Kind::Opened);
    Notify(DocumentChange::Kind::Changed);
    DocumentOutcome outcome = Outcome(DocumentOutcome::Result::Done);
    outcome.row = m_order.Count() == 0 ? kNoRow : 0;
    return outcome;
}

DocumentOutcome CostumeDocument::OpenImport(const std::filesystem::path& path)
{
    ++m_importFile;
    LoadProblem problem;
    std::optional<LoadedCostumeSave> loaded = LoadCostumeSave(path, problem);
    // A refused file lists nothing; the records read before stay as they were.
    if (loaded)
        m_importData = std::move(loaded->data);
    m_importOrder.Reset(loaded ? std::move(loaded->slotNames) : std::vector<std::string>());
    Notify(DocumentChange::Kind::ImportOpened);
    if (loaded)
        return Outcome(DocumentOutcome::Result::Done);
    DocumentOutcome outcome = Outcome(DocumentOutcome::Result::LoadFailed);
    outcome.problem = std::move(problem);
    return outcome;
}

void CostumeDocument::AfterChange()
{
    m_state.SetChanged(!m_history.MatchesSavedFile());
    Notify(DocumentChange::Kind::Changed);
}

DocumentOutcome CostumeDocument::RunStep(const std::string& name,
                                         const std::function<std::size_t(MainDocument&)>& change)
{
    ImportSlots import{m_importOrder, m_importFile};
    MainDocument document = View(import);
    DocumentOutcome outcome = Outcome(DocumentOutcome::Result::Done);
    try {
        outcome.row = change(document);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    outcome.importRow = import.changedRow;
    outcome.step = name;
    AfterChange();
    return outcome;
}

DocumentOutcome CostumeDocument::DoStep(std::unique_ptr<EditStep> step)
{
    const std::string name = step->Name();
    return RunStep(name, [&](MainDocument& document) { return m_history.Do(document, std::move(step)); });
}

nlohmann::json CostumeDocument::NewSlotRecord()
{
    nlohmann::json record;
    record["allowR15Mode"] = true;
    record["costumeParameter"]["characterKind"] = 0;
    return record;
}

DocumentOutcome CostumeDocument::Add(std::size_t selected)
{
    const std::size_t count = m_order.Count();
    if (count >= kSlotLimit)
        return Outcome(DocumentOutcome::Result::SlotLimit);
    const std::size_t at = selected >= count ? count : selected + 1;
    std::unique_ptr<EditStep> step;
    try {
        // The counter moves only once the step is done.
        std::uint32_t counter = m_counter;
        std::string name = NextFreeSlotName("NewSlot", counter, m_data.dictionary);
        nlohmann::json record = NewSlotRecord();
        // Undone, the slot the new one followed is selected again.
        step = MakeInsertSlotStep(kAddSlotStep, std::move(name), at, std::move(record), counter, at > 0 ? at - 1 : 0);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    DocumentOutcome outcome = DoStep(std::move(step));
    if (outcome.Done())
        outcome.row = at;
    return outcome;
}

DocumentOutcome CostumeDocument::Delete(std::size_t row)
{
    if (row >= m_order.Count())
        return Outcome(DocumentOutcome::Result::Nothing);
    DocumentOutcome outcome = DoStep(MakeDeleteSlotStep(KeyAt(row), row));
    if (outcome.Done()) {
        const std::size_t count = m_order.Count();
        outcome.row = count == 0 ? kNoRow : row < count ? row : count - 1;
    }
    return outcome;
}

DocumentOutcome CostumeDocument::Move(std::size_t row, int step)
{
    const std::size_t count = m_order.Count();
    if (row >= count || (step < 0 && row == 0) || (step > 0 && row + 1 >= count) || step == 0)
        return Outcome(DocumentOutcome::Result::Nothing);
    const std::size_t target = step < 0 ? row - 1 : row + 1;
    DocumentOutcome outcome = DoStep(MakeMoveSlotStep(row, target));
    if (outcome.Done())
        outcome.row = target;
    return outcome;
}

DocumentOutcome CostumeDocument::EditValue(std::size_t row, const std::vector<std::string>& path, ValueKind kind,
                                           const std::string& shown, const std::string& entered)
{
    if (row >= m_order.Count())
        return Outcome(DocumentOutcome::Result::Nothing);
    const std::string key = KeyAt(row);
    std::unique_ptr<EditStep> step;
    try {
        const nlohmann::json& parameters = std::as_const(m_data.dictionary).at(key).at("costumeParameter");
        const nlohmann::json& node = FindParameterNode(parameters, path);
        std::optional<nlohmann::json> value = EnteredValue(node, kind, shown, entered);
        if (!value)
            return Outcome(DocumentOutcome::Result::Nothing);
        // The history finds the value from the record down.
        std::vector<std::string> fromRecord = path;
        fromRecord.insert(fromRecord.begin(), "costumeParameter");
        step = MakeReplaceValueStep(kEditValueStep, key, row, std::move(fromRecord), std::move(*value));
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    return DoStep(std::move(step));
}

DocumentOutcome CostumeDocument::ReadPicture(const std::filesystem::path& picture, const nlohmann::json& base,
                                             nlohmann::json& record)
{
    // A file that cannot be read (a pipe, a folder, one too large) is
    // reported with the reason, as the decoder would report empty data.
    std::string bytes, why;
    if (!ReadFileBytes(picture, bytes, &why, kMaxPictureFileBytes))
        return Outcome(DocumentOutcome::Result::PictureFailed, "Decoder Error: " + why);
    // Every text is checked before the record is touched: all or nothing.
    try {
        // A text that does not convert (parameters that are not JSON, say)
        // is a failure, shown as such; anything else is a picture that holds
        // no costume.
        CostumePictureTexts texts;
        std::string error;
        PictureRefusal refusal = PictureRefusal::None;
        if (!ReadCostumePicture(bytes, texts, error, &refusal))
            return Outcome(refusal == PictureRefusal::BadText ? DocumentOutcome::Result::Failed
                                                              : DocumentOutcome::Result::PictureFailed,
                           CutForDisplay(error));
        record = base;
        ApplyCostumePicture(record, std::move(texts));
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    return Outcome(DocumentOutcome::Result::Done);
}

DocumentOutcome CostumeDocument::Overwrite(std::size_t row, const std::filesystem::path& picture)
{
    const nlohmann::json* current = Record(KeyAt(row));
    if (row >= m_order.Count() || !current)
        return Outcome(DocumentOutcome::Result::Nothing);
    // The history keeps the record as it was; the new one replaces it whole.
    nlohmann::json record;
    DocumentOutcome read = ReadPicture(picture, *current, record);
    if (!read.Done())
        return read;
    std::unique_ptr<EditStep> step;
    try {
        step = MakeReplaceValueStep(kOverwriteStep, KeyAt(row), row, {}, std::move(record));
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    return DoStep(std::move(step));
}

nlohmann::json CostumeDocument::ImportedRecord(const std::string& importKey) const
{
    const nlohmann::json* found = ImportRecord(importKey);
    if (!found)
        throw std::runtime_error("No costume slot named " + SlotLabel(importKey));
    nlohmann::json record = *found;
    // The import file's text is not this document's: the record takes its
    // own copy of the thumbnail.
    DetachThumbnail(m_importData, record);
    NormaliseCharacterKind(record);
    return record;
}

DocumentOutcome CostumeDocument::Transfer(std::size_t importRow, std::size_t selected)
{
    const std::size_t count = m_order.Count();
    if (count >= kSlotLimit)
        return Outcome(DocumentOutcome::Result::SlotLimit);
    if (importRow >= m_importOrder.Count())
        return Outcome(DocumentOutcome::Result::Nothing);

    // Everything that can fail happens before either list or the records
    // change, so the name is listed and the record copied together or not at all.
    std::unique_ptr<EditStep> step;
    try {
        const std::string importKey = ImportKeyAt(importRow);
        nlohmann::json record = ImportedRecord(importKey);
        std::uint32_t counter = m_counter;
        std::string name = NextFreeSlotName("Import", counter, m_data.dictionary);
        // With nothing selected the new entry goes to the end, as Add puts it.
        // Undone, the slot it went before is selected again, and the import
        // entry is listed again where it was.
        const std::size_t at = selected >= count ? count : selected;
        step = MakeTransferSlotStep(std::move(name), at, std::move(record), counter, at, importKey, importRow,
                                    m_importFile);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    DocumentOutcome outcome = DoStep(std::move(step));
    if (!outcome.Done())
        return outcome;
    // The selection stays on the slot it was on; an empty list selects the new one.
    outcome.row = count == 0 ? 0 : kNoRow;
    return outcome;
}

DocumentOutcome CostumeDocument::Step(bool redo)
{
    const EditStep* step = redo ? m_history.StepToRedo() : m_history.StepToUndo();
    if (!step)
        return Outcome(DocumentOutcome::Result::Nothing);
    std::vector<std::size_t> moved = step->MovedRows(redo);
    DocumentOutcome outcome = RunStep(step->Name(), [&](MainDocument& document) {
        return redo ? m_history.Redo(document) : m_history.Undo(document);
    });
    if (outcome.Done())
        outcome.rows = std::move(moved);
    return outcome;
}

DocumentOutcome CostumeDocument::Undo()
{
    return Step(false);
}

DocumentOutcome CostumeDocument::Redo()
{
    return Step(true);
}

void CostumeDocument::ForgetSaved()
{
    m_history.ForgetSaved();
    AfterChange();
}

const nlohmann::json* CostumeDocument::ShowRecord(std::size_t row, bool& allowR15Mode, std::string& why)
{
    try {
        // A lookup that fails rather than adds: a record that cannot be shown
        // is left exactly as it was.
        nlohmann::json& record = m_data.dictionary.at(KeyAt(row));
        allowR15Mode = PrepareShownRecord(record);
        return &record;
    } catch (...) {
        why = CurrentFailure();
        return nullptr;
    }
}

DocumentOutcome CostumeDocument::Save(const SaveAnswers& answers)
{
    if (!m_open)
        return Outcome(DocumentOutcome::Result::Nothing);
    // The game may write the file at any time, also while a question is
    // open: the check runs before the questions and again on the very file
    // the new one replaces, at the moment it replaces it.
    bool declined = false;
    ReplaceConsent consent(m_path, answers.replaceAccepted ? *answers.replaceAccepted : m_state.KnownStamp(),
                           [&declined] {
                               declined = true; // the window asks, and calls again
                               return false;
                           });
    // Once "Confirm Overwrite" is answered, the check on the very file the
    // new one replaces is the one left (it asks through the outcome too).
    const FileStamp now = answers.overwriteConfirmed ? FileStamp() : TakeFileStamp(m_path);
    if (now.present) {
        if (!MayReplaceFile(m_path))
            return Outcome(DocumentOutcome::Result::AccessDenied);
        if (!consent.Accepts(now)) {
            DocumentOutcome outcome = Outcome(DocumentOutcome::Result::AskReplace);
            outcome.seen = now;
            return outcome;
        }
        return Outcome(DocumentOutcome::Result::AskOverwrite);
    }

    // The whole text is built before anything on disk is touched, so a value
    // that cannot be written (text that is not UTF-8) leaves the file as it was.
    if (answers.beforeWriting)
        answers.beforeWriting();
    SafeWriteResult result;
    try {
        const std::string text = SavedText();
        SafeWriteOptions options;
        consent.Guard(options);
        result = SaveWithSafetyCopy(m_path, text, m_backupMade, options);
    } catch (...) {
        return Outcome(DocumentOutcome::Result::Failed, CurrentFailure());
    }
    AfterSave(result);
    DocumentOutcome outcome;
    outcome.write = result;
    if (result.cancelled) {
        outcome.result = declined ? DocumentOutcome::Result::AskReplace : DocumentOutcome::Result::Cancelled;
        outcome.seen = TakeFileStamp(m_path);
    } else if (!result.ok) {
        outcome.result = DocumentOutcome::Result::WriteFailed;
        outcome.why = CutForDisplay(result.error);
    } else {
        outcome.result = DocumentOutcome::Result::Done;
    }
    return outcome;
}

void CostumeDocument::AfterSave(const SafeWriteResult& result)
{
    if (!result.replaced)
        return;
    const bool changes = m_state.HasChanges();
    // The stamp of what was written, never read back from the path: the game
    // may already have written again, and that must count as its change.
    m_state.MatchesFile(result.stamp);
    // Replaced but not flushed: the file may not be on disk yet, so the
    // changes still count as unsaved.
    if (!result.ok && changes)
        m_state.MarkChanged();
    // Undo and Redo measure the unsaved changes from this state.
    if (result.ok)
        m_history.MarkSaved();
    else if (changes)
        m_history.ForgetSaved();
    Notify(DocumentChange::Kind::Changed);
}
