#include "cli/PictureCommands.h"

#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "cli/OrderedWorkers.h"
#include "core/editing/PictureFileNames.h"
#include "cli/ProgressLine.h"
#include "cli/SlotSummary.h"
#include "core/editing/ReplaceConsent.h"
#include "core/files/FileBytes.h"
#include "core/files/HeldFolder.h"
#include "core/files/NoFollowWrite.h"
#include "core/files/SafeFileWrite.h"
#include "core/files/SaveBackup.h"
#include "core/files/TemporaryFile.h"
#include "core/files/WriteAccess.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/picture/CarrierImage.h"
#include "core/picture/CostumePicture.h"
#include "core/savefile/ThumbnailText.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Something is at the path, even a link that points nowhere.
bool Occupied(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

// Puts a picture at `target` without following a link there: without --force
// nothing at that name is replaced, with it the entry itself is (a link,
// never the file it points to).
SafeWriteResult WritePicture(const CommandContext& context, const fs::path& target, const std::string& picture,
                             bool force)
{
    SafeWriteOptions options;
    if (context.options.beforePlacingPicture)
        options.beforeReplace = [&] {
            context.options.beforePlacingPicture(target.u8string());
            return true;
        };
    return WriteFileAtName(target, picture, force ? AtName::ReplaceEntry : AtName::CreateOnly, options);
}

} // namespace

// Loads FILE and finds SLOT, the first two words of export and import.
static std::optional<std::string> LoadSlotOrReport(const CommandContext& context, LoadedFile& file)
{
    if (!LoadOrReport(context, context.call.positional.at(0), file))
        return std::nullopt;
    return FindSlotOrReport(context, file.data.dictionary, context.call.positional.at(1));
}

// export's picture: the thumbnail's own, or with --picture the image named
// there carrying the slot's texts.
static bool BuildExportPicture(const CommandContext& context, const CostumeSaveData& data, const json& record,
                               std::string& picture, std::string& why)
{
    const std::string* image = context.call.Value("--picture");
    if (!image)
        return BuildPictureForRecord(data, record, picture, why);
    const fs::path path = fs::u8path(*image);
    std::string bytes;
    if (!CheckRegularFile(path, why) || !ReadFileBytes(path, bytes, &why, kMaxPictureFileBytes)) {
        why = "cannot read " + Shown(*image) + ": " + why;
        return false;
    }
    const std::optional<std::string_view> thumbnail = ThumbnailText(data, record);
    try {
        return BuildCostumePictureOnImage(bytes, thumbnail.value_or(std::string_view()), record, picture, why);
    } catch (const std::exception& failure) {
        why = CutForDisplay(failure.what());
        return false;
    }
}

// export's OUT.png "-": the picture on standard output, never on a terminal.
static int ExportToOutput(const CommandContext& context, const CostumeSaveData& data, const std::string& key,
                          const json& record)
{
    if (context.options.outputIsTerminal) {
        context.Error("not printing a picture to a terminal; redirect standard output or name a file");
        return kExitFailed;
    }
    std::string picture, why;
    if (!BuildExportPicture(context, data, record, picture, why)) {
        context.Error("cannot export slot " + Shown(key) + ": " + why);
        return kExitFailed;
    }
    context.out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
    if (!context.out.flush()) {
        context.Error("cannot write the picture to standard output");
        return kExitFailed;
    }
    return kExitOk;
}

int RunExport(const CommandContext& context)
{
    const fs::path target = fs::u8path(context.call.positional.at(2));
    LoadedFile file;
    const auto key = LoadSlotOrReport(context, file);
    if (!key)
        return kExitFailed;

    if (target == kStandardStreamPath)
        return ExportToOutput(context, file.data, *key, file.data.dictionary.at(*key));
    std::error_code error;
    if (fs::is_directory(target, error)) {
        context.Error(Shown(target.u8string()) + " is a folder; name the picture file");
        return kExitFailed;
    }
    if (Occupied(target) && !context.call.Has("--force")) {
        context.Error(Shown(target.u8string()) + " already exists; add --force to replace it");
        return kExitFailed;
    }

    std::string picture, why;
    if (!BuildExportPicture(context, file.data, file.data.dictionary.at(*key), picture, why)) {
        context.Error("cannot export slot " + Shown(*key) + ": " + why);
        return kExitFailed;
    }
    const SafeWriteResult written = WritePicture(context, target, picture, context.call.Has("--force"));
    if (!written.ok) {
        context.Error("cannot write " + Shown(target.u8string()) + ": " + written.error);
        return kExitFailed;
    }
    return kExitOk;
}

