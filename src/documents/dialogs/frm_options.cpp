/*
 * Builds the options dialog in code, fills it from the stored settings and the main window, and
 * writes the choices back. The constructor creates and connects the widgets first and then calls
 * Form_Load, which needs them all. From there the widgets themselves hold the state: the arrows
 * rewrite the text of the rate box, and Apply reads the boxes and buttons again. OK and Apply
 * share that one saving path, while tab changes just switch which panel is visible.
 */
#include "documents/dialogs/frm_options.h"

#include "core/ports/main_window_port.h"
#include "core/settings_store.h"
#include "desktop/form_helpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace qv {

namespace {

// A stored option as a whole number; nothing when it is missing or no number.
std::optional<int> storedNumber(const QString &name, const QString &defaultValue)
{
    // Surrounding blanks are ignored, so " 1 " gives 1, while an empty text or "yes" gives no
    // number. The caller decides what that means for its option.
    const QVariant value = GetRegSetting(RegSection::Settings, name, defaultValue);
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QToolButton *arrow(QWidget *parent, const char *name, Qt::ArrowType type)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(type);
    // Holding the button down repeats its clicked signal, and each repeat moves the rate another
    // step.
    b->setAutoRepeat(true);
    b->setFixedSize(18, 12);
    return b;
}

} // namespace

