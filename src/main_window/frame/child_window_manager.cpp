#include "main_window/frame/child_window_manager.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace qv {

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;
constexpr int WindowRole = Qt::UserRole + 2;

QIcon entryIcon(const QString &icon)
{
    return QApplication::style()->standardIcon(icon == QLatin1String("task") ? QStyle::SP_FileDialogDetailedView
                                                                              : QStyle::SP_FileIcon);
}

QString alreadyOpenText(const QString &what, const QString &path)
{
    return what + QStringLiteral("\n\n\"") + path + QLatin1Char('"');
}

} // namespace

ChildWindowManager::ChildWindowManager(QMdiArea *area, QTreeWidget *openedFiles, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_list(openedFiles)
    , m_hooks(std::move(hooks))
{
}

ChildWindowManager::~ChildWindowManager()
{
    m_shuttingDown = true;
}

QTreeWidgetItem *ChildWindowManager::entry(const QString &key) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(0, KeyRole).toString() == key)
            return item;
    }
    return nullptr;
}

QStringList ChildWindowManager::keys() const
{
    QStringList out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out << m_list->topLevelItem(i)->data(0, KeyRole).toString();
    return out;
}

void ChildWindowManager::renameEntry(const QString &oldKey, const QString &newKey, const QString &text)
{
    if (QTreeWidgetItem *item = entry(oldKey)) {
        item->setText(0, text);
        item->setToolTip(0, newKey);
        item->setData(0, KeyRole, newKey);
    }
}

bool ChildWindowManager::OpenedFileItemExists(const QString &key) const
{
    return entry(key) != nullptr;
}

QTreeWidgetItem *ChildWindowManager::addEntry(const QString &key, const QString &text, const QString &icon,
                                              QWidget *window)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, IconRole, icon);
    item->setIcon(0, entryIcon(icon));
    item->setToolTip(0, key);
    m_list->insertTopLevelItem(0, item);
    m_list->setCurrentItem(item);
    if (window)
        track(window, item);
    return item;
}

void ChildWindowManager::track(QWidget *window, QTreeWidgetItem *item)
{
    item->setData(0, WindowRole, QVariant::fromValue(static_cast<QObject *>(window)));
    connect(window, &QObject::destroyed, this, &ChildWindowManager::windowGone);
}

void ChildWindowManager::windowGone(QObject *window)
{
    if (m_shuttingDown)
        return;
    // A closing window takes its entry with it, whatever key it has by then.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(0, WindowRole).value<QObject *>() == window)
            delete item;
    }
    if (m_list->topLevelItemCount() == 0 && m_hooks.lastChildClosed)
        m_hooks.lastChildClosed();
}

void ChildWindowManager::showChild(QWidget *window)
{
    if (m_hooks.hideMainPane)
        m_hooks.hideMainPane();
    QMdiSubWindow *sub = m_area->addSubWindow(window);
    // A child shows the picture of its kind, the one of its entry in the list; the frame
    // around it draws its own picture, not the one of the window inside.
    if (auto *child = dynamic_cast<ChildWindow *>(window)) {
        const QIcon kind = entryIcon(child->kind() == ChildKind::Task ? QStringLiteral("task") : QStringLiteral("new"));
        window->setWindowIcon(kind);
        sub->setWindowIcon(kind);
    }
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // A window larger than the area is placed with its right edge on the area's: its
    // left part, where the labels of its rows begin, would open scrolled out of sight.
    if (sub->x() < 0 || sub->y() < 0)
        sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
    m_area->setActiveSubWindow(sub);
    giveFocus(window);
}

void ChildWindowManager::giveFocus(QWidget *window)
{
    // Behind a modal dialog (the logon, an edit password) the main window is not active
    // and the MDI area leaves its focus where it was. Closing the dialog gives the focus
    // back there, and a text box of the window active before would activate that window
    // again; so the new window takes the main window's focus now, active or not.
    QWidget *target = window->focusWidget();
    for (QWidget *w = window->nextInFocusChain(); !target && w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled())
            target = w;
    }
    (target ? target : window)->setFocus(Qt::OtherFocusReason);
}

void ChildWindowManager::discard(ChildWindow *child)
{
    // The window was never shown: unloading it is deleting it, which also removes
    // its entry and brings the main pane back when it was the only one.
    child->setHasChanges(false);
    delete child->widget();
}

