#include "app/wzmessagehandlers.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// A fatal message ends the process: it reaches the terminal whatever else is logged, so that
// the user learns why.
[[noreturn]] void endWithFatal(const QString &message)
{
    std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::abort();
}

} // namespace

void quietMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        endWithFatal(message);
}

void logFileMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const char *prefix = nullptr;
    switch (type) {
    case QtDebugMsg:
        prefix = "Debug: ";
        break;
    case QtWarningMsg:
        prefix = "Warning: ";
        break;
    case QtCriticalMsg:
        prefix = "Critical: ";
        break;
    case QtFatalMsg:
        prefix = "Fatal: ";
        break;
    case QtInfoMsg:
        return;
    }
    // Opened and closed for each message, so that the file is complete whenever the process ends.
    // file-gate: the program's own log file, asked for by the user on the command line
    QFile file(QStringLiteral("./rotavista.log"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(prefix);
        file.write(message.toUtf8());
        file.write("\n");
        file.close();
    }
    if (type == QtFatalMsg)
        endWithFatal(message);
}
