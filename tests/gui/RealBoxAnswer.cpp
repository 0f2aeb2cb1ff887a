/*
 * Answers the toolkit's real dialog boxes on the X display from a second thread while the test
 * thread pumps events. The constructor starts a thread that opens its own display connection and
 * searches the window tree every 50 ms for a shown window that has the expected title or a
 * transient-for owner. A new match with the expected title is answered once, by an XTest Escape
 * key or by a WM_DELETE_WINDOW request. Any other box is recorded and closed. PumpUntilAnswered
 * keeps the main thread handling events until the answer is given, and the destructor stops and
 * joins the thread.
 */
#include "RealBoxAnswer.h"

#include <algorithm>
#include <chrono>
#include <vector>

// Before the X11 headers, whose macros (None, Status) clash with it.
#include "gui/GuiTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

std::string TitleOf(Display* display, Window window)
{
    char* name = nullptr;
    // XFetchName fails or gives null for a window with no name; the text is copied before XFree
    // releases it.
    if (!XFetchName(display, window, &name) || !name)
        return {};
    std::string title = name;
    XFree(name);
    return title;
}

bool Shown(Display* display, Window window)
{
    XWindowAttributes attributes;
    // Only mapped, viewable windows count, so a box still in the tree but hidden is passed over.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The first shown window below `window` that `wanted` accepts; 0 when none.
template <typename Wanted>
Window FindShown(Display* display, Window window, const Wanted& wanted)
{
    // Depth-first, the window itself before its children, in the order XQueryTree returns them.
    if (wanted(window) && Shown(display, window))
        return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    // Copied so the server's list can be freed before recursing.
    std::vector<Window> below(children, children + count);
    if (children)
        XFree(children);
    for (Window child : below) {
        if (Window found = FindShown(display, child, wanted))
            return found;
    }
    return 0;
}

bool IsBox(Display* display, Window window)
{
    Window owner = 0;
    // A transient-for owner is what marks a window as a box here.
    return XGetTransientForHint(display, window, &owner) && owner != 0;
}

void PressEscape(Display* display, Window window)
{
    // Without a window manager nothing gives the box the keyboard; a user's
    // click would.
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, CurrentTime);
    XTestFakeKeyEvent(display, escape, False, CurrentTime);
    XSync(display, False);
}

void RequestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // This is the message a window manager sends when the close button is pressed; format 32 lets
    // data.l carry the atoms.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

} // namespace

std::atomic<int> RealBoxAnswer::s_waiting{0};

const char* BoxExitName(BoxExit exit)
{
    return exit == BoxExit::EscapeKey ? "Escape" : "close button";
}

RealBoxAnswer::RealBoxAnswer(std::string title, BoxExit exit)
    : m_title(std::move(title)), m_exit(exit)
{
    // Counted before the thread starts and uncounted only after it has been joined.
    ++s_waiting;
    m_thread = std::thread([this] { Run(); });
}

RealBoxAnswer::~RealBoxAnswer()
{
    // The thread checks m_stop once per pass, so the join can wait through one 200 ms settle plus
    // one 50 ms poll.
    m_stop = true;
    m_thread.join();
    --s_waiting;
}

std::vector<std::string> RealBoxAnswer::OtherBoxes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_otherBoxes;
}

void RealBoxAnswer::Run()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    std::vector<Window> handled;
    // Each window is handled at most once, so a box that stays mapped while it closes is not
    // answered again.
    const auto isNew = [&handled](Window window) {
        return std::find(handled.begin(), handled.end(), window) == handled.end();
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Before an answer, the search gives up after 10 s; after one it runs until the destructor, so
    // boxes that come up later are still caught.
    while (!m_stop && (m_answered || std::chrono::steady_clock::now() < end)) {
        const Window window = FindShown(display, root, [&](Window w) {
            return isNew(w) && (TitleOf(display, w) == m_title || IsBox(display, w));
        });
        if (window) {
            // The toolkit may still be setting the box up when it is mapped.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            handled.push_back(window);
            // Any box after the answer, or with another title, is listed as unexpected and closed.
            if (m_answered || TitleOf(display, window) != m_title) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_otherBoxes.push_back(TitleOf(display, window));
                RequestClose(display, window);
            } else {
                if (m_exit == BoxExit::EscapeKey)
                    PressEscape(display, window);
                else
                    RequestClose(display, window);
                m_answered = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
}

bool RequestWindowClose(const std::string& title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window =
        FindShown(display, DefaultRootWindow(display), [&](Window w) { return TitleOf(display, w) == title; });
    if (window)
        RequestClose(display, window);
    XCloseDisplay(display);
    return window != 0;
}

void PumpUntilAnswered(const RealBoxAnswer& answer)
{
    // Up to 10000 ms in 50 ms steps, then 300 ms more so the window can act on the answer.
    for (int waited = 0; waited < 10000 && !answer.Answered(); waited += 50)
        PumpEvents(50);
    PumpEvents(300);
}
