#pragma once

// Received projects made small by the test: a folder with three photographs and one HTML5 output,
// whose project file names what a stranger's might (a page or player file elsewhere, a template of
// its own, hotspot files from anywhere, a translation table pointing away); beside them the files
// such a project reaches for (secrets above its folder, hidden files, pipes, links). Each test
// states only what its project names.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Hostile {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).path());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

inline bool makePipe(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The bytes of a small PNG picture.
inline QByteArray pngBytes(const QColor &color = Qt::red)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A point hotspot of the project's first photograph: its link (type and file or address) and,
// when given, its own picture.
inline QString pointHotspot(const QString &id, const QString &linkType, const QString &url,
                            const QString &customImage = QString())
{
    const QString picture = customImage.isEmpty() ? QString()
                                                  : QStringLiteral("<customimage>%1</customimage><width>20</width>"
                                                                   "<height>20</height>")
                                                        .arg(customImage.toHtmlEscaped());
    return QStringLiteral("<hotspot><id>%1</id><title>%1</title><linktype>%2</linktype><url>%3</url><type>point</type>"
                          "%4<pointitem><column>0</column><row>0</row><state>0</state><xpos>40</xpos><ypos>30</ypos>"
                          "</pointitem></hotspot>")
        .arg(id, linkType, url.toHtmlEscaped(), picture);
}

// A project folder as a stranger sends it. What the project names is set before write().
struct Project
{
    explicit Project(const QString &projectFolder)
        : folder(projectFolder)
    {
    }

    QString folder;
    QString page = QStringLiteral("output/index.html");
    QString playerFile = QStringLiteral("output/object.xml");
    // The code of a page template of the project's own ("$d/t.wzt"); none when empty.
    QString templateCode;
    // The page text the template writes after its code.
    QString templateText = QStringLiteral("<html></html>");
    QString skinFile;
    // Hotspot elements (pointHotspot).
    QStringList hotspots;
    // More elements of the project's settings (a translations folder).
    QString settings;

    QString path(const QString &relative) const { return QDir(folder).filePath(relative); }

    bool write() const
    {
        QString images;
        for (int column = 0; column < 3; ++column) {
            const QString name = QStringLiteral("img_%1.png").arg(column);
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(column * 100, 200, 200));
            if (!QDir().mkpath(folder) || !image.save(path(name)))
                return false;
            images += QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>%2</filename></image>")
                          .arg(column)
                          .arg(name);
        }
        QString pageTemplate;
        if (!templateCode.isEmpty()) {
            if (!writeFile(path(QStringLiteral("t.wzt")),
                           (QStringLiteral("<?wzs ") + templateCode + QStringLiteral(" ?>") + templateText).toUtf8()))
                return false;
            pageTemplate = QStringLiteral("<template>$d/t.wzt</template>");
        }
        const QString skin =
            skinFile.isEmpty() ? QString() : QStringLiteral("<skinfile>%1</skinfile>").arg(skinFile.toHtmlEscaped());
        return writeFile(
            path(QStringLiteral("object.rtvx")),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig rev=\"20533\" "
                           "version=\"4.0beta\"><object><input><images>%1</images><columns>3</columns><rows>1</rows>"
                           "<states>1</states><animations>1</animations></input><projectsettings>%6"
                           "</projectsettings><hotspots>%5</hotspots><output><htmlcss><filename>%2</filename>"
                           "<leveltileenabled>0</leveltileenabled>%4<html><filename>%3</filename>%7</html>"
                           "</htmlcss></output></object></rotavistaconfig>\n")
                .arg(images, playerFile.toHtmlEscaped(), page.toHtmlEscaped(), skin, hotspots.join(QString()), settings,
                     pageTemplate)
                .toUtf8());
    }
};

// A pipe with a writer behind it that hands a picture to whoever opens it to read, and then ends
// it: what reads the pipe gets the picture, and nothing waits for ever. A reader that opens it
// without waiting and leaves it unread gets nothing. The test releases the writer at its end.
class PictureBehindPipe
{
public:
    explicit PictureBehindPipe(const QString &path)
        : m_path(path)
    {
        if (!makePipe(path))
            return;
        m_writer = std::thread([this] {
            // A reader that has gone already is no reason to end the test program.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_WRONLY);
            if (descriptor < 0)
                return;
            if (!m_released) {
                const QByteArray picture = pngBytes();
                (void)!::write(descriptor, picture.constData(), size_t(picture.size()));
            }
            ::close(descriptor);
        });
    }
    ~PictureBehindPipe() { release(); }
    PictureBehindPipe(const PictureBehindPipe &) = delete;
    PictureBehindPipe &operator=(const PictureBehindPipe &) = delete;

    bool isValid() const { return m_writer.joinable(); }

    // Ends the writer where nobody came to read.
    void release()
    {
        if (!m_writer.joinable())
            return;
        m_released = true;
        const int reader = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }

private:
    QString m_path;
    std::atomic<bool> m_released{false};
    std::thread m_writer;
};

} // namespace Hostile
