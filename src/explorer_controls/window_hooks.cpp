/*
 * Hooks a window by installing an event filter on it and storing that filter in a dynamic property
 * of the window. Every query and the unhooking start from this property, so no separate list of
 * hooks is kept.
 */
#include "explorer_controls/window_hooks.h"

#include "explorer_controls/library_hooks.h"

#include <QVariant>

namespace qv::shelvix {

namespace {

constexpr const char HookProperty[] = "OldWndProc";

WindowHook *hookOf(QObject *window)
{
    return window ? qobject_cast<WindowHook *>(window->property(HookProperty).value<QObject *>()) : nullptr;
}

void reportHookFailure(QObject *window)
{
    // Shows the object's address in upper-case hex, so 0x1a2b reads &H1A2B, and a null window
    // reads &H0.
    LibraryHooks::prompt(QStringLiteral("Error subclassing window &H%1\r\n\r\nErr# 0: ")
                             .arg(QString::number(quintptr(window), 16).toUpper()),
                         LibraryHooks::Exclamation);
}

} // namespace

WindowHook::WindowHook(WindowProc proc, QObject *owner, QObject *window)
    : QObject(window)
    , m_proc(std::move(proc))
    , m_owner(owner)
{
}

bool WindowHook::eventFilter(QObject *watched, QEvent *event)
{
    return m_proc && m_proc(watched, event);
}

bool HookWindowProc(QObject *window, WindowProc proc, QObject *owner)
{
    // A second hook succeeds but its procedure and owner are dropped; the first ones stay in force
    // until UnhookWindowProc.
    if (hookOf(window))
        return true;
    if (!window || !proc) {
        reportHookFailure(window);
        return false;
    }
    auto *hook = new WindowHook(std::move(proc), owner, window);
    window->installEventFilter(hook);
    window->setProperty(HookProperty, QVariant::fromValue<QObject *>(hook));
    return true;
}

bool UnhookWindowProc(QObject *window)
{
    WindowHook *hook = hookOf(window);
    if (!hook)
        return false;
    window->removeEventFilter(hook);
    // Cleared at once, so the window can be hooked again before the old filter is deleted.
    window->setProperty(HookProperty, QVariant());
    // The procedure may be running right now (a hook removed from inside it).
    hook->deleteLater();
    return true;
}

QObject *ObjectFromWindow(QObject *window)
{
    WindowHook *hook = hookOf(window);
    return hook ? hook->owner() : nullptr;
}

bool IsWindowHooked(QObject *window)
{
    return hookOf(window) != nullptr;
}

qint32 WindowHandle(QObject *window)
{
    if (!window)
        return 0;
    static qint32 next = 0x10000;
    const QVariant known = window->property("qvWindowHandle");
    if (known.isValid())
        return known.toInt();
    // Handles are given out on first request: 65536, then 65540, and so on. The property keeps the
    // number for later calls.
    const qint32 handle = next;
    next += 4;
    window->setProperty("qvWindowHandle", handle);
    return handle;
}

} // namespace qv::shelvix
