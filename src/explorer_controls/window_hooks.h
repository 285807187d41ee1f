#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;

namespace qv::shelvix {

// A replacement window procedure: sees every event of the window first; true swallows
// it, false lets the window handle it as before.
using WindowProc = std::function<bool(QObject *window, QEvent *event)>;

// The one way the controls watch and change the events of widgets they do not own (the
// browser, its folder view and list): an event filter installed on the window and
// remembered on it, so that a window is hooked at most once, its owner is found again
// from inside the procedure, and unhooking puts everything back. A hook ends with its
// window.
bool HookWindowProc(QObject *window, WindowProc proc, QObject *owner);
bool UnhookWindowProc(QObject *window);
QObject *ObjectFromWindow(QObject *window);
bool IsWindowHooked(QObject *window);

// The number the controls hand out as a window's handle: stable for the window's life,
// unique in the process, 0 for none.
qint32 WindowHandle(QObject *window);

// The filter object behind a hook (one per hooked window, a child of it).
class WindowHook final : public QObject
{
    Q_OBJECT
public:
    WindowHook(WindowProc proc, QObject *owner, QObject *window);
    QObject *owner() const { return m_owner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowProc m_proc;
    QPointer<QObject> m_owner;
};

} // namespace qv::shelvix
