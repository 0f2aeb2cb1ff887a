/*
 * Checks the transfer of costume records from an import file into the main document through the
 * frame's controls. It covers opening and refusing import files, showing import slots, which
 * records can move, where the new "ImportNNN" entry lands, what each list selects afterwards, the
 * slot limit, saving, and undo and redo. The `TransferTest` helpers wrap `Access()`: `Start`
 * writes the main save before the frame is built, `OpenImport` answers the file dialog with a
 * path, and `SelectImport` finds an entry by its key. Records from `Transferable` and `Slots`
 * carry distinct thumbnail widths, so `ImportThumbnailWidth` tells which slot the import panel
 * shows.
 */
#include "gui/GuiTestSupport.h"

#include <cstdio>

#include <wx/filedlg.h>
#include <wx/treectrl.h>

#include "core/savefile/SaveFile.h"
#include "gui/SlotListKeys.h"

using nlohmann::json;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A thumbnail whose width tells which slot it belongs to.
std::string Thumbnail(unsigned width)
{
    return QuadrantPngBase64(width, 6, kRed, kGreen, kBlue, kWhite);
}

// An import record that can be transferred; its kind and thumbnail width tell it apart.
json Transferable(int kind, unsigned width = 4)
{
    // `characterKind` and the thumbnail width are what set one record apart from another; `hair`
    // and the flag stay the same.
    return CostumeRecord({{"characterKind", kind}, {"hair", {1, 2}}}, true, Thumbnail(width));
}

json Slots(const char* prefix, int count)
{
    json slots = json::object();
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Names are the prefix plus three digits, so slot 7 is "Player007"; the keys of a json
        // object sort in this same order.
        std::snprintf(name, sizeof name, "%s%03d", prefix, i);
        // Slot i gets kind 100 + i and a thumbnail of width 4 + i, which lets a test read the slot
        // number back from the picture.
        slots[name] = Transferable(100 + i, 4 + i);
    }
    return slots;
}

class TransferTest : public FrameTest
{
protected:
    // Builds the window on a main file with these slots.
    void Start(const json& mainSlots)
    {
        // The save must exist before `MakeFrame`, because the frame loads it as the main document.
        WriteDefaultSave(SaveFileText(InnerDocument(mainSlots)));
        MakeFrame();
    }
    wxString WriteFile(const std::string& name, const std::string& text)
    {
        // Returns the path written under the test directory, converted through UTF-8 so names with
        // spaces and symbols survive.
        return wxString::FromUTF8(m_dir.Write(std::filesystem::u8path(name), text).u8string());
    }
    wxString ImportFile(const std::string& name, const json& slots)
    {
        return WriteFile(name, SaveFileText(InnerDocument(slots)));
    }
    void OpenImport(const wxString& path)
    {
        // The answers stay in effect until this helper returns, so the file dialog opened by the
        // press receives this path.
        FileDialogAnswers answers({path});
        Access().Press(Access().OpenImport());
    }
    void SelectImport(const std::string& key)
    {
        const std::vector<std::string> keys = Access().ImportKeys();
        const auto found = std::find(keys.begin(), keys.end(), key);
        // As a fatal assertion in a helper, a missing key ends only this helper; the test goes on.
        ASSERT_NE(found, keys.end()) << key;
        // The list position is the key's place in `ImportKeys`.
        Access().SelectImportSlot(static_cast<int>(found - keys.begin()));
    }
    void Transfer() { Access().Press(Access().Transfer()); }
    // Shows the import slot and transfers it.
    void TransferSlot(const std::string& key)
    {
        SelectImport(key);
        Transfer();
    }
    std::vector<std::string> MainKeys() const { return Access().SlotKeys(); }
    std::vector<std::string> ImportKeys() const { return Access().ImportKeys(); }
    // `at` throws when the main document has no such key.
    const json& MainRecord(const std::string& key) const { return Access().Document().dictionary.at(key); }
    int ImportThumbnailWidth() const
    {
        const wxBitmap& bitmap = Access().ImportThumbnail()->m_bitmap;
        // 0 stands for "no picture shown".
        return bitmap.IsOk() ? bitmap.GetWidth() : 0;
    }
};

// The record a transfer makes: the import record, characterKind normalised.
json Normalised(json record)
{
    // `operator[]` creates any missing member as null, so a record without `costumeParameter`
    // gains one holding `characterKind` 0.
    json& kind = record["costumeParameter"]["characterKind"];
    // `empty()` is true for null, an empty array and an empty object, so all three become 0;
    // numbers keep their value.
    if (kind.empty())
        kind = 0;
    return record;
}

