#pragma once

// The normal cursor while the user answers a question in the middle of a
// busy stretch, the busy one again afterwards. wxBusyCursorSuspender would
// do this, but wxWidgets 3.2.2 for Windows lacks the stored-cursor functions
// it calls (they exist for GTK alone), so the busy cursor is ended and begun
// again, which every port has.

#include <wx/utils.h>

class BusyCursorPause
{
public:
    BusyCursorPause()
    {
        while (wxIsBusy()) {
            wxEndBusyCursor();
            ++m_depth;
        }
    }
    ~BusyCursorPause()
    {
        for (; m_depth > 0; --m_depth)
            wxBeginBusyCursor();
    }
    BusyCursorPause(const BusyCursorPause&) = delete;
    BusyCursorPause& operator=(const BusyCursorPause&) = delete;

private:
    int m_depth = 0;
};