int RunExportAll(const CommandContext& context)
{
    const std::string& filePath = context.call.positional.at(0);
    const fs::path folder = fs::u8path(context.call.positional.at(1));
    const bool force = context.call.Has("--force");
    const bool skipBroken = context.call.Has("--skip-broken");

    LoadedFile file;
    if (!LoadOrReport(context, filePath, file))
        return kExitFailed;
    const json& dictionary = file.data.dictionary;

    // The folder is looked up once and held open: every picture is made in
    // the folder so found, even if its name is given to another (a link
    // elsewhere, say) during the run.
    HeldFolder held;
    const HeldFolder::Status found = held.Open(folder);
    if (found == HeldFolder::Status::NotAFolder) {
        context.Error(Shown(folder.u8string()) + " is not a folder");
        return kExitFailed;
    }
    if (found == HeldFolder::Status::Failed) {
        context.Error("cannot open the folder " + Shown(folder.u8string()) + ": " + held.Reason());
        return kExitFailed;
    }
    const bool folderExists = found == HeldFolder::Status::Open;

    // Everything that can be known before writing is checked first, the
    // thumbnails decoded too, so that a refusal leaves the folder as it was;
    // only the system (a full disk, say) can still stop the run halfway. With
    // --skip-broken a slot whose thumbnail does not decode is skipped when its
    // picture is built, so the thumbnails are decoded only then.
    const std::vector<std::string> names = SlotNames(dictionary);
    OrderedWorkers<std::string> checks(names.size(), [&](std::size_t i) {
        return ExportProblem(file.data, names[i], dictionary.at(names[i]), /*decodePicture=*/!skipBroken);
    });
    struct Planned
    {
        std::string key;
        std::string fileName;
    };
    std::vector<Planned> plan;
    std::size_t unexportable = 0, occupied = 0;
    PictureFileNamer namer;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& key = names[i];
        const std::string problem = checks.Take(i);
        if (!problem.empty()) {
            ++unexportable;
            context.Error((skipBroken ? "skipping slot " : "cannot export slot ") + Shown(key) + ": " + problem);
            continue;
        }
        Planned entry{key, namer.Next(key)};
        if (!force && folderExists && held.Occupied(entry.fileName)) {
            if (++occupied <= 10)
                context.Error(Shown((folder / entry.fileName).u8string()) + " already exists");
        }
        plan.push_back(std::move(entry));
    }
    if (occupied > 0) {
        if (occupied > 10)
            context.Error("... and " + std::to_string(occupied - 10) + " more files that already exist");
        context.Error("nothing written; add --force to replace existing pictures");
        return kExitFailed;
    }
    if (unexportable > 0 && !skipBroken) {
        context.Error("nothing written; add --skip-broken to export the other slots");
        return kExitFailed;
    }

    if (!folderExists && held.Create(folder) != HeldFolder::Status::Open) {
        context.Error("cannot make the folder " + Shown(folder.u8string()) + ": " + held.Reason());
        return kExitFailed;
    }

    // The helper threads build each picture and write and flush it under a
    // temporary name; this thread only puts the files in place, in order,
    // and the folder is flushed once at the end.
    struct Built
    {
        std::unique_ptr<PreparedFile> file;
        std::string error;
    };
    const unsigned mode = NewFileMode();
    OrderedWorkers<Built> builders(plan.size(), [&](std::size_t i) {
        Built built;
        std::string picture;
        try {
            if (!BuildPictureForRecord(file.data, dictionary.at(plan[i].key), picture, built.error))
                return built;
        } catch (const std::exception& failure) {
            built.error = CutForDisplay(failure.what());
            return built;
        }
        built.file = std::make_unique<PreparedFile>(held.Fd(), plan[i].fileName, picture, mode);
        return built;
    });

    ProgressLine progress(context.out, context.err, context.options.progress, "Exporting pictures", plan.size());
    std::size_t written = 0, failed = 0, skipped = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Planned& entry = plan[i];
        progress.Update(written + failed + skipped);
        const Built built = builders.Take(i);
        if (!built.file) {
            progress.Clear();
            ++(skipBroken ? skipped : failed);
            context.Error((skipBroken ? "skipping slot " : "cannot export slot ") + Shown(entry.key) + ": " +
                          built.error);
            if (!skipBroken)
                break;
            continue;
        }
        const fs::path target = folder / entry.fileName;
        SafeWriteResult result;
        if (!built.file->Error().empty()) {
            result.error = built.file->Error();
        } else {
            SafeWriteOptions options;
            if (context.options.beforePlacingPicture)
                options.beforeReplace = [&] {
                    context.options.beforePlacingPicture(target.u8string());
                    return true;
                };
            result = built.file->Place(force ? AtName::ReplaceEntry : AtName::CreateOnly, options);
        }
        if (!result.ok) {
            progress.Clear();
            context.Error("cannot write " + Shown(target.u8string()) + ": " + result.error);
            ++failed;
            break; // a full disk or a lost folder will not get better
        }
        ++written;
        progress.PrintResult(Shown(entry.fileName) + '\t' + Shown(entry.key));
    }
    progress.Update(written + failed + skipped);
    progress.Clear();

    int flushError = 0;
    if (written > 0 && !held.Flush(flushError)) {
        context.Error("the pictures were written, but the folder could not be flushed to disk, so they may not "
                      "be on disk yet: " +
                      std::error_code(flushError, std::generic_category()).message());
        return kExitFailed;
    }
    if (failed > 0 || unexportable > 0 || skipped > 0) {
        context.Error("exported " + std::to_string(written) + " of " + std::to_string(names.size()) + " slots");
        // Done, with warnings, when every slot that could be written was;
        // a failure only when something broke or nothing could be done.
        return failed == 0 && written > 0 ? kExitWarnings : kExitFailed;
    }
    return kExitOk;
}

