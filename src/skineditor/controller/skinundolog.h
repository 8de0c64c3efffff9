#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#include <optional>

// The trace of the skin undo commands: one "SkinUndoLog: " line when a command is made,
// redone and undone, which the application's log file keeps when it runs with "debug".
Q_DECLARE_LOGGING_CATEGORY(lcSkinUndo)

// One trace line: the function, then " | Label: value" per field; written when the line
// goes out of scope.
class SkinUndoLog
{
public:
    explicit SkinUndoLog(const char *function);

    SkinUndoLog &field(const char *label, const QString &text);
    SkinUndoLog &field(const char *label, qint64 number);

private:
    std::optional<QDebug> m_line;
};
