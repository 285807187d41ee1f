#include "desktop/clipboard_files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace qv {

QString ClipboardFilesFrom(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    QStringList paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // Only files of this computer: a remote URL has no path a task could name.
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            break;
        paths.append(path);
    }
    return paths.join(QStringLiteral("\r\n"));
}

QString GetClipboardFiles()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QString();
    return ClipboardFilesFrom(clipboard->mimeData(QClipboard::Clipboard));
}

} // namespace qv
