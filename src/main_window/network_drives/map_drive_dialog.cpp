/*
 * Connects a server's share from what the user types and keeps the way to reach it in the
 * settings. The server field drives the form: each change sets whether Connect is enabled, and
 * leaving the field fills user and domain from the stored row. Connecting reduces the typed server
 * to its bare name, joins domain and user, and calls the share backend. Only after a success is
 * the entry written, through a parsed value that is turned back into one string. The password
 * takes no part in that value and is cleared from its field as soon as the connection stands.
 */
#include "main_window/network_drives/map_drive_dialog.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "core/settings_store.h"
#include "server_link/server_paths.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString ShareMapSection = QStringLiteral("ShareMap");
const QString Title = QStringLiteral("Map Network Drive");

} // namespace

std::optional<RememberedShare> RememberedShare::parse(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    RememberedShare share;
    // Anything without the smb scheme counts as a folder and is kept as it is, apart from the
    // trimmed spaces; user and domain stay empty.
    if (!text.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive)) {
        share.location = text;
        return share;
    }
    const QUrl url(text);
    // An smb address without a host cannot be connected, so it reads as if nothing were stored.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    QString user = url.userName();
    // "DOMAIN;user" is how SMB addresses carry the domain.
    if (const qsizetype semicolon = user.indexOf(u';'); semicolon >= 0) {
        share.domain = user.left(semicolon);
        user = user.mid(semicolon + 1);
    }
    share.user = user;
    share.location = QStringLiteral("smb://") + url.host();
    // QUrl reports -1 when the address names no port; then none is written.
    if (url.port() > 0)
        share.location += u':' + QString::number(url.port());
    return share;
}

QString RememberedShare::toValue() const
{
    if (isFolder())
        return location;
    QUrl url(location);
    QString userInfo = user;
    // The domain is written only in front of a user; with an empty user the address carries
    // neither.
    if (!userInfo.isEmpty() && !domain.isEmpty())
        userInfo = domain + u';' + userInfo;
    url.setUserName(userInfo);
    // The location may have been built from the typed server name, so password and path are
    // emptied here to keep them out of the settings.
    url.setPassword(QString());
    url.setPath(QString());
    return url.toString();
}

