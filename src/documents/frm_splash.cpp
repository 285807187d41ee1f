/*
 * Builds a frameless splash window as one column of labels, with the application's name, version
 * and notices fixed and the status line open to change. setStatus stores a new text and, if the
 * window is visible, repaints that line before returning, so a caller busy loading can still show
 * its progress. paintEvent records that the window has been painted.
 */
#include "documents/frm_splash.h"

#include "core/app_info.h"
#include "documents/program_identity.h"
#include "desktop/form_helpers.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(AppInfo::title());

    // The product picture: the product's name set large.
    auto *image = new QLabel(AppInfo::title(), this);
    image->setObjectName(QStringLiteral("Image1"));
    QFont big = image->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    image->setFont(big);
    image->setAlignment(Qt::AlignCenter);

    auto *version = new QLabel(ProgramIdentity::VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignRight);
    auto *warning = new QLabel(ProgramIdentity::SplashWarningText(), this);
    warning->setObjectName(QStringLiteral("lblWarning"));
    auto *copyright = new QLabel(ProgramIdentity::CopyrightText(), this);
    copyright->setObjectName(QStringLiteral("lblCopyRight"));
    m_status = new QLabel(QStringLiteral("Loading Application..."), this);
    m_status->setObjectName(QStringLiteral("LabStat"));

    // The column follows the order of the addWidget calls, from top to bottom, not the order in
    // which the labels were made.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(version);
    layout->addWidget(lineShape(this, QStringLiteral("Line1")));
    layout->addWidget(warning);
    layout->addWidget(copyright);
    layout->addWidget(lineShape(this, QStringLiteral("Line2")));
    layout->addWidget(m_status);
    ApplyFormFont(this);
}

void frmSplash::setStatus(const QString &text)
{
    m_status->setText(text);
    // The status line is all that changed: the splash is repainted there, at once.
    if (isVisible())
        repaint(m_status->geometry());
}

// Sets a flag that is not cleared again, so isPainted() stays true after the first paint, even
// once the window is hidden.
void frmSplash::paintEvent(QPaintEvent *event)
{
    m_painted = true;
    QWidget::paintEvent(event);
}

QString frmSplash::status() const
{
    return m_status->text();
}

} // namespace qv
