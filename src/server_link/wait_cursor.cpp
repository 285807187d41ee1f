/*
 * Guards for Qt's application-wide stack of override cursors. Each object pushes at most one
 * cursor when it is built and pops it once, so guards must end in the reverse order of their
 * creation. A flag in each object remembers whether it pushed.
 */
#include "server_link/wait_cursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace qv {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_active) {
        QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }
}

NormalPointer::NormalPointer()
{
    // With no override set there is no hourglass to cover, and an arrow pushed then would replace
    // the widgets' own cursors.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_pushed = true;
    }
}

NormalPointer::~NormalPointer()
{
    if (m_pushed)
        QGuiApplication::restoreOverrideCursor();
}

void letEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace qv
