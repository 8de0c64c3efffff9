#pragma once

// Texts a stranger sends (tests/fixtures/hostile-text/vectors.txt: one a line, "#" lines name the
// kinds) and the canary that sees whether showing one opened what it names: a pipe in place of the
// file, which a reader opens at once, gets nothing from and leaves, so that a fault shows as an
// opening the test sees rather than a program held for ever.
#include "support/fileopenwatch.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HostileText {

struct Vector
{
    QString kind; // the comment above it
    QString text; // with its placeholders
};

inline QList<Vector> vectors()
{
    QList<Vector> found;
    QFile file(QStringLiteral(RTV_FIXTURES_DIR "/hostile-text/vectors.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return found;
    QString kind;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(u'#'))
            kind = text.mid(1).remove(u'-').trimmed();
        else if (!text.trimmed().isEmpty())
            found.append({kind, text});
    }
    return found;
}

// The vector a place gets in a run of a table of places: over as many runs as there are vectors
// each place gets every vector once, and the places of one run get different ones where they can.
inline const Vector &vectorOfRun(const QList<Vector> &vectors, int run, int place)
{
    return vectors.at((run + place) % vectors.size());
}

// The vector with its placeholders filled: the file it names, an address (by default one nobody
// answers; a test that listens gives its own), a mark no window runs.
inline QString filled(const QString &vector, const QString &file,
                      const QString &url = QStringLiteral("http://127.0.0.1:9/hostile.png"))
{
    return QString(vector)
        .replace(QLatin1String("@FILE@"), file)
        .replace(QLatin1String("@URL@"), url)
        .replace(QLatin1String("@MARK@"), QLatin1String("window.__hostile=7"));
}

// The places of a reader's table that no generator can say: the guard of a property test, which
// fails on a new field until a fake peer can hand it over.
template <typename Generators>
QStringList placesWithoutGenerator(const QStringList &places, const Generators &generators)
{
    QStringList missing;
    for (const QString &place : places) {
        if (!generators.contains(place))
            missing << place;
    }
    return missing;
}

// One row a vector, "run": together the runs give every place of a table every vector.
inline void addRunRows()
{
    QTest::addColumn<int>("run");
    const QList<Vector> all = vectors();
    for (int run = 0; run < all.size(); ++run)
        QTest::addRow("%d %s", run, qPrintable(all.at(run).kind)) << run;
}

// What each place of a table is given in a run, filled with the canary's file and the address.
inline QMap<QString, QString> givenInRun(const QStringList &places, int run, const QString &file, const QString &url)
{
    const QList<Vector> all = vectors();
    QMap<QString, QString> given;
    for (int place = 0; place < places.size(); ++place)
        given.insert(places.at(place), filled(vectorOfRun(all, run, place).text, file, url));
    return given;
}

// A failure's message with what every place was given, so that a run can be told again.
inline QByteArray failureGiven(const QString &what, const QMap<QString, QString> &given)
{
    QStringList said;
    for (auto text = given.begin(); text != given.end(); ++text)
        said << text.key() + QStringLiteral(": ") + text.value();
    return QStringLiteral("%1\ngiven: %2").arg(what, said.join(u'\n')).toLocal8Bit();
}

// The texts of the labels below the windows that show one of the given texts as anything but
// plain text.
inline QStringList shownAsRichText(const QWidgetList &windows, const QStringList &given)
{
    QStringList rich;
    for (const QWidget *window : windows) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            const bool showsOne = std::any_of(given.begin(), given.end(),
                                              [label](const QString &text) { return label->text().contains(text); });
            if (showsOne && label->textFormat() != Qt::PlainText)
                rich << label->text();
        }
    }
    return rich;
}

// Asks every widget in sight for its tool tip, as the user's pointer resting on it does.
inline void askEveryToolTip()
{
    // A widget may go while another is asked (a tip's label, a panel rebuilt).
    QList<QPointer<QWidget>> widgets;
    for (QWidget *widget : QApplication::allWidgets())
        widgets.append(widget);
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        if (!widget || !widget->isVisible() || widget->objectName() == QLatin1String("qtooltip_label"))
            continue;
        const QPoint at = widget->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
    }
    QToolTip::hideText();
}

// A pipe whose every opening the test sees. A writer waits behind it and closes at once, so that a
// reader neither waits for a writer nor finds anything to read.
class FifoCanary
{
public:
    explicit FifoCanary(const QString &path)
        : m_path(path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return;
        m_watch = std::make_unique<FileOpenWatch>(path);
        m_writer = std::thread([this] {
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            while (!m_released) {
                const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_WRONLY);
                if (descriptor < 0)
                    return;
                ::close(descriptor);
            }
        });
    }
    ~FifoCanary() { release(); }
    FifoCanary(const FifoCanary &) = delete;
    FifoCanary &operator=(const FifoCanary &) = delete;

    QString path() const { return m_path; }
    bool isValid() const { return m_writer.joinable() && m_watch && m_watch->isWatching(); }
    // Whether anything opened the pipe since the canary was made: the kernel tells as the opening
    // returns, before the reader goes on.
    bool opened() { return m_watch && m_watch->opened(); }

private:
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

    QString m_path;
    std::unique_ptr<FileOpenWatch> m_watch;
    std::atomic<bool> m_released{false};
    std::thread m_writer;
};

} // namespace HostileText
