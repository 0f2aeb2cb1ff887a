/*
 * Runs the slot-editing commands (add, remove, move, transfer) through a CostumeDocument, the
 * object the editor edits. Each command opens FILE into a fresh document through OpenOrReport and
 * turns the slot names given on the command line into rows with RowsOrReport. It then applies one
 * document operation and hands the outcome to Finish, which saves through SaveOrReport unless
 * --dry-run is given. Finish then prints either tab-separated lines or one JSON report. A refused
 * operation returns before Finish, so FILE is not written; when the slot limit leaves some items
 * out of an accepted change, the command saves and ends with kExitWarnings.
 */
#include "cli/SlotCommands.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/code/CostumeCode.h"
#include "core/document/CostumeDocument.h"
#include "core/savefile/SaveCopy.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"

using nlohmann::json;
using Result = DocumentOutcome::Result;
namespace fs = std::filesystem;

namespace {

// A loaded file as the editor holds it: the tool's own load, with its words
// for a refusal, handed to a document.
std::optional<LoadedCostumeSave> LoadForDocument(const CommandContext& context, const std::string& path)
{
    LoadedFile file;
    if (!LoadOrReport(context, path, file))
        return std::nullopt;
    LoadedCostumeSave save;
    // This must come before the move on the next line, which takes the dictionary out of
    // file.data.
    save.slotNames = SlotNames(file.data.dictionary);
    save.data = std::move(file.data);
    save.stamp = file.stamp;
    return save;
}

bool OpenOrReport(const CommandContext& context, CostumeDocument& document)
{
    const std::string& path = context.call.positional.at(0);
    std::optional<LoadedCostumeSave> save = LoadForDocument(context, path);
    if (!save)
        return false;
    // An outcome other than Done makes the caller return kExitFailed without a message from this
    // function.
    return document.Adopt(fs::u8path(path), std::move(*save)).Done();
}

// The rows of the slots named on the command line, each once; nothing when a
// name finds no slot (or several), which is reported.
std::optional<std::vector<std::size_t>> RowsOrReport(const CommandContext& context, const json& dictionary,
                                                     const std::vector<std::string>& order,
                                                     std::vector<std::string>::const_iterator first,
                                                     std::vector<std::string>::const_iterator last)
{
    std::vector<std::size_t> rows;
    bool found = true;
    // Every name is looked up even after one fails, so all unknown names are reported in one run.
    for (auto wanted = first; wanted != last; ++wanted) {
        const auto key = FindSlotOrReport(context, dictionary, *wanted);
        if (!key) {
            found = false;
            continue;
        }
        // The found key is turned into its row by its place in order; the same slot named twice
        // yields one row, kept where it was first named.
        const std::size_t row = static_cast<std::size_t>(std::find(order.begin(), order.end(), *key) - order.begin());
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    if (!found)
        return std::nullopt;
    return rows;
}

// Writes the document back as the editor's Save does. Nobody is here to
// answer its questions: the file is replaced as asked, but never when this
// user may not write it or another program changed it since it was read.
bool SaveOrReport(const CommandContext& context, CostumeDocument& document)
{
    const std::string& path = context.call.positional.at(0);
    SaveAnswers answers;
    DocumentOutcome outcome = document.Save(answers);
    // With nobody to ask, an overwrite question is answered yes and Save runs a second time with
    // the confirmation set.
    if (outcome.result == Result::AskOverwrite) {
        answers.overwriteConfirmed = true;
        outcome = document.Save(answers);
    }
    switch (outcome.result) {
    case Result::Done:
        if (!outcome.write.ownerNotice.empty())
            context.Error("saved " + Shown(path) + ", but " + outcome.write.ownerNotice);
        return true;
    case Result::AccessDenied:
        context.Error("cannot save " + Shown(path) + ": Access Denied (this user may not write the file)");
        return false;
    // A file changed on disk since it was read is never replaced here, so this question counts as
    // refused, like a cancel.
    case Result::AskReplace:
    case Result::Cancelled:
        context.Error("cannot save " + Shown(path) +
                      ": it was changed on disk since it was read (another program wrote it); nothing was written");
        return false;
    case Result::WriteFailed:
        context.Error("cannot save " + Shown(path) + ": " + outcome.why +
                      (outcome.write.replaced ? " (the new file may not be on disk yet)" : ""));
        return false;
    // Any other result is reported with whatever reason the outcome carries, or with none.
    default:
        context.Error("cannot save " + Shown(path) + (outcome.why.empty() ? std::string() : ": " + outcome.why));
        return false;
    }
}

// Saves unless this is a dry run; then prints the report: as one JSON object
// with --json (`report`), else the lines in `lines`.
int Finish(const CommandContext& context, CostumeDocument& document, bool changed, json report,
           const std::vector<std::string>& lines, int status)
{
    const bool dryRun = context.call.Has("--dry-run");
    // A failed save returns before any report is printed, so no report describes a file that was
    // not written.
    if (changed && !dryRun && !SaveOrReport(context, document))
        return kExitFailed;
    if (context.call.Has("--json")) {
        report["file"] = context.call.positional.at(0);
        report["dryRun"] = dryRun;
        // False for a dry run and for a change-free run such as moving a slot to its own place.
        report["written"] = changed && !dryRun;
        report["slotCount"] = document.SlotCount();
        // The replace handler turns invalid UTF-8 in names or paths into replacement characters
        // instead of letting dump throw.
        context.out << report.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    } else {
        for (const std::string& line : lines)
            context.out << line << '\n';
    }
    // The dry-run notice goes to standard error, so it never mixes into the JSON or the result
    // lines.
    if (dryRun && changed)
        context.Error("dry run: " + Shown(context.call.positional.at(0)) + " was not written");
    return status;
}

// The name a slot at `row` gets in the written file, and its place counted from 1.
json Placed(std::size_t row)
{
    // The row is zero-based: row 0 gives position 1 and the name PlayerSlotName(0).
    return {{"savedAs", PlayerSlotName(row)}, {"position", row + 1}};
}

std::string LimitText(std::size_t left, const char* what)
{
    // For example, with 3 items dropped and what "pictures", the text ends in "its limit: 3
    // pictures left out".
    return "the list holds " + std::to_string(kSlotLimit) + " slots, its limit: " + std::to_string(left) + " " +
           what + " left out";
}

} // namespace

// add --code: the costumes of one code, all or none.
static int AddFromCode(const CommandContext& context, const std::string& given)
{
    std::string code = given, why;
    // A code of "-" is read from standard input up to kMaxCostumeCodeTextBytes; without an input
    // stream it is refused, and why stays empty, so no reason is appended.
    if (given == kStandardStreamPath &&
        (!context.options.input || !ReadStreamBytes(*context.options.input, code, kMaxCostumeCodeTextBytes, why))) {
        context.Error("cannot read the code from standard input" + (why.empty() ? std::string() : ": " + why));
        return kExitFailed;
    }
    CostumeDocument document;
    if (!OpenOrReport(context, document))
        return kExitFailed;
    // The code is added as one unit: a non-Done outcome means nothing was added and FILE is left
    // unwritten.
    const DocumentOutcome outcome = document.AddCodes({code});
    if (!outcome.Done()) {
        if (outcome.result == Result::SlotLimit)
            context.Error(LimitText(outcome.notAdded, outcome.notAdded == 1 ? "costume" : "costumes"));
        else
            context.Error("cannot add the code: " + outcome.why);
        context.Error("nothing added; " + Shown(context.call.positional[0]) + " was not written");
        return kExitFailed;
    }
    json entries = json::array();
    std::vector<std::string> lines;
    // Added costumes come first, then the left-out ones: with 2 rows and notAdded 1, costumes 1
    // and 2 are added and costume 3 is left out.
    for (std::size_t i = 0; i < outcome.rows.size() + outcome.notAdded; ++i) {
        json entry = {{"costume", i + 1}};
        if (i < outcome.rows.size()) {
            entry["status"] = "added";
            entry.update(Placed(outcome.rows[i]));
            lines.push_back(std::to_string(i + 1) + '\t' + PlayerSlotName(outcome.rows[i]));
        } else {
            entry["status"] = "left out";
        }
        entries.push_back(std::move(entry));
    }
    if (outcome.notAdded > 0)
        context.Error(LimitText(outcome.notAdded, outcome.notAdded == 1 ? "costume" : "costumes"));
    return Finish(context, document, true, {{"costumes", std::move(entries)}}, lines,
                  outcome.notAdded > 0 ? kExitWarnings : kExitOk);
}

int RunAdd(const CommandContext& context)
{
    const std::vector<std::string>& args = context.call.positional;
    if (const std::string* code = context.call.Value("--code")) {
        // With --code, FILE must be the only positional argument; pictures beside it are a usage
        // error.
        if (args.size() != 1) {
            context.Error("add: give either pictures or --code, not both");
            return kExitUsage;
        }
        return AddFromCode(context, *code);
    }
    if (args.size() < 2) {
        context.Error("add: expected FILE IN.png... or FILE --code CODE");
        return kExitUsage;
    }
    CostumeDocument document;
    if (!OpenOrReport(context, document))
        return kExitFailed;
    std::vector<fs::path> pictures;
    for (std::size_t i = 1; i < args.size(); ++i)
        pictures.push_back(fs::u8path(args[i]));

    const DocumentOutcome outcome = document.AddPictures(pictures);
    // One entry per picture, in the order given: added, refused or left out.
    json entries = json::array();
    std::vector<std::string> lines;
    std::size_t refused = 0, added = 0;
    // Pictures past the slot limit are the last notAdded of the list and were never tried.
    const std::size_t considered = pictures.size() - outcome.notAdded;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        json entry = {{"picture", args[i + 1]}};
        if (i >= considered) {
            entry["status"] = "left out";
        } else if (refused < outcome.refused.size() && outcome.refused[refused].path == pictures[i]) {
            entry["status"] = "refused";
            entry["reason"] = outcome.refused[refused].why;
            context.Error("cannot add " + Shown(args[i + 1]) + ": " + outcome.refused[refused].why);
            ++refused;
        } else if (added < outcome.rows.size()) {
            const std::size_t row = outcome.rows[added++];
            entry["status"] = "added";
            entry.update(Placed(row));
            lines.push_back(Shown(args[i + 1]) + '\t' + PlayerSlotName(row));
        }
        entries.push_back(std::move(entry));
    }
    if (outcome.notAdded > 0)
        context.Error(LimitText(outcome.notAdded, outcome.notAdded == 1 ? "picture" : "pictures"));
    // A Failed outcome's reason is printed after the messages for each picture.
    if (outcome.result == Result::Failed)
        context.Error(outcome.why);
    // Refusals and left-out pictures alone still leave the outcome Done; the file is then saved
    // and the status is kExitWarnings.
    if (!outcome.Done()) {
        context.Error("nothing added; " + Shown(args[0]) + " was not written");
        return kExitFailed;
    }
    return Finish(context, document, true, {{"pictures", std::move(entries)}}, lines,
                  refused > 0 || outcome.notAdded > 0 ? kExitWarnings : kExitOk);
}

