#pragma once
// Files and packages for the server tests. The packages are written with QuaZip, another writer
// than the program's.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <zlib.h>

inline void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Entries are deflated, but those named in stored, which are kept as they are.
inline void writePackage(const QString &path, const QMap<QString, QByteArray> &entries, const QStringList &stored = {})
{
    QuaZip zip(path);
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QuaZipFile file(&zip);
        QVERIFY(file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key()), nullptr, 0,
                          stored.contains(it.key()) ? 0 : Z_DEFLATED));
        file.write(it.value());
        file.close();
    }
    zip.close();
}
