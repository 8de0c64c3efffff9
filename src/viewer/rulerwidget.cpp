/*
 * Draws a ruler with guide lines beside a picture and lets the user add, drag, edit and delete
 * guides. Coordinates run from m_min to m_max with 0 at the picture's centre; toWidget and
 * toCoordinate convert them to and from widget pixels. The ruler owns the records in m_guides,
 * which loadGuides fills from the project and, for global guides, from QSettings. Changes are not
 * stored here: they go out as signals, and the receiver may reload the list while a signal is
 * still being handled, so records must not be used after one without care. The edit dialog hands
 * its result back to the ruler in the same way.
 */
#include "viewer/rulerwidget.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "widgets/controls/wzdarktheme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString unitKeyword(int unit)
{
    return unit == 1 ? QStringLiteral("percent") : QStringLiteral("pixels");
}

QString settingsKeyFor(Qt::Orientation rulerOrientation)
{
    // The horizontal ruler carries vertical guides and the other way round.
    return rulerOrientation == Qt::Horizontal ? QStringLiteral("imageprocessing/guidesvert")
                                              : QStringLiteral("imageprocessing/guideshor");
}

} // namespace

// A vertical, mirrored, unlocked guide "{x}" at 12.5 percent becomes "{x}/0/12.50/percent/1/0".
// Entries are later joined by "|", so an id may contain neither "/" nor "|".
QString guideToGlobalString(const WzGuide &guide)
{
    return QStringList{guide.id,
                       guide.orientation == Qt::Horizontal ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(guide.position, 'f', 2),
                       unitKeyword(guide.unit),
                       guide.mirrored ? QStringLiteral("1") : QStringLiteral("0"),
                       guide.locked ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QLatin1Char('/'));
}

WzGuide guideFromGlobalString(const QString &entry)
{
    const QStringList fields = entry.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // Missing fields read as empty, so a short entry still gives a guide: "{x}/1" is horizontal,
    // at 0 pixels, neither mirrored nor locked.
    auto field = [&](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    WzGuide guide;
    guide.id = field(0);
    guide.orientation = field(1) == QLatin1String("1") ? Qt::Horizontal : Qt::Vertical;
    guide.position = field(2).toDouble();
    guide.unit = field(3) == QLatin1String("percent") ? 1 : 0;
    guide.mirrored = field(4) == QLatin1String("1") ? 1 : 0;
    guide.locked = field(5) == QLatin1String("1");
    guide.global = true;
    return guide;
}

RulerWidget::RulerWidget(const WzObjectProjectSPtr &project, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_orientation(orientation)
{
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over a guide.
    setMouseTracking(true);
    if (orientation == Qt::Horizontal)
        setFixedHeight(17);
    else
        setFixedWidth(17);
    if (project)
        m_cropRect = project->cropRect(WzImageSPtr());
    updateExtent();
}

RulerWidget::~RulerWidget()
{
    // Emits signalGuideRemoved for the remaining guides; connections still hold here, as the
    // QObject base is destroyed later.
    clearGuides();
}

QSize RulerWidget::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(100, 17) : QSize(17, 100);
}

void RulerWidget::clearGuides()
{
    // The dragged guide points into the list and would dangle after the loop.
    m_draggedGuide = nullptr;
    m_dragging = false;
    // The list is emptied before the first signal, so a slot that looks at the ruler's guides or
    // reloads them meets no record about to be deleted.
    const QList<WzGuide *> guides = std::exchange(m_guides, {});
    for (WzGuide *guide : guides) {
        // Sent before the delete, so that a directly connected slot can still read the record.
        emit signalGuideRemoved(guide);
        delete guide;
    }
}

void RulerWidget::updateExtent()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !project->config())
        return;
    QRect rect = m_cropRect;
    if (!project->config()->imageProcessing()->crop()->enable())
        rect = QRect(QPoint(0, 0), project->imageSize(true));
    // No picture, or its size not read yet: nothing to span.
    m_extent = std::max(0, m_orientation == Qt::Horizontal ? rect.width() : rect.height());
    // The odd pixel goes to the upper end: an extent of 100 spans -50 to 50, one of 101 spans -50
    // to 51. The span m_max - m_min equals m_extent in either case.
    m_min = -(m_extent / 2);
    m_max = m_extent + m_min;
}

int RulerWidget::guideCoordinate(const WzGuide *guide) const
{
    // A percent position counts from the left or top edge, a pixel position from the centre. With
    // an extent of 1000, 25 percent is 250 - 500 = -250.
    if (guide->unit == 1)
        return int(m_extent * guide->position / 100) - m_extent / 2;
    return int(guide->position);
}

