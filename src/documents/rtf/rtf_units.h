#pragma once

#include <QtGlobal>

#include <cmath>

namespace qv {

// Paragraph measures: RTF counts twips, a QTextDocument counts pixels at 96 per inch
// (15 twips to the pixel).
inline constexpr double TwipsPerDocumentUnit = 15.0;

inline double twipsToDocument(int twips)
{
    return twips / TwipsPerDocumentUnit;
}

inline int documentToTwips(double units)
{
    return int(std::lround(units * TwipsPerDocumentUnit));
}

// Indents and spacing beyond a few metres are damage, not layout.
inline int clampTwips(int twips)
{
    return qBound(-31680, twips, 31680);
}

} // namespace qv
