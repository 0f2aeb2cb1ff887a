// Times the Gallery page on a big wardrobe through the real window: the first
// screen after the page is opened, scrolling one screen, one filter keystroke,
// and the memory the page's pictures take with the grid scrolled end to end.
// Needs a display (run under xvfb-run); not a test.
//
//   cmake --build build --target gallery_bench
//   NO_AT_BRIDGE=1 xvfb-run -a -s '-screen 0 1600x1200x24' build/gallery_bench SAVEFILE [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <time.h>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include "gui/GalleryGrid.h"
#include "gui/GalleryPanel.h"
#include "gui/MainFrame.h"
#include "support/Fixtures.h"

#include "ProcessMemory.h"
#include "WindowDriving.h"

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class Control>
void FindAll(wxWindow* parent, std::vector<Control*>& found)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            found.push_back(control);
        FindAll(child, found);
    }
}

// The longest the window's thread spent on one event (a paint, a queued
// call) since it was last cleared: what a user feels as a freeze.
double g_longestEvent = 0;

template <class Step>
void Timed(Step step)
{
    const auto start = Clock::now();
    step();
    g_longestEvent = std::max(g_longestEvent, Since(start));
}

// Runs the event loop until `done` holds (or twenty seconds pass), without
// sleeping, so the time it takes is the window's own.
bool PumpUntil(const std::function<bool()>& done)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto start = Clock::now();
    while (!done()) {
        while (loop->Pending())
            Timed([&] { loop->Dispatch(); });
        Timed([] { wxTheApp->ProcessPendingEvents(); });
        if (Since(start) > 20000)
            return false;
    }
    return true;
}

void Pump(int milliseconds)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto start = Clock::now();
    do {
        while (loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (Since(start) < milliseconds);
}

// This thread's processor time in ms: on a machine shared with other work
// the wall time also counts the waits for a processor.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures
{
    std::vector<double> times;
    std::vector<double> cpu;
    double cpuStart = 0;
    Clock::time_point start;
    void Start()
    {
        cpuStart = CpuMs();
        start = Clock::now();
    }
    void Stop()
    {
        times.push_back(Since(start));
        cpu.push_back(CpuMs() - cpuStart);
    }
    void Print(const char* name) const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> cpuSorted = cpu;
        std::sort(cpuSorted.begin(), cpuSorted.end());
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %zu |\n", name, sorted[sorted.size() / 2], sorted.front(),
                    sorted.back(), cpuSorted.empty() ? 0.0 : cpuSorted[cpuSorted.size() / 2], sorted.size());
    }
};

// Repaints what changed, at once, and returns when it is on screen: with
// every cell's picture made, over as many paints as the grid takes for it.
void PaintNow(wxWindow* window)
{
    Timed([&] { window->Update(); });
    if (auto* grid = dynamic_cast<GalleryGrid*>(window))
        PumpUntil([&] {
            Timed([&] { grid->Update(); });
            return grid->CellsWaiting() == 0;
        });
}

// The longest single event of each run of a step.
struct Longest
{
    std::vector<double> times;
    void Start() { g_longestEvent = 0; }
    void Stop() { times.push_back(g_longestEvent); }
    void Print(const char* name) const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        std::printf("| %s: longest single event | %.2f | %.2f | %.2f | | %zu |\n", name, sorted[sorted.size() / 2],
                    sorted.front(), sorted.back(), sorted.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SAVEFILE [runs]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path saveFile = std::filesystem::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    ReportDialogs dialogs;
    dialogs.Register();
    // GTK delivers map, size and draw events only through a running loop.
    wxEventLoopGuarantor activeLoop;

    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "AppData/LocalLow/Brightfen/Thornvale");
    std::filesystem::create_symlink(saveFile, dir.Path() / "AppData/LocalLow/Brightfen/Thornvale/costume.sav");
    wxSetEnv("USERPROFILE", dir.Path().string());