int RulerWidget::toWidget(double coordinate) const
{
    // Coordinate m_low lies on pixel m_offset. With low -500, zoom 0.5 and offset 10, coordinate
    // -300 lands on 200 * 0.5 + 10 = 110.
    return int((float(coordinate) - float(m_low)) * m_zoom + float(m_offset));
}

int RulerWidget::toCoordinate(int widgetPixel) const
{
    // Reverses toWidget: pixel 110 gives 100 / 0.5 - 500 = -300. The zoom must be above 0. Both
    // directions cut off fractions, so a round trip may be one off.
    return int(float(widgetPixel - m_offset) / m_zoom + float(m_low));
}

int RulerWidget::along(const QPointF &pos) const
{
    return toCoordinate(int(m_orientation == Qt::Horizontal ? pos.x() : pos.y()));
}

bool RulerWidget::lineUnder(const WzGuide *guide, int x) const
{
    // The reach is 8 pixels on screen at any zoom, turned into coordinates: 16 at zoom 0.5, 4 at
    // zoom 2.
    return std::abs(double(guideCoordinate(guide) - x)) < 8.0 / double(m_zoom);
}

bool RulerWidget::mirrorUnder(const WzGuide *guide, int x) const
{
    // The mirror line lies at the negated coordinate, since the centre is 0.
    return guide->mirrored && std::abs(double(-guideCoordinate(guide) - x)) < 8.0 / double(m_zoom);
}

Qt::CursorShape RulerWidget::splitCursor() const
{
    return m_orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor;
}

void RulerWidget::loadGuides()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !project->config())
        return;
    // Frees all records, so pointers into the list taken before a reload are invalid afterwards.
    clearGuides();
    const bool wantHorizontal = m_orientation != Qt::Horizontal;
    for (const RtvConfigObjectGuide *node : project->config()->imageProcessing()->guides()) {
        if (node->horizontal() != wantHorizontal)
            continue;
        auto *guide = new WzGuide;
        guide->id = node->id();
        guide->orientation = node->horizontal() ? Qt::Horizontal : Qt::Vertical;
        guide->position = node->position();
        guide->unit = node->unit();
        guide->mirrored = node->mirrored() ? 1 : 0;
        guide->locked = node->locked();
        guide->global = false;
        m_guides.append(guide);
        emit signalNewGuide(guide);
    }
    // Needs no orientation check like the one above, because each ruler orientation has its own
    // key.
    const QString stored = QSettings().value(settingsKeyFor(m_orientation)).toString();
    for (const QString &entry : stored.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        auto *guide = new WzGuide(guideFromGlobalString(entry));
        m_guides.append(guide);
        emit signalNewGuide(guide);
    }
    update();
}

// Returns copies, which stay valid when a signal makes the list reload.
QList<WzGuide> RulerWidget::globalGuides() const
{
    QList<WzGuide> globals;
    for (const WzGuide *guide : m_guides) {
        if (guide->global)
            globals.append(*guide);
    }
    return globals;
}

void RulerWidget::emitGlobalGuides(const QString &text, const QList<WzGuide> &globals)
{
    QStringList entries;
    for (const WzGuide &guide : globals)
        entries << guideToGlobalString(guide);
    // Carries the complete new set of this orientation, not a change to it. An empty text means
    // that no global guide is left, and loadGuides reads it that way.
    emit signalModifyGlobalGuides(text, m_orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal,
                                  entries.join(QLatin1Char('|')));
}

// Takes over the record. A global guide is copied into the new set and freed, a project guide
// passes to the receiver of signalAddGuide. Neither is put into m_guides here; the guide shows up
// with the next loadGuides.
void RulerWidget::addGuide(WzGuide *guide)
{
    if (!m_project.toStrongRef()) {
        delete guide;
        return;
    }
    if (guide->global) {
        QList<WzGuide> globals = globalGuides();
        globals.append(*guide);
        delete guide;
        emitGlobalGuides(tr("Add Global Guide"), globals);
    } else {
        emit signalAddGuide(tr("Add Guide"), guide);
    }
}

void RulerWidget::slotSetLimits(int low, int high, int offset)
{
    // The coordinate low is placed at pixel offset. The extent is worked out again as well,
    // because the picture's size may have changed since.
    m_low = low;
    m_high = high;
    m_offset = offset;
    updateExtent();
    update();
}

