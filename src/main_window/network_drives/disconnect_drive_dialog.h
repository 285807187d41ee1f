#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace qv {

// Disconnect Network Drive: lists the open connections of the share backend (server,
// user, where it is served) and ends the chosen ones.
class DisconnectDriveDialog final : public QDialog
{
    Q_OBJECT

public:
    enum Column { ServerColumn, UserColumn, LocationColumn };

    explicit DisconnectDriveDialog(QWidget *parent = nullptr);

    // Lists the backend's connections again.
    void reload();
    // Disconnect: ends every selected connection; false when none was selected.
    bool disconnectSelected();

    // The question asked before a connection that other windows still use is cut.
    static QString inUseQuestion(const QString &server, int users);

private:
    void updateButtons();

    QTreeWidget *m_list;
    QPushButton *m_disconnect;
    QPushButton *m_cancel;
};

} // namespace qv
