#include "main_window/frame/workstation_program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));
    return qv::RunWorkstation(app.arguments().mid(1));
}