TEST_F(TransferTest, OpeningAnImportFileListsItsSlotsAndNamesTheFile)
{
    Start({{"main", Transferable(1)}});
    // The first transfer makes "Import001"; the same file name is then reopened with new contents
    // to show the list follows the file's contents.
    OpenImport(ImportFile("first.sav", {{"one", Transferable(2, 9)}}));
    TransferSlot("one");
    ASSERT_EQ(MainKeys(), (std::vector<std::string>{"main", "Import001"}));
    OpenImport(ImportFile("first.sav", {{"one", Transferable(2, 9)}, {"two", Transferable(3)}}));
    SelectImport("one");
    ASSERT_EQ(ImportThumbnailWidth(), 9);
    ASSERT_TRUE(Access().Transfer()->IsEnabled());

    // A folder, spaces and an ampersand in the path; the label must show only the file name, with
    // the ampersand kept literally.
    const wxString path = ImportFile("folder/Tom & Ann costume.sav",
                                     {{"b", Transferable(1)}, {"a", Transferable(2)}, {"Player010", Transferable(3)}});
    FileDialogAnswers answers({path});
    StatusRecorder status;
    Access().Press(Access().OpenImport());
    const auto ui = Access();

    ASSERT_EQ(answers.Requests().size(), 1u);
    const FileDialogRequest& asked = answers.Requests()[0];
    EXPECT_EQ(asked.parent, m_frame);
    EXPECT_EQ(asked.message, "Open File | costume.sav");
    EXPECT_EQ(asked.wildcard, "Save Files (*.sav)|*.sav*|All Files (*.*)|*.*");
    EXPECT_EQ(asked.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);

    // Names are listed in byte order, so upper-case "Player010" comes before "a" and "b".
    EXPECT_EQ(ui.ImportNames(), (std::vector<wxString>{"Player010", "a", "b"}));
    // Nothing is selected after opening, so there is no picture and "<<" is disabled.
    EXPECT_EQ(ui.ImportList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(ui.ImportLabel()->GetLabelText(), "Tom & Ann costume.sav");
    EXPECT_FALSE(ui.Transfer()->IsEnabled());
    EXPECT_FALSE(ui.ImportThumbnail()->m_bitmap.IsOk());
    EXPECT_EQ(ui.ImportDocument().dictionary.size(), 3u);
    EXPECT_EQ(status.Messages(),
              (std::vector<wxString>{"Reading File: " + path, "Parsed Data", "Loading Costume Save Data",
                                     "Costume Save Data Loaded"}));
    // The main document is untouched, and Save stays as it was.
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"main", "Import001"}));
    // Save stays enabled: the earlier transfer edited the main document, and opening an import
    // file does not change that.
    EXPECT_TRUE(ui.SaveEnabled());

    // A cancelled open changes nothing.
    FileDialogAnswers cancel({wxString()});
    Access().Press(Access().OpenImport());
    EXPECT_EQ(ui.ImportNames(), (std::vector<wxString>{"Player010", "a", "b"}));
    EXPECT_EQ(ui.ImportLabel()->GetLabelText(), "Tom & Ann costume.sav");
}

TEST_F(TransferTest, SelectingAnImportSlotShowsItsThumbnailWithoutChangingIt)
{
    const json record = CostumeRecord({{"characterKind", nullptr}}, true, Thumbnail(7));
    Start({{"main", Transferable(1)}});
    OpenImport(ImportFile("import.sav", {{"slot", record}}));
    StatusRecorder status;
    SelectImport("slot");
    const auto ui = Access();

    EXPECT_EQ(ImportThumbnailWidth(), 7);
    EXPECT_TRUE(ui.Transfer()->IsEnabled());
    EXPECT_EQ(ui.ShownImportSlot(), "slot");
    EXPECT_EQ(ui.ShownImportSlotKey(), "slot");
    EXPECT_EQ(status.Messages(),
              (std::vector<wxString>{"Loading Costume Slot: slot", "Costume Slot Loaded: slot"}));
    // Showing a slot leaves its null `characterKind` alone; normalising happens only on transfer.
    EXPECT_EQ(ui.ImportDocument().dictionary.at("slot"), record);
    // The main view is not involved.
    EXPECT_TRUE(ui.ShownSlot().empty());
    EXPECT_TRUE(TreeLines(ui.Tree()).empty());
}

