#pragma once

#include <QString>

class QMimeData;

namespace qv {

// The local files a copied file list on the clipboard names (a file manager's "Copy"),
// full paths joined by CR LF without a trailing one; "" when the clipboard holds no
// such list or it is empty.
QString GetClipboardFiles();

// The same for given clipboard contents (drag and drop hands over the same data).
QString ClipboardFilesFrom(const QMimeData *data);

} // namespace qv
