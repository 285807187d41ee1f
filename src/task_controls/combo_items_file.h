#pragma once

#include <QString>

namespace qv {

// The items of a combo field read from a text file the user picks in the combo-items
// editor. The file is read field by field like a comma-separated file: a field ends at
// a comma or a line end, blanks before a field are skipped, and a field that starts
// with a double quote runs to the next double quote (commas included, quotes dropped).
// The items are joined by CR LF, without a line end after the last.
struct ComboItemsRead
{
    bool ok = false;
    QString items;       // when ok
    QString errorText;   // the system's description of the failure otherwise
};

// Reads the file in the program's ANSI code page; files larger than the items-file
// limit of combo fields are refused like unreadable ones.
ComboItemsRead ReadComboItemsFile(const QString &path);

// The field splitting alone, on text already read.
QString SplitComboItems(const QString &text);

} // namespace qv
