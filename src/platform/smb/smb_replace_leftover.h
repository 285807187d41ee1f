#pragma once

#include "platform/smb/smb_helper_protocol.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace qv::smbhelper {

// The status a Rename request answers with.
enum RenameStatus : qint32 {
    Renamed = 0,
    RenameNameTaken = 1,
    RenameFailed = 2,
    RenameOutcomeUnknown = 3, // the rename was sent and what the names hold could not be seen
};

// The source error of an Upload's reply when the source changed while it was read.
inline constexpr qint32 SourceChanged = -1;

// What a replace on the share may leave behind when it cannot finish: its temporary
// files, the old file moved aside under a name of its own, and the final name they
// belong to. The client library's rename over a taken name deletes that name first, so
// a replace moves the old file aside, renames the temporary into place, then deletes
// the old file; whoever tidies up after an interrupted one must first put back a
// complete version under the final name, and only then delete the rest.
//
// Kept by the program as an opaque entry of the helper link's leftovers (and in a file
// across runs), removed by the helper's Cleanup request.
struct ReplaceLeftover
{
    QByteArray finalUrl;
    QList<QByteArray> temporaries; // complete when they hold `size` bytes
    QByteArray aside;              // the old file moved aside; may be empty
    qint64 size = -1;

    QByteArray encoded() const
    {
        return Marker + encode([&](QDataStream &out) { out << finalUrl << temporaries << aside << size; });
    }

    static std::optional<ReplaceLeftover> decoded(const QByteArray &entry)
    {
        if (!entry.startsWith(Marker))
            return std::nullopt;
        ReplaceLeftover l;
        bool good = false;
        decode(entry.mid(Marker.size()), [&](QDataStream &in) {
            in >> l.finalUrl >> l.temporaries >> l.aside >> l.size;
            good = in.status() == QDataStream::Ok;
        });
        if (!good || l.finalUrl.isEmpty())
            return std::nullopt;
        return l;
    }

    // The names the entry holds, the final one first.
    QList<QByteArray> urls() const
    {
        QList<QByteArray> all{finalUrl};
        all += temporaries;
        if (!aside.isEmpty())
            all.append(aside);
        return all;
    }

    static inline const QByteArray Marker = QByteArrayLiteral("qv-replace:");
};

} // namespace qv::smbhelper