int RunRemove(const CommandContext& context)
{
    CostumeDocument document;
    if (!OpenOrReport(context, document))
        return kExitFailed;
    const std::vector<std::string>& args = context.call.positional;
    // Slot names start at the second positional argument; one unknown name stops the command
    // before anything changes.
    const auto rows = RowsOrReport(context, document.Records().dictionary, document.Order(), args.begin() + 1,
                                   args.end());
    if (!rows)
        return kExitFailed;

    json removed = json::array();
    std::vector<std::string> lines;
    // The report is built before DeleteRows, while KeyAt still finds each slot at its row, and it
    // lists them in list order.
    std::vector<std::size_t> sorted = *rows;
    std::sort(sorted.begin(), sorted.end());
    for (const std::size_t row : sorted) {
        removed.push_back({{"slot", document.KeyAt(row)}, {"position", row + 1}});
        lines.push_back(Shown(document.KeyAt(row)));
    }
    const DocumentOutcome outcome = document.DeleteRows(*rows);
    if (!outcome.Done()) {
        context.Error("cannot remove the slots: " + (outcome.why.empty() ? std::string("nothing to do") : outcome.why));
        return kExitFailed;
    }
    return Finish(context, document, true, {{"removed", std::move(removed)}}, lines, kExitOk);
}