frmOptions::frmOptions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tbsOptions"));
    m_tabs->addTab(QStringLiteral("Task Editor"));
    m_tabs->setTabToolTip(0, QStringLiteral("Task Editor Options"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picOptions0"));
    // Panels are matched to tabs by position, so they must be appended in the order the tabs are
    // added.
    m_panels << panel;

    auto *frame1 = new QGroupBox(QStringLiteral("Always Open Task In:"), panel);
    frame1->setObjectName(QStringLiteral("Frame1"));
    m_fullEditing = new QRadioButton(QStringLiteral("Full Editing Mode"), frame1);
    m_fullEditing->setObjectName(QStringLiteral("O1"));
    m_normalUser = new QRadioButton(QStringLiteral("Normal User Mode"), frame1);
    m_normalUser->setObjectName(QStringLiteral("O2"));
    // This choice stands when the stored mode is not a number, because Form_Load then checks
    // neither button. The two exclude each other as they share the parent frame1.
    m_fullEditing->setChecked(true);
    auto *modes = new QVBoxLayout(frame1);
    modes->addWidget(m_fullEditing);
    modes->addWidget(m_normalUser);

    auto *frame2 = new QGroupBox(QStringLiteral("When Opening Task:"), panel);
    frame2->setObjectName(QStringLiteral("Frame2"));
    m_refreshPath = new QCheckBox(QStringLiteral("Connect To The Server And Refresh Server Path"), frame2);
    m_refreshPath->setObjectName(QStringLiteral("Check1"));
    m_now = new QCheckBox(QStringLiteral("If Scheduled Time < Now Set It To Current Time"), frame2);
    m_now->setObjectName(QStringLiteral("Check2"));
    auto *opening = new QVBoxLayout(frame2);
    opening->addWidget(m_refreshPath);
    opening->addWidget(m_now);

    auto *frame3 = new QGroupBox(QStringLiteral("Task Reports"), panel);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto *label1 = new QLabel(QStringLiteral("Report Refresh Rate:"), frame3);
    label1->setObjectName(QStringLiteral("Label1"));
    // The starting text remains in the box when there is no main window to ask for its rate.
    m_rate = new QLineEdit(QStringLiteral("10"), frame3);
    m_rate->setObjectName(QStringLiteral("Text1"));
    // Only the arrows change the rate, so the box never holds something else.
    m_rate->setReadOnly(true);
    m_rate->setMaximumWidth(48);
    m_rate->setAlignment(Qt::AlignRight);
    auto *upDown = new QWidget(frame3);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    auto *up = arrow(upDown, "Up", Qt::UpArrow);
    auto *down = arrow(upDown, "Down", Qt::DownArrow);
    auto *arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto *label2 = new QLabel(QStringLiteral("seconds"), frame3);
    label2->setObjectName(QStringLiteral("Label2"));
    auto *rate = new QHBoxLayout(frame3);
    rate->addWidget(label1);
    rate->addWidget(m_rate);
    rate->addWidget(upDown);
    rate->addWidget(label2);
    rate->addStretch(1);
    connect(up, &QToolButton::clicked, this, &frmOptions::UpDown1_UpClick);
    connect(down, &QToolButton::clicked, this, &frmOptions::UpDown1_DownClick);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(frame1);
    panelLayout->addWidget(frame2);
    panelLayout->addWidget(frame3);
    panelLayout->addStretch(1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // An auto-default button would take over Enter while it has the focus; switched off here and
    // for Apply, Enter there still means OK.
    cancel->setAutoDefault(false);
    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("cmdApply"));
    apply->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(apply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
    // The first tab became current when it was added, before this connection, so Form_Load calls
    // the slot itself to set the first panel's visibility.
    connect(m_tabs, &QTabBar::currentChanged, this, &frmOptions::tbsOptions_Click);
    auto *ctrlTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    ctrlTab->setContext(Qt::WindowShortcut);
    connect(ctrlTab, &QShortcut::activated, this, &frmOptions::nextTab);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    Form_Load();
}

void frmOptions::Form_Load()
{
    ApplyFormFont(this);
    const std::optional<int> openMode = storedNumber(OptionName::OpenMode, QStringLiteral("1"));
    // The number 1 selects full editing and other numbers, such as 0 or 2, select the normal user
    // mode.
    if (openMode)
        (*openMode == 1 ? m_fullEditing : m_normalUser)->setChecked(true);
    // An empty optional never equals 1, so an unreadable value leaves the box unchecked, as does a
    // number other than 1.
    m_refreshPath->setChecked(storedNumber(OptionName::RefreshServerPath, QStringLiteral("0")) == 1);
    m_now->setChecked(storedNumber(OptionName::Now, QStringLiteral("0")) == 1);
    if (const MainWindowPort *main = MainWindowPort::instance())
        m_rate->setText(QString::number(main->RFTimer()));
    tbsOptions_Click();
}

// Writes the three settings first and unconditionally; the rate goes separately to the main
// window, and is skipped when there is none or the text is out of range. The dialog stays open, so
// this can run many times.
void frmOptions::Apply()
{
    SaveRegSetting(RegSection::Settings, OptionName::OpenMode, flag(m_fullEditing->isChecked()));
    SaveRegSetting(RegSection::Settings, OptionName::RefreshServerPath, flag(m_refreshPath->isChecked()));
    SaveRegSetting(RegSection::Settings, OptionName::Now, flag(m_now->isChecked()));
    bool ok = false;
    const int seconds = m_rate->text().trimmed().toInt(&ok);
    // The main window takes the rate as a quint8. Without the upper bound, 256 would wrap to 0 in
    // the cast.
    if (ok && seconds >= 0 && seconds <= 255) {
        if (MainWindowPort *main = MainWindowPort::instance())
            main->setRFTimer(quint8(seconds));
    }
}

void frmOptions::cmdOK_Click()
{
    Apply();
    accept();
}

// Closes without saving, but does not undo what an earlier Apply has already stored.
void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::cmdApply_Click()
{
    Apply();
}

// Changes only the text in the box; the main window learns of the new rate when Apply runs.
void frmOptions::stepRefresh(int delta)
{
    // Like an up-down control bound to its box: it starts from what the box shows.
    bool ok = false;
    int value = m_rate->text().trimmed().toInt(&ok);
    if (!ok)
        value = MinRefresh;
    // The sum is clamped, not refused: 178 plus 5 gives 180, and 3 minus 5 gives 0. A shown rate
    // above the range, such as 200, drops to 180 on either arrow.
    value = qBound(MinRefresh, value + delta, MaxRefresh);
    m_rate->setText(QString::number(value));
}

void frmOptions::UpDown1_UpClick()
{
    stepRefresh(RefreshStep);
}

void frmOptions::UpDown1_DownClick()
{
    stepRefresh(-RefreshStep);
}

void frmOptions::tbsOptions_Click()
{
    // With no current tab the index is -1, which matches no panel, so all are hidden.
    for (int i = 0; i < m_panels.size(); ++i)
        m_panels.at(i)->setVisible(i == m_tabs->currentIndex());
}

void frmOptions::nextTab()
{
    // qMax keeps the divisor from being zero when there are no tabs. With a single tab, (0 + 1) %
    // 1 is 0, so the selection stays where it is.
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % qMax(1, m_tabs->count()));
}

} // namespace qv
