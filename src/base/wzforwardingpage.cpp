#include "base/wzforwardingpage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String pagePrefix("rotavista-open-");
// Long enough for a browser that starts from cold to read its page.
constexpr qint64 pageLifetimeMs = 5 * 60 * 1000;

// The user's runtime folder, when it is the user's alone.
QString privateFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat status
    {
    };
    // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a tokened
    // address
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::getuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
}

// The pages this run made, removed when it ends: what they forward to is a server of this run.
struct OwnPages
{
    QMutex lock;
    QList<QByteArray> paths;
    ~OwnPages()
    {
        for (const QByteArray &path : std::as_const(paths))
            // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a
            // tokened address
            ::unlink(path.constData());
    }
};

OwnPages &ownPages()
{
    static OwnPages pages;
    return pages;
}

// The run that made a page, by its name ("rotavista-open-<process>-<random>.html"); 0 when the
// name does not say.
qint64 makerOf(const QString &name)
{
    const QStringList parts = name.mid(pagePrefix.size()).split(QLatin1Char('-'));
    bool ok = false;
    const qint64 process = parts.size() == 2 ? parts.first().toLongLong(&ok) : 0;
    return ok ? process : 0;
}

// Removes the pages of runs that ended (killed before they could remove their own), and those older
// than a browser needs to read its page.
void removeOldPages(const QString &folder)
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addMSecs(-pageLifetimeMs);
    const QFileInfoList pages =
        // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a
        // tokened address
        QDir(folder).entryInfoList({pagePrefix + QLatin1String("*.html")}, QDir::Files | QDir::NoSymLinks);
    const qint64 self = QCoreApplication::applicationPid();
    for (const QFileInfo &page : pages) {
        const qint64 maker = makerOf(page.completeBaseName());
        const bool makerEnded = maker > 0 && maker != self && ::kill(pid_t(maker), 0) != 0 && errno == ESRCH;
        // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a
        // tokened address
        if (makerEnded || page.lastModified().toUTC() < oldest)
            // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a
            // tokened address
            QFile::remove(page.absoluteFilePath());
    }
}

QByteArray pageText(const QUrl &target)
{
    const QByteArray address = QString::fromLatin1(target.toEncoded(QUrl::FullyEncoded)).toHtmlEscaped().toUtf8();
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
           "<meta name=\"referrer\" content=\"no-referrer\">\n"
           "<meta http-equiv=\"refresh\" content=\"0;url="
           + address
           + "\">\n"
             "<title>Rotavista</title></head>\n"
             "<body><a href=\""
           + address + "\">" + address + "</a></body></html>\n";
}

// Writes the whole page into a new file of its own, readable by the user only.
bool writeNew(const QString &path, const QByteArray &text)
{
    // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a tokened
    // address
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool complete = ::close(descriptor) == 0 && written == text.size();
    if (!complete)
        // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a
        // tokened address
        ::unlink(QFile::encodeName(path).constData());
    return complete;
}

} // namespace

namespace WzForwardingPage {

bool isOwnServerAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl create(const QUrl &target)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    removeOldPages(folder);
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    const QByteArray name = QByteArray(reinterpret_cast<const char *>(bits), sizeof bits).toHex();
    const QString path = folder + QLatin1Char('/') + pagePrefix + QString::number(QCoreApplication::applicationPid())
                         + QLatin1Char('-') + QString::fromLatin1(name) + QLatin1String(".html");
    OwnPages &own = ownPages();
    QMutexLocker locked(&own.lock);
    if (!writeNew(path, pageText(target)))
        return {};
    own.paths << QFile::encodeName(path);
    // file-gate: the program's own private page in the user's runtime folder, which forwards the browser to a tokened
    // address
    return QUrl::fromLocalFile(path);
}

} // namespace WzForwardingPage
