// Times costume pictures: Export and Overwrite of a 200 x 320 thumbnail through
// the real window handlers (dialogs answered in code), the core functions
// alone, and how long and how much memory each hostile picture costs before
// it is refused. Needs a display (run under xvfb-run); not a test.
//
//   cmake --build build --target picture_bench
//   NO_AT_BRIDGE=1 xvfb-run -a build/picture_bench [runs]

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <lodepng.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/mstream.h>
#include <wx/wx.h>

#include "gui/FileDialogs.h"
#include "gui/MainFrame.h"
#include "core/files/FileBytes.h"
#include "core/files/SafeFileWrite.h"
#include "core/picture/Base64.h"
#include "core/picture/CostumePicture.h"
#include "support/Fixtures.h"

#include "ProcessMemory.h"
#include "WindowDriving.h"

namespace {
using Clock = std::chrono::steady_clock;

// Any message box means something went wrong: say so and go on.
class NoDialogs : public wxModalDialogHook
{
protected:
    // Returning an id other than wxID_NONE keeps the dialog from showing and returns that id as
    // its result, so a stray dialog never blocks the run.
    int Enter(wxDialog* dialog) override
    {
        std::fprintf(stderr, "unexpected dialog: %s\n", static_cast<const char*>(dialog->GetTitle().utf8_str()));
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Median and spread of `runs` timings after two warm-up calls.
void Report(const char* name, int runs, const std::function<void()>& work)
{
    // Two untimed calls come first, so that first-use costs are not counted; main keeps runs at 3
    // or more.
    work();
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %7.2f ms   min %7.2f   max %7.2f   (%d runs)\n", name, times[times.size() / 2],
                times.front(), times.back(), runs);
}

// Depth first, it returns the first wxListBox met, so one nested under an earlier child wins over
// a later sibling.
wxListBox* FindList(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* list = dynamic_cast<wxListBox*>(child))
            return list;
        if (wxListBox* list = FindList(child))
            return list;
    }
    return nullptr;
}