TEST_F(TransferTest, RecordsThatCannotBeShownCannotBeTransferredAndStayAsTheyWere)
{
    struct Case
    {
        const char* name;
        json record;
        const char* error; // the exception box's text, or null for "no thumbnail"
    };
    const Case cases[] = {
        {"no thumbnail", {{"allowR15Mode", true}, {"costumeParameter", json::object()}}, nullptr},
        {"null thumbnail", CostumeRecord({{"characterKind", nullptr}}, true, nullptr), nullptr},
        {"number thumbnail", CostumeRecord({{"characterKind", 1}}, true, 5), nullptr},
        {"null record", nullptr, nullptr},
        {"string record", "not a record", "string"},
        {"array parameters", {{"costumeParameter", {1}}, {"base64ThumbnailImage", Thumbnail(5)}}, "array"},
    };
    // "good" has an 11-pixel picture and can be transferred, so each case below starts from a
    // known shown state.
    json slots = {{"good", Transferable(1, 11)}};
    for (const Case& c : cases)
        slots[c.name] = c.record;
    Start({{"main", Transferable(1)}});
    OpenImport(ImportFile("import.sav", slots));

    for (const Case& c : cases) {
        // Showing "good" first makes each case's change to the picture and to "<<" visible.
        SelectImport("good");
        ASSERT_TRUE(Access().Transfer()->IsEnabled());
        StatusRecorder status;
        if (c.error) {
            // A record of the wrong shape brings up an exception box whose text names the JSON
            // type involved.
            wxTEST_DIALOG(SelectImport(c.name), ExceptionBox(c.error));
            EXPECT_EQ(status.Messages().back(), wxString("Error Loading Costume Slot: ") + c.name);
            EXPECT_EQ(ImportThumbnailWidth(), 11) << c.name; // the previous picture stays
        } else {
            SelectImport(c.name);
            // The second status message, after "Loading Costume Slot", reports the missing
            // picture.
            EXPECT_EQ(status.Messages()[1], wxString("No Thumbnail Image Found For Costume Slot: ") + c.name);
            EXPECT_EQ(status.Messages().back(), wxString("Costume Slot Loaded: ") + c.name);
            EXPECT_EQ(ImportThumbnailWidth(), 0) << c.name;
        }
        EXPECT_FALSE(Access().Transfer()->IsEnabled()) << c.name;
        // Even a failed showing records the slot as the one shown.
        EXPECT_EQ(Access().ShownImportSlotKey(), c.name);
    }
    // No case rewrote any import record.
    EXPECT_EQ(Access().ImportDocument().dictionary, slots);
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"main"}));
}

TEST_F(TransferTest, ThumbnailThatDoesNotDecodeCanStillBeTransferred)
{
    // The thumbnail text cannot be decoded, yet the record is otherwise whole.
    const json record = CostumeRecord({{"characterKind", 2}}, true, "not base64!");
    Start({{"main", Transferable(1)}});
    OpenImport(ImportFile("import.sav", {{"bad", record}}));
    // Here a box does appear: the import view shows "Failed to load image." for a picture it
    // cannot decode.
    wxTEST_DIALOG(SelectImport("bad"), ExpectBox("Error", "Failed to load image."));
    EXPECT_EQ(ImportThumbnailWidth(), 0);
    ASSERT_TRUE(Access().Transfer()->IsEnabled());
    Transfer();
    // The record moves exactly as it was, bad thumbnail included.
    EXPECT_EQ(MainRecord("Import001"), record);
}

