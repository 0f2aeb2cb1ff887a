/*
 * Reads and writes the Open Recent list in a wxFileConfig text file, and labels the list's menu
 * items. Loading parses the settings from memory under kGroup and keeps only plausible absolute
 * paths. Saving reads the current file again, replaces only that group, and writes the whole text
 * back through WriteFileSafely, so every other group survives. ReadablePath and
 * LabelRecentFilesMenu change only how items are shown; each item's full path stays as its help
 * text.
 */
#include "gui/RecentFiles.h"

#include <system_error>
#include <vector>

#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/mstream.h>

#include "core/files/FileBytes.h"
#include "core/files/SafeFileWrite.h"
#include "core/locate/SaveSearch.h"
#include "gui/Desktop.h"
#include "gui/TextConversion.h"

namespace {

// Load and save both use this group. Save deletes it first, so entries dropped from the list do
// not stay in the file.
const char* const kGroup = "/RecentFiles";
// A settings file holds a few short lines; a larger one is not ours.
constexpr std::uint64_t kMaxSettingsBytes = 256 * 1024;
// PlausiblePath rejects stored paths longer than this.
constexpr std::size_t kMaxRecentPathLength = 4096;
// A menu item longer than this is shortened: the start and, longer, the end.
constexpr std::size_t kMaxLabelLength = 64;
// With 64 and 20, a shortened label is 20 head characters, the ellipsis and 43 tail characters:
// exactly 64.
constexpr std::size_t kLabelHeadLength = 20;

// The settings as they are on disk (empty when there are none to read).
std::string ReadSettings(const std::filesystem::path& file)
{
    std::string bytes;
    // A missing path, a read error or a file over kMaxSettingsBytes all give empty text, which
    // callers take as no settings.
    if (file.empty() || !ReadFileBytes(file, bytes, nullptr, kMaxSettingsBytes))
        return {};
    return bytes;
}

bool PlausiblePath(const wxString& path)
{
    // Relative paths are refused, as are empty ones.
    if (path.empty() || path.length() > kMaxRecentPathLength || !wxFileName(path).IsAbsolute())
        return false;
    // Any control character below 0x20, or DEL, rejects the whole entry.
    for (wxUniChar c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::filesystem::path SettingsFilePath()
{
    const std::filesystem::path folder = UserSettingsFolder();
    // An empty folder passes through as an empty path, which the load and save functions both test
    // for.
    return folder.empty() ? folder : folder / "costume-editor.conf";
}

void LoadRecentFiles(wxFileHistory& history)
{
    const std::string bytes = ReadSettings(SettingsFilePath());
    if (bytes.empty())
        return;
    // wxFileConfig reports a broken line as an error box; here it is skipped.
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxFileConfig config(in, wxConvUTF8);
    config.SetPath(kGroup);
    std::vector<wxString> paths;
    // Keys file1 up to the history's capacity are read; gaps and refused entries are skipped.
    for (int i = 1; i <= history.GetMaxFiles(); ++i) {
        wxString path;
        // The keys wxFileHistory::Save writes.
        if (config.Read(wxString::Format("file%d", i), &path) && PlausiblePath(path))
            paths.push_back(path);
    }
    // AddFileToHistory puts each file at the top, so adding them in reverse leaves file1 first.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        history.AddFileToHistory(*it);
}

bool SaveRecentFiles(wxFileHistory& history, std::string& why)
{
    const std::filesystem::path file = SettingsFilePath();
    if (file.empty()) {
        why = "neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    std::error_code error;
    // create_directories reports no error when the folder already exists.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        why = error.message();
        return false;
    }

    wxLogNull quiet;
    // The file is reread just before writing, so other groups are kept. A missing file gives an
    // empty config.
    const std::string old = ReadSettings(file);
    wxMemoryInputStream in(old.data(), old.size());
    wxFileConfig config(in, wxConvUTF8);
    config.DeleteGroup(kGroup);
    config.SetPath(kGroup);
    history.Save(config);
    config.SetPath("/");
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8)) {
        why = "the settings could not be put together";
        return false;
    }
    std::string bytes(static_cast<std::size_t>(out.GetLength()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    const SafeWriteResult written = WriteFileSafely(file, bytes);
    if (!written.ok)
        why = written.error;
    return written.ok;
}

wxString ReadablePath(const wxString& path, const wxString& home)
{
    wxString shown = path;
    wxString folder = home;
    // Trailing slashes are stripped, but a lone "/" is kept. Its length of 1 then fails the test
    // below, so such a home is never shown as "~".
    while (folder.length() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    // With home "/home/u/" and path "/home/u/a/costume.sav", the label is "~/a/costume.sav". The
    // home folder itself is not shortened, because the "/" after it is required.
    if (folder.length() > 1 && path.StartsWith(folder + "/"))
        shown = "~" + path.Mid(folder.length());
    if (shown.length() > kMaxLabelLength) {
        const wxString ellipsis = wxString::FromUTF8("\u2026");
        shown = shown.Left(kLabelHeadLength) + ellipsis + shown.Right(kMaxLabelLength - kLabelHeadLength - 1);
    }
    return shown;
}

void LabelRecentFilesMenu(const wxFileHistory& history, wxMenu* menu)
{
    if (!menu)
        return;
    const wxString home = wxGetHomeDir();
    for (std::size_t i = 0; i < history.GetCount(); ++i) {
        // Item ids follow the history's base id in list order; a missing item is skipped.
        wxMenuItem* item = menu->FindItem(history.GetBaseId() + static_cast<int>(i));
        if (!item)
            continue;
        const wxString path = history.GetHistoryFile(i);
        wxString label = ReadablePath(path, home);
        // Shown as written: an "&" in a path is no mnemonic.
        label.Replace("&", "&&");
        // The position, prefixed with "&", becomes the item's mnemonic.
        item->SetItemLabel(wxString::Format("&%zu %s", i + 1, label));
        // The help text keeps the full, unshortened path.
        item->SetHelp(path);
    }
}
