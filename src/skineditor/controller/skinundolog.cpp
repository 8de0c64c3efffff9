/*
 * Builds one debug line piece by piece: the constructor opens a stream only when the category's
 * debug level is on, the field calls append to it, and destroying the optional stream sends the
 * finished line to Qt's message handler.
 */
#include "skineditor/controller/skinundolog.h"

Q_LOGGING_CATEGORY(lcSkinUndo, "rotavista.skinundo")

namespace {

QByteArray fieldLabel(const char *label)
{
    return QByteArrayLiteral(" | ") + label + QByteArrayLiteral(": ");
}

} // namespace

SkinUndoLog::SkinUndoLog(const char *function)
{
    if (!lcSkinUndo().isDebugEnabled())
        return;
    // The logger is a temporary, but the QDebug keeps its own stream, so later calls can extend
    // the line.
    m_line.emplace(QMessageLogger(nullptr, 0, nullptr, lcSkinUndo().categoryName()).debug());
    *m_line << "SkinUndoLog: " << function;
}

SkinUndoLog &SkinUndoLog::field(const char *label, const QString &text)
{
    if (m_line)
        *m_line << fieldLabel(label).constData() << text;
    return *this;
}

SkinUndoLog &SkinUndoLog::field(const char *label, qint64 number)
{
    if (m_line)
        *m_line << fieldLabel(label).constData() << number;
    return *this;
}