TEST_F(TransferTest, WhereTheNewEntryGoes)
{
    struct Case
    {
        const char* name;
        int mainSlots;
        int mainSelection; // shown through the list; -1 for none
        std::vector<std::string> keys;
        int selectionAfter;
    };
    // With a selection at index 3, the entry goes in at 3 and the selection moves to 4 with its
    // entry; with no selection the entry goes at the end and the list still has none; with an
    // empty list it goes at 0.
    const Case cases[] = {
        {"selection at index 3", 5, 3,
         {"Player000", "Player001", "Player002", "Import001", "Player003", "Player004"}, 4},
        {"empty main list", 0, -1, {"Import001"}, 0},
        {"no main selection", 2, -1, {"Player000", "Player001", "Import001"}, wxNOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the fixture gives each case a fresh window and directory.
        TearDown();
        SetUp();
        // A null document stands for a main file with no slots.
        const json mainSlots = c.mainSlots ? Slots("Player", c.mainSlots) : json();
        Start(mainSlots);
        if (c.mainSelection >= 0)
            Access().SelectSlot(c.mainSelection);
        const std::string shownBefore = Access().ShownSlotKey();
        const auto treeBefore = TreeLines(Access().Tree());
        // An empty array as `characterKind` must reach the main document as the integer 0.
        const json record = CostumeRecord({{"characterKind", json::array()}}, true, Thumbnail(5));
        OpenImport(ImportFile("import.sav", {{"in", record}}));

        TransferSlot("in");
        const auto ui = Access();
        EXPECT_EQ(MainKeys(), c.keys);
        EXPECT_EQ(ui.SlotList()->GetSelection(), c.selectionAfter);
        EXPECT_EQ(MainRecord("Import001"), Normalised(record));
        EXPECT_TRUE(MainRecord("Import001")["costumeParameter"]["characterKind"].is_number_integer());
        EXPECT_EQ(ui.Document().dictionary.size(), c.keys.size());
        for (const auto& [key, value] : mainSlots.items())
            EXPECT_EQ(MainRecord(key), value) << key;
        // The main view goes on showing what it showed; a new only entry is not shown.
        EXPECT_EQ(ui.ShownSlotKey(), shownBefore);
        EXPECT_EQ(TreeLines(ui.Tree()), treeBefore);
        // One transfer uses up one number of the counter.
        EXPECT_EQ(ui.SlotCounter(), 1u);
        EXPECT_EQ(ui.ImportDocument().dictionary.at("in"), record);
    }
}

TEST_F(TransferTest, WhatTheImportListSelectsAfterATransfer)
{
    struct Case
    {
        const char* name;
        int importSlots;
        int transferred;
        std::vector<std::string> left;
        int selectionAfter;
    };
    // The list keeps the same index selected when an entry follows the transferred one, moves to
    // the new last entry when the last one left, and selects nothing when the list becomes empty.
    const Case cases[] = {
        {"index 2 of four", 4, 2, {"In000", "In001", "In003"}, 2},
        {"the last of four", 4, 3, {"In000", "In001", "In002"}, 2},
        {"the only one", 1, 0, {}, wxNOT_FOUND},
    };
    Start({{"main", Transferable(1)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json slots = Slots("In", c.importSlots);
        OpenImport(ImportFile("import.sav", slots));
        Access().SelectImportSlot(c.transferred);
        Transfer();
        const auto ui = Access();
        EXPECT_EQ(ImportKeys(), c.left);
        EXPECT_EQ(ui.ImportList()->GetSelection(), c.selectionAfter);
        if (c.selectionAfter == wxNOT_FOUND) {
            EXPECT_FALSE(ui.Transfer()->IsEnabled());
            EXPECT_EQ(ImportThumbnailWidth(), 0);
        } else {
            // The newly selected entry is shown: its thumbnail, and "<<" ready for it.
            EXPECT_EQ(ui.ShownImportSlotKey(), c.left[c.selectionAfter]);
            // The key's digits give the slot number: "In003" gives 3, so the picture is 4 + 3 = 7
            // pixels wide.
            EXPECT_EQ(ImportThumbnailWidth(), 4 + std::stoi(c.left[c.selectionAfter].substr(2)));
            EXPECT_TRUE(ui.Transfer()->IsEnabled());
        }
        // Transferred slots leave the list but stay in the import document.
        EXPECT_EQ(ui.ImportDocument().dictionary, slots);
    }
}

TEST_F(TransferTest, TransferStopsAtTheSlotLimit)
{
    // 998 slots plus one transfer reaches 999, where the list is full.
    Start(Slots("Player", 998));
    OpenImport(ImportFile("import.sav", Slots("In", 3)));
    TransferSlot("In000");
    ASSERT_EQ(Access().SlotList()->GetCount(), 999u);
    ASSERT_EQ(Access().ShownImportSlotKey(), "In001");

    const json document = Access().Document().dictionary;
    const auto mainKeys = MainKeys();
    // The refused transfer changes neither document nor the counter.
    wxTEST_DIALOG(Transfer(), ExpectBox("Message", "Max Slot Reached"));
    const auto ui = Access();
    EXPECT_EQ(MainKeys(), mainKeys);
    EXPECT_EQ(ui.Document().dictionary, document);
    // Only "In000", which went through before the limit, has left the list.
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{"In001", "In002"}));
    EXPECT_EQ(ui.SlotCounter(), 1u);
    // The same import slot is shown again, still ready to go.
    EXPECT_EQ(ui.ImportList()->GetSelection(), 0);
    EXPECT_EQ(ui.ShownImportSlotKey(), "In001");
    EXPECT_TRUE(ui.Transfer()->IsEnabled());
}

TEST_F(TransferTest, RefusedImportFileKeepsBothDocumentsAndSave)
{
    Start({{"main", Transferable(1)}});
    const json earlier = {{"kept", Transferable(2, 8)}, {"moved", Transferable(3)}};
    OpenImport(ImportFile("earlier.sav", earlier));
    TransferSlot("moved"); // an edit of the main document
    SelectImport("kept");
    ASSERT_EQ(ImportThumbnailWidth(), 8);
    const json mainDocument = Access().Document().dictionary;
    ASSERT_TRUE(Access().SaveEnabled());

    struct Case
    {
        const char* file;
        std::string text;
        std::vector<ExpectBox> boxes;
    };
    // "Costume" with a capital letter is not the costume key; two keys are the wrong format; bytes
    // that are not JSON bring up a parse-error box and then the format box; an outer file whose
    // inner value is not JSON brings up only the parse-error box.
    const Case cases[] = {
        {"not costume.sav", json{{"keys", {"Costume"}}, {"values", {"{}"}}}.dump(),
         {ExpectBox("Incorrect File", "Not Costume Data")}},
        {"two keys.sav", json{{"keys", {"costume", "x"}}, {"values", {"{}"}}}.dump(),
         {ExpectBox("Incorrect File", "Incorrect Data Format")}},
        {"garbage.sav", "\x89PNG not json",
         {ExceptionBox("parse error"), ExpectBox("Incorrect File", "Incorrect Data Format")}},
        {"inner not json.sav", json{{"keys", {"costume"}}, {"values", {"{\"dictionary\":{"}}}.dump(),
         {ExceptionBox("parse error")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const wxString path = WriteFile(c.file, c.text);
        // `wxTEST_DIALOG` takes the expected boxes as separate arguments, so the one- and two-box
        // cases need separate calls.
        if (c.boxes.size() == 1) {
            wxTEST_DIALOG(OpenImport(path), c.boxes[0]);
        } else {
            wxTEST_DIALOG(OpenImport(path), c.boxes[0], c.boxes[1]);
        }
        const auto ui = Access();
        // The label names the refused file even though nothing from it is listed.
        EXPECT_EQ(ui.ImportLabel()->GetLabel(), c.file);
        EXPECT_TRUE(ui.ImportList()->IsEmpty());
        EXPECT_FALSE(ui.Transfer()->IsEnabled());
        EXPECT_EQ(ImportThumbnailWidth(), 0);
        // The refused file does not replace the earlier import document, even though the list is
        // now empty.
        EXPECT_EQ(ui.ImportDocument().dictionary, earlier);
        EXPECT_EQ(ui.Document().dictionary, mainDocument);
        EXPECT_EQ(MainKeys(), (std::vector<std::string>{"main", "Import001"}));
        EXPECT_TRUE(ui.SaveEnabled());
    }
}

TEST_F(TransferTest, ImportWithoutAMainFileLeavesSaveDisabled)
{
    wxUnsetEnv("USERPROFILE");
    MakeFrame();
    // With no main file, Save starts disabled; neither opening an import file nor transferring
    // enables it.
    ASSERT_FALSE(Access().SaveEnabled());
    OpenImport(ImportFile("import.sav", {{"one", Transferable(1)}, {"two", Transferable(2)}}));
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(Access().SaveEnabled());
    TransferSlot("one");
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"Import001"}));
    EXPECT_FALSE(Access().SaveEnabled());
}

