#include "core/app_info.h"
#include "platform/ui/qt_ui_prompts.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));

    qv::QtUiPrompts prompts;
    qv::UiPrompts::setInstance(&prompts);

    QMainWindow window;
    window.setWindowTitle(qv::AppInfo::instanceTitle());
    window.resize(1024, 720);
    window.show();
    const int rc = app.exec();
    qv::UiPrompts::setInstance(nullptr);
    return rc;
}
