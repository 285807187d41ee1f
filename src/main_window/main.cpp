#include "main_window/frame/workstation_program.h"
#include "platform/font_config_warmup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Runs beside the start; the start routine waits for it before its first window.
    qv::FontConfigWarmup::start();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));
    return qv::RunWorkstation(app.arguments().mid(1));
}
