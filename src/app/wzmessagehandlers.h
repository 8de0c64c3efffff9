#pragma once

#include <QtGlobal>

// Discards every message but a fatal one, which is written to standard error before the
// process aborts: the user learns why the program ended.
void quietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// Appends each message to "rotavista.log" in the working directory (information messages
// excepted); a fatal one also goes to standard error, and the process aborts.
void logFileMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
