#pragma once

#include "core/ports/document_host.h"

#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>

class QTextCursor;

namespace qv {

// The formats of a selection, each as one value or "mixed". With nothing selected
// they are the formats at the caret (what typing would use).
struct SelectionFormats
{
    TriState bold = TriState::No;
    TriState italic = TriState::No;
    TriState underline = TriState::No;
    std::optional<QString> fontName;        // nullopt: several fonts
    std::optional<double> fontSize;         // points; nullopt: several sizes
    std::optional<Qt::Alignment> alignment; // left, right or centre; nullopt: mixed
};

SelectionFormats selectionFormats(const QTextCursor &cursor);

// Is the selection in this font / this size: yes, no, or partly.
TriState selectionHasFont(const QTextCursor &cursor, const QString &family);
TriState selectionHasSize(const QTextCursor &cursor, double points);

} // namespace qv
