// The file guarantees on Windows' own terms: the game holding its file open,
// Windows' read-only attribute, paths past 260 characters in any script, the
// lock that tells a killed save's leftover from a live one, links planted
// where pictures are written, and a replace that fails halfway.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/files/FileBytes.h"
#include "core/files/FileStamp.h"
#include "core/files/FolderLookup.h"
#include "core/files/HeldFolder.h"
#include "core/files/NoFollowWrite.h"
#include "core/files/SafeFileWrite.h"
#include "core/files/SaveBackup.h"
#include "core/files/TemporaryFile.h"
#include "core/files/WindowsCalls.h"
#include "core/files/WriteAccess.h"
#include "support/Fixtures.h"
#include "windows/WindowsProcess.h"

namespace fs = std::filesystem;

namespace {

// The path as Windows takes it past 260 characters.
std::wstring Extended(const fs::path& path)
{
    std::wstring wide = fs::absolute(path).wstring();
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return L"\\\\?\\" + wide;
}

std::string RawBytes(const fs::path& path)
{
    // Opens through the extended path, apart from the code under test, and shares read and write
    // so a holder does not block it.
    HANDLE file = ::CreateFileW(Extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

// The names in a folder, to see that nothing was left behind.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    // Sorted, so comparisons with literal lists do not depend on the order the folder lists its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

void MakeOld(const fs::path& path)
{
    // Only FILE_WRITE_ATTRIBUTES is asked for, which is enough to set the times; a failed open
    // ends the helper through ASSERT_NE.
    HANDLE file = ::CreateFileW(Extended(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    // FILETIME counts 100-nanosecond ticks, so 3600 × 10,000,000 ticks is one hour.
    time.QuadPart -= 3600ull * 10000000ull; // an hour ago
    const FILETIME old{time.LowPart, time.HighPart};
    // The null creation and access times are left unchanged; only the last-write time moves back.
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &old));
    ::CloseHandle(file);
}

} // namespace

TEST(WindowsFiles, TheGameHoldingItsFileWithFullSharingDoesNotStopASave)
{
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", "old");
    // With read, write and delete all shared, the holder's open handle must not stop the name from
    // being replaced.
    FileHolder game(Extended(save), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(game.Holding());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(save, bytes));
    EXPECT_EQ(bytes, "old");
    const SafeWriteResult result = WriteFileSafely(save, "new");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(RawBytes(save), "new");
}

TEST(WindowsFiles, TheGameHoldingItsFileWithoutSharingDeleteLeavesItWholeAndSaysSo)
{
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", "old");
    // Without FILE_SHARE_DELETE the name cannot be replaced, so the save must fail, report it and
    // leave "old" in place.
    FileHolder game(Extended(save), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(game.Holding());
    // The editor still reads it: it shares everything.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(save, bytes));
    EXPECT_EQ(bytes, "old");
    const SafeWriteResult result = WriteFileSafely(save, "new");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.replaced);
    EXPECT_NE(result.error.find("Cannot replace the file"), std::string::npos) << result.error;
    EXPECT_EQ(RawBytes(save), "old");
    // Nothing of the editor's is left. (Wine's ReplaceFileW leaves an empty
    // "rf*.tmp" of its own in this case; Windows' does not.)
    std::vector<std::string> names = Names(dir.Path());
    // Names starting with "rf" are dropped before comparing, since a system replace may leave such
    // a file behind.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return name.rfind("rf", 0) == 0; }),
                names.end());
    EXPECT_EQ(names, std::vector<std::string>{"costume.sav"});
}

TEST(WindowsFiles, AReadOnlyFileMayNotBeReplacedAndIsLeftAsItWas)
{
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", "old");
    EXPECT_TRUE(MayReplaceFile(save));
    // A missing file counts as replaceable: there is nothing there to refuse.
    EXPECT_TRUE(MayReplaceFile(dir.Path() / "not-there.sav"));
    // The read-only attribute is set through the extended path and cleared again at the end of the
    // test.
    ASSERT_TRUE(::SetFileAttributesW(Extended(save).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(MayReplaceFile(save));
    const SafeWriteResult result = WriteFileSafely(save, "new");
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(RawBytes(save), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"costume.sav"});
    ::SetFileAttributesW(Extended(save).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, ANonAsciiPathLongerThan260CharactersIsSavedCopiedAndStamped)
{
    TempDir dir;
    // Latin, Greek, Cyrillic, CJK and an emoji outside the 16-bit plane.
    const std::string part = u8"Kostüm-Ærø-Ωμέγα-Привет-衣装データ-\U0001F3A9";
    fs::path folder = dir.Path();
    // Each pass nests one more copy of part until the save's extended path is longer than 300
    // characters; the folders are made with the prefixed form because the plain form stops at 260.
    while (Extended(folder / "costume.sav").size() <= 300) {
        folder /= fs::u8path(part);
        ASSERT_TRUE(::CreateDirectoryW(Extended(folder).c_str(), nullptr)) << ::GetLastError();
    }
    // As the program holds it: a UTF-8 path, with no prefix.
    const fs::path save = fs::u8path(folder.u8string() + "/costume.sav");
    ASSERT_GT(save.wstring().size(), 260u);

    SafeWriteResult result = WriteFileSafely(save, "first");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(RawBytes(save), "first");

    bool copied = false;
    result = SaveWithSafetyCopy(save, "second", copied);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(copied);
    EXPECT_EQ(RawBytes(save), "second");
    // The safety copy holds the content from before the second save.
    EXPECT_EQ(RawBytes(SafetyCopyPath(save)), "first");

    std::string bytes;
    FileStamp read;
    ASSERT_TRUE(ReadFileBytes(save, bytes, nullptr, kMaxFileBytes, &read));
    EXPECT_EQ(bytes, "second");
    // The stamp taken while reading must equal a fresh stamp and the one the save returned, so
    // nothing changed the file in between.
    EXPECT_EQ(read, TakeFileStamp(save));
    EXPECT_EQ(read, result.stamp);
    EXPECT_TRUE(MayReplaceFile(save));
}

TEST(WindowsFiles, FoldersDevicesAndOversizedFilesAreRefusedWithoutReading)
{
    TempDir dir;
    std::string bytes, why;
    EXPECT_FALSE(ReadFileBytes(dir.Path(), bytes, &why));
    EXPECT_NE(why.find("a folder"), std::string::npos) << why;
    // "NUL" names a device, not a file.
    EXPECT_FALSE(ReadFileBytes("NUL", bytes, &why));
    EXPECT_NE(why.find("a device"), std::string::npos) << why;
    // The limit passed is 3 bytes and the file holds 4, so it is refused without being read.
    EXPECT_FALSE(ReadFileBytes(dir.Write("big.sav", "four"), bytes, &why, 3));
    EXPECT_NE(why.find("larger than the limit"), std::string::npos) << why;
    EXPECT_FALSE(TakeFileStamp(dir.Path()).present);
    const SafeWriteResult result = WriteFileSafely(dir.Path(), "x");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Not a regular file"), std::string::npos) << result.error;
}

TEST(WindowsFiles, AKilledSavesLeftoverGoesButALiveWritersFileStays)
{
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", "old");
    // Both leftovers are an hour old, so age alone cannot tell them apart; only the live one is
    // held open.
    MakeOld(dir.Write(".costume.sav.111.tmp", "killed"));
    const fs::path live = dir.Write(".costume.sav.222.tmp", "being written");
    MakeOld(live);
    // A live save holds its file without sharing delete, as the writer does.
    FileHolder writer(Extended(live), FILE_SHARE_READ);
    ASSERT_TRUE(writer.Holding());
    const SafeWriteResult result = WriteFileSafely(save, "new");
    ASSERT_TRUE(result.ok) << result.error;
    // Expected afterward: the killed save's leftover is deleted and the held one remains.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{".costume.sav.222.tmp", "costume.sav"}));
}

TEST(WindowsFiles, CreateOnlyNeverReplacesAndReplaceEntryReplacesTheEntry)
{
    TempDir dir;
    const fs::path picture = dir.Write("slot.png", "mine");
    SafeWriteResult result = WriteFileAtName(picture, "picture", AtName::CreateOnly);
    EXPECT_FALSE(result.ok);
    // CreateOnly refuses an existing name, while ReplaceEntry takes its place and leaves no
    // temporary file.
    EXPECT_NE(result.error.find("File exists"), std::string::npos) << result.error;
    EXPECT_EQ(RawBytes(picture), "mine");
    result = WriteFileAtName(picture, "picture", AtName::ReplaceEntry);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(RawBytes(picture), "picture");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"slot.png"});
}

TEST(WindowsFiles, AReparsePointPlantedAtThePictureNameIsNeverFollowed)
{
    TempDir dir;
    const fs::path elsewhere = dir.Write("elsewhere.txt", "not yours");
    const fs::path planted = dir.Path() / "slot.png";
    // Wine 8's CreateSymbolicLinkW is a stub that answers TRUE and makes nothing.
    const bool made = ::CreateSymbolicLinkW(Extended(planted).c_str(), Extended(elsewhere).c_str(),
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW(Extended(planted).c_str());
    // Skipped when no reparse point was actually made, since a TRUE result alone does not show
    // that a link exists.
    if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system made no symbolic link (Wine 8 makes no reparse points)";
    // CreateOnly finds the link's name taken; ReplaceEntry replaces the link itself, so the
    // target's bytes never change.
    SafeWriteResult result = WriteFileAtName(planted, "picture", AtName::CreateOnly);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(RawBytes(elsewhere), "not yours");
    result = WriteFileAtName(planted, "picture", AtName::ReplaceEntry);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(RawBytes(elsewhere), "not yours");
    EXPECT_EQ(RawBytes(planted), "picture");
}

TEST(WindowsFiles, TheFileAboutToBeReplacedIsCheckedAndAskedAboutAgain)
{
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", "old");
    const FileStamp before = TakeFileStamp(save);
    ASSERT_TRUE(before.present);
    EXPECT_NE(before.inode, 0u);

    int checks = 0, asks = 0;
    SafeWriteOptions options;
    // The callback receives the stamp of the file about to be replaced; it refuses on its first
    // call and agrees on every later one.
    options.mayReplace = [&](const FileStamp& replaced) {
        EXPECT_EQ(replaced, before);
        return ++checks > 1;
    };
    // Refused with nobody to ask: cancelled, the file and the folder as they were.
    SafeWriteOptions refusing = options;
    SafeWriteResult result = WriteFileSafely(save, "new", refusing);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(RawBytes(save), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"costume.sav"});

    // Refused, then the user agrees: checked once more and saved.
    checks = 0;
    // With checks reset to 0, the first check refuses again; askAgain agrees on its first call,
    // and the second check passes, so checks ends at 2.
    options.askAgain = [&] { return ++asks == 1; };
    result = WriteFileSafely(save, "new", options);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(RawBytes(save), "new");
}

TEST(WindowsFiles, AReadOnlySaveLeavesNoSafetyCopy)
{
    TempDir dir;
    const fs::path save = dir.Write("costume.sav", "old");
    ASSERT_TRUE(::SetFileAttributesW(Extended(save).c_str(), FILE_ATTRIBUTE_READONLY));
    // ReplaceRefusal gives a non-empty reason while the file is read-only, and an empty one once
    // the attribute is cleared.
    EXPECT_NE(ReplaceRefusal(save), "");
    bool copyMade = false;
    const SafeWriteResult result = SaveWithSafetyCopy(save, "new", copyMade);
    EXPECT_FALSE(result.ok);
    // A save that would be refused makes no safety copy, so the folder holds only the save.
    EXPECT_FALSE(copyMade);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"costume.sav"});
    ::SetFileAttributesW(Extended(save).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReplaceRefusal(save), "");
}

