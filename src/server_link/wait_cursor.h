#pragma once

namespace qv {

// Shows the hourglass while a blocking server call runs and puts the previous pointer
// back when it ends, whichever way it ends. Does nothing without a GUI application.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Puts the previous pointer back early; the destructor then does nothing.
    void restore();

private:
    bool m_active = false;
};

// Lets pending window events run (the window stays responsive during a long scan).
void letEventsRun();

} // namespace qv