int RunMove(const CommandContext& context)
{
    CostumeDocument document;
    if (!OpenOrReport(context, document))
        return kExitFailed;
    const std::vector<std::string>& args = context.call.positional;
    // Only one name, the second positional argument, is looked up: the slot to move.
    const auto rows = RowsOrReport(context, document.Records().dictionary, document.Order(), args.begin() + 1,
                                   args.begin() + 2);
    if (!rows)
        return kExitFailed;
    const std::size_t count = document.SlotCount();
    const std::string& wanted = args[2];
    std::size_t position = 0;
    // At most four decimal digits keeps stoul from throwing or overflowing; 0, or a number above
    // the slot count, is refused next, e.g. "12" with 10 slots.
    const bool number = !wanted.empty() && wanted.size() <= 4 &&
                        std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number)
        position = std::stoul(wanted);
    if (!number || position < 1 || position > count) {
        context.Error("POSITION " + Shown(wanted) + " is not a place in the list: give a number from 1 to " +
                      std::to_string(count));
        return kExitFailed;
    }

    const std::size_t from = rows->front();
    const std::size_t to = position - 1;
    const std::string key = document.KeyAt(from);
    // One place at a time, as the editor's Move Slot Up and Down go.
    for (std::size_t row = from; row != to; row = row < to ? row + 1 : row - 1) {
        // Each step moves the slot one place toward its target: from position 4 to position 1 (row
        // 3 to row 0), MoveRows runs at rows 3, 2 and 1 with -1.
        const DocumentOutcome outcome = document.MoveRows({row}, row < to ? +1 : -1);
        if (!outcome.Done()) {
            context.Error("cannot move " + Shown(key) + (outcome.why.empty() ? std::string() : ": " + outcome.why));
            return kExitFailed;
        }
    }
    json report = {{"slot", key}, {"from", from + 1}};
    report.update(Placed(to));
    // A slot moved to its own place changes nothing, so Finish neither saves nor prints the
    // dry-run notice.
    return Finish(context, document, from != to, {{"moved", std::move(report)}},
                  {Shown(key) + '\t' + std::to_string(position)}, kExitOk);
}

