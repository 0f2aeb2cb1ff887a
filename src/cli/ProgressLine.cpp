/*
 * Draws a self-rewriting "what: done of total" count on the error stream, at most once per 100 ms
 * apart from the first draw and the final count. It wipes that line with spaces before any result
 * line goes to the output stream, and again on destruction.
 */
#include "cli/ProgressLine.h"

#include <ostream>

ProgressLine::ProgressLine(std::ostream& out, std::ostream& err, bool shown, std::string what, std::size_t total)
    : m_out(out), m_err(err), m_enabled(shown), m_what(std::move(what)), m_total(total)
{
}

ProgressLine::~ProgressLine()
{
    Clear();
}

void ProgressLine::Update(std::size_t done)
{
    if (!m_enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw, and any count at or past the total, always go out, so the line never stops
    // short of the final number.
    if (m_drawnOnce && done < m_total && now - m_last < std::chrono::milliseconds(100))
        return;
    m_last = now;
    m_drawnOnce = true;
    const std::string text = m_what + ": " + std::to_string(done) + " of " + std::to_string(m_total);
    m_err << '\r' << text;
    if (text.size() < m_drawnLength)
        m_err << std::string(m_drawnLength - text.size(), ' ') << '\r' << text;
    m_err << std::flush;
    m_drawnLength = text.size();
}

void ProgressLine::PrintResult(const std::string& line)
{
    Clear();
    m_out << line << '\n';
    if (m_enabled)
        m_out << std::flush; // on the screen before the progress line comes back
}

void ProgressLine::Clear()
{
    if (m_drawnLength == 0)
        return;
    m_err << '\r' << std::string(m_drawnLength, ' ') << '\r' << std::flush;
    m_drawnLength = 0;
}