void RulerWidget::slotSetLimits(int low, int high)
{
    slotSetLimits(low, high, 0);
}

void RulerWidget::slotSetCrop(QRect cropRect)
{
    m_cropRect = cropRect;
    updateExtent();
    update();
}

void RulerWidget::slotSetCropMode(bool crop)
{
    m_cropMode = crop;
    update();
}

void RulerWidget::slotSetZoom(float zoom)
{
    m_zoom = zoom;
    update();
}

// Takes over the record and frees it. A project guide that stays one is modified; one turned
// global is deleted from the project and joins the global set. A global guide turned into a
// project guide leaves the set and is added to the project; one that stays global only changes
// within the set.
void RulerWidget::slotGuideEdited(WzGuide *editedGuide)
{
    // Work on copies: every signal below may make the viewer reload this ruler's list.
    const WzGuide edited = *editedGuide;
    delete editedGuide;
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !project->config())
        return;
    int index = -1;
    for (int i = 0; i < m_guides.size(); ++i) {
        // Compared by id, because the dialog delivers a new record and not the listed one.
        if (m_guides.at(i)->id == edited.id) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    const WzGuide listed = *m_guides.at(index);
    QList<WzGuide> globals;
    for (const WzGuide *guide : std::as_const(m_guides)) {
        if (!guide->global)
            continue;
        // Builds the set as it shall be after the edit. A guide that was global and still is keeps
        // its place; one that leaves the set is dropped.
        if (guide->id == edited.id) {
            if (edited.global)
                globals.append(edited);
        } else {
            globals.append(*guide);
        }
    }
    // A guide that just became global was passed over by the loop, so it goes to the end.
    if (edited.global && !listed.global)
        globals.append(edited);
    const bool inProject = project->config()->imageProcessing()->guide(edited.id) != nullptr;
    // Bundles the signals up to the end of the macro into one undo step; begin and end must stay
    // paired.
    emit signalBeginUndoMacro(tr("Modify Guide"));
    if (edited.global && inProject) {
        // The signal gets the address of a local copy, so a receiver must not keep the pointer.
        // signalAddGuide below is different: its record is allocated for the receiver.
        WzGuide removed = listed;
        emit signalDeleteGuide(tr("Delete Guide"), &removed);
    }
    if (!edited.global) {
        if (inProject) {
            WzGuide modified = edited;
            emit signalModifyGuide(tr("Modify Guide"), &modified);
        } else {
            emit signalAddGuide(tr("Add Guide"), new WzGuide(edited));
        }
    }
    emitGlobalGuides(tr("Modify Global Guide"), globals);
    emit signalEndUndoMacro();
}

void RulerWidget::slotGuideDeleted(WzGuide *deletedGuide)
{
    if (!m_project.toStrongRef())
        return;
    // Finds the record by its address, so this must be the ruler's own pointer and not a copy.
    const int index = m_guides.indexOf(deletedGuide);
    if (index < 0)
        return;
    // Out of the list before any signal: globalGuides() below must not contain it, and a reload
    // set off by a signal would otherwise free it a first time before the delete at the end.
    m_guides.removeAt(index);
    if (m_draggedGuide == deletedGuide)
        m_draggedGuide = nullptr;
    if (deletedGuide->global)
        emitGlobalGuides(tr("Delete Global Guide"), globalGuides());
    else
        emit signalDeleteGuide(tr("Delete Guide"), deletedGuide);
    emit signalGuideRemoved(deletedGuide);
    delete deletedGuide;
}

void RulerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = darkThemeEnabled();
    const QColor background = dark ? palette().color(QPalette::Base) : QColor(Qt::white);
    const QColor lines = dark ? palette().color(QPalette::Dark) : QColor(Qt::lightGray);
    const QColor numbers = dark ? palette().color(QPalette::WindowText) : QColor(Qt::lightGray);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int w = width(), h = height();
    p.fillRect(rect(), background);
    p.setPen(lines);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    if (horizontal)
        p.drawLine(w - 1, 0, w - 1, h - 1);
    else
        p.drawLine(0, h - 1, w - 1, h - 1);
    const int length = int(float(m_high - m_low) * m_zoom);
    // Draws a line over the full thickness of the ruler at a pixel position along it.
    auto across = [&](int pos) {
        if (horizontal)
            p.drawLine(pos, 0, pos, h);
        else
            p.drawLine(0, pos, w, pos);
    };
    across(m_offset);
    across(m_offset + length);

    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    // Division cuts towards zero, so a negative start already lands inside: -505 gives -500. Other
    // starts are rounded down and need one more step: 25 gives 30. A start of 20 gives 30 too, as
    // the edge line is already drawn at the low end.
    int first = (m_low / 10) * 10;
    if (m_low >= 0)
        first += 10;
    for (int mark = first; mark < m_high; mark += 10) {
        const int pos = int(float(mark) * m_zoom + float(m_offset) - float(m_low) * m_zoom);
        p.setPen(numbers);
        if (mark % 100 == 0) {
            if (horizontal)
                p.drawLine(pos, h - 6, pos, h);
            else
                p.drawLine(w - 6, pos, w, pos);
            // Numbers need room: at zoom 0.5 the hundreds of a vertical ruler are 50 pixels apart,
            // enough for the 40 pixel high label. Below the limit only 0 is labelled.
            const bool labelled = mark == 0 || (horizontal ? m_zoom >= 0.25f : m_zoom >= 0.5f);
            if (labelled) {
                // The vertical label box is 5 pixels wide and may wrap anywhere, which stacks the
                // digits.
                if (horizontal)
                    p.drawText(QRect(pos - 15, 1, 30, 10), Qt::AlignCenter | Qt::TextSingleLine, QString::number(mark));
                else
                    p.drawText(QRect(2, pos - 20, 5, 40), Qt::AlignCenter | Qt::TextWrapAnywhere,
                               QString::number(mark));
            }
        } else if (m_zoom > 0.25f || (m_zoom == 0.25f && mark % 20 == 0)) {
            // At zoom 0.25 tens would be 2.5 pixels apart, so only every twentieth is drawn, 5
            // pixels apart; below that, the short marks are gone.
            if (horizontal)
                p.drawLine(pos, h - 3, pos, h);
            else
                p.drawLine(w - 3, pos, w, pos);
        }
    }
    p.setPen(QColor(115, 255, 247));
    for (const WzGuide *guide : std::as_const(m_guides)) {
        const int c = guideCoordinate(guide);
        if (c < m_min || c > m_max || -c < m_min || -c > m_max)
            continue;
        across(toWidget(c));
        if (guide->mirrored)
            across(toWidget(-c));
    }
    if (m_cropMode) {
        p.setPen(Qt::red);
        for (int c : {m_min, m_max}) {
            const int pos = toWidget(c);
            // Only strictly between the two end lines, which are drawn already and would be
            // painted over.
            if (m_offset < pos && pos < m_offset + length)
                across(pos);
        }
    }
}

void RulerWidget::mousePressEvent(QMouseEvent *event)
{
    const int x = along(event->position());
    m_pressCoordinate = x;
    // There is no break, so of several unlocked guides within reach the last in the list is
    // grabbed. For one guide its own line goes before its mirror.
    for (WzGuide *guide : std::as_const(m_guides)) {
        if (guide->locked)
            continue;
        if (lineUnder(guide, x)) {
            m_draggedGuide = guide;
            m_mirrorGrabbed = false;
            m_draggedStart = guideCoordinate(guide);
        } else if (mirrorUnder(guide, x)) {
            m_draggedGuide = guide;
            m_mirrorGrabbed = true;
            // The start is the coordinate of the guide's own line even when the mirror was
            // grabbed; mouseMoveEvent reverses the direction instead.
            m_draggedStart = guideCoordinate(guide);
        }
    }
}

void RulerWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int x = along(event->position());
    if (!m_draggedGuide) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        for (const WzGuide *guide : std::as_const(m_guides)) {
            if (lineUnder(guide, x) || mirrorUnder(guide, x)) {
                shape = guide->locked ? Qt::PointingHandCursor : splitCursor();
                break;
            }
        }
        setCursor(shape);
        return;
    }
    m_dragging = true;
    const int d = x - m_pressCoordinate;
    // Moving by the distance since the press keeps the line from jumping to the pointer. For a
    // mirror the sign turns: a guide at 100 has its mirror at -100, and pulling that to -120 gives
    // d = -20 and a coordinate of 120.
    const int coordinate = m_mirrorGrabbed ? m_draggedStart - d : m_draggedStart + d;
    // The reverse of guideCoordinate: with an extent of 1000, coordinate -250 gives 250 / 1000 *
    // 100 = 25 percent. An extent of 0 gives 0 instead of a division by zero.
    if (m_draggedGuide->unit == 1)
        m_draggedGuide->position = m_extent ? double(coordinate + m_extent / 2) / double(m_extent) * 100.0 : 0.0;
    else
        m_draggedGuide->position = coordinate;
    // While dragging, only the ruler's own record changes. The lasting change is sent by
    // mouseReleaseEvent.
    emit signalDragGuide(m_draggedGuide->id, m_draggedGuide->position);
    update();
}

void RulerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_project.toStrongRef())
        return;
    setCursor(Qt::ArrowCursor);
    WzGuide *guide = m_draggedGuide;
    const bool dragging = m_dragging;
    // The drag state is reset before any signal, as a reload may free the guide it points to.
    m_dragging = false;
    m_draggedGuide = nullptr;
    // A click without movement changes nothing.
    if (!dragging || !guide)
        return;
    const int x = along(event->position());
    // Letting go beyond the picture's range deletes the guide; the pointer's position decides, not
    // the guide's.
    if (x < m_min || x > m_max) {
        slotGuideDeleted(guide);
    } else if (guide->global) {
        // The listed record already holds the dragged position, so the set built from the list
        // contains the move.
        emitGlobalGuides(tr("Move Global Guide"), globalGuides());
    } else {
        WzGuide moved = *guide;
        // Passes a copy, because the receiver may reload the list and free the ruler's record
        // while it handles the signal.
        emit signalModifyGuide(tr("Move Guide"), &moved);
    }
}

void RulerWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int x = along(event->position());
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Only the first guide hit is edited: the edit reloads the list, so the records seen here
    // do not outlive the dialog.
    for (WzGuide *guide : std::as_const(m_guides)) {
        if (!lineUnder(guide, x) && !mirrorUnder(guide, x))
            continue;
        m_dragging = false;
        m_draggedGuide = nullptr;
        EditGuideDialog dialog(guide, this);
        connect(&dialog, &EditGuideDialog::guideEdited, this, &RulerWidget::slotGuideEdited);
        connect(&dialog, &EditGuideDialog::guideDeleted, this, &RulerWidget::slotGuideDeleted);
        dialog.exec();
        // Runs however the dialog was closed, so the list matches what is stored again.
        loadGuides();
        return;
    }
    // A double click on free space adds a pixel guide at that spot, mirrored when Ctrl is held.
    if (m_min < x && x < m_max) {
        auto *guide = new WzGuide;
        guide->id = QUuid::createUuid().toString(QUuid::WithBraces);
        guide->orientation = m_orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
        guide->position = x;
        guide->unit = 0;
        guide->mirrored = control ? 1 : 0;
        guide->locked = false;
        guide->global = false;
        // Copied first, since addGuide gives the record away.
        const QString id = guide->id;
        addGuide(guide);
        // The controller owns the record now; drag the ruler's own copy of it once reloaded.
        for (WzGuide *listed : std::as_const(m_guides)) {
            if (listed->id == id) {
                // Grabs the new guide so that the button still held can move it at once. Start and
                // press coordinate are equal, so the first movement begins at 0. If the list was
                // not reloaded yet, nothing is grabbed.
                m_draggedGuide = listed;
                m_mirrorGrabbed = false;
                m_draggedStart = x;
                m_pressCoordinate = x;
                break;
            }
        }
        setCursor(splitCursor());
    }
}

// ---- EditGuideDialog ----

