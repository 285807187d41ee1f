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

// Shows the normal pointer for as long as it lives while a wait has the hourglass up,
// however many waits are nested: a message box or dialog shown in the middle of a
// wait must not appear under the hourglass. The wait's pointer comes back after.
class NormalPointer
{
public:
    NormalPointer();
    ~NormalPointer();
    NormalPointer(const NormalPointer &) = delete;
    NormalPointer &operator=(const NormalPointer &) = delete;

private:
    bool m_pushed = false;
};

// Lets pending window events run (the window stays responsive during a long scan).
void letEventsRun();

} // namespace qv