    const long startKiB = StatusKiB("VmRSS");
    auto* frame = new MainFrame(kWindowTitle);
    frame->SetClientSize(1000, 800);
    frame->Centre();
    frame->Show();
    frame->FitControlsToFont();
    Pump(500);
    const long loadPeakKiB = StatusKiB("VmHWM");
    const long loadedKiB = ResetPeak();

    std::vector<wxNotebook*> notebooks;
    std::vector<GalleryPanel*> galleries;
    FindAll(frame, notebooks);
    FindAll(frame, galleries);
    if (notebooks.empty() || galleries.empty()) {
        std::fprintf(stderr, "controls not found\n");
        return 1;
    }
    wxNotebook* notebook = notebooks[0];
    GalleryPanel* gallery = galleries[0];
    GalleryGrid* grid = gallery->Grid();
    const int galleryPage = notebook->FindPage(gallery);
    const std::uintmax_t fileBytes = std::filesystem::file_size(saveFile);

    std::printf("\n%s: %zu slots, %.1f MiB\n\n", saveFile.filename().string().c_str(), grid->Keys().size(),
                fileBytes / 1048576.0);
    std::puts("| step | median ms | min ms | max ms | median CPU ms | runs |");
    std::puts("|---|---:|---:|---:|---:|---:|");

    // The first screen: from choosing the page until every cell on screen is
    // drawn from a decoded picture. Each run starts with an empty cache.
    Figures firstScreen;
    Longest firstScreenLongest;
    std::size_t cellsOnScreen = 0;
    long firstScreenPeakKiB = 0;
    for (int run = 0; run < runs; ++run) {
        notebook->SetSelection(0);
        Pump(100);
        grid->ForgetPictures();
        ResetPeak();
        firstScreenLongest.Start();
        firstScreen.Start();
        notebook->SetSelection(static_cast<size_t>(galleryPage));
        const bool drawn = PumpUntil([&] {
            const std::size_t rows = grid->GetVisibleRowsEnd() - grid->GetVisibleRowsBegin();
            const std::size_t wanted = std::min(grid->Shown().size(), rows * static_cast<std::size_t>(grid->Columns()));
            return wanted > 0 && grid->Cache().Count() >= wanted;
        });
        firstScreen.Stop();
        firstScreenLongest.Stop();
        firstScreenPeakKiB = std::max(firstScreenPeakKiB, StatusKiB("VmHWM"));
        cellsOnScreen = grid->Cache().Count();
        if (!drawn)
            std::fprintf(stderr, "the first screen was not drawn\n");
    }
    firstScreen.Print("first screen after opening the page");
    firstScreenLongest.Print("first screen");
    std::printf("(cells decoded for it: %zu, %d columns)\n", cellsOnScreen, grid->Columns());

    // One screen down, end to end: each step draws a screen of new cells.
    Pump(200);
    const std::size_t fullRows =
        static_cast<std::size_t>(std::max(1, grid->GetClientSize().y / std::max(1, grid->CellSize().y)));
    Figures scrollCold;
    Longest scrollColdLongest;
    Figures paintOnly;
    grid->ScrollToRow(0);
    PaintNow(grid);
    long peakWhileScrolling = 0;
    while (grid->GetVisibleRowsEnd() < grid->GetRowCount()) {
        scrollColdLongest.Start();
        scrollCold.Start();
        grid->ScrollRows(static_cast<int>(fullRows));
        PaintNow(grid);
        scrollCold.Stop();
        scrollColdLongest.Stop();
        peakWhileScrolling = std::max(peakWhileScrolling, StatusKiB("VmRSS"));
    }
    scrollCold.Print("scroll one screen, new pictures (end to end)");
    scrollColdLongest.Print("scroll one screen, new pictures");
    const std::size_t cacheCount = grid->Cache().Count();
    const std::size_t cacheBytes = grid->Cache().Bytes();
    // Back up: the pictures are cached now (as far as the budget holds them).
    Figures scrollWarm;
    while (grid->GetVisibleRowsBegin() > 0) {
        scrollWarm.Start();
        grid->ScrollRows(-static_cast<int>(fullRows));
        PaintNow(grid);
        scrollWarm.Stop();
    }
    scrollWarm.Print("scroll one screen back, pictures cached");
    for (int run = 0; run < runs; ++run) {
        paintOnly.Start();
        grid->Refresh();
        PaintNow(grid);
        paintOnly.Stop();
    }
    paintOnly.Print("repaint one screen, pictures cached");
    Figures paintDecoding;
    Longest paintDecodingLongest;
    for (int run = 0; run < runs; ++run) {
        grid->ForgetPictures();
        paintDecodingLongest.Start();
        paintDecoding.Start();
        grid->Refresh();
        PaintNow(grid);
        paintDecoding.Stop();
        paintDecodingLongest.Stop();
    }
    paintDecoding.Print("repaint one screen, every picture decoded");
    paintDecodingLongest.Print("repaint one screen, every picture decoded");
    const long scrolledPeakKiB = StatusKiB("VmHWM");
    const long scrolledKiB = StatusKiB("VmRSS");

