#pragma once

#include "fake_child_windows.h"
#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/explo.h"

#include <QObject>

#include <memory>

namespace qv::test {

// Base of the tests that drive a loaded main window on in-memory services whose child
// windows are fakes: a test's init() calls loadWindow(), its cleanup() unloadWindow().
class ExploTest : public QObject
{
protected:
    // `commandLine` is the program's own command line, as MDIForm_Load gets it.
    void loadWindow(bool logonResult = false, const QString &commandLine = QString())
    {
        m_services = std::make_unique<FakeMainWindowServices>();
        m_services->logonResult = logonResult;
        m_window = std::make_unique<Explo>(m_services.get());
        m_window->setChildWindowFactory(&m_factory);
        m_window->MDIForm_Load(commandLine);
    }
    void unloadWindow()
    {
        m_window.reset();
        m_services.reset();
        m_factory = FakeChildFactory();
    }

    InstantPollWaiter m_waiter;
    std::unique_ptr<FakeMainWindowServices> m_services;
    FakeChildFactory m_factory;
    std::unique_ptr<Explo> m_window;
};

} // namespace qv::test
