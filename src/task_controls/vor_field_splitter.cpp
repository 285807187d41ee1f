#include "task_controls/vor_field_splitter.h"

#include "desktop/form_helpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Design measures of the band, twips.
constexpr int IconLeftTwips = 120;
constexpr int IconTopTwips = 120;
constexpr int IconSizeTwips = 192;
constexpr int LabelLeftTwips = 450;
constexpr int CheckTopTwips = 120;
constexpr int CheckWidthTwips = 915;
constexpr int CheckHeightTwips = 255;
constexpr int CheckRightGapTwips = 100;

int toPixels(int twips, double twipsPerPixel)
{
    return int(std::lround(twips / twipsPerPixel));
}

// The band's image, made once per size and shared by every band: scaling the style's
// icon for each band would add an entry to Qt's global pixmap cache per entry form.
QPixmap bandImage(const QStyle *style, int side)
{
    static QHash<int, QPixmap> made;
    static const bool cleared = [] {
        // Pixmaps must go before the application that they belong to.
        qAddPostRoutine([] { made.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    auto it = made.constFind(side);
    if (it == made.cend())
        it = made.insert(side, style->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(side, side));
    return *it;
}

} // namespace

VorFieldSplitter::VorFieldSplitter(QWidget *parent)
    : QWidget(parent)
{
    const double tx = twipsPerPixelX(this);
    const double ty = twipsPerPixelY(this);

    // The band the other controls stand on; the header paints it (see paintEvent).
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("Picture1"));
    m_band->setGeometry(0, 0, width(), bandHeightPixels());

    m_icon = new QLabel(m_band);
    m_icon->setObjectName(QStringLiteral("Image1"));
    const int iconSide = toPixels(IconSizeTwips, tx);
    m_icon->setGeometry(toPixels(IconLeftTwips, tx), toPixels(IconTopTwips, ty), iconSide, iconSide);
    m_icon->setPixmap(bandImage(style(), iconSide));

    m_label = new QLabel(m_band);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont labelFont(ProgramFontFamily, 8);
    labelFont.setBold(true);
    m_label->setFont(labelFont);

    m_check = new QCheckBox(QStringLiteral("Execute"), m_band);
    m_check->setObjectName(QStringLiteral("Check1"));
    // The design width, or more when the font needs it to show the whole caption.
    m_check->resize(std::max(toPixels(CheckWidthTwips, tx), m_check->sizeHint().width()),
                    std::max(toPixels(CheckHeightTwips, ty), m_check->sizeHint().height()));
    m_check->move(m_check->x(), toPixels(CheckTopTwips, ty));
    connect(m_check, &QCheckBox::clicked, this, &VorFieldSplitter::boxClicked);

    // The header is always as high as its band.
    setFixedHeight(bandHeightPixels());
    layoutControls();

    // The caption stands centred on the icon.
    m_label->adjustSize();
    m_label->move(toPixels(LabelLeftTwips, tx), m_icon->y() + (m_icon->height() - m_label->height()) / 2);
}

QString VorFieldSplitter::Caption() const
{
    return m_label->text();
}

void VorFieldSplitter::setCaption(const QString &caption)
{
    // The box takes the caption's font family on every set, even of the same caption.
    QFont boxFont = m_check->font();
    boxFont.setFamily(ProgramFontFamily);
    m_check->setFont(boxFont);
    if (caption == m_label->text())
        return;
    m_label->setText(caption);
    m_label->adjustSize();
    Q_EMIT CaptionChanged(caption);
}

qint32 VorFieldSplitter::Check() const
{
    // The box's own state: a disabled form around the header does not make it "always runs".
    if (!m_check->isEnabledTo(this))
        return CheckedDisabled;
    return m_check->isChecked() ? CheckedEnabled : UncheckedEnabled;
}

void VorFieldSplitter::setCheck(qint32 vNewC)
{
    const qint32 before = Check();
    m_settingFromCode = true;
    if (vNewC == CheckedDisabled) {
        m_check->setChecked(true);
        m_check->setEnabled(false);
    } else if (vNewC == CheckedEnabled) {
        m_check->setChecked(true);
        m_check->setEnabled(true);
    } else {
        m_check->setChecked(false);
        m_check->setEnabled(true);
    }
    m_settingFromCode = false;
    if (Check() != before)
        Q_EMIT CheckChanged(Check());
}

qint16 VorFieldSplitter::ParentStep() const
{
    return m_parentStep;
}

void VorFieldSplitter::setParentStep(qint16 step)
{
    if (step == m_parentStep)
        return;
    m_parentStep = step;
    Q_EMIT ParentStepChanged(step);
}

qint32 VorFieldSplitter::checkFromExecuteMode(qint32 mode)
{
    return (mode & 3) - 1;
}

qint32 VorFieldSplitter::executeModeFromCheck(qint32 oldMode, qint32 newCheck)
{
    return (oldMode & 4) + newCheck + 1;
}

QSize VorFieldSplitter::sizeHint() const
{
    return QSize(toPixels(6000, twipsPerPixelX(this)), bandHeightPixels());
}

void VorFieldSplitter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void VorFieldSplitter::paintEvent(QPaintEvent *)
{
    // The band: a light panel with an etched line at its foot.
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, height() - 2, width(), height() - 2);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void VorFieldSplitter::layoutControls()
{
    // The header is as high as its band (fixed height), the band as wide as the header,
    // and the box keeps its gap to the band's inner right edge.
    if (m_band->width() != width())
        m_band->resize(width(), m_band->height());
    const int gap = toPixels(CheckRightGapTwips, twipsPerPixelX(this));
    m_check->move(m_band->contentsRect().width() - m_check->width() - gap, m_check->y());
}

void VorFieldSplitter::boxClicked()
{
    if (m_settingFromCode)
        return;
    const qint32 now = Check();
    Q_EMIT CheckChanged(now);
    Q_EMIT Checked(now, m_parentStep);
}

int VorFieldSplitter::bandHeightPixels() const
{
    return toPixels(BandHeightTwips, twipsPerPixelY(this));
}

} // namespace qv