TEST_F(TransferTest, ImportSlotsAreFoundByKeyNotByLabel)
{
    // Both names are shown as the same label; only the kept keys tell them apart.
    const std::string withNul("a\0b", 3);
    // A literal backslash, "x", "0" and "0", which is how the NUL key is displayed.
    const std::string lookalike = "a\\x00b";
    Start({{"main", Transferable(1)}});
    OpenImport(ImportFile("import.sav", {{withNul, Transferable(10, 10)}, {lookalike, Transferable(20, 20)}}));
    const auto ui = Access();
    ASSERT_EQ(ImportKeys(), (std::vector<std::string>{withNul, lookalike}));
    EXPECT_EQ(ui.ImportList()->GetString(0), ui.ImportList()->GetString(1));

    StatusRecorder status;
    SelectImport(withNul);
    EXPECT_EQ(ui.ShownImportSlotKey(), withNul);
    // The shown name is the display form; the key above is the stored one.
    EXPECT_EQ(ui.ShownImportSlot(), "a\\x00b");
    EXPECT_EQ(status.Messages().back(), "Costume Slot Loaded: a\\x00b");
    EXPECT_EQ(ImportThumbnailWidth(), 10);

    // The transfer uses the stored key, so the record with kind 10 moves, not its lookalike.
    Transfer();
    EXPECT_EQ(MainRecord("Import001"), Transferable(10, 10));
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{lookalike}));
    EXPECT_EQ(ui.ShownImportSlotKey(), lookalike);
    EXPECT_EQ(ImportThumbnailWidth(), 20);
    EXPECT_EQ(ui.ImportDocument().dictionary.at(withNul), Transferable(10, 10));
}