TEST(WindowsFiles, PicturesGoIntoTheHeldFolderWhichCannotBeRenamedMeanwhile)
{
    TempDir dir;
    const fs::path folder = dir.Path() / "pictures";
    HeldFolder held;
    // Open reports Missing before the folder exists; Create makes the folder and leaves it open.
    EXPECT_EQ(held.Open(folder), HeldFolder::Status::Missing);
    ASSERT_EQ(held.Create(folder), HeldFolder::Status::Open);
    EXPECT_FALSE(held.Occupied("slot.png"));
    // The content is prepared relative to the held folder's handle, and nothing appears at the
    // name until Place.
    PreparedFile file(held.Fd(), "slot.png", "picture", NewFileMode());
    ASSERT_EQ(file.Error(), "");
    // Held without delete sharing: the folder keeps its name.
    EXPECT_FALSE(::MoveFileExW(Extended(folder).c_str(), Extended(dir.Path() / "moved").c_str(), 0));
    EXPECT_TRUE(file.Place(AtName::CreateOnly).ok);
    EXPECT_TRUE(held.Occupied("slot.png"));
    EXPECT_EQ(RawBytes(folder / "slot.png"), "picture");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"slot.png"});
    PreparedFile again(held.Fd(), "slot.png", "other", NewFileMode());
    // A second CreateOnly placement at the same name fails, and the first picture stays.
    EXPECT_FALSE(again.Place(AtName::CreateOnly).ok);
    EXPECT_EQ(RawBytes(folder / "slot.png"), "picture");

    HeldFolder notAFolder;
    // Opening a regular file as a folder gives NotAFolder.
    EXPECT_EQ(notAFolder.Open(folder / "slot.png"), HeldFolder::Status::NotAFolder);
}