    // What every change of the document costs the page (an Add, a Move, an
    // edit): the list read again and the cells on screen drawn.
    Figures catchUp;
    for (int run = 0; run < runs; ++run) {
        catchUp.Start();
        gallery->DocumentChanged();
        gallery->CatchUp();
        PaintNow(grid);
        catchUp.Stop();
    }
    catchUp.Print("catching up after a change of the document");

    // The filter: a word typed one key at a time, each key filtering all
    // slots and drawing the first screen of what is left.
    wxTextCtrl* field = gallery->FilterField();
    const std::string word = "style_7";
    Figures firstKey;
    Figures nextKeys;
    Figures clearing;
    for (int run = 0; run < runs; ++run) {
        gallery->DocumentChanged(); // as after an edit: the search texts are made again
        gallery->CatchUp();
        for (std::size_t typed = 1; typed <= word.size(); ++typed) {
            Figures& figures = typed == 1 ? firstKey : nextKeys;
            figures.Start();
            field->SetValue(wxString(word.substr(0, typed)));
            PaintNow(grid);
            figures.Stop();
        }
        clearing.Start();
        field->SetValue(wxString());
        PaintNow(grid);
        clearing.Stop();
    }
    firstKey.Print("first filter key after a change (search texts made)");
    nextKeys.Print("each further filter key");
    clearing.Print("clearing the filter");
    field->SetValue(wxString(word));
    std::printf("(\"%s\" leaves %zu of %zu slots)\n", word.c_str(), grid->Shown().size(), grid->Keys().size());

    const double fileMiB = fileBytes / 1048576.0;
    std::printf("\nmemory (MiB) | at start %.1f | load peak %.1f (%.2fx the file) | loaded %.1f | peak while the "
                "gallery scrolled end to end %.1f (%.2fx) | after %.1f\n",
                startKiB / 1024.0, loadPeakKiB / 1024.0, loadPeakKiB / 1024.0 / fileMiB, loadedKiB / 1024.0,
                scrolledPeakKiB / 1024.0, scrolledPeakKiB / 1024.0 / fileMiB, scrolledKiB / 1024.0);
    std::printf("peak while the first screen was drawn: %.1f MiB, %.1f MiB over the loaded editor\n",
                firstScreenPeakKiB / 1024.0, (firstScreenPeakKiB - loadedKiB) / 1024.0);
    std::printf("picture cache after scrolling end to end: %zu pictures, %.1f MiB (budget %.1f MiB)\n", cacheCount,
                cacheBytes / 1048576.0, grid->Cache().MaxBytes() / 1048576.0);
    std::printf("largest resident size seen while scrolling: %.1f MiB\n", peakWhileScrolling / 1024.0);
    std::printf("message boxes: %d\n", dialogs.count);

    dialogs.Unregister();
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