QWidget *ChildWindowManager::activeForm() const
{
    QMdiSubWindow *sub = m_area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

ChildWindow *ChildWindowManager::activeChild() const
{
    return dynamic_cast<ChildWindow *>(activeForm());
}

void ChildWindowManager::LoadNewDoc(const QString &strDat)
{
    if (!m_factory)
        return;
    if (strDat.isEmpty()) {
        DocumentWindow *doc = m_factory->createDocumentWindow();
        if (!doc)
            return;
        ++m_documentCount;
        m_frmD = doc->widget();
        const QString key = QStringLiteral("Document %1").arg(m_documentCount);
        doc->setMyNew(true);
        doc->widget()->setWindowTitle(key);
        doc->setKey(key);
        addEntry(key, key, QStringLiteral("new"), doc->widget());
        doc->setStrFile(QString());
        showChild(doc->widget());
        return;
    }

    if (OpenedFileItemExists(strDat)) {
        showMessage(alreadyOpenText(QStringLiteral("Document Is Already Open"), strDat), MsgIcon::Information);
        return;
    }
    DocumentWindow *doc = m_factory->createDocumentWindow();
    if (!doc)
        return;
    QTreeWidgetItem *item = addEntry(strDat, GetFileName(strDat), QStringLiteral("new"), nullptr);
    ++m_documentCount;
    m_frmD = doc->widget();
    track(doc->widget(), item);
    doc->widget()->setWindowTitle(QStringLiteral("Document %1").arg(m_documentCount));
    doc->widget()->setWindowTitle(GetFileName(strDat));
    doc->setKey(strDat);
    doc->setMyNew(false);
    // The open can let events through (a prompt, a wait for the file) in which the
    // window may go away; its going took its entry with it and nothing is left to do.
    const QPointer<QWidget> window = doc->widget();
    const bool opened = doc->OpenDat(strDat);
    if (!window)
        return;
    if (opened)
        showChild(window);
    else
        discard(doc);
}

void ChildWindowManager::LoadNewJob(const QString &strDat)
{
    try {
        if (!m_factory)
            return;
        if (strDat.isEmpty()) {
            const bool loggedOn = m_hooks.logon && m_hooks.logon();
            if (!loggedOn)
                return;
            if (m_hooks.listConnections)
                m_hooks.listConnections();
            TaskWindow *task = m_factory->createTaskWindow();
            if (!task)
                return;
            ++m_taskCount;
            m_frmJ = task->widget();
            const QString key = QStringLiteral("Task%1").arg(m_taskCount);
            task->setMyNew(true);
            task->setKey(key);
            task->widget()->setWindowTitle(key);
            addEntry(key, key, QStringLiteral("task"), task->widget());
            task->setJobFile(QString());
            if (m_hooks.hideMainPane)
                m_hooks.hideMainPane();
            task->AddLogonInf();
            task->InitNewJob();
            showChild(task->widget());
            return;
        }

        if (OpenedFileItemExists(strDat)) {
            showMessage(alreadyOpenText(QStringLiteral("Task Is Already Open"), strDat), MsgIcon::Information);
            return;
        }
        TaskWindow *task = m_factory->createTaskWindow();
        if (!task)
            return;
        QTreeWidgetItem *item = addEntry(strDat, GetFileName(strDat), QStringLiteral("task"), nullptr);
        ++m_taskCount;
        m_frmJ = task->widget();
        track(task->widget(), item);
        task->widget()->setWindowTitle(QStringLiteral("Task%1").arg(m_taskCount));
        task->widget()->setWindowTitle(GetFileName(strDat));
        task->setKey(strDat);
        task->setMyNew(false);
        // As for a document: a window that went away during its open is not touched again.
        const QPointer<QWidget> window = task->widget();
        const bool opened = task->OpenJob(strDat);
        if (!window)
            return;
        if (opened) {
            task->setJobFile(strDat);
            showChild(task->widget());
            task->setJobChange(false);
            task->Form_Activate();
        } else {
            discard(task);
        }
    } catch (const QvError &e) {
        showMessage(QStringLiteral("Load new task error %1: %2").arg(e.number()).arg(e.description()));
    } catch (const std::exception &e) {
        showMessage(QStringLiteral("Load new task error 0: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void ChildWindowManager::TOpen(const QString &FN)
{
    try {
        if (FN.isEmpty() || !FileExists(FN))
            return;
        if (GetExtensionUpper(FN) == QLatin1String("QVF"))
            LoadNewJob(FN);
        else
            LoadNewDoc(FN);
    } catch (...) {
        // Opening from a list or a command line ends quietly on an unexpected error.
    }
}

} // namespace qv
