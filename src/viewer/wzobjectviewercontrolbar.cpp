// The control bar under the image: display mode, rulers, point hotspot hints and zoom.
#include "image/wzbuiltinpicture.h"
#include "viewer/wzobjectviewer.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectimageviewer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

namespace {

// Builds and runs the strip of controls below the image: display mode, rulers, hotspot hints and
// zoom. The zoom table fills the combo box, and its order matters, because zoomIn, zoomOut and
// zoomFit walk the box by index and expect factors that grow. A zoom change goes through the box,
// whose signal leads to zoomChanged and from there to the image viewer. For rulers and hints the
// checkable button holds the live state and its toggled signal applies it, while QSettings keeps
// the ruler choice and the two hint directions.
const struct
{
    const char *text;
    double factor;
} zoomList[] = {{"Fit", 0.0},  {"10%", 0.1},  {"15%", 0.15}, {"25%", 0.25}, {"33%", 0.33}, {"50%", 0.5},
                {"66%", 0.66}, {"100%", 1.0}, {"200%", 2.0}, {"300%", 3.0}, {"400%", 4.0}};

// The new button belongs to parent, which deletes it; the caller keeps a plain pointer and still
// has to put the button into a layout.
QToolButton *barButton(QWidget *parent, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(WzBuiltIn::icon(icon));
    button->setIconSize(QSize(28, 28));
    button->setToolTip(tip);
    // Without a frame, but for the keyboard's focus.
    button->setStyleSheet(
        QStringLiteral("QToolButton { border:0px; } QToolButton:focus { border:1px dotted palette(highlight); }"));
    return button;
}

} // namespace

// Creates the bar and its widgets, which the other methods here use without a null check, so this
// has to run before them. Start values are set before the matching signals are connected, so that
// building the bar does not run the slots.
void WzObjectViewer::buildControlBar(bool dark)
{
    m_controlBar = new QWidget(this);
    m_controlBar->setAutoFillBackground(true);
    QPalette palette = m_controlBar->palette();
    // The shade comes from the viewer's own window colour, a quarter darker or lighter, so the bar
    // stands out from its surroundings in either theme.
    const QColor window = this->palette().color(QPalette::Window);
    palette.setColor(QPalette::Window, dark ? window.darker(125) : window.lighter(125));
    m_controlBar->setPalette(palette);
    auto *layout = new QHBoxLayout(m_controlBar);
    layout->setContentsMargins(3, 3, 5, 3);

    m_displayModeButton =
        barButton(m_controlBar, QStringLiteral(":/images/displaymode_normal.png"), tr("Display Mode"));
    m_displayModeButton->setPopupMode(QToolButton::InstantPopup);
    auto *displayMenu = new QMenu(m_displayModeButton);
    m_normalAction = displayMenu->addAction(QIcon(QStringLiteral(":/images/displaymode_normal.png")), tr("Normal"));
    m_highlightsAction =
        displayMenu->addAction(QIcon(QStringLiteral(":/images/displaymode_highlights.png")), tr("Highlights"));
    // Both actions lead to the same slot, which tells them apart by sender().
    connect(m_normalAction, &QAction::triggered, this, &WzObjectViewer::displayModeChanged);
    connect(m_highlightsAction, &QAction::triggered, this, &WzObjectViewer::displayModeChanged);
    m_displayModeButton->setMenu(displayMenu);
    layout->addWidget(m_displayModeButton);

    const bool rulers = QSettings().value(QStringLiteral("imageprocessing/showrulers"), false).toBool();
    m_rulerButton = barButton(
        m_controlBar, rulers ? QStringLiteral(":/images/rulers.png") : QStringLiteral(":/images/rulers_off.png"),
        tr("Toggle Ruler"));
    m_rulerButton->setCheckable(true);
    // Checked before toggled is connected: otherwise a stored true would call showRulers and
    // through it placeRulers, which touches the rulers and the image viewer, while the bar is
    // still being built.
    m_rulerButton->setChecked(rulers);
    connect(m_rulerButton, &QToolButton::toggled, this, &WzObjectViewer::showRulers);
    layout->addWidget(m_rulerButton);

    m_hintsButton =
        barButton(m_controlBar, QStringLiteral(":/images/viewer_ghosths_off.png"), tr("Toggle Point Hotspot Hints"));
    m_hintsButton->setCheckable(true);
    // A plain click toggles the hints, and holding the button down opens the menu with the two
    // directions.
    m_hintsButton->setPopupMode(QToolButton::DelayedPopup);
    auto *hintsMenu = new QMenu(m_hintsButton);
    m_hintsRowsAction = hintsMenu->addAction(tr("Rows"));
    m_hintsRowsAction->setCheckable(true);
    m_hintsColumnsAction = hintsMenu->addAction(tr("Columns"));
    m_hintsColumnsAction->setCheckable(true);
    m_hintsButton->setMenu(hintsMenu);
    connect(m_hintsButton, &QToolButton::toggled, this, &WzObjectViewer::showHotspotHints);
    // The signal is triggered and not toggled, because setChecked does not emit triggered.
    // setHotspotHintsCheckboxes can therefore update the ticks without writing them back through
    // configHotspotHints.
    connect(m_hintsRowsAction, &QAction::triggered, this, &WzObjectViewer::configHotspotHints);
    connect(m_hintsColumnsAction, &QAction::triggered, this, &WzObjectViewer::configHotspotHints);
    setHotspotHintsCheckboxes();
    layout->addWidget(m_hintsButton);

    layout->addStretch();
    layout->addWidget(new QLabel(tr("Zoom: "), m_controlBar));
    m_zoomBox = new QComboBox(m_controlBar);
    // The factor travels as item data, so the zoom code works with numbers and does not parse the
    // labels.
    for (const auto &entry : zoomList)
        m_zoomBox->addItem(QString::fromLatin1(entry.text), entry.factor);
    // Index 7 is the 100% entry of zoomList, counted from Fit at 0; adding or removing an entry
    // before it means changing this number. It is set before the connection below, so no zoom is
    // applied yet.
    m_zoomBox->setCurrentIndex(7);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &WzObjectViewer::zoomChanged);
    layout->addWidget(m_zoomBox);
}