TEST_F(TransferTest, NumberingGoesOnAcrossImportFilesAndSkipsNamesInUse)
{
    const json taken = Transferable(99);
    // "Import002" already exists, so the numbering must skip it.
    Start({{"Import002", taken}, {"keep", Transferable(1)}});
    OpenImport(ImportFile("first.sav", {{"x", Transferable(2)}, {"y", Transferable(3)}}));
    TransferSlot("x");
    Transfer(); // y, now shown
    OpenImport(ImportFile("second.sav", {{"x", Transferable(4)}, {"z", Transferable(5)}}));
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{"x", "z"}));
    TransferSlot("z");

    // "Import001" and "Import003" come from the first file and "Import004" from the second, since
    // the counter goes on across files; with no main selection each new entry goes at the end.
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"Import002", "keep", "Import001", "Import003", "Import004"}));
    EXPECT_EQ(MainRecord("Import001"), Transferable(2));
    EXPECT_EQ(MainRecord("Import003"), Transferable(3));
    EXPECT_EQ(MainRecord("Import004"), Transferable(5));
    EXPECT_EQ(MainRecord("Import002"), taken);
    // The counter counts the skipped "Import002" as well, so three transfers leave it at 4.
    EXPECT_EQ(Access().SlotCounter(), 4u);
}

TEST_F(TransferTest, RecordWithoutAllowR15ModeTransfersWhole)
{
    // No `allowR15Mode` and an unknown member; both are carried over as they are.
    const json record = {{"costumeParameter", {{"characterKind", nullptr}, {"hair", 3}}},
                         {"base64ThumbnailImage", Thumbnail(6)},
                         {"unknown", {{"kept", true}}}};
    Start({{"main", Transferable(1)}});
    OpenImport(ImportFile("import.sav", {{"free", record}}));
    TransferSlot("free");

    json expected = record;
    expected["costumeParameter"]["characterKind"] = 0;
    EXPECT_EQ(MainRecord("Import001"), expected);
    EXPECT_EQ(Access().ImportDocument().dictionary.at("free"), record);

    // The main view needs the flag, as for any record without it.
    wxTEST_DIALOG(Access().SelectSlot(1), ExceptionBox("boolean"));
    EXPECT_EQ(Access().ShownSlotKey(), "Import001");
}

