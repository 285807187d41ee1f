#pragma once

#include "platform/ole_date.h"

#include <QString>

namespace qv {

// The classic Format$ for the format texts this program uses, under the installed
// LocaleFormats:
// - dates and times: "ddddd" (short date), "dddddd" (long date), "ttttt" (time),
//   "c", d/dd/ddd/dddd, m/mm/mmm/mmmm (minutes after an hour or before a second),
//   n/nn, yy/yyyy, h/hh, s/ss, AM/PM, am/pm, A/P, a/p, quoted and \-escaped text;
//   so "yyyy-mm-dd hh:mm:ss" and "H:mm:ss" work as expected;
// - numbers: up to three sections (positive;negative;zero), digit placeholders 0
//   and #, the decimal point, the thousands comma, %, quoted and \-escaped text.
// Separators in the format text (":", "/", "-") are written as they stand.
namespace VbFormat {

QString formatDate(const OleDate &value, const QString &format);
QString formatNumber(double value, const QString &format);

} // namespace VbFormat

} // namespace qv
