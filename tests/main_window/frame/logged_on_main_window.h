#pragma once

#include "core/ports/child_windows.h"
#include "fake_main_window_services.h"
#include "main_window/frame/explo.h"
#include "server_link/logon_session.h"

#include <memory>

namespace qv::test {

// The main window as the frame's tests start it: user U of domain D logged on to SRV
// (queue root E:\Q\), `services` answering that the logon holds, `factory` making its
// child windows, and the window loaded.
inline std::unique_ptr<Explo> openLoggedOnMainWindow(FakeMainWindowServices &services, ChildWindowFactory &factory)
{
    services.logonResult = true;
    LogonSession s;
    s.LogonUser = QStringLiteral("U");
    s.LogonDomain = QStringLiteral("D");
    s.LogonServer = QStringLiteral("SRV");
    s.LogonServerRoot = QStringLiteral("E:\\Q\\");
    LogonSession::setCurrent(s);
    auto window = std::make_unique<Explo>(&services);
    window->setChildWindowFactory(&factory);
    window->MDIForm_Load(QString());
    return window;
}

} // namespace qv::test
