#pragma once

#include <QtGlobal>

// Discards every message; a fatal one aborts the process.
void quietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// Appends each message to "rotavista.log" in the working directory (information messages
// excepted); a fatal one aborts after it is written.
void logFileMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
