/*
 * Shows the current share connections in a modal list and ends the ones the user selects. The
 * constructor builds the controls, connects them and then calls reload, which fills the list from
 * the share backend; updateButtons keeps the Disconnect button in step with the selection. The
 * button and a double click both lead to disconnectSelected, which asks before cutting a
 * connection that has other users and then closes the dialog.
 */
#include "main_window/network_drives/disconnect_drive_dialog.h"

#include "core/ports/ui_prompts.h"
#include "platform/share_backend.h"
#include "server_link/wait_cursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString Title = QStringLiteral("Disconnect Network Drive");

} // namespace

DisconnectDriveDialog::DisconnectDriveDialog(QWidget *parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
    , m_disconnect(new QPushButton(QStringLiteral("&Disconnect"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("DisconnectDriveDialog"));
    setWindowTitle(Title);
    setModal(true);
    m_list->setObjectName(QStringLiteral("lstConnections"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("Server"), QStringLiteral("User Name"), QStringLiteral("Location")});
    m_list->header()->setStretchLastSection(true);
    m_disconnect->setObjectName(QStringLiteral("cmdDisconnect"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_disconnect->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_disconnect);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the server connections to end:"), this));
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &DisconnectDriveDialog::updateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { disconnectSelected(); });
    connect(m_disconnect, &QPushButton::clicked, this, &DisconnectDriveDialog::disconnectSelected);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the connections above, so the selection made while filling already reaches
    // updateButtons.
    reload();
}

void DisconnectDriveDialog::reload()
{
    m_list->clear();
    for (const ShareConnection &c : ShareBackend::instance().connections()) {
        // The list given as parent owns the item, and clear deletes it on the next reload.
        auto *item = new QTreeWidgetItem(m_list, {QStringLiteral("\\\\") + c.server + QStringLiteral("\\$JQ"), c.user,
                                                  c.location});
        // The visible text is decorated as a share path, so the bare server name is kept as item
        // data for the backend calls.
        item->setData(ServerColumn, Qt::UserRole, c.server);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Needed for an empty list: no row gets selected then, so no selection signal would disable
    // the button.
    updateButtons();
}

void DisconnectDriveDialog::updateButtons()
{
    m_disconnect->setEnabled(!m_list->selectedItems().isEmpty());
}

// The count passed in leaves out one use of the connection: with three open uses the text speaks
// of 2 other windows.
QString DisconnectDriveDialog::inUseQuestion(const QString &server, int users)
{
    return QStringLiteral("The connection to \\\\%1\\$JQ is used by %2 other open window(s) of this program.\n\n"
                          "Do you want to continue disconnecting and force them closed?")
        .arg(server)
        .arg(users);
}

// Returns false, with the dialog left open, only when nothing is selected. True means the
// selection was worked through, even if the user declined every question.
bool DisconnectDriveDialog::disconnectSelected()
{
    // The names are copied out first, so the loop holds no item pointers while a question box runs
    // its own event loop.
    QStringList servers;
    for (QTreeWidgetItem *item : m_list->selectedItems())
        servers << item->data(ServerColumn, Qt::UserRole).toString();
    if (servers.isEmpty())
        return false;
    for (const QString &server : servers) {
        ShareBackend &backend = ShareBackend::instance();
        const int open = backend.connectionCount(server);
        bool force = false;
        // A count of 0 or 1 goes ahead unasked and unforced. A count of 3 asks about 2 others, and
        // Yes sets force; any other answer skips this server alone and the loop goes on with the
        // next.
        if (open > 1) {
            // Other windows still use the connection: cutting it is the user's choice.
            if (showMessage(inUseQuestion(server, open - 1), MsgIcon::Exclamation, MsgButtons::YesNo, Title)
                != MsgAnswer::Yes)
                continue;
            force = true;
        }
        // Created after the question, so the wait cursor does not cover the message box, and
        // scoped to this one server.
        WaitCursor wait;
        backend.disconnect(server, force);
    }
    accept();
    return true;
}

} // namespace qv