int RunImport(const CommandContext& context)
{
    const std::string& filePath = context.call.positional.at(0);
    const fs::path picturePath = fs::u8path(context.call.positional.at(2));
    LoadedFile file;
    const auto key = LoadSlotOrReport(context, file);
    if (!key)
        return kExitFailed;

    std::string why;
    std::error_code error;
    if (!CheckRegularFile(picturePath, why)) {
        context.Error("cannot read " + Shown(picturePath.u8string()) + ": " + why);
        return kExitFailed;
    }
    // Says the size when the picture is over the cap, before reading any of it.
    std::string png;
    if (!ReadFileBytes(picturePath, png, &why, kMaxPictureFileBytes)) {
        context.Error(CutForDisplay(why));
        return kExitFailed;
    }

    // The record changes only once every text has been read and checked, and
    // the file only once the whole new text has been built.
    json& record = file.data.dictionary.at(*key);
    json changed = record;
    std::string text;
    try {
        CostumePictureTexts texts;
        if (!ReadCostumePicture(png, texts, why)) {
            context.Error(Shown(picturePath.u8string()) + ": " + CutForDisplay(why));
            return kExitFailed;
        }
        ApplyCostumePicture(changed, std::move(texts));
        record = std::move(changed);
        text = SerialiseSaveFile(file.data);
    } catch (const std::exception& failure) {
        context.Error(Shown(picturePath.u8string()) + ": " + CutForDisplay(failure.what()));
        return kExitFailed;
    }

    // The editor's rule, before anything (the safety copy too) is written.
    if (!MayReplaceFile(fs::u8path(filePath))) {
        context.Error("cannot save " + Shown(filePath) + ": Access Denied (this user may not write the file)");
        return kExitFailed;
    }
    // The editor's rule for a file another program changed since it was
    // read: here there is nobody to ask, so the answer is no, and nothing
    // (the safety copy neither) is written.
    bool changedOnDisk = false;
    ReplaceConsent consent(filePath, file.stamp, [&changedOnDisk] { return changedOnDisk = true, false; });
    SafeWriteOptions options;
    consent.Guard(options);
    const bool unchanged = consent.Check();
    // Each run is its own session: the copy always holds the file from before it.
    bool safetyCopyMade = false;
    const SafeWriteResult saved =
        unchanged ? SaveWithSafetyCopy(fs::u8path(filePath), text, safetyCopyMade, options) : SafeWriteResult{};
    if (changedOnDisk) {
        context.Error("cannot save " + Shown(filePath) +
                      ": it was changed on disk since it was read (another program wrote it); nothing was written");
        return kExitFailed;
    }
    if (!saved.ok) {
        context.Error("cannot save " + Shown(filePath) + ": " + saved.error +
                      (saved.replaced ? " (the new file may not be on disk yet)" : ""));
        return kExitFailed;
    }
    if (!saved.ownerNotice.empty())
        context.Error("saved " + Shown(filePath) + ", but " + saved.ownerNotice);
    return kExitOk;
}