// Relies on sender(), so it has to be reached through the signal of a menu action. Whatever is not
// the highlights action, a direct call included, selects the normal mode.
void WzObjectViewer::displayModeChanged()
{
    if (sender() == m_highlightsAction) {
        m_displayModeButton->setIcon(QIcon(QStringLiteral(":/images/displaymode_highlights.png")));
        m_imageViewer->setDisplayMode(DisplayHighlights);
    } else {
        m_displayModeButton->setIcon(QIcon(QStringLiteral(":/images/displaymode_normal.png")));
        m_imageViewer->setDisplayMode(DisplayNormal);
    }
}

// Stores the choice and swaps the icon, but leaves the visibility to placeRulers, which also looks
// at the kind of project.
void WzObjectViewer::showRulers(bool show)
{
    QSettings().setValue(QStringLiteral("imageprocessing/showrulers"), show);
    m_rulerButton->setIcon(
        QIcon(show ? QStringLiteral(":/images/rulers.png") : QStringLiteral(":/images/rulers_off.png")));
    placeRulers();
}

// Brings rulers, guides and their button in line with the button's state and the project's input.
// Without a project the button alone decides.
void WzObjectViewer::placeRulers()
{
    // Rulers and guides measure photographs: beside a 3D model they would measure nothing.
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    const bool three = project && project->is3dModelInput();
    const bool show = m_rulerButton->isChecked() && !three;
    // The button is hidden but keeps its checked state, so the rulers come back as they were when
    // photographs return.
    m_rulerButton->setVisible(!three);
    m_horizontalRuler->setVisible(show);
    m_verticalRuler->setVisible(show);
    m_addGuideWidget->setVisible(show);
    m_imageViewer->slotShowGuides(show);
    m_imageViewer->canvas()->update();
}

// Goes through the button, so that its toggled signal brings the setting, the icon and the rulers
// along.
void WzObjectViewer::toggleRulers()
{
    m_rulerButton->setChecked(!m_rulerButton->isChecked());
}

