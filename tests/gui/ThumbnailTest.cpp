/*
 * Checks how costume thumbnails turn from base64 PNG text into bitmaps and how the panels paint
 * them. The first tests run text through `EncodeBase64` and the strict `wxBase64Decode` mode. The
 * frame tests build the window first, since that registers the PNG handler
 * `DecodeThumbnailQuietly` needs. The painting test reads the shown pixels back from the X server
 * through `Grab`, and `Quadrants` polls until the expected colours appear. The last test encodes
 * many kinds of PNG with lodepng and compares the core's bitmap with the one the wx PNG reader
 * makes of the same bytes.
 */
#include "gui/GuiTestSupport.h"

#include <wx/base64.h>
#include <wx/notebook.h>
#include <wx/mstream.h>
#include <wx/stopwatch.h>

#include <lodepng.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/picture/Base64.h"
#include "gui/Thumbnail.h"

using nlohmann::json;

namespace {

// The quadrant colours; `Colour` reports them as "255,0,0", "0,255,0", "0,0,255" and
// "255,255,255".
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

std::string StrictDecode(const std::string& text)
{
    // The strict mode gives back an empty buffer when the text has any character outside the
    // standard alphabet or a wrong length, so an empty result is how the tests see a refusal.
    const wxMemoryBuffer bytes = wxBase64Decode(text.data(), text.size(), wxBase64DecodeMode_Strict);
    // The length comes from `GetDataLen`, so zero bytes inside the PNG stay in the string.
    return std::string(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
}

TEST(Base64Decoding, WholePngRoundTripsThroughTheStrictDecoder)
{
    const std::string png = QuadrantPng(33, 17, kRed, kGreen, kBlue, {1, 2, 3, 4});
    // The core's encoder must produce text that the wx strict decoder reads back byte for byte.
    const std::string text =
        EncodeBase64(reinterpret_cast<const std::uint8_t*>(png.data()), static_cast<std::uint32_t>(png.size()));
    EXPECT_EQ(StrictDecode(text), png);
}

TEST(Base64Decoding, StrictDecoderRefusesAnythingButTheStandardForm)
{
    const std::string good = QuadrantPngBase64(8, 8, kRed, kGreen, kBlue, kWhite);
    // Without this check, a good string that failed to decode would make every empty result below
    // pass for the wrong reason.
    ASSERT_FALSE(StrictDecode(good).empty());
    // Each variant breaks the standard form in one way: whitespace inside the text, a character
    // from the URL-safe alphabet (four characters are prepended, so the length stays a multiple of
    // four), or a missing final character.
    const std::pair<const char*, std::string> bad[] = {
        {"line break", good.substr(0, 8) + "\n" + good.substr(8)},
        {"space", good.substr(0, 8) + " " + good.substr(8)},
        {"url-safe minus", "ab-d" + good},
        {"url-safe underscore", "ab_d" + good},
        {"cut short", good.substr(0, good.size() - 1)},
    };
    for (const auto& [name, text] : bad)
        EXPECT_TRUE(StrictDecode(text).empty()) << name;
}

// Adds nothing to `FrameTest`; it only groups the thumbnail cases.
class ThumbnailTest : public FrameTest
{
};

// The decoder only decodes: a refused picture comes back empty without a box,
// and the views that show it bring up "Failed to load image." themselves.
TEST_F(ThumbnailTest, DecodeThumbnailGivesThePictureOrAnEmptyBitmapWithoutABox)
{
    wxUnsetEnv("USERPROFILE");
    MakeFrame(); // registers the PNG handler
    // The bitmap keeps the picture's own 200 by 320 size; decoding does not scale.
    const wxBitmap good = DecodeThumbnailQuietly(wxString(QuadrantPngBase64(200, 320, kRed, kGreen, kBlue, kWhite)));
    ASSERT_TRUE(good.IsOk());
    EXPECT_EQ(good.GetSize(), wxSize(200, 320));

    const std::string valid = QuadrantPngBase64(8, 8, kRed, kGreen, kBlue, kWhite);
    // The refused inputs are empty text, text outside the alphabet, a line break that the strict
    // form forbids, a non-ASCII prefix, and valid base64 of bytes ("GIF89a") that are not a PNG.
    const wxString bad[] = {
        "", "not base64", wxString(valid.substr(0, 4) + "\n" + valid.substr(4)),
        wxString::FromUTF8("\xc3\xa9") + wxString(valid), // non-ASCII turns into "_"
        wxString(EncodeBase64(reinterpret_cast<const std::uint8_t*>("GIF89a"), 6)),
    };
    for (const wxString& text : bad) {
        wxBitmap bitmap;
        bitmap = DecodeThumbnailQuietly(text); // a box here fails the run
        EXPECT_FALSE(bitmap.IsOk()) << text;
    }
}

// What the screen shows of a window's client area, read back from the X
// server (wxScreenDC cannot read the screen under GTK 3).
wxImage Grab(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    // The client area's top-left corner in screen coordinates, because the image is cut from the
    // root window.
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxImage image(size);
    // A separate connection to the default display; it is closed before returning on every path
    // after it opens.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        ADD_FAILURE() << "cannot open the X display";
        return image;
    }
    // The root window holds whatever is on screen, so the window must be shown and raised or other
    // windows' pixels are read.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), origin.x, origin.y, size.x, size.y, AllPlanes,
                             ZPixmap);
    if (shot) {
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                // The fixed shifts take red, green and blue to sit in bits 16–23, 8–15 and 0–7 of
                // the pixel value, after masking.
                image.SetRGB(x, y, (pixel & shot->red_mask) >> 16, (pixel & shot->green_mask) >> 8,
                             pixel & shot->blue_mask);
            }
        // Frees the image and its pixel data, which Xlib allocated.
        XDestroyImage(shot);
    } else {
        ADD_FAILURE() << "cannot read the screen";
    }
    XCloseDisplay(display);
    return image;
}

