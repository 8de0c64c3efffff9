#include "widgets/wzsoundfile.h"

QStringList WzSoundFile::extensions()
{
    return {QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("ac3")};
}

QString WzSoundFile::wildcards()
{
    return QStringLiteral("*.") + extensions().join(QStringLiteral(" *."));
}

QString WzSoundFile::fileFilter()
{
    return tr("Sound Files (%1)").arg(wildcards(), 0, QLatin1Char(' ')) + QStringLiteral(";; All Files(*.*)");
}