MapDriveDialog::MapDriveDialog(QWidget *parent)
    : QDialog(parent)
    , m_server(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_domain(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_remember(new QCheckBox(QStringLiteral("&Remember the server, user and domain"), this))
    , m_connect(new QPushButton(QStringLiteral("C&onnect"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("MapDriveDialog"));
    setWindowTitle(Title);
    setModal(true);
    m_server->setObjectName(QStringLiteral("txtServer"));
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_domain->setObjectName(QStringLiteral("txtDomain"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember->setObjectName(QStringLiteral("chkRemember"));
    m_connect->setObjectName(QStringLiteral("cmdConnect"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_connect->setDefault(true);

    auto *intro = new QLabel(QStringLiteral("Connect the task share ($JQ) of a Quorvane Server."), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Server:"), m_server);
    form->addRow(QStringLiteral("&User Name:"), m_user);
    form->addRow(QStringLiteral("&Domain:"), m_domain);
    form->addRow(QStringLiteral("&Password:"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connect);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_remember);
    layout->addLayout(buttons);

    // textChanged also fires for changes made by code, while editingFinished waits for Enter or
    // the loss of focus, so the settings are not read at every keystroke.
    connect(m_server, &QLineEdit::textChanged, this, &MapDriveDialog::updateButtons);
    connect(m_server, &QLineEdit::editingFinished, this, &MapDriveDialog::fillRemembered);
    connect(m_connect, &QPushButton::clicked, this, &MapDriveDialog::connectShare);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // No signal has fired yet, so the empty server field has to disable Connect here.
    updateButtons();
}

MapDriveDialog::~MapDriveDialog()
{
    // The password goes with the dialog; only the connection holds it now.
    m_password->clear();
}

// Domain "CORP" and user "anna" give "CORP\anna"; "anna@corp" comes back unchanged whatever the
// domain field holds.
QString MapDriveDialog::shareUserName(const QString &user, const QString &domain)
{
    if (domain.isEmpty() || user.isEmpty() || user.contains(u'@') || user.contains(u'\\'))
        return user;
    return domain + u'\\' + user;
}

// Finds the row whose name equals the server in any letter case. The first match decides: if its
// value cannot be parsed, the result is nothing and the search ends.
std::optional<RememberedShare> MapDriveDialog::rememberedShare(const QString &server)
{
    if (server.isEmpty())
        return std::nullopt;
    for (const RegValue &row : GetAllRegSettings(ShareMapSection))
        if (row.name.compare(server, Qt::CaseInsensitive) == 0)
            return RememberedShare::parse(row.value.toString());
    return std::nullopt;
}

// Updates the server's row or adds one. An existing row supplies its spelling and its location, so
// a stored port survives when only the user or domain changes.
void MapDriveDialog::rememberShare(const QString &server, const QString &user, const QString &domain)
{
    QString name = server;
    RememberedShare share;
    for (const RegValue &row : GetAllRegSettings(ShareMapSection)) {
        if (row.name.compare(server, Qt::CaseInsensitive) != 0)
            continue;
        name = row.name; // one value per server, however it is spelled
        if (const auto old = RememberedShare::parse(row.value.toString()))
            share = *old;
    }
    // A mounted folder is how that server is reached; it has no user to remember.
    if (!share.location.isEmpty() && share.isFolder())
        return;
    // No usable row was found, so the address is formed from the server name itself.
    if (share.location.isEmpty())
        share.location = QStringLiteral("smb://") + server;
    share.user = user;
    share.domain = domain;
    SaveRegSetting(ShareMapSection, name, share.toValue());
}

// Fills user and domain from the stored entry, each only while its field is empty, so typed text
// is not overwritten.
void MapDriveDialog::fillRemembered()
{
    const auto share = rememberedShare(m_server->text().trimmed());
    if (!share || share->isFolder())
        return;
    if (m_user->text().isEmpty())
        m_user->setText(share->user);
    if (m_domain->text().isEmpty())
        m_domain->setText(share->domain);
}

void MapDriveDialog::updateButtons()
{
    m_connect->setEnabled(!m_server->text().trimmed().isEmpty());
}

// Returns true only after the backend reported code 0. On a failure the dialog stays open for
// another try.
bool MapDriveDialog::connectShare()
{
    QString server = m_server->text().trimmed();
    // "\\SERVER" and "\\SERVER\$JQ" name the same share as "SERVER".
    while (server.startsWith(u'\\') || server.startsWith(u'/'))
        server.remove(0, 1);
    // The tail is cut only when it is exactly the share name: "SRV\$jq" has its slash at 3, the
    // rest "$jq" matches in any case, and "SRV" remains. Any other tail is left in place.
    if (const qsizetype slash = server.indexOf(QRegularExpression(QStringLiteral("[\\\\/]"))); slash >= 0
        && server.mid(slash + 1).compare(QLatin1String("$JQ"), Qt::CaseInsensitive) == 0)
        server.truncate(slash);
    // Input made of slashes alone enables the button but leaves no name here.
    if (server.isEmpty())
        return false;
    const QString user = m_user->text().trimmed();
    const QString domain = m_domain->text().trimmed();
    // Unlike the other fields the password is not trimmed, since spaces may belong to it.
    const int code = ConnectServerShareQuiet(server, m_password->text(), shareUserName(user, domain));
    if (code != 0) {
        showMessage(ConnectErrorText(server, code), MsgIcon::Exclamation, MsgButtons::Ok, Title);
        // The rejected password is selected so that typing replaces it.
        m_password->selectAll();
        m_password->setFocus();
        return false;
    }
    m_password->clear();
    if (m_remember->isChecked())
        rememberShare(server, user, domain);
    accept();
    return true;
}

} // namespace qv