// Turns the hints on or off in the directions that the settings name; a direction without a stored
// value counts as on.
void WzObjectViewer::showHotspotHints(bool show)
{
    QSettings settings;
    bool columns = settings.value(QStringLiteral("viewer/pointhshintscol"), true).toBool();
    bool rows = settings.value(QStringLiteral("viewer/pointhshintsrow"), true).toBool();
    // Switching on with both directions off would show nothing, so both are turned on. With false
    // and false stored, the settings become true and true, the menu ticks follow, and the viewer
    // gets true for both. The settings are written first because setHotspotHintsCheckboxes reads
    // them back.
    if (show && !columns && !rows) {
        settings.setValue(QStringLiteral("viewer/pointhshintscol"), true);
        settings.setValue(QStringLiteral("viewer/pointhshintsrow"), true);
        setHotspotHintsCheckboxes();
        columns = rows = true;
    }
    m_hintsButton->setIcon(QIcon(show ? QStringLiteral(":/images/viewer_ghosths.png")
                                      : QStringLiteral(":/images/viewer_ghosths_off.png")));
    // Switching off passes false twice and leaves the stored directions alone, ready for the next
    // time.
    m_imageViewer->setPointHsHints(show && columns, show && rows);
}

// Saves the directions ticked in the menu and applies them at once if the hints are on.
void WzObjectViewer::configHotspotHints()
{
    const bool columns = m_hintsColumnsAction->isChecked();
    const bool rows = m_hintsRowsAction->isChecked();
    QSettings settings;
    settings.setValue(QStringLiteral("viewer/pointhshintscol"), columns);
    settings.setValue(QStringLiteral("viewer/pointhshintsrow"), rows);
    // Without a direction there is nothing to show, so the button goes off too, and its toggled
    // signal clears the hints through showHotspotHints. While the button is off, a changed
    // direction is just stored.
    if (!columns && !rows)
        m_hintsButton->setChecked(false);
    else if (m_hintsButton->isChecked())
        m_imageViewer->setPointHsHints(columns, rows);
}

void WzObjectViewer::setHotspotHintsCheckboxes()
{
    QSettings settings;
    m_hintsColumnsAction->setChecked(settings.value(QStringLiteral("viewer/pointhshintscol"), true).toBool());
    m_hintsRowsAction->setChecked(settings.value(QStringLiteral("viewer/pointhshintsrow"), true).toBool());
}

// Applies the selected entry. The factor 0.0 marks Fit, for which zoomFit selects a suitable
// entry; if that changes the index, the box's signal leads back here with a real factor.
void WzObjectViewer::zoomChanged()
{
    const double factor = m_zoomBox->currentData().toDouble();
    if (factor != 0.0)
        m_imageViewer->setZoom(float(factor));
    else
        zoomFit();
}

// Steps to the next larger entry and stops at the last one. From Fit at index 0 this goes to 10%.
void WzObjectViewer::zoomIn()
{
    if (m_zoomBox->currentIndex() < m_zoomBox->count() - 1)
        m_zoomBox->setCurrentIndex(m_zoomBox->currentIndex() + 1);
}

void WzObjectViewer::zoomOut()
{
    if (m_zoomBox->currentIndex() > 0)
        m_zoomBox->setCurrentIndex(m_zoomBox->currentIndex() - 1);
}

// Looks the entry up by its factor, so it does not depend on its place in the list.
void WzObjectViewer::zoom100()
{
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(1.0));
}

// Selects the largest listed zoom at which the picture, or the crop if enabled, stays within the
// viewer less its margins. For 4000 by 3000 pixels in a 1000 by 800 viewer with margin 10, the
// limits are 980 and 780: 15% gives 600 by 450 and fits, 25% gives 1000 by 750 and is too wide, so
// 15% is selected.
void WzObjectViewer::zoomFit()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project || !project->config() || !m_mainImage)
        return;
    double w = m_mainImage->width(), h = m_mainImage->height();
    const RtvConfigObjectCrop *crop = project->config()->imageProcessing()->crop();
    if (crop->enable()) {
        w = crop->width();
        h = crop->height();
    }
    const int m = m_imageViewer->margin();
    const int W = m_imageViewer->width(), H = m_imageViewer->height();
    int index = 1;
    // Starts behind Fit and stops at the first entry that is too large, which is enough because
    // the factors grow. The entry before it is the result: Fit if even 10% is too large, 400% if
    // the loop runs to the end.
    while (index < m_zoomBox->count()) {
        const double f = m_zoomBox->itemData(index).toDouble();
        if (!(w * f < W - 2 * m && h * f < H - 2 * m))
            break;
        ++index;
    }
    m_zoomBox->setCurrentIndex(index - 1);
}

void WzObjectViewer::toggleViewerSettings(bool toggle)
{
    m_controlBar->setVisible(toggle);
}
