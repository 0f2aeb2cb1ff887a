#include "cli/PictureCommands.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <lodepng.h>

#include "cli/PictureFileNames.h"
#include "cli/SlotSummary.h"
#include "core/files/FileBytes.h"
#include "core/files/NoFollowWrite.h"
#include "core/files/SafeFileWrite.h"
#include "core/files/SaveBackup.h"
#include "core/files/WriteAccess.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/picture/CostumePicture.h"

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
            context.options.beforePlacingPicture(target.string());
            return true;
        };
    return WriteFileAtName(target, picture, force ? AtName::ReplaceEntry : AtName::CreateOnly, options);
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
// does that can be seen without building the picture. decodePicture: also
// decode the thumbnail, not just its header.
std::string ExportProblem(const std::string& name, const json& record, bool decodePicture)
{
    const SlotSummary slot = SummariseSlot(name, record, decodePicture);
    if (!slot.problems.empty())
        return slot.problems.front();
    if (slot.thumbnailProblem == "none")
        return "it has no thumbnail";
    if (slot.thumbnailProblem == "not a string")
        return "its thumbnail is not a string";
    return std::string();
}

// Builds the pictures of many records on every core while the caller writes
// them one by one in order. Workers stay at most a few pictures ahead of the
// writer, so memory holds a handful of pictures, never all of them.
class PictureBuilders
{
public:
    struct Built
    {
        bool ok = false;
        std::string picture;
        std::string error;
    };

    explicit PictureBuilders(std::vector<const json*> records) : m_records(std::move(records)), m_built(m_records.size())
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned count = std::min<std::size_t>(std::min(cores, 16u), std::max<std::size_t>(m_records.size(), 1));
        m_window = 2 * count;
        try {
            for (unsigned i = 0; i < count; ++i)
                m_workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for (or none: then Take builds itself).
        }
    }

    ~PictureBuilders()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    PictureBuilders(const PictureBuilders&) = delete;
    PictureBuilders& operator=(const PictureBuilders&) = delete;

    // The picture of record `index`; called for 0, 1, 2, ... in order.
    Built Take(std::size_t index)
    {
        if (m_workers.empty())
            return Build(index);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_built[index].has_value(); });
        Built built = std::move(*m_built[index]);
        m_built[index].reset();
        m_taken = index + 1;
        lock.unlock();
        m_changed.notify_all();
        return built;
    }

private:
    Built Build(std::size_t index) const
    {
        Built built;
        try {
            built.ok = BuildPictureForRecord(*m_records[index], built.picture, built.error);
        } catch (const std::exception& failure) {
            built.ok = false;
            built.error = CutForDisplay(failure.what());
        } catch (...) {
            built.ok = false;
            built.error = "unexpected failure";
        }
        return built;
    }

    void Work()
    {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stop || m_next >= m_records.size() || m_next < m_taken + m_window;
                });
                if (m_stop || m_next >= m_records.size())
                    return;
                index = m_next++;
            }
            Built built = Build(index);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_built[index] = std::move(built);
            }
            m_changed.notify_all();
        }
    }

    const std::vector<const json*> m_records;
    std::vector<std::optional<Built>> m_built;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    std::size_t m_window = 2;
    bool m_stop = false;
};

} // namespace

bool BuildPictureForRecord(const json& record, std::string& picture, std::string& error)
{
    const std::string problem = ExportProblem(std::string(), record, /*decodePicture=*/false);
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

// Loads FILE and finds SLOT, the first two words of export and import.
static std::optional<std::string> LoadSlotOrReport(const CommandContext& context, LoadedFile& file)
{
    if (!LoadOrReport(context, context.call.positional.at(0), file))
        return std::nullopt;
    return FindSlotOrReport(context, file.data.dictionary, context.call.positional.at(1));
}

int RunExport(const CommandContext& context)
{
    const fs::path target = context.call.positional.at(2);
    LoadedFile file;
    const auto key = LoadSlotOrReport(context, file);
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
    const SafeWriteResult written = WritePicture(context, target, picture, context.call.Has("--force"));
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

    // Everything that can be known before writing is checked first, the
    // thumbnails decoded too, so that a refusal leaves the folder as it was;
    // only the system (a full disk, say) can still stop the run halfway.
    struct Planned
    {
        std::string key;
        std::string fileName;
    };
    std::vector<Planned> plan;
    std::size_t unexportable = 0, occupied = 0;
    PictureFileNamer namer;
    for (const std::string& key : SlotNames(dictionary)) {
        const std::string problem = ExportProblem(key, dictionary.at(key), /*decodePicture=*/true);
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

    std::vector<const json*> records;
    records.reserve(plan.size());
    for (const Planned& entry : plan)
        records.push_back(&dictionary.at(entry.key));
    PictureBuilders builders(std::move(records));

    ProgressLine progress(context, plan.size());
    std::size_t written = 0, failed = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Planned& entry = plan[i];
        progress.Update(written + failed);
        const PictureBuilders::Built built = builders.Take(i);
        if (!built.ok) {
            progress.Finish();
            ++failed;
            context.Error((skipBroken ? "skipping slot " : "cannot export slot ") + Shown(entry.key) + ": " +
                          built.error);
            if (!skipBroken)
                break;
            continue;
        }
        const fs::path target = folder / entry.fileName;
        const SafeWriteResult result = WritePicture(context, target, built.picture, force);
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
    const auto key = LoadSlotOrReport(context, file);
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
    if (!ReadFileBytes(picturePath, png, nullptr, kMaxPictureFileBytes)) {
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

    // The editor's rule, before anything (the safety copy too) is written.
    if (!MayReplaceFile(filePath)) {
        context.Error("cannot save " + Shown(filePath) + ": Access Denied (this user may not write the file)");
        return kExitFailed;
    }
    // Each run is its own session: the copy always holds the file from before it.
    bool safetyCopyMade = false;
    const SafeWriteResult saved = SaveWithSafetyCopy(filePath, text, safetyCopyMade);
    if (!saved.ok) {
        context.Error("cannot save " + Shown(filePath) + ": " + saved.error +
                      (saved.replaced ? " (the new file may not be on disk yet)" : ""));
        return kExitFailed;
    }
    if (!saved.ownerNotice.empty())
        context.Error("saved " + Shown(filePath) + ", but " + saved.ownerNotice);
    return kExitOk;
}
