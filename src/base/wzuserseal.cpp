#include "base/wzuserseal.h"

#include "base/wzsystemutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

constexpr qsizetype userKeyBytes = 32;

QString keyText(const char *text)
{
    return QCoreApplication::translate("WzWriteJournal", text);
}

struct UserKey
{
    QByteArray bytes;
    QString problem;
};

// The key in the file; empty with the reason when it cannot be read.
QByteArray readUserKey(const QString &path, QString *problem)
{
    // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
    QFile file(path);
    // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
    if (!QFileInfo(path).isFile()) {
        *problem = keyText("the key '%1' is not a file").arg(QDir::toNativeSeparators(path));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = keyText("the key '%1' cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return {};
    }
    const QByteArray key = file.read(userKeyBytes + 1);
    if (key.size() != userKeyBytes) {
        *problem = keyText("the key '%1' is damaged").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return key;
}

// Made once and put in place whole, so that processes that start together agree on it.
const UserKey &userKey()
{
    static const UserKey key = []() -> UserKey {
        QByteArray made(userKeyBytes, Qt::Uninitialized);
        QRandomGenerator::system()->generate(made.begin(), made.end());
        // The program's own data folder: no other program's file goes by the key's name there.
        QDir folder;
        folder.setPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        if (folder.path().isEmpty())
            return {made, keyText("the system names no folder to keep the key in")};
        const QString path = folder.filePath(QStringLiteral("seal.key"));
        QString problem;
        // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
        // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            const QByteArray kept = readUserKey(path, &problem);
            return kept.isEmpty() ? UserKey{made, problem} : UserKey{kept, {}};
        }
        // What earlier versions sealed with the key they kept in the shared data folder stays
        // theirs: that key moves here.
        if (const QString earlier = appDataDir().filePath(QStringLiteral("journal.key"));
            // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
            // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
            !appDataDir().path().isEmpty() && QFileInfo(earlier).isFile() && !QFileInfo(earlier).isSymLink()) {
            QString unreadable;
            if (const QByteArray kept = readUserKey(earlier, &unreadable); !kept.isEmpty())
                made = kept;
        }
        // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
        QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
        // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
        if (!QDir().mkpath(folder.path()) || !file.open() || file.write(made) != made.size() || !file.flush())
            return {made, keyText("the key '%1' could not be made").arg(QDir::toNativeSeparators(path))};
        // Whichever process links its key first, the others read that one.
        // file-gate: the user's own key in the program's data folder, owner only, that seals the program's records
        if (::link(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
            return {made, {}};
        const QByteArray kept = readUserKey(path, &problem);
        return kept.isEmpty() ? UserKey{made, problem} : UserKey{kept, {}};
    }();
    return key;
}

} // namespace

namespace WzUserSeal {

QByteArray of(const QByteArray &data, int hexDigits)
{
    // HMAC-SHA-256, the keyed seal the records on disk already carry: another would read every one
    // of them as tampered with.
    return QMessageAuthenticationCode::hash(data, userKey().bytes, QCryptographicHash::Sha256).toHex().left(hexDigits);
}

QString problem()
{
    return userKey().problem;
}

} // namespace WzUserSeal
