#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <memory>

class RtvConfigObject;
class WzScriptWatchdog;

// The fill helpers that file-name expressions may call: "fill" and "lfill" pad on the left,
// "rfill" on the right.
class WzJsHelperFunctions : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QString scriptRFill(QString s, int l, QString p) const;
    Q_INVOKABLE QString scriptRFill(QString s, int l) const { return scriptRFill(s, l, QString()); }
    Q_INVOKABLE QString scriptRFill(QString s) const { return scriptRFill(s, 0, QString()); }
    Q_INVOKABLE QString scriptLFill(QString s, int l, QString p) const;
    Q_INVOKABLE QString scriptLFill(QString s, int l) const { return scriptLFill(s, l, QString()); }
    Q_INVOKABLE QString scriptLFill(QString s) const { return scriptLFill(s, 0, QString()); }

private:
    // A length beyond what a file name can hold ends the script with an error.
    QString filled(const QString &s, int l, const QString &p, bool left) const;
};

// Evaluates a file-name expression such as "'image_' + fill(column,3,'0') + '.jpg'" for one
// grid cell. The script sees only the cell's coordinates, the grid's counts, the fill helpers
// and, with a configuration, the user-data texts. An expression that fails, that runs longer or
// takes more memory than the watchdog allows, or whose name is longer than any path gives an
// empty name and the reason in errorMessage; an error text never becomes a file name.
QString evaluateFileNameExpression(const QString &expression, int column, int row, int state, int anim, int columns,
                                   int rows, int states, int anims, const RtvConfigObject *config,
                                   QString *errorMessage = nullptr);

// A file-name expression ready for the cells of one grid: one engine and one watchdog for all of
// them, the expression compiled once. Each evaluation starts from the same globals (what one cell
// leaves behind is removed before the next) and has the watchdog's limits to itself.
class WzFileNameExpression
{
public:
    // The counts and, with a configuration, the user-data texts are the expression's globals.
    WzFileNameExpression(const QString &expression, int columns, int rows, int states, int anims,
                         const RtvConfigObject *config);
    ~WzFileNameExpression();
    WzFileNameExpression(const WzFileNameExpression &) = delete;
    WzFileNameExpression &operator=(const WzFileNameExpression &) = delete;

    // The name of one cell, as evaluateFileNameExpression gives it.
    QString evaluate(int column, int row, int state, int anim, QString *errorMessage = nullptr);

private:
    QString m_expression;
    QJSEngine m_engine;
    // Held for the whole pass: the engine keeps script values of C++ in pages that it would
    // otherwise map and unmap again for every cell.
    QJSValue m_global;
    QJSValue m_cellFunction; // the compiled expression, when the text is one
    std::unique_ptr<WzScriptWatchdog> m_watchdog;
};

// How much processor time one evaluation may take before it is interrupted, in milliseconds,
// and by how much it may grow the process.
constexpr int fileNameExpressionTimeoutMs = 500;
constexpr qint64 fileNameExpressionMemoryBytes = qint64(256) << 20;
// The longest name an expression may give, and the longest the fill helpers pad to: a path
// of the system is at most 4096 bytes.
constexpr qsizetype maxFileNameExpressionLength = 4096;