EditGuideDialog::EditGuideDialog(WzGuide *guide, QWidget *parent)
    : QDialog(parent)
    , m_guide(guide)
{
    setWindowTitle(tr("Guide"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *group = new QGroupBox(tr("Guide"), this);
    auto *rows = new QVBoxLayout(group);
    auto row = [&](std::initializer_list<QWidget *> widgets) {
        auto *line = new QHBoxLayout;
        for (QWidget *w : widgets)
            line->addWidget(w);
        line->addStretch();
        rows->addLayout(line);
    };
    m_horizontal = new QRadioButton(tr("Horizontal"), group);
    m_vertical = new QRadioButton(tr("Vertical"), group);
    // All radio buttons share one parent and would exclude each other as a single set. The two
    // button groups keep the orientation and the project or global choice apart.
    auto *orientationGroup = new QButtonGroup(this);
    orientationGroup->addButton(m_horizontal);
    orientationGroup->addButton(m_vertical);
    m_horizontal->setChecked(true);
    row({m_horizontal, m_vertical});
    m_position = new QDoubleSpinBox(group);
    m_position->setRange(-999999, 999999);
    m_position->setDecimals(0);
    m_unit = new QComboBox(group);
    m_unit->addItem(tr("Pixels"), 0);
    m_unit->addItem(tr("Percent"), 1);
    row({new QLabel(tr("Position:"), group), m_position, m_unit});
    m_mirrored = new QCheckBox(tr("Mirrored"), group);
    row({m_mirrored});
    m_projectButton = new QRadioButton(tr("Project"), group);
    m_globalButton = new QRadioButton(tr("Global"), group);
    auto *scopeGroup = new QButtonGroup(this);
    scopeGroup->addButton(m_projectButton);
    scopeGroup->addButton(m_globalButton);
    m_projectButton->setChecked(true);
    row({m_projectButton, m_globalButton});
    m_locked = new QCheckBox(tr("Locked"), group);
    row({m_locked});
    layout->addWidget(group);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The reset role triggers neither accepted nor rejected, so this button is handled through
    // clicked.
    m_deleteButton = m_buttons->addButton(tr("Delete"), QDialogButtonBox::ResetRole);
    // Keeps the Enter key from deleting the guide.
    m_deleteButton->setDefault(false);
    m_deleteButton->setAutoDefault(false);
    m_deleteButton->setVisible(guide != nullptr);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &EditGuideDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &EditGuideDialog::reject);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &EditGuideDialog::buttonClicked);
    // Connected before the values are filled in below: selecting percent must switch the spin box
    // to two decimals first, or a position of 33.33 would be rounded to 33.
    connect(m_unit, &QComboBox::currentIndexChanged, this, &EditGuideDialog::unitChanged);
    if (guide) {
        m_horizontal->hide();
        m_vertical->hide();
        (guide->orientation == Qt::Horizontal ? m_horizontal : m_vertical)->setChecked(true);
        // findData gives -1 for an unknown unit, which then falls back to pixels.
        m_unit->setCurrentIndex(std::max(0, m_unit->findData(guide->unit)));
        m_position->setValue(guide->position);
        m_mirrored->setChecked(guide->mirrored);
        (guide->global ? m_globalButton : m_projectButton)->setChecked(true);
        m_locked->setChecked(guide->locked);
    }
}

void EditGuideDialog::unitChanged()
{
    if (m_unit->currentData().toInt() == 1) {
        m_position->setDecimals(2);
        // Setting the range also clamps the value shown: 500 becomes 100 on the change to percent.
        m_position->setRange(0, 100);
    } else {
        m_position->setDecimals(0);
        m_position->setRange(-999999, 999999);
    }
}

void EditGuideDialog::accept()
{
    // A new record that the receiver must free, as slotGuideEdited does. The guide being edited
    // stays untouched and lends its id, by which the ruler finds it in the list.
    auto *result = new WzGuide;
    if (m_guide) {
        result->id = m_guide->id;
        result->orientation = m_guide->orientation;
    } else {
        result->id = QUuid::createUuid().toString(QUuid::WithBraces);
        result->orientation = m_horizontal->isChecked() ? Qt::Horizontal : Qt::Vertical;
    }
    result->position = m_position->value();
    result->unit = m_unit->currentData().toInt();
    result->mirrored = m_mirrored->isChecked() ? 1 : 0;
    result->global = m_globalButton->isChecked();
    result->locked = m_locked->isChecked();
    // The receiver may reload the ruler's list and free m_guide, so it must not be used from here
    // on.
    emit guideEdited(result);
    QDialog::accept();
}

void EditGuideDialog::reject()
{
    QDialog::reject();
}

void EditGuideDialog::buttonClicked(QAbstractButton *button)
{
    // OK and Cancel arrive here too and are left to their own signals. The delete button is
    // visible only when there is a guide, so m_guide is set.
    if (button == m_deleteButton) {
        emit guideDeleted(m_guide);
        // The slot has freed the guide by now; closing must not touch it.
        reject();
    }
}

// ---- AddGuideWidget ----

AddGuideWidget::AddGuideWidget(QWidget *parent)
    : QWidget(parent)
{
    // 17 pixels is also the thickness of the rulers.
    setFixedSize(17, 17);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Add Guide."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(this);
    label->setPixmap(QPixmap(QStringLiteral(":/images/add_ruler.png")));
    layout->addWidget(label);
}

void AddGuideWidget::mousePressEvent(QMouseEvent *event)
{
    // Tests all buttons held, not only the one just pressed: a left press while the right button
    // is down emits nothing, a middle press does.
    if (!(event->buttons() & Qt::RightButton))
        emit pressed();
}