TEST(WindowsFiles, FolderLookupsListFoldersAndTellFilesApart)
{
    TempDir dir;
    dir.Write("plain.txt", "12345");
    fs::create_directory(dir.Path() / "1234");
    fs::create_directory(dir.Path() / fs::u8path(u8"Ünïcode"));
    const OpenFolder folder(dir.Path());
    ASSERT_TRUE(folder.IsOpen());
    std::vector<std::string> names = folder.FolderNames(10);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1234", u8"Ünïcode"}));
    // FolderNames(n) returns at most n names; plain.txt is never listed because it is not a
    // folder.
    EXPECT_EQ(folder.FolderNames(1).size(), 1u);
    const PathFacts plain = folder.LookAt("plain.txt");
    EXPECT_EQ(plain.kind, PathFacts::Kind::Regular);
    EXPECT_EQ(plain.size, 5u);
    // The inode seen through the open folder matches the one looked up by the full path.
    EXPECT_EQ(plain.inode, LookAt(dir.Path() / "plain.txt").inode);
    EXPECT_TRUE(MayRead(dir.Path() / "plain.txt"));
    EXPECT_EQ(folder.LookAt("1234").kind, PathFacts::Kind::Folder);
    EXPECT_EQ(folder.LookAt("missing").kind, PathFacts::Kind::Missing);
    EXPECT_EQ(folder.Facts().kind, PathFacts::Kind::Folder);
    EXPECT_FALSE(OpenFolder(dir.Path() / "plain.txt").IsOpen());
}

