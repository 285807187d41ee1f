/*
 * Builds a fixed-size modal dialog around a combo box of target steps and carries out the copy.
 * Each item keeps its key as item data; the OK handler turns the key back into a step index and
 * calls AddRC on that step through PForm. Before the dialog is shown, the caller clears and
 * refills the list and sets PForm and StrCopy.
 */
#include "task_controls/copy_to_step.h"

#include "core/ports/active_task_editor.h"
#include "desktop/form_helpers.h"
#include "desktop/separator_line.h"
#include "task_controls/vor_step.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace qv {

namespace {

// The small step symbol of the target list.
QIcon stepIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(QColor(255, 250, 205));
    painter.drawRect(2, 1, 11, 13);
    painter.drawLine(4, 5, 11, 5);
    painter.drawLine(4, 8, 11, 8);
    painter.drawLine(4, 11, 9, 11);
    return QIcon(pixmap);
}

} // namespace

CopyToStep::CopyToStep(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyToStep"));
    setWindowTitle(QStringLiteral("Copy FileRC"));
    setModal(true);
    const double tp = twipsPerPixelX(this);
    // The layout is given in twips and converted to pixels of the current display: at 15 twips per
    // pixel, 360 becomes 24.
    const auto px = [tp](int twips) { return int(std::lround(twips / tp)); };

    auto *label = new QLabel(QStringLiteral("Copy To:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(px(360), px(210));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ImageCombo1"));
    m_combo->setEditable(false); // the dialog acts only on a chosen item
    m_combo->setGeometry(px(1200), px(156), px(2052), px(315));
    label->setBuddy(m_combo);
    auto *line = new VorLine(this);
    line->setObjectName(QStringLiteral("VorLine1"));
    line->setGeometry(px(45), px(540), px(3585), px(30));
    m_ok = new QPushButton(QStringLiteral("Copy FileRC"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setGeometry(px(360), px(645), px(1365), px(375));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(px(1890), px(645), px(1365), px(375));
    setFixedSize(px(3720), px(1500));
    ApplyFormFont(this);

    connect(m_ok, &QPushButton::clicked, this, &CopyToStep::OKButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &CopyToStep::CancelButton_Click);
}

void CopyToStep::clearTargets()
{
    m_combo->clear();
}

void CopyToStep::addTarget(const QString &key, const QString &text)
{
    m_combo->addItem(stepIcon(), text, key);
}

// Has to run after the last addTarget call, because the OK handler leaves out the final item when
// it copies to all steps. Index 0 is the first step, or this entry itself when no step was added.
void CopyToStep::addAllSteps()
{
    m_combo->addItem(stepIcon(), QStringLiteral("All Steps"), QStringLiteral("S"));
    m_combo->setCurrentIndex(0);
}

QStringList CopyToStep::targetKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_combo->count(); ++i)
        keys << m_combo->itemData(i).toString();
    return keys;
}

// Without an editor, or when the index leads to no VorStep, nothing is copied and no message
// appears.
void CopyToStep::copyToIndex(int index)
{
    if (!PForm)
        return;
    if (auto *step = qobject_cast<VorStep *>(PForm->VorStep1(index)))
        step->AddRC(StrCopy);
}

void CopyToStep::OKButton_Click()
{
    const int selected = m_combo->currentIndex();
    if (selected >= 0) {
        const QString key = m_combo->itemData(selected).toString();
        if (key == QLatin1String("S")) {
            for (int i = 0; i < m_combo->count() - 1; ++i) {
                bool ok = false;
                // The letter in front is dropped, so "S3" gives index 3. A key without a readable
                // number is skipped and the loop goes on.
                const int index = m_combo->itemData(i).toString().mid(1).toInt(&ok);
                if (ok)
                    copyToIndex(index);
            }
        } else {
            bool ok = false;
            const int index = key.mid(1).toInt(&ok);
            if (ok)
                copyToIndex(index);
        }
    }
    // The dialog closes as accepted even when no item was selected and nothing was copied.
    accept();
}

void CopyToStep::CancelButton_Click()
{
    reject();
}

} // namespace qv
