#pragma once

#include <QObject>
#include <QString>

class RtvConfigObject;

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
};

// Evaluates a file-name expression such as "'image_' + fill(column,3,'0') + '.jpg'" for one
// grid cell. The script sees only the cell's coordinates, the grid's counts, the fill helpers
// and, with a configuration, the user-data texts. An expression that fails or runs longer than
// the watchdog allows gives an empty name and the reason in errorMessage; an error text never
// becomes a file name.
QString evaluateFileNameExpression(const QString &expression, int column, int row, int state, int anim, int columns,
                                   int rows, int states, int anims, const RtvConfigObject *config,
                                   QString *errorMessage = nullptr);

// How much processor time one evaluation may take before it is interrupted, in milliseconds.
constexpr int fileNameExpressionTimeoutMs = 500;
