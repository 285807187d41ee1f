#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv {

// Where a server's share is reached and as whom, as remembered in the `ShareMap`
// settings: "smb://[DOMAIN;]user@host[:port]" in the form SMB addresses are written.
// A value that is a folder (a share mounted on this computer) holds no user.
struct RememberedShare
{
    QString location; // "smb://host[:port]", or the folder
    QString user;
    QString domain;

    // Reads a `ShareMap` value; nothing for an empty one.
    static std::optional<RememberedShare> parse(const QString &value);
    // The `ShareMap` value; a folder stays as it is.
    QString toValue() const;
    bool isFolder() const { return !location.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive); }
};

// Map Network Drive: connects a server's `$JQ` share with a user, domain and password
// through the share backend and, when asked, remembers the server's location, user and
// domain (never the password, which lives only in memory for the connection).
class MapDriveDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit MapDriveDialog(QWidget *parent = nullptr);
    ~MapDriveDialog() override;

    // The user name the share is connected as, formed as the logon forms it:
    // "DOMAIN\user" when a domain is given, a name that already holds a domain
    // ("user@domain", "DOMAIN\user") as typed.
    static QString shareUserName(const QString &user, const QString &domain);

    // The remembered location, user and domain of a server ("" when none).
    static std::optional<RememberedShare> rememberedShare(const QString &server);
    // Remembers how `server` was connected; a server mapped to a folder keeps it.
    static void rememberShare(const QString &server, const QString &user, const QString &domain);

    // Connect: true when the share was connected (the dialog is then accepted).
    bool connectShare();

private:
    void fillRemembered();
    void updateButtons();

    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_domain;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QPushButton *m_connect;
    QPushButton *m_cancel;
};

} // namespace qv
