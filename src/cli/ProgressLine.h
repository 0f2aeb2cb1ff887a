#pragma once

// How far a long run has come, on one line of standard error that rewrites
// itself. On a terminal standard output and standard error share the screen,
// so the progress line is wiped before anything else is printed (a result
// line or a message) and drawn again at the next update: no result line ever
// starts with the rest of a progress line.

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

class ProgressLine
{
public:
    // shown: draw anything at all (standard error is a terminal).
    ProgressLine(std::ostream& out, std::ostream& err, bool shown, std::string what, std::size_t total);
    ~ProgressLine();

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Draws "<what>: <done> of <total>", not more often than a person can read.
    void Update(std::size_t done);
    // One line on standard output, the progress line wiped first.
    void PrintResult(const std::string& line);
    // Wipes the progress line, before a message on standard error.
    void Clear();

private:
    std::ostream& m_out;
    std::ostream& m_err;
    const bool m_enabled;
    const std::string m_what;
    const std::size_t m_total;
    std::size_t m_drawnLength = 0; // characters on the screen now; 0 when wiped
    bool m_drawnOnce = false;
    std::chrono::steady_clock::time_point m_last;
};
