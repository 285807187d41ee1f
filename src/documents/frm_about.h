#pragma once

#include <QDialog>

namespace qv {

class SystemInfoLauncher;

// Help > About: version, the rights notice, and a button that starts the system's
// information tool.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    // `launcher` (not owned) finds and starts the tool; null means the installed one.
    explicit frmAbout(QWidget *parent = nullptr, SystemInfoLauncher *launcher = nullptr);

    // Starts the system information tool, or tells the user it is unavailable.
    void StartSysInfo();

private:
    SystemInfoLauncher *m_launcher = nullptr;
};

} // namespace qv