TEST(WindowsFiles, AReplaceThatFailsOnceTheOldFileLeftItsNameNeverLosesTheNewContent)
{
    // ReplaceFileW without a backup name can fail after it has taken the old
    // file from its name: deleted (ERROR_UNABLE_TO_MOVE_REPLACEMENT) or kept
    // under a name of the system's choosing (_2). The stand-in leaves the
    // files as Windows would; the game may write its file at the name then.
    struct Case
    {
        const char* what;
        DWORD code;
        bool gameWritesAtTheName;
        bool newNameTaken; // "costume.sav.new" is already there
        // The content expected at the save's name afterward.
        const char* savedThere;
        const char* keptAs; // where the new content is when not at the name
        // The expected folder listing, sorted the same way Names sorts it.
        std::vector<std::string> names;
    };
    // Example, the fourth case: the old file moves to ~rf1.tmp, the name then holds "game", and
    // costume.sav.new is taken, so "new" must end up at costume.sav.new-2 and the error must name
    // that path.
    const Case cases[] = {
        {"old file gone", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false, "new", nullptr, {"costume.sav"}},
        {"old file elsewhere", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false, false, "new", nullptr,
         {"costume.sav", "~rf1.tmp"}},
        {"old file gone, the name taken again", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false, "game",
         "costume.sav.new", {"costume.sav", "costume.sav.new"}},
        {"old file elsewhere, both names taken", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, true, "game",
         "costume.sav.new-2", {"costume.sav", "costume.sav.new", "costume.sav.new-2", "~rf1.tmp"}},
        // Both files still at their names: the temporary one goes.
        {"nothing moved", ERROR_UNABLE_TO_REMOVE_REPLACED, false, false, "old", "", {"costume.sav"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path save = dir.Write("costume.sav", "old");
        if (c.newNameTaken)
            dir.Write("costume.sav.new", "an earlier one");
        // The lambda reproduces each failure: delete the old file, move it to ~rf1.tmp, or leave
        // it alone; then it optionally writes at the name.
        const ReplaceFileStandIn failing([&](const std::wstring& replaced, const std::wstring&) {
            if (c.code == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
                ::DeleteFileW(replaced.c_str());
            else if (c.code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
                ::MoveFileExW(replaced.c_str(), Extended(dir.Path() / "~rf1.tmp").c_str(), 0);
            if (c.gameWritesAtTheName)
                dir.Write("costume.sav", "game");
            ::SetLastError(c.code);
            return FALSE;
        });
        const SafeWriteResult result = WriteFileSafely(save, "new");
        EXPECT_EQ(Names(dir.Path()), c.names) << c.what;
        EXPECT_EQ(RawBytes(save), c.savedThere) << c.what;
        // A null keptAs means the new content reached the name, so the save reports success with a
        // stamp matching that file.
        if (!c.keptAs) {
            EXPECT_TRUE(result.ok) << c.what << ": " << result.error;
            EXPECT_EQ(result.stamp, TakeFileStamp(save)) << c.what;
        } else {
            EXPECT_FALSE(result.ok) << c.what;
            EXPECT_NE(result.error.find("Cannot replace the file"), std::string::npos) << c.what << ": " << result.error;
        }
        // An empty keptAs is a failure where no other file holds the new content.
        if (c.keptAs && *c.keptAs) {
            EXPECT_EQ(RawBytes(dir.Path() / c.keptAs), "new") << c.what;
            const std::string keptAs = "the new content is kept as " + (dir.Path() / c.keptAs).u8string();
            EXPECT_NE(result.error.find(keptAs), std::string::npos) << c.what << ": " << result.error;
        }
        // After the move-away failure, the old content survives in the file it was moved to.
        if (c.code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            EXPECT_EQ(RawBytes(dir.Path() / "~rf1.tmp"), "old") << c.what;
        }
        if (c.newNameTaken) {
            EXPECT_EQ(RawBytes(dir.Path() / "costume.sav.new"), "an earlier one") << c.what;
        }
    }
}
