#include "core/app_info.h"
#include "main_window/explo.h"
#include "platform/ui/qt_ui_prompts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));

    qv::QtUiPrompts prompts;
    qv::UiPrompts::setInstance(&prompts);

    int rc = 0;
    {
        qv::Explo window;
        window.MDIForm_Load();
        window.setWindowTitle(qv::AppInfo::instanceTitle());
        window.show();
        rc = app.exec();
    }
    qv::UiPrompts::setInstance(nullptr);
    return rc;
}
