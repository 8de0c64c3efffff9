#pragma once

// One run of a test that gives received texts the hostile vectors: the traps a text may name (a
// pipe where it names a file, a server where it names an address, in a folder of the run's own),
// what each place of the readers' table is given, and the look once the window has shown them.
#include "support/hostiletext.h"
#include "support/listeningserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace HostileText {

class Run
{
public:
    Run(const QStringList &places, int run)
        : m_canary(m_folder.filePath(QStringLiteral("canary")))
        , m_given(givenInRun(places, run, m_canary.path(),
                             QStringLiteral("http://127.0.0.1:%1/hostile.png").arg(m_listener.serverPort())))
    {
    }

    bool isValid() { return m_folder.isValid() && m_canary.isValid() && m_listener.isListening(); }
    // A folder of the run's own, beside the pipe.
    QString folder() const { return m_folder.path(); }
    const QMap<QString, QString> &given() const { return m_given; }
    // A failure's message with what every place was given, so that the run can be told again.
    QByteArray failure(const QString &what) const { return failureGiven(what, m_given); }

    // What went wrong once the widgets drawn have drawn and every widget in sight was asked for its
    // tool tip: a given text in a label below the windows that is not plain text, or the pipe
    // opened. Empty when nothing did.
    QByteArray shown(const QWidgetList &drawn, const QWidgetList &windows)
    {
        QCoreApplication::processEvents();
        for (QWidget *widget : drawn)
            widget->grab();
        askEveryToolTip();
        if (!shownAsRichText(windows, m_given.values()).isEmpty())
            return failure(QStringLiteral("shown as rich text"));
        if (m_canary.opened())
            return failure(QStringLiteral("a text opened what it names"));
        return {};
    }
    // Whether a text made anything reach the server; empty when nothing did.
    QByteArray reachedServer()
    {
        return m_listener.connectionsBeforeOurs() == 0 ? QByteArray()
                                                       : failure(QStringLiteral("a text reached the listener"));
    }

private:
    QTemporaryDir m_folder;
    FifoCanary m_canary;
    ListeningServer m_listener;
    QMap<QString, QString> m_given;
};

} // namespace HostileText
