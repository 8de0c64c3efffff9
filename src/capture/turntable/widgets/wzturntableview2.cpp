/*
 * Draws a polar picture of a capture: rings of dots for the grid, a marker for the table and a
 * percentage in the centre. The slots keep nothing of the position they are told; they ask for a
 * repaint, and paintEvent then fetches the table's and the download's positions afresh through the
 * project's sequence. Where the sequence cannot answer, both fall back to m_ownPosition, which
 * updateRowsColumns sizes from the project, so that the grid can be drawn without a running
 * capture.
 */
#include "capture/turntable/widgets/wzturntableview2.h"

#include "capture/turntable/wzturntablecontrol.h"
#include "capture/turntable/wzturntablesequence.h"
#include "project/wzobjectproject.h"
#include "widgets/controls/wzdarktheme.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr int viewSize = 200;
constexpr int markerDiameter = 10;
constexpr int dotDiameter = 4;
constexpr int currentDotDiameter = 6;
const QColor markerColour(128, 128, 128);
const QColor doneColour(0, 255, 0);
const QColor doneInRowColour(115, 179, 51);
const QColor currentColour(235, 89, 0);
const QColor pendingInRowColour(128, 128, 128);
constexpr int progressFontPoints = 16;

} // namespace

// The theme is read once, here; a view that already exists keeps its text and dot colours when the
// theme changes.
WzTurnTableView2::WzTurnTableView2(const QSharedPointer<WzObjectProject> &project, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_darkTheme(darkThemeEnabled())
{
    setFixedSize(viewSize, viewSize);
    updateRowsColumns();
}

void WzTurnTableView2::currentImageChanged(int, int, int)
{
    update();
}

void WzTurnTableView2::currentTableChanged(int, int, int)
{
    update();
}

void WzTurnTableView2::updateRowsColumns()
{
    // The view holds the project weakly, so it may be gone by now; the last known size then stays.
    if (const QSharedPointer<WzObjectProject> project = m_project.toStrongRef())
        m_ownPosition.setSize(project->columns(), project->rows(), project->states());
    update();
}

// The reference leads into the sequence's table or to m_ownPosition, so callers use it at once and
// do not keep it.
const WzTurntablePosition &WzTurnTableView2::tablePosition() const
{
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_project.toStrongRef());
    if (sequence && sequence->table())
        return *sequence->table()->position();
    return m_ownPosition;
}

const WzTurntablePosition &WzTurnTableView2::downloadPosition() const
{
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_project.toStrongRef());
    if (sequence && sequence->currentState() != WzTurntableSequence::Unknown)
        return sequence->downloadPosition();
    return m_ownPosition;
}

// Row 0 is the outermost ring and column 0 points up, with columns running clockwise. In the 200
// pixel view r is 100: with 2 rows, row 0 gets radius 90 and row 1 gets 67.5, and column 1 of 4 in
// row 0 lies at (190, 100). The radius stays above 0.45 r, which leaves the middle free for the
// text.
QPointF WzTurnTableView2::dotCentre(int row, int column, int rows, int columns) const
{
    const int w2 = width() / 2;
    const int h2 = height() / 2;
    const int r = std::min(w2, h2);
    const double radius = ((rows - row) * 0.5 / rows + 0.5) * 0.9 * r;
    const double angle = column * 2 * M_PI / columns;
    return {w2 + std::sin(angle) * radius, h2 - std::cos(angle) * radius};
}

void WzTurnTableView2::drawDot(QPainter &painter, const QPointF &centre, int diameter, const QColor &colour) const
{
    painter.setPen(colour);
    painter.setBrush(colour);
    // Rounded half away from zero, as std::lround does.
    painter.drawEllipse(int(std::lround(centre.x() - diameter / 2.0)), int(std::lround(centre.y() - diameter / 2.0)),
                        diameter, diameter);
}

QString WzTurnTableView2::progressText() const
{
    const WzTurntablePosition &table = tablePosition();
    const WzTurntablePosition &download = downloadPosition();
    // Table moves and downloads count alike, and the factor 0.01 makes the later quotient a
    // percentage. Two grids of 20 give 0.4; table index 5 with 3 downloaded gives 8 / 0.4, shown
    // as "20.0 %".
    const double total =
        (table.states * table.columns * table.rows + download.states * download.columns * download.rows) * 0.01;
    if (total <= 0)
        return QString();
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_project.toStrongRef());
    double value = 100;
    if (!sequence || sequence->currentState() != WzTurntableSequence::Finished) {
        // A download index of -1 counts as the whole grid.
        const int downloaded =
            download.index() == -1 ? download.states * download.columns * download.rows : download.index();
        value = (table.index() + downloaded) / total;
    }
    return QStringLiteral("%1 %").arg(value, 0, 'f', 1);
}

void WzTurnTableView2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const WzTurntablePosition &table = tablePosition();
    const WzTurntablePosition &download = downloadPosition();
    // Drawn before the dots, so that the dot of the same cell stays visible on top of the marker.
    if (table.rows > 0 && table.columns > 0)
        drawDot(painter, dotCentre(table.row, table.column, table.rows, table.columns), markerDiameter, markerColour);
    const QColor themeColour = m_darkTheme ? Qt::white : Qt::black;
    for (int i = 0; i < download.rows; ++i) {
        for (int j = 0; j < download.columns; ++j) {
            QColor colour = pendingInRowColour;
            int diameter = dotDiameter;
            // The order of the tests matters. With the download at row 1, column 3, state 0, row 0
            // is done, columns 0 to 2 of row 1 are done in the row, column 3 is the larger current
            // dot, later columns are grey and row 2 has the theme colour. Above state 0 every dot
            // is done.
            if (i < download.row || download.state > 0) {
                colour = doneColour;
            } else if (i > download.row) {
                colour = themeColour;
            } else if (j < download.column) {
                colour = doneInRowColour;
            } else if (j == download.column) {
                colour = currentColour;
                diameter = currentDotDiameter;
            }
            drawDot(painter, dotCentre(i, j, download.rows, download.columns), diameter, colour);
        }
    }
    const QString text = progressText();
    if (text.isEmpty())
        return;
    QFont font(QStringLiteral("helvetica"), progressFontPoints, QFont::Normal);
    painter.setFont(font);
    painter.setPen(themeColour);
    painter.drawText(rect(), Qt::AlignCenter, text);
}
