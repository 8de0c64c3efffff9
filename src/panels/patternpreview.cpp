/*
 * Evaluates the pattern for selected grid cells and joins the names into HTML rows.
 */
#include "panels/patternpreview.h"

#include "project/wzfilenameexpression.h"

#include <QCoreApplication>

QString patternPreviewTable(const QString &pattern, int columns, int rows, int states, const RtvConfigObject *config)
{
    // A free function has no tr(), so captions are looked up in the context of
    // ProjectPropertiesWidget.
    auto tr = [](const char *text) { return QCoreApplication::translate("ProjectPropertiesWidget", text); };
    auto tableRow = [&](const QString &caption, int column, int row, int state) {
        const QString name =
            evaluateFileNameExpression(pattern, column, row, state, 0, columns, rows, states, 1, config);
        // Both texts go into one arg() call, so a %1 or %2 inside them is not replaced again.
        return QStringLiteral("<tr><td>%1</td>\n<td><b>%2</b></td>\n</tr>")
            .arg(caption.toHtmlEscaped(), name.toHtmlEscaped());
    };
    // Indices count from 0: 36 columns, 1 row and 2 states list columns 0 and 35, then column 35
    // with state 1.
    const int c = columns - 1;
    const int r = rows - 1;
    QString html = QStringLiteral("<table>");
    html += tableRow(tr("Column %1, Row %2:").arg(0).arg(0), 0, 0, 0);
    if (columns > 1)
        html += tableRow(tr("Column %1, Row %2:").arg(c).arg(0), c, 0, 0);
    if (rows > 1)
        html += tableRow(tr("Column %1, Row %2:").arg(c).arg(r), c, r, 0);
    if (states > 1)
        html += tableRow(tr("Column %1, Row %2, State %3:").arg(c).arg(r).arg(states - 1), c, r, states - 1);
    return html + QStringLiteral("</table>");
}
