#include "cli/PictureCommands.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include <lodepng.h>

#include "cli/PictureFileNames.h"
#include "cli/SlotSummary.h"
#include "document/FileBytes.h"
#include "document/SafeFileWrite.h"
#include "document/SaveBackup.h"
#include "document/SaveFile.h"
#include "document/SlotNaming.h"
#include "image/CostumePicture.h"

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

// Shows how far a long run has come, on one line that rewrites itself; only
// on a terminal, and not more often than a person can read.
class ProgressLine
{
public:
    ProgressLine(const CommandContext& context, std::size_t total) : m_context(context), m_total(total) {}

    void Update(std::size_t done)
    {
        if (!m_context.options.progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (m_shown && done < m_total && now - m_last < std::chrono::milliseconds(100))
            return;
        m_last = now;
        m_shown = true;
        m_context.err << "\rExporting pictures: " << done << " of " << m_total << std::flush;
    }

    void Finish()
    {
        if (m_shown)
            m_context.err << '\n' << std::flush;
        m_shown = false;
    }

private:
    const CommandContext& m_context;
    std::size_t m_total;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last;
};

// What keeps the editor from exporting this record, or empty when nothing
// does that can be seen without building the picture.
std::string ExportProblem(const std::string& name, const json& record)
{
    const SlotSummary slot = SummariseSlot(name, record, /*decodePicture=*/false);
    if (!slot.problems.empty())
        return slot.problems.front();
    if (slot.thumbnailProblem == "none")
        return "it has no thumbnail";
    if (slot.thumbnailProblem == "not a string")
        return "its thumbnail is not a string";
    return std::string();
}

} // namespace

bool BuildPictureForRecord(const json& record, std::string& picture, std::string& error)
{
    const std::string problem = ExportProblem(std::string(), record);
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    // The editor's base image is what its window library writes from the
    // shown thumbnail; here the PNG library decodes the thumbnail and writes
    // the same pixels again, as plain 8-bit RGBA in, colour type chosen by it.
    const ThumbnailBytes thumbnail = ThumbnailFromRecord(record);
    const ThumbnailPixels pixels = DecodeThumbnailPixels(thumbnail.png);
    if (!pixels.problem.empty()) {
        error = "thumbnail is " + pixels.problem;
        return false;
    }
    std::vector<unsigned char> basePng;
    if (const unsigned code = lodepng::encode(basePng, pixels.rgba, pixels.width, pixels.height)) {
        error = std::string("Encoder Error: ") + lodepng_error_text(code);
        return false;
    }
    try {
        return BuildCostumePicture(
            std::string_view(reinterpret_cast<const char*>(basePng.data()), basePng.size()), record, picture,
            error);
    } catch (const std::exception& failure) {
        error = CutForDisplay(failure.what());
        return false;
    }
}

int RunExport(const CommandContext& context)
{
    const std::string& filePath = context.call.positional.at(0);
    const fs::path target = context.call.positional.at(2);
    LoadedFile file;
    if (!LoadOrReport(context, filePath, file))
        return kExitFailed;
    const auto key = FindSlotOrReport(context, file.data.dictionary, context.call.positional.at(1));
    if (!key)
        return kExitFailed;

    std::error_code error;
    if (fs::is_directory(target, error)) {
        context.Error(Shown(target.string()) + " is a folder; name the picture file");
        return kExitFailed;
    }
    if (Occupied(target) && !context.call.Has("--force")) {
        context.Error(Shown(target.string()) + " already exists; add --force to replace it");
        return kExitFailed;
    }

    std::string picture, why;
    if (!BuildPictureForRecord(file.data.dictionary.at(*key), picture, why)) {
        context.Error("cannot export slot " + Shown(*key) + ": " + why);
        return kExitFailed;
    }
    const SafeWriteResult written = WriteFileSafely(target, picture);
    if (!written.ok) {
        context.Error("cannot write " + Shown(target.string()) + ": " + written.error);
        return kExitFailed;
    }
    return kExitOk;
}

