/*
 * Turns an opened file into its whole bytes or a refusal without bytes, testing the size first and
 * capping the read as well.
 */
#include "base/wzcappedread.h"

#include "base/wzfilegate.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tooLarge(const QString &path, qint64 maxBytes)
{
    const QString name = QDir::toNativeSeparators(path);
    // From 1048576 bytes up the limit is shown in whole megabytes, rounded down: 1572864 reads as
    // 1 MB, while 1048575 is shown in bytes.
    if (maxBytes >= (qint64(1) << 20))
        return QCoreApplication::translate("WzCappedRead", "The file '%1' is larger than %L2 MB.")
            .arg(name)
            .arg(maxBytes >> 20);
    return QCoreApplication::translate("WzCappedRead", "The file '%1' is larger than %L2 bytes.")
        .arg(name)
        .arg(maxBytes);
}

QString unreadable(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("WzCappedRead", "The file '%1' cannot be read: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

WzCappedRead readCapped(WzGatedFile &file, WzReadCap cap)
{
    const qint64 maxBytes = cap.maxBytes();
    if (!file.isOpen())
        return {{}, unreadable(file.path(), file.reason())};
    if (file.size() > maxBytes)
        return {{}, tooLarge(file.path(), maxBytes)};
    bool complete = false;
    QByteArray bytes = file.read(maxBytes, &complete);
    if (complete)
        return {bytes, {}};
    // An incomplete read with a system error is told as that error; only one without it counts as
    // too large.
    if (file.error() != 0)
        return {{}, unreadable(file.path(), qt_error_string(file.error()))};
    // It grew since it was opened.
    return {{}, tooLarge(file.path(), maxBytes)};
}
