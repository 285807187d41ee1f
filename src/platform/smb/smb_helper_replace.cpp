// The helper's tidying after interrupted replaces (the Cleanup request, see
// ReplaceLeftover), and the looks at names it shares with the replace itself.

#include "platform/smb/smb_helper_service.h"

#include "platform/smb/smb_replace_leftover.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace qv {

using namespace smbhelper;

namespace {

// True when every name of the entry lies in its final name's folder and the temporary
// and set-aside names are of the program's own making.
bool isOwnLeftover(const ReplaceLeftover &l)
{
    static const QRegularExpression temporary(QStringLiteral("^~qv[0-9a-f]{16}\\.tmp$"));
    static const QRegularExpression aside(QStringLiteral("^~qv[0-9a-f]{16}\\.old$"));
    const QByteArray folder = l.finalUrl.left(l.finalUrl.lastIndexOf('/') + 1);
    const auto fits = [&](const QByteArray &url, const QRegularExpression &pattern) {
        return url.startsWith(folder) && url.lastIndexOf('/') + 1 == folder.size()
            && pattern.match(QString::fromLatin1(url.mid(folder.size()))).hasMatch();
    };
    if (folder.isEmpty() || (!l.aside.isEmpty() && !fits(l.aside, aside)))
        return false;
    return std::all_of(l.temporaries.cbegin(), l.temporaries.cend(),
                       [&](const QByteArray &t) { return fits(t, temporary); });
}

} // namespace

SmbHelperService::Presence SmbHelperService::presence(SMBCCTX *c, const QByteArray &url, qint64 *size)
{
    int error = 0;
    const qint64 bytes = sizeOf(c, url, &error);
    if (size)
        *size = bytes;
    if (!error)
        return Presence::There;
    return error == ENOENT ? Presence::Missing : Presence::Unknown;
}

bool SmbHelperService::putBack(SMBCCTX *c, const QByteArray &aside, const QByteArray &finalUrl)
{
    if (renameOnce(c, aside, finalUrl) == 0)
        return true;
    return presence(c, aside) == Presence::Missing && presence(c, finalUrl) == Presence::There;
}

bool SmbHelperService::recover(SMBCCTX *c, const ReplaceLeftover &l)
{
    // A complete version goes back under the final name before anything is deleted:
    // the old file first (the call that left it behind was not reported done), else a
    // temporary that holds every byte (only the entries of a call whose outcome was
    // left open carry a size).
    const Presence final = presence(c, l.finalUrl);
    if (final == Presence::Unknown)
        return false;
    if (final == Presence::Missing) {
        const Presence aside = l.aside.isEmpty() ? Presence::Missing : presence(c, l.aside);
        if (aside == Presence::Unknown)
            return false;
        if (aside == Presence::There) {
            if (!putBack(c, l.aside, l.finalUrl))
                return false;
        } else if (l.size >= 0) {
            for (const QByteArray &temp : l.temporaries) {
                qint64 size = -1;
                const Presence there = presence(c, temp, &size);
                if (there == Presence::Unknown)
                    return false;
                if (there == Presence::There && size == l.size) {
                    if (!putBack(c, temp, l.finalUrl))
                        return false;
                    break;
                }
            }
        }
    }
    bool clean = true;
    QList<QByteArray> rest = l.temporaries;
    if (!l.aside.isEmpty())
        rest.append(l.aside);
    for (const QByteArray &url : rest) {
        int error = 0;
        if (!attempt(c, [&] { return m_lib->getFunctionUnlink(c)(c, url.constData()) == 0; }, &error)
            && error != ENOENT)
            clean = false;
    }
    return clean;
}

bool SmbHelperService::tidy(SMBCCTX *c, const QByteArray &entry)
{
    const std::optional<ReplaceLeftover> l = ReplaceLeftover::decoded(entry);
    // Only names of the program's own making, beside their final name, are touched
    // (the entries also come from a file kept across runs); others are dropped.
    if (!l || !isOwnLeftover(*l))
        return true;
    return recover(c, *l);
}

} // namespace qv