int RunExportAll(const CommandContext& context)
{
    const std::string& filePath = context.call.positional.at(0);
    const fs::path folder = context.call.positional.at(1);
    const bool force = context.call.Has("--force");
    const bool skipBroken = context.call.Has("--skip-broken");

    LoadedFile file;
    if (!LoadOrReport(context, filePath, file))
        return kExitFailed;
    const json& dictionary = file.data.dictionary;

    std::error_code error;
    const bool folderExists = fs::exists(folder, error);
    if (folderExists && !fs::is_directory(folder, error)) {
        context.Error(Shown(folder.string()) + " is not a folder");
        return kExitFailed;
    }

    // Everything that can be known before writing is checked first, so that a
    // refusal leaves the folder exactly as it was.
    struct Planned
    {
        std::string key;
        std::string fileName;
    };
    std::vector<Planned> plan;
    std::size_t unexportable = 0, occupied = 0;
    PictureFileNamer namer;
    for (const std::string& key : SlotNames(dictionary)) {
        const std::string problem = ExportProblem(key, dictionary.at(key));
        if (!problem.empty()) {
            ++unexportable;
            context.Error((skipBroken ? "skipping slot " : "cannot export slot ") + Shown(key) + ": " + problem);
            continue;
        }
        Planned entry{key, namer.Next(key)};
        if (!force && folderExists && Occupied(folder / entry.fileName)) {
            if (++occupied <= 10)
                context.Error(Shown((folder / entry.fileName).string()) + " already exists");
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

    if (!folderExists && !fs::create_directory(folder, error)) {
        context.Error("cannot make the folder " + Shown(folder.string()) + ": " + error.message());
        return kExitFailed;
    }

    ProgressLine progress(context, plan.size());
    std::size_t written = 0, failed = 0;
    for (const Planned& entry : plan) {
        progress.Update(written + failed);
        std::string picture, why;
        if (!BuildPictureForRecord(dictionary.at(entry.key), picture, why)) {
            progress.Finish();
            ++failed;
            context.Error((skipBroken ? "skipping slot " : "cannot export slot ") + Shown(entry.key) + ": " + why);
            if (!skipBroken)
                break;
            continue;
        }
        const fs::path target = folder / entry.fileName;
        const SafeWriteResult result = WriteFileSafely(target, picture);
        if (!result.ok) {
            progress.Finish();
            context.Error("cannot write " + Shown(target.string()) + ": " + result.error);
            ++failed;
            break; // a full disk or a lost folder will not get better
        }
        ++written;
        context.out << Shown(entry.fileName) << '\t' << Shown(entry.key) << '\n';
    }
    progress.Update(written + failed);
    progress.Finish();

    if (failed > 0 || unexportable > 0) {
        context.Error("exported " + std::to_string(written) + " of " + std::to_string(SlotNames(dictionary).size()) +
                      " slots");
        return kExitFailed;
    }
    return kExitOk;
}

int RunImport(const CommandContext& context)
{
    const std::string& filePath = context.call.positional.at(0);
    const fs::path picturePath = context.call.positional.at(2);
    LoadedFile file;
    if (!LoadOrReport(context, filePath, file))
        return kExitFailed;
    const auto key = FindSlotOrReport(context, file.data.dictionary, context.call.positional.at(1));
    if (!key)
        return kExitFailed;

    std::string why;
    std::error_code error;
    if (!CheckRegularFile(picturePath, why)) {
        context.Error("cannot read " + Shown(picturePath.string()) + ": " + why);
        return kExitFailed;
    }
    if (fs::file_size(picturePath, error) > kMaxPictureFileBytes) {
        context.Error("cannot read " + Shown(picturePath.string()) + ": it is larger than any costume picture");
        return kExitFailed;
    }
    std::string png;
    if (!ReadFileBytes(picturePath, png)) {
        context.Error("cannot read " + Shown(picturePath.string()));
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
            context.Error(Shown(picturePath.string()) + ": " + why);
            return kExitFailed;
        }
        ApplyCostumePicture(changed, std::move(texts));
        record = std::move(changed);
        text = SerialiseSaveFile(file.data);
    } catch (const std::exception& failure) {
        context.Error(Shown(picturePath.string()) + ": " + CutForDisplay(failure.what()));
        return kExitFailed;
    }

    bool safetyCopyMade = false;
    const SafeWriteResult saved = SaveWithSafetyCopy(filePath, text, safetyCopyMade);
    if (!saved.ok) {
        context.Error("cannot save " + Shown(filePath) + ": " + saved.error +
                      (saved.replaced ? " (the new file may not be on disk yet)" : ""));
        return kExitFailed;
    }
    return kExitOk;
}