// The colour of a pixel as "r,g,b", each channel rounded to 0 or 255.
std::string Colour(const wxImage& image, int x, int y)
{
    // Rounding each channel at 127 (200 gives "255", 100 gives "0") keeps small shifts in a
    // channel from changing the string.
    auto bit = [](unsigned char c) { return c > 127 ? std::string("255") : std::string("0"); };
    return bit(image.GetRed(x, y)) + "," + bit(image.GetGreen(x, y)) + "," + bit(image.GetBlue(x, y));
}

// Declared ahead because the polling overload below calls it.
std::vector<std::string> Quadrants(wxWindow* window);

// Samples the middle of each quadrant of a window, once the screen shows
// `expected` or after a few seconds, whichever comes first.
std::vector<std::string> Quadrants(wxWindow* window, const std::vector<std::string>& expected)
{
    // Each pass pumps events so pending paints run, then samples again, until the colours match or
    // 5000 ms pass.
    wxStopWatch watch;
    std::vector<std::string> seen;
    do {
        PumpEvents(20);
        seen = Quadrants(window);
    } while (seen != expected && watch.Time() < 5000);
    // The last sample is returned even on timeout, so the caller's `EXPECT_EQ` prints what the
    // screen really showed.
    return seen;
}

std::vector<std::string> Quadrants(wxWindow* window)
{
    const wxImage image = Grab(window);
    const int w = image.GetWidth(), h = image.GetHeight();
    // Samples the centres of the quadrants in the order top-left, top-right, bottom-left,
    // bottom-right; for a 200 by 320 area these are (50,80), (150,80), (50,240) and (150,240).
    return {Colour(image, w / 4, h / 4), Colour(image, 3 * w / 4, h / 4), Colour(image, w / 4, 3 * h / 4),
            Colour(image, 3 * w / 4, 3 * h / 4)};
}

