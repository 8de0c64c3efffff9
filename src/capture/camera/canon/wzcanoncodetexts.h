#pragma once

#include <QString>

// Texts of the camera maker's codes, as its cameras print them; unknown codes in numbers.
QString canonErrorText(quint32 code);
QString canonApertureText(quint32 code);
QString canonShutterText(quint32 code);
QString canonIsoText(quint32 code);
