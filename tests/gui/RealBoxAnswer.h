#pragma once

// Answers a window the way a user does on screen, from outside the program:
// a real Escape key through the X server (XTest), or the request the window's
// close button sends (the WM_DELETE_WINDOW message a window manager sends when
// it is clicked). It runs on its own thread with its own X connection, so it
// reaches a modal box while the box's own loop runs, as a user would.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class BoxExit
{
    EscapeKey,
    CloseButton,
};

const char* BoxExitName(BoxExit exit);

class RealBoxAnswer
{
public:
    // Waits (bounded) for a shown window titled `title`, then answers it
    // once. Any other box that comes up while it lives is closed with its
    // close button and recorded, so a wrong box fails the test instead of
    // waiting for a user.
    RealBoxAnswer(std::string title, BoxExit exit);
    ~RealBoxAnswer();
    RealBoxAnswer(const RealBoxAnswer&) = delete;
    RealBoxAnswer& operator=(const RealBoxAnswer&) = delete;

    // True once the window was found and the key or request sent.
    bool Answered() const { return m_answered; }
    // The titles of the other boxes it closed.
    std::vector<std::string> OtherBoxes() const;
    // True while some answer waits: dialogs are then really shown, not
    // failed as unexpected.
    static bool Waiting() { return s_waiting > 0; }

private:
    void Run();

    std::string m_title;
    BoxExit m_exit;
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_otherBoxes;
    std::thread m_thread;
    static std::atomic<int> s_waiting;
};

// Sends the close button's request to the shown window titled `title`; false
// when there is none.
bool RequestWindowClose(const std::string& title);

// Processes the window's events until `answer` was given and a little longer,
// at most a few seconds.
void PumpUntilAnswered(const RealBoxAnswer& answer);
