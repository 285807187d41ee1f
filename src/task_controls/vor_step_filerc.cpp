// The FileRC list of the step control: its text form, its six buttons and the hand-over
// from the FileRC editor.

#include "task_controls/vor_step.h"

#include "core/ports/active_task_editor.h"
#include "core/ports/main_window_port.h"
#include "filerc/editor/find_text.h"
#include "filerc/filerc_checker.h"
#include "filerc/filerc_command.h"
#include "task_controls/copy_to_step.h"
#include "task_controls/copy_to_step_mode.h"
#include "task_controls/modal_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace qv {

namespace {

QWidget *dialogOwnerWindow()
{
    MainWindowPort *main = MainWindowPort::instance();
    return main ? main->dialogOwner() : nullptr;
}

// The prefix pair ("->", "-<", "+>" or "+<") in force at the end of `text`, as the
// checker follows prefixes through a text: the last pair, wherever it stands; "" when
// the text holds none.
QString lastPrefix(const QString &text)
{
    for (qsizetype i = text.size() - 2; i >= 0; --i) {
        const QChar first = text.at(i);
        const QChar second = text.at(i + 1);
        if ((first == u'-' || first == u'+') && (second == u'>' || second == u'<'))
            return text.mid(i, 2);
    }
    return {};
}

// The highlighted entry, -1 for none. The list's current row is no selection: the
// list makes its first row current without selecting it when it takes the focus, and
// the buttons must not act on a line that nothing shows as chosen.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

} // namespace

void VorStep::buildFileRcList()
{
    const auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
    };
    m_list = new QListWidget(m_p1);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    place(m_list, 240, 3870, 5000, 1968);
    m_l2[2]->setBuddy(m_list);
    static const char *const captions[] = {"Add", "Remove", "Edit", "Move Up", "Move Down", "Copy To"};
    static const int tops[] = {3870, 4215, 4575, 4920, 5280, 5640};
    QWidget *previous = m_workDir;
    setTabOrder(previous, m_list);
    previous = m_list;
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(captions[i]), m_p1);
        button->setObjectName(QStringLiteral("C1_%1").arg(i));
        place(button, 5300, tops[i], 1095, 315);
        connect(button, &QPushButton::clicked, this, [this, i] { C1_Click(i); });
        m_c1[size_t(i)] = button;
        setTabOrder(previous, button);
        previous = button;
    }
}

QString VorStep::PMFileRC() const
{
    QString text;
    for (int i = 0; i < m_list->count(); ++i) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += m_list->item(i)->text();
    }
    return text;
}

void VorStep::setPMFileRC(const QString &value)
{
    m_list->clear();
    if (value.isEmpty())
        return;
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        m_list->addItem(text.mid(start, end - start));
        start = end + 1;
    }
    Q_EMIT Change();
}

void VorStep::AddRC(const QString &FRC)
{
    const int selected = selectedRow(m_list);
    if (m_adding || CopyToStepMode()) {
        m_list->insertItem(selected + 1, FRC);
        m_list->setCurrentRow(selected + 1);
    } else if (m_list->count() > 0 && selected >= 0) {
        m_list->item(selected)->setText(FRC);
    }
    Q_EMIT Change();
}

void VorStep::FileRCE()
{
    const int selected = selectedRow(m_list);
    if (m_list->count() == 0 || selected < 0)
        return;
    QString line = m_list->item(selected)->text();
    // A line without a prefix of its own runs with the one the lines above it set; the
    // editor shows that one and writes it back, so that OK keeps what the line means.
    if (!line.isEmpty() && lastPrefix(line).isEmpty()) {
        QString above;
        for (int i = 0; i < selected; ++i)
            above += m_list->item(i)->text() + QStringLiteral("\r\n");
        line.prepend(lastPrefix(above));
    }
    FindText editor(dialogOwnerWindow());
    if (!line.isEmpty()) {
        fileRcMessage() = CheckFileRcText(FileRcMode::FileRcCheckOnly, line);
        editor.BeriCMD();
        editor.NarediCMD(0);
        if (!fileRcMessage().isEmpty())
            editor.setResultText(fileRcMessage() + editor.resultText());
    }
    showModal(editor);
}

void VorStep::C1_Click(int index)
{
    QPointer<VorStep> self(this);
    m_adding = false;
    clearCopyToStepMode();
    const int selected = selectedRow(m_list);
    const int count = m_list->count();
    switch (index) {
    case AddButton:
        m_adding = true;
        if (selected >= 0 && !m_list->item(selected)->text().isEmpty()) {
            FileRCE();
        } else {
            FindText editor(dialogOwnerWindow());
            showModal(editor);
        }
        break;
    case RemoveButton:
        if (selected >= 0) {
            delete m_list->takeItem(selected);
            if (selected > 0)
                m_list->setCurrentRow(selected - 1);
            else if (m_list->count() > 0)
                m_list->setCurrentRow(0);
        }
        break;
    case EditButton:
        FileRCE();
        break;
    case MoveUpButton:
        if (count >= 2 && selected > 0) {
            const QString text = m_list->item(selected)->text();
            m_list->item(selected)->setText(m_list->item(selected - 1)->text());
            m_list->item(selected - 1)->setText(text);
            m_list->setCurrentRow(selected - 1);
        }
        break;
    case MoveDownButton:
        if (count >= 2 && selected >= 0 && selected < count - 1) {
            const QString text = m_list->item(selected)->text();
            m_list->item(selected)->setText(m_list->item(selected + 1)->text());
            m_list->item(selected + 1)->setText(text);
            m_list->setCurrentRow(selected + 1);
        }
        break;
    case CopyToButton:
        copyTo();
        return; // raises Change itself
    default:
        return;
    }
    if (self)
        Q_EMIT Change();
}

void VorStep::copyTo()
{
    QPointer<VorStep> self(this);
    const int selected = selectedRow(m_list);
    ActiveTaskEditor *form = activeTaskEditor();
    if (selected >= 0 && form) {
        CopyToStep dialog(dialogOwnerWindow());
        dialog.setPForm(form);
        const int current = stepIndexFromTabKey(form->selectedStepTabKey());
        for (const QString &key : form->stepTabKeys()) {
            const int k = stepIndexFromTabKey(key);
            if (k == current || k < 0)
                continue;
            // A tab without a step control offers nothing to copy to.
            if (auto *step = qobject_cast<VorStep *>(form->VorStep1(k)))
                dialog.addTarget(QStringLiteral("S") + QString::number(k), step->PMStep());
        }
        dialog.addAllSteps();
        dialog.StrCopy = m_list->item(selected)->text();
        const CopyToStepModeScope copyMode;
        showModal(dialog);
    }
    if (self)
        Q_EMIT Change();
}

} // namespace qv