// Time and peak memory of refusing one picture. The picture is made in a child
// process, whose peak is then reset, so each case is measured alone.
void ReportHostile(const char* name, const std::function<std::string()>& make)
{
    int pipeFds[2];
    // If no pipe can be made, the case is skipped without output.
    if (pipe(pipeFds) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // Made inside the child, so the multi-gigabyte inputs never take memory in the parent.
        const std::string png = make();
        malloc_trim(0); // give back what making it took, so the peak shows the reader alone
        const long before = ResetPeak();
        const auto start = Clock::now();
        CostumePictureTexts texts;
        std::string error;
        bool accepted = false;
        try {
            accepted = ReadCostumePicture(png, texts, error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        const double ms = Milliseconds(Clock::now() - start);
        // The peak minus before is what reading raised the process above the input it already
        // held.
        const long peak = StatusKiB("VmHWM");
        char line[512];
        // The line is cut at 511 bytes, and the error at 50 characters by %.50s.
        const int n = std::snprintf(line, sizeof line, "%-34s %s in %7.1f ms, %6.1f MB above the input (file %.1f MB): %.50s\n",
                                    name, accepted ? "ACCEPTED" : "refused", ms, (peak - before) / 1024.0,
                                    png.size() / 1048576.0, error.c_str());
        // _exit skips atexit handlers and the flushing of stdio buffers inherited from the parent,
        // so the parent's output is not written twice.
        if (write(pipeFds[1], line, static_cast<std::size_t>(n)) < 0)
            _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    char buffer[512];
    // A single read of at most 511 bytes, leaving room for the terminating NUL set below.
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    // Reaps the child before the next case starts.
    waitpid(child, nullptr, 0);
    if (n > 0) {
        buffer[n] = '\0';
        std::fputs(buffer, stdout);
    }
}

// A thumbnail with the detail of a real one (gradients and noise), so that it
// compresses like one.
std::string DetailedPng(unsigned width, unsigned height)
{
    std::vector<unsigned char> pixels;
    std::uint32_t seed = 12345;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // A linear congruential step; its top four bits give noise from 0 to 15, added to
            // every channel.
            seed = seed * 1664525u + 1013904223u;
            const unsigned noise = seed >> 28;
            // The channels wrap modulo 256 when cast. For example, at x 10, y 20 and noise 3: red
            // 13, green 13, blue 200 / 97 + 3 = 5, alpha 255.
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x + noise), static_cast<unsigned char>(y / 2 + noise),
                                         static_cast<unsigned char>((x * y) / 97 + noise), 255});
        }
    std::vector<unsigned char> png;
    lodepng::encode(png, pixels, width, height);
    return std::string(png.begin(), png.end());
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    // Hostile pictures first, from a small process.
    std::puts("Hostile pictures (core reader, one child process each):");
    // A minimal valid picture, which the bad-CRC and truncated cases damage.
    const auto picture = [] {
        return PngWithChunksAtEnd({ZtxtChunk("cPRp", "{}"), ZtxtChunk("rJHo", "1"), ZtxtChunk("tMNl", "QQ==")});
    };
    // The header claims 100000 x 100000 pixels, while the image data is only 100 compressed zeros.
    ReportHostile("header 100000 x 100000", [] {
        return PngFromChunks({IhdrChunk(100000, 100000), PngChunk("IDAT", ZlibOfZeros(100)), PngChunk("IEND", "")});
    });
    ReportHostile("6 texts inflating to 15 MB each", [] {
        // One 15 MiB stream (15 << 20 = 15,728,640 bytes) is shared by all six chunks.
        const std::string fifteen = ZlibOfZeros(15u << 20);
        std::vector<std::string> many;
        for (int i = 0; i < 6; ++i)
            many.push_back(ZtxtChunkOfZlib("t" + std::to_string(i), fifteen));
        return PngWithChunksAtEnd(many);
    });
    ReportHostile("one text inflating to 4 GB",
                  [] { return PngWithChunksAtEnd({ZtxtChunkOfZlib("cPRp", ZlibOfZeros(4ull << 30))}); });
    ReportHostile("image data inflating to 4 GB", [] {
        return PngFromChunks({IhdrChunk(1, 1), PngChunk("IDAT", ZlibOfZeros(4ull << 30)), PngChunk("IEND", "")});
    });
    ReportHostile("bad CRC", [&] {
        std::string png = picture();
        // Flips bit 0x20 of the third data byte of the last zTXt chunk (its type is 4 bytes, plus
        // 2), so that the chunk no longer matches its CRC.
        png[png.rfind("zTXt") + 6] ^= 0x20;
        return png;
    });
    ReportHostile("truncated", [&] {
        const std::string png = picture();
        // Keeps the first half of the file, cutting it inside a chunk.
        return png.substr(0, png.size() / 2);
    });

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    NoDialogs noDialogs;
    noDialogs.Register();

    TempDir dir;
    const std::string thumbnail = DetailedPng(200, 320);
    std::printf("\nthumbnail: 200 x 320, %zu bytes of PNG\n", thumbnail.size());
    const nlohmann::json parameters = {{"characterKind", 3}, {"body", {{"height", 1.02}, {"colour", "#a0b0c0"}}},
                                       {"accessories", {1, 5, 9, 12}}};
    // Two slots: Player000 with the detailed thumbnail, and Player001 without one.
    dir.Write("AppData/LocalLow/Brightfen/Thornvale/costume.sav",
              SaveFileText(InnerDocument(
                  {{"Player000", CostumeRecord(parameters, true, EncodeBase64(reinterpret_cast<const std::uint8_t*>(thumbnail.data()),
                                                                              static_cast<std::uint32_t>(thumbnail.size())))},
                   {"Player001", CostumeRecord({{"characterKind", 1}})}})));
    wxSetEnv("USERPROFILE", dir.Path().string());
    // Recent files go to the temporary folder, not the user's settings.
    wxSetEnv("XDG_CONFIG_HOME", dir.Path().string());

    auto* frame = new MainFrame(kWindowTitle);
    frame->SetClientSize(1000, 800);
    frame->Show();
    wxListBox* list = FindList(frame);
    wxWindow* exportButton = wxWindow::FindWindowByLabel("Export Selected Costume", frame);
    wxWindow* overwriteButton = wxWindow::FindWindowByLabel("Overwrite Selected Costume From File", frame);
    if (!list || !exportButton || !overwriteButton) {
        std::fprintf(stderr, "controls not found\n");
        return 1;
    }
    Select(list, 0);

    const wxString picturePath = wxString::FromUTF8((dir.Path() / "Player000.png").u8string());
    // Every dialog gets the same path: Export writes Player000.png there, and Overwrite reads it
    // back.
    SetFileDialogHandler([&](const FileDialogRequest&) { return picturePath; });

    std::puts("\nThrough the window (200 x 320 thumbnail):");
    Report("Export (handler, incl. safe write + fsync)", runs, [&] { Press(exportButton); });
    // Overwrite puts slot 0's exported picture into slot 1, so each run stores the same picture
    // again.
    Select(list, 1);
    Report("Overwrite (handler, incl. showing the slot)", runs, [&] { Press(overwriteButton); });
    Report("  of which showing the slot again", runs, [&] { Select(list, 1); });

    std::string pictureBytes;
    // The file Export wrote is the input of the core read timing below.
    ReadFileBytes(dir.Path() / "Player000.png", pictureBytes);
    std::printf("picture file: %zu bytes\n", pictureBytes.size());

    std::puts("\nCore alone:");
    const std::string& basePng = thumbnail;
    wxMemoryInputStream thumbnailStream(thumbnail.data(), thumbnail.size());
    // The bitmap is made once, outside the timing, so that only the wx conversion and encoding are
    // timed, for comparison with BuildCostumePicture.
    const wxBitmap bitmap(wxImage(thumbnailStream, wxBITMAP_TYPE_PNG));
    const nlohmann::json record = CostumeRecord(parameters, true);
    Report("BuildCostumePicture", runs, [&] {
        std::string out, error;
        BuildCostumePicture(basePng, record, out, error);
    });
    Report("  of which DecodeBaseImage", runs, [&] {
        BaseImage image;
        std::string error;
        DecodeBaseImage(basePng, image, error);
    });
    Report("wx base image (ConvertToImage + SaveFile)", runs, [&] {
        wxMemoryOutputStream stream;
        bitmap.ConvertToImage().SaveFile(stream, wxBITMAP_TYPE_PNG);
    });
    // Writes the same path on every run, replacing the file each time.
    Report("WriteFileSafely of the picture", runs,
           [&] { WriteFileSafely(dir.Path() / "written.png", pictureBytes); });
    Report("ReadCostumePicture + ApplyCostumePicture", runs, [&] {
        CostumePictureTexts texts;
        std::string error;
        // A fresh copy on each run, so every apply starts from the same record.
        nlohmann::json target = record;
        if (ReadCostumePicture(pictureBytes, texts, error))
            ApplyCostumePicture(target, std::move(texts));
    });

    // The dialog handler and hook are removed before the frame is destroyed and wx is shut down.
    SetFileDialogHandler({});
    noDialogs.Unregister();
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
