#pragma once

#include "platform/ole_date.h"

#include <QString>

namespace qv {

// Format masks of date and time fields ("DD.MM.YYYY", "HH:MM:SS", "DDMMYY", ...)
// and the reading of a value written in such a mask.
//
// Both functions return a status text and never show anything:
//   "0"  the mask is acceptable, but no value was read (empty, wrong shape, not a
//        real date or time);
//   "2"  the value is a valid date (time) as given; `date` (`time`) holds it;
//   "1"  the value became valid only after missing parts were filled in (year 2000,
//        month/day 01, zero minutes/seconds); `date` (`time`) holds the result;
//   any other text: the mask is not acceptable and the text says why
//        ("Mask Too Long", "Wrong Mask Letter", "Invalid Number of Parameters",
//         "Invalid Mask", "Repeated Day, Month or Year",
//         "Repeated Hour, Month or Second", "To Much Delimiters", "Repeat Delimiter",
//         "Invalid Length Day <> Month", "1st Delimiter is on Wrong Place",
//         "2nd Delimiter is on Wrong Place", "No Delimiter").
// A mask alone is checked by passing an empty value: it is acceptable exactly when
// the result is "0". The out-parameter is reset to the zero date value first.
//
// Reading is strict: parts are taken in the mask's order only (no guessing of day
// and month), the digits must form a real calendar date or time of day.
QString ParseDateByMask(const QString &value, const QString &mask, OleDate &date);
QString ParseTimeByMask(const QString &value, const QString &mask, OleDate &time);

} // namespace qv
