#include "documents/frm_about.h"

#include "core/app_info.h"
#include "core/ports/ui_prompts.h"
#include "documents/program_identity.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "desktop/system_info_launcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmAbout::frmAbout(QWidget *parent, SystemInfoLauncher *launcher)
    : QDialog(parent), m_launcher(launcher)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + AppInfo::title());

    auto *title = new QLabel(AppInfo::title(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // Relative to the label's own font: a 9 point font gives a 13 point title.
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);
    auto *version = new QLabel(ProgramIdentity::VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto *copyright = new QLabel(ProgramIdentity::CopyrightText(), this);
    copyright->setObjectName(QStringLiteral("lblCopyRight"));
    auto *disclaimer = new QLabel(ProgramIdentity::DisclaimerText(), this);
    disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimer->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter and Esc both close the box: default button here, Esc through reject().
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto *sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Keeps Enter on OK even while this button has the focus.
    sysInfo->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    auto *bottom = new QHBoxLayout;
    // The stretch gives the wrapped disclaimer the spare width, so the button column stays narrow.
    bottom->addWidget(disclaimer, 1);
    bottom->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(copyright);
    auto *line1 = new VorLine(this);
    line1->setObjectName(QStringLiteral("VorLine1"));
    auto *line2 = new VorLine(this);
    line2->setObjectName(QStringLiteral("VorLine2"));
    layout->addWidget(line1);
    layout->addLayout(bottom);
    layout->addWidget(line2);
    ApplyFormFont(this);
}

void frmAbout::StartSysInfo()
{
    // Chosen at each click, so the shared launcher is not touched unless the button is used.
    SystemInfoLauncher &launcher = m_launcher ? *m_launcher : SystemInfoLauncher::instance();
    const QString path = launcher.findTool();
    // A tool that is not found and one that does not start end in the same message. In the first
    // case the path between the quotes is empty, in the second it names the tool that was tried.
    if (!path.isEmpty() && launcher.start(path))
        return;
    UiPrompts::instance().message(QStringLiteral("System Information Is Unavailable At This Time \"") + path
                                  + QLatin1Char('"'));
}

} // namespace qv
