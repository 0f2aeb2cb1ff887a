// Hostile save files and thumbnails against the real window: each is refused
// with its message, nothing hangs or grows, and the window stays usable.

#include "gui/GuiTestSupport.h"

#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/picture/Base64.h"

using nlohmann::json;

namespace {

std::string Base64Of(const std::string& bytes)
{
    // Reinterprets the string's bytes as unsigned and narrows the size to 32 bits for the encoder.
    return EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
}

// The "Exception Caught" box with a message containing `fragment`, short
// enough for a message box to lay out.
class ReadableExceptionBox : public ExpectBox
{
public:
    explicit ReadableExceptionBox(const wxString& fragment) : ExpectBox("Exception Caught", fragment, wxID_OK, false) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        // Measured in UTF-8 bytes, not characters.
        EXPECT_LE(dialog->GetMessage().utf8_str().length(), kMessageLength + 3);
        return ExpectBox::OnInvoked(dialog);
    }
};

class HostileInputTest : public FrameTest
{
};

TEST_F(HostileInputTest, HostileDefaultFilesAreRefusedBeforeTheWindowOpens)
{
    // A valid document, used by the NUL case, which appends bytes after it.
    const std::string valid = SaveFileText(InnerDocument({{"a", CostumeRecord({{"characterKind", 1}})}}));
    struct Case
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* message;
    };
    // Each case makes the default save file hostile in its own way and names a fragment that the
    // exception message must contain.
    const Case cases[] = {
        {"named pipe", [](auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "it is a named pipe"},
        {"link to /dev/zero", [](auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, "it is a device"},
        {"over 1 GiB",
         [](auto& p) {
             std::ofstream(p, std::ios::binary).close();
             // One byte over the limit; the expected message shows that byte count.
             std::filesystem::resize_file(p, kMaxFileBytes + 1); // sparse: no disk space
         },
         "(1073741825 bytes)"},
        {"10 MB broken string",
         [](auto& p) {
             // The string is never closed, so the parser reaches the end of the file inside it.
             std::ofstream(p, std::ios::binary) << "{\"keys\":[\"costume\"],\"values\":[\"" << std::string(10'000'000, 'x');
         },
         "invalid string"},
        {"NUL after the value",
         [&](auto& p) { std::ofstream(p, std::ios::binary) << valid << std::string("\0junk", 5); }, "NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // substr(1) drops the leading separator; an absolute right-hand side would replace m_dir's
        // path instead of joining to it.
        const auto path = m_dir.Path() / DefaultSaveFileSuffix('/').substr(1);
        std::filesystem::create_directories(path.parent_path());
        // mkfifo and create_symlink fail if the path already exists, and m_dir is kept from one
        // case to the next.
        std::filesystem::remove(path); // the previous case's
        c.make(path);
        // The start-up load runs inside MakeFrame, so both boxes must be answered during
        // construction, in this order.
        wxTEST_DIALOG(MakeFrame(), ReadableExceptionBox(c.message), ExpectBox("Incorrect File", "Incorrect Data Format"));
        const auto ui = Access();
        EXPECT_TRUE(ui.SlotList()->IsEmpty());
        EXPECT_FALSE(ui.SaveEnabled());
        EXPECT_EQ(ui.Status(), "Failed To Parse Data");
        // Destroys this case's window and resets the environment before the next case builds a new
        // one.
        TearDown();
        SetUp();
    }
}

TEST_F(HostileInputTest, OversizedThumbnailsAreRefusedBeforeDecoding)
{
    // Real PNGs: a decoder that ignored the header check would decode them.
    const json slots = {
        {"0 huge", CostumeRecord({{"characterKind", 1}}, true, Base64Of(BlankPng(26000, 26000)))},
        {"1 long", CostumeRecord({{"characterKind", 1}}, true, Base64Of(BlankPng(40000, 4)))},
        {"2 empty", CostumeRecord({{"characterKind", 1}}, true, Base64Of(BlankPng(0, 0)))},
        {"3 just too wide", CostumeRecord({{"characterKind", 1}}, true, Base64Of(BlankPng(4097, 2)))},
        {"4 widest allowed", CostumeRecord({{"characterKind", 1}}, true, Base64Of(BlankPng(4096, 2)))},
    };
    WriteDefaultSave(SaveFileText(InnerDocument(slots)));
    MakeFrame();
    m_frame->Show();
    PumpEvents(100);
    const auto ui = Access();
    ASSERT_EQ(ui.SlotList()->GetCount(), 5u);

    // Each of the first four slots is still selected and named in the status, but its thumbnail is
    // refused with a box.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ui.SlotNames()[i]);
        wxTEST_DIALOG(ui.SelectSlot(i), ExpectBox("Error", "Failed to load image."));
        PumpEvents(50); // paints the empty panel
        EXPECT_FALSE(ui.ThumbnailBitmap().IsOk());
        EXPECT_EQ(ui.Status(), "Costume Slot Loaded: " + ui.SlotNames()[i]);
    }

    // 4096 wide is accepted while 4097 is refused, which pins down the width boundary.
    ui.SelectSlot(4);
    PumpEvents(50);
    ASSERT_TRUE(ui.ThumbnailBitmap().IsOk());
    EXPECT_EQ(ui.ThumbnailBitmap().GetSize(), wxSize(4096, 2));
}

} // namespace