TEST_F(ThumbnailTest, PanelsPaintTheBitmapStretchedOverBlack)
{
    // A square picture is stretched to the panel's 5:8 shape, not letter-boxed.
    WriteDefaultSave(SaveFileText(InnerDocument(
        {{"square", CostumeRecord({{"characterKind", 1}}, true, QuadrantPngBase64(40, 40, kRed, kGreen, kBlue, kWhite))},
         {"none", CostumeRecord({{"characterKind", 1}})}})));
    MakeFrame();
    m_frame->Show();
    m_frame->Raise();
    PumpEvents(300);
    const auto ui = Access();
    // With no slot selected, the thumbnail panel shows only its black background.
    const std::vector<std::string> black(4, "0,0,0");
    EXPECT_EQ(Quadrants(ui.Thumbnail(), black), black);

    ui.SelectSlot(1); // "square"
    PumpEvents(100);
    const std::vector<std::string> quadrants = {"255,0,0", "0,255,0", "0,0,255", "255,255,255"};
    EXPECT_EQ(Quadrants(ui.Thumbnail(), quadrants), quadrants);
    const wxImage shot = Grab(ui.Thumbnail());
    // Pixels two in from opposite corners carry the picture's corner colours, so the 40 by 40
    // picture fills the whole 200 by 320 area with no margin.
    EXPECT_EQ(Colour(shot, 2, 2), "255,0,0"); // no margin
    EXPECT_EQ(Colour(shot, 197, 317), "255,255,255");

    ui.SelectSlot(0); // "none"
    EXPECT_EQ(Quadrants(ui.Thumbnail(), black), black);

    // The import panel paints the same way from its own bitmap.
    ui.Notebook()->SetSelection(1);
    ThumbnailView* panel = ui.ImportThumbnail();
    // Sets the bitmap directly; `Refresh(true)` and `Update` make the panel repaint before
    // sampling.
    panel->m_bitmap = DecodeThumbnailQuietly(wxString(QuadrantPngBase64(200, 320, kBlue, kRed, kWhite, kGreen)));
    panel->Refresh(true);
    panel->Update();
    const std::vector<std::string> importQuadrants = {"0,0,255", "255,0,0", "255,255,255", "0,255,0"};
    EXPECT_EQ(Quadrants(panel, importQuadrants), importQuadrants);
    // Clearing the panel must bring back the black background.
    panel->Clear();
    EXPECT_EQ(Quadrants(panel, black), black);
}