TEST_F(TransferTest, TransferredSlotsAreSavedUnderTheirPlayerNumbersAndLoadAgain)
{
    // `characterKind` holds an empty object, so it must be saved as 0.
    const json first = CostumeRecord({{"characterKind", json::object()}, {"hair", 3}}, true, Thumbnail(4));
    const json second = CostumeRecord({{"characterKind", 7}}, false, Thumbnail(5));
    const std::filesystem::path path =
        WriteDefaultSave(SaveFileText(InnerDocument({{"a", Transferable(1)}, {"b", Transferable(2)}})));
    MakeFrame();
    // With "b" selected, both transfers go in before it, giving a, Import001, Import002, b.
    Access().SelectSlot(1);
    OpenImport(ImportFile("import.sav", {{"first", first}, {"second", second}}));
    TransferSlot("first");
    Transfer();
    ASSERT_EQ(MainKeys(), (std::vector<std::string>{"a", "Import001", "Import002", "b"}));

    const wxString shownPath = wxString::FromUTF8(path.u8string());
    wxTEST_DIALOG(Access().Command(wxID_SAVE),
                  ExpectBox("Confirm Overwrite", "Confirm Overwrite :\n" + shownPath, wxID_YES));
    EXPECT_EQ(Access().Status(), "Costume Save Data Successfully Saved");

    // Saving names the slots "Player000" onward in list order; the reopened file must hold exactly
    // these records.
    const json expected = {{"Player000", Transferable(1)},
                           {"Player001", Normalised(first)},
                           {"Player002", second},
                           {"Player003", Transferable(2)}};
    FileDialogAnswers answers({shownPath});
    Access().Command(wxID_OPEN);
    EXPECT_EQ(Access().SlotNames(), (std::vector<wxString>{"Player000", "Player001", "Player002", "Player003"}));
    EXPECT_EQ(Access().Document().dictionary, expected);
    EXPECT_EQ(Access().Document().saveFileVersion, 7u);
}

} // namespace

namespace {

// A click on the entry that now stands where the clicked one stood before the
// transfer must show it, as any click on another entry does.
TEST_F(TransferTest, ClickAfterATransferShowsTheClickedEntry)
{
    // A real click needs the frame shown, raised and painted, hence the events pumped first.
    Start({{"Player000", Transferable(1)}, {"Player001", Transferable(2)}});
    m_frame->Show();
    m_frame->Raise();
    PumpEvents(200);
    OpenImport(ImportFile("import.sav", {{"in", Transferable(3)}}));
    // Clicking row 1 shows "Player001"; the transfer then inserts "Import001" at row 1 and the
    // selection moves on with "Player001" to row 2.
    ASSERT_TRUE(ClickListRow(Access().SlotList(), 1));
    ASSERT_EQ(Access().ShownSlotKey(), "Player001");
    TransferSlot("in");
    ASSERT_EQ(MainKeys(), (std::vector<std::string>{"Player000", "Import001", "Player001"}));

    ASSERT_TRUE(ClickListRow(Access().SlotList(), 1));
    EXPECT_EQ(Access().SlotList()->GetSelection(), 1);
    EXPECT_EQ(Access().ShownSlotKey(), "Import001");
}

TEST_F(TransferTest, UndoListsTheImportEntryAgainAndRedoTakesItOut)
{
    Start({{"main", Transferable(1)}});
    OpenImport(
        ImportFile("first.sav", {{"a", Transferable(2, 5)}, {"b", Transferable(3, 6)}, {"c", Transferable(4, 7)}}));
    TransferSlot("b");
    ASSERT_EQ(ImportKeys(), (std::vector<std::string>{"a", "c"}));

    // Undo takes "Import001" out, puts "b" back at its old place in the import list, selects it
    // and shows its 6-pixel picture.
    Access().Command(ID_UNDO_STEP);
    EXPECT_EQ(MainKeys(), std::vector<std::string>{"main"});
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Access().ShownImportSlotKey(), "b");
    EXPECT_EQ(Access().ImportList()->GetSelection(), 1);
    EXPECT_EQ(ImportThumbnailWidth(), 6);

    // Redo removes "b" again, and the import list shows "c", the entry that now stands at its
    // index.
    Access().Command(ID_REDO_STEP);
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"main", "Import001"}));
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Access().ShownImportSlotKey(), "c");

    // Back in the list, the entry transfers again (before "main", which the
    // undo selected).
    Access().Command(ID_UNDO_STEP);
    Transfer();
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"Import001", "main"}));
    EXPECT_EQ(ImportKeys(), (std::vector<std::string>{"a", "c"}));

    // Another import file's list is not the one the entry came from.
    OpenImport(ImportFile("second.sav", {{"x", Transferable(5)}}));
    Access().Command(ID_UNDO_STEP);
    EXPECT_EQ(MainKeys(), std::vector<std::string>{"main"});
    EXPECT_EQ(ImportKeys(), std::vector<std::string>{"x"});
    Access().Command(ID_REDO_STEP);
    EXPECT_EQ(MainKeys(), (std::vector<std::string>{"Import001", "main"}));
    EXPECT_EQ(ImportKeys(), std::vector<std::string>{"x"});
}

} // namespace