int RunTransfer(const CommandContext& context)
{
    CostumeDocument document;
    if (!OpenOrReport(context, document))
        return kExitFailed;
    const std::vector<std::string>& args = context.call.positional;
    // The second file becomes the document's import side; the slot names after it are looked up
    // there, not in FILE.
    std::optional<LoadedCostumeSave> import = LoadForDocument(context, args[1]);
    if (!import)
        return kExitFailed;
    document.AdoptImport(std::move(*import));
    const auto rows =
        RowsOrReport(context, document.ImportRecords().dictionary, document.ImportOrder(), args.begin() + 2, args.end());
    if (!rows)
        return kExitFailed;
    // In the import file's list order, as the editor transfers a selection.
    std::vector<std::size_t> sorted = *rows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> keys;
    for (const std::size_t row : sorted)
        keys.push_back(document.ImportKeyAt(row));

    const DocumentOutcome outcome = document.TransferRows(sorted, kNoRow);
    if (!outcome.Done()) {
        // A slot-limit refusal counts every selected slot as left out.
        if (outcome.result == Result::SlotLimit)
            context.Error(LimitText(sorted.size(), sorted.size() == 1 ? "slot" : "slots"));
        else
            context.Error("cannot transfer the slots" + (outcome.why.empty() ? std::string() : ": " + outcome.why));
        context.Error("nothing transferred; " + Shown(args[0]) + " was not written");
        return kExitFailed;
    }
    json transferred = json::array(), leftOut = json::array();
    std::vector<std::string> lines;
    // Keys are in import-list order; the first rows.size() of them were transferred and the rest
    // left out, e.g. 3 keys with 2 rows leaves the third out.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i < outcome.rows.size()) {
            json entry = {{"slot", keys[i]}};
            entry.update(Placed(outcome.rows[i]));
            transferred.push_back(std::move(entry));
            lines.push_back(Shown(keys[i]) + '\t' + PlayerSlotName(outcome.rows[i]));
        } else {
            leftOut.push_back(keys[i]);
        }
    }
    if (outcome.notAdded > 0)
        context.Error(LimitText(outcome.notAdded, outcome.notAdded == 1 ? "slot" : "slots"));
    // A partial transfer saves the slots that fit and ends with kExitWarnings.
    return Finish(context, document, true, {{"transferred", std::move(transferred)}, {"leftOut", std::move(leftOut)}},
                  lines, outcome.notAdded > 0 ? kExitWarnings : kExitOk);
}