// The core decodes, wx only paints: the bitmap is the one the window
// library's own PNG reader would make of the same file, in every kind of PNG
// and transparency, so painting and the export's base image stay as they were.
TEST_F(ThumbnailTest, TheCoresPixelsMakeTheBitmapTheWindowLibrarysReaderWould)
{
    wxUnsetEnv("USERPROFILE");
    MakeFrame(); // registers the PNG handler
    // A small 7 by 5 picture, so each case compares only 35 pixels.
    const unsigned width = 7, height = 5;
    auto pixels = [&](auto alphaOf) {
        std::vector<unsigned char> rgba;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                // At most 30·6 + 5·4 = 200, so the value fits a byte and green (255 − grey) stays
                // at least 55.
                const unsigned char grey = static_cast<unsigned char>(30 * x + 5 * y);
                rgba.insert(rgba.end(), {grey, static_cast<unsigned char>(255 - grey), static_cast<unsigned char>(9 * y),
                                         static_cast<unsigned char>(alphaOf(x, y))});
            }
        return rgba;
    };
    // Copies red into green and blue, so the grey encodings below lose nothing when they keep one
    // channel.
    auto greyOf = [](std::vector<unsigned char> rgba) {
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgba[i + 1] = rgba[i + 2] = rgba[i];
        return rgba;
    };
    const auto opaque = pixels([](unsigned, unsigned) { return 255; });
    // Alpha is 0 where x + y is a multiple of 3, for example (0,0), (1,2) and (3,0), and 255
    // everywhere else.
    const auto binary = pixels([](unsigned x, unsigned y) { return (x + y) % 3 ? 255 : 0; });
    // Alpha rises by 40 across each row, from 0 to 240.
    const auto partial = pixels([](unsigned x, unsigned) { return 40 * x; });
    struct Case
    {
        const char* name;
        std::vector<unsigned char> rgba;
        LodePNGColorType type;
        unsigned depth;
        bool autoConvert;
    };
    // With `auto_convert` off, lodepng writes exactly the given colour type and depth; the last
    // case turns it on so lodepng picks a type for these pixels, which the case name expects to be
    // a palette with clear entries.
    const Case cases[] = {
        {"RGB", opaque, LCT_RGB, 8, false},
        {"RGBA, opaque", opaque, LCT_RGBA, 8, false},
        {"RGBA, only clear or opaque", binary, LCT_RGBA, 8, false},
        {"RGBA, partly clear", partial, LCT_RGBA, 8, false},
        {"RGBA, 16 bits", partial, LCT_RGBA, 16, false},
        {"grey", greyOf(opaque), LCT_GREY, 8, false},
        {"grey and alpha, only clear or opaque", greyOf(binary), LCT_GREY_ALPHA, 8, false},
        {"grey and alpha, partly clear", greyOf(partial), LCT_GREY_ALPHA, 8, false},
        {"palette with clear entries", binary, LCT_RGBA, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lodepng::State state;
        state.info_png.color.colortype = c.type;
        state.info_png.color.bitdepth = c.depth;
        state.encoder.auto_convert = c.autoConvert;
        std::vector<unsigned char> png;
        // `encode` returns 0 on success.
        ASSERT_EQ(lodepng::encode(png, c.rgba, width, height, state), 0u);

        wxImage reference;
        {
            // Keeps wx log messages from appearing while the reference is loaded.
            wxLogNull quiet;
            wxMemoryInputStream stream(png.data(), png.size());
            ASSERT_TRUE(reference.LoadFile(stream, wxBITMAP_TYPE_PNG));
        }
        const std::string text =
            EncodeBase64(png.data(), static_cast<std::uint32_t>(png.size()));
        const wxBitmap ours = DecodeThumbnailQuietly(wxString(text));
        ASSERT_TRUE(ours.IsOk());
        // The reference also goes through a `wxBitmap` and back, so any mask or alpha change that
        // the bitmap conversion makes shows up on both sides.
        const wxImage expected = wxBitmap(reference).ConvertToImage();
        const wxImage actual = ours.ConvertToImage();
        ASSERT_EQ(actual.GetSize(), expected.GetSize());
        EXPECT_EQ(actual.HasAlpha(), expected.HasAlpha());
        EXPECT_EQ(actual.HasMask(), expected.HasMask());
        if (actual.HasMask() && expected.HasMask()) {
            EXPECT_EQ(actual.GetMaskRed(), expected.GetMaskRed());
            EXPECT_EQ(actual.GetMaskGreen(), expected.GetMaskGreen());
            EXPECT_EQ(actual.GetMaskBlue(), expected.GetMaskBlue());
        }
        // 7 × 5 = 35 pixels, so 105 bytes of RGB data and 35 of alpha are compared.
        const std::size_t count = static_cast<std::size_t>(width) * height;
        EXPECT_EQ(std::vector<unsigned char>(actual.GetData(), actual.GetData() + 3 * count),
                  std::vector<unsigned char>(expected.GetData(), expected.GetData() + 3 * count));
        if (actual.HasAlpha() && expected.HasAlpha())
            EXPECT_EQ(std::vector<unsigned char>(actual.GetAlpha(), actual.GetAlpha() + count),
                      std::vector<unsigned char>(expected.GetAlpha(), expected.GetAlpha() + count));
    }
}

} // namespace
