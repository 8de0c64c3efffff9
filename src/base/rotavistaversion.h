#pragma once

#include <QString>

// The program's version text, as the application reports it and as the built-in content that
// the build writes records it.
inline constexpr char RotavistaVersion[] = "4.0beta";

// "Rotavista 4.0beta": the product and its version, as the program reports it and as every
// output and the cloud client's requests name it.
inline QString productVersionString()
{
    return QStringLiteral("Rotavista ") + QLatin1String(RotavistaVersion);
}
