#include "capture/turntable/widgets/dockwidgetcapture.h"

#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "capture/camera/base/wzcameracontrol.h"
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/wzcameras.h"
#include "capture/turntable/widgets/controldockcontent.h"
#include "capture/turntable/widgets/wzturntableview2.h"
#include "capture/turntable/wzturntablecontrol.h"
#include "capture/turntable/wzturntablescripts.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/formats/wzframedecoder.h"
#include "image/wzbuiltinpicture.h"
#include "panels/capturesettingsnotifier.h"
#include "project/wzfilenameexpression.h"
#include "project/wzobjectproject.h"
#include "project/wzobjectprojectcontroller.h"
#include "viewer/wzobjectviewer.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/focuseventfilter.h"
#include "widgets/fields/wzfilelabel.h"
#include "widgets/wzmessagebox.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int tickMs = 50;
// How often an idle dock looks whether the watched folder has come or gone (a share mounted
// tells no watcher).
constexpr qint64 watchedFolderCheckMs = 1000;
// Searching for cameras is costly: at most once in this time, whatever the number of docks.
constexpr qint64 cameraSearchIntervalMs = 5000;
constexpr QSize deviceIconSize(26, 26);
constexpr QSize shootingIconSize(34, 34);
constexpr int comboMinimumWidth = 120;
constexpr int groupSpacing = 10;
constexpr int degreesPerTurn = 90;

const QString connectOnIcon = QStringLiteral(":/images/connect_on.png");
const QString connectOffIcon = QStringLiteral(":/images/connect_off.png");
const QString connectPendingIcon = QStringLiteral(":/images/connect_pending.png");
const QString connectFailedIcon = QStringLiteral(":/images/warning.png");

// Makes a wrapping label ask for the height of its lines at the width it has, no more: a label
// counts its minimum height into the height it wants for a width, so a minimum once asked at a
// narrow width would stay, and the dock, and the window with it, would never be shorter again.
void askForLines(QLabel *label)
{
    if (label->width() <= 0)
        return;
    // Measured as shown: a text from a device may be megabytes long.
    WzRichTextGuard::boundLabelText(label);
    const int asked = label->minimumHeight();
    label->setMinimumHeight(0);
    const int lines = label->heightForWidth(label->width());
    label->setMinimumHeight(lines > 0 ? lines : asked);
}

// A label whose text wraps and that asks for the height of its lines at the width it has: the
// dock's layout would give it only the height of its lines at a width of its own choosing. Who
// changes its text asks again (askForLines).
class LinesLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        askForLines(this);
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            askForLines(this);
    }
};

// The turntable scripts, read anew whenever the list opens.
class ScriptComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;

    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

QElapsedTimer &cameraSearchClock()
{
    static QElapsedTimer clock;
    return clock;
}

int settingInt(const char *key, int fallback = 0)
{
    return QSettings().value(QLatin1String(key), fallback).toInt();
}

// Seconds of a setting as whole milliseconds, rounded.
int delayMs(const char *key, double fallbackSeconds)
{
    return int(std::floor(QSettings().value(QLatin1String(key), fallbackSeconds).toDouble() * 1000 + 0.5));
}

// The style greys a disabled button's picture by its tones, which leaves a white picture as bright
// as ever: disabled, a device button's picture is faded too.
QIcon deviceIcon(const QString &file)
{
    QIcon icon = WzBuiltIn::icon(file);
    const QPixmap picture = WzBuiltIn::pixmap(file);
    if (picture.isNull())
        return icon;
    QPixmap faded(picture.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.35);
    painter.drawPixmap(0, 0, picture);
    painter.end();
    icon.addPixmap(faded, QIcon::Disabled);
    return icon;
}

QPushButton *deviceButton(const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(deviceIcon(icon));
    button->setIconSize(deviceIconSize);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Whether the pattern names a file that is already in folder, for a cell of the given rows of
// one state: the cells a capture is about to fill.
bool patternFilesExist(const WzObjectProject &project, const QString &pattern, const QString &folder, int firstRow,
                       int rowCount, int state)
{
    WzFileNameExpression names(pattern, project.columns(), project.rows(), project.states(), 0, project.config());
    const QDir dir(folder);
    for (int r = firstRow; r < firstRow + rowCount; ++r) {
        for (int c = 0; c < project.columns(); ++c) {
            const QString name = names.evaluate(c, r, state, 0);
            // file-gate: the capture folder the user chose in the capture settings, into which the program files the
            // shots it took
            if (!name.isEmpty() && QFileInfo::exists(dir.filePath(name)))
                return true;
        }
    }
    return false;
}

// A saved project (or one given a base folder) keeps its captures beside it.
bool hasOwnFolder(const WzObjectProject &project)
{
    const QString base = project.basePath(false);
    return !project.fileName().isEmpty() || (!base.isEmpty() && base != QLatin1String("."));
}

// A centred label whose text wraps, however long, instead of widening the dock.
QLabel *wrappingLabel(QWidget *parent)
{
    auto *label = new LinesLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // After the policy, which would drop the height for width that wrapping asks for.
    label->setWordWrap(true);
    return label;
}

// The text with a line break allowed where a label finds none: after each folder of a path and
// each underscore of a name, and within whatever runs longer without one. A label wraps only
// between words, and a path is one.
QString withBreaksInPaths(const QString &text)
{
    constexpr QChar breakHere(0x200b);
    constexpr int longestUnbroken = 16;
    QString breakable;
    int unbroken = 0;
    for (const QChar c : text) {
        breakable += c;
        if (c.isSpace() || c == u'-') {
            unbroken = 0;
        } else if (c == u'/' || c == u'_' || ++unbroken >= longestUnbroken) {
            breakable += breakHere;
            unbroken = 0;
        }
    }
    return breakable;
}

bool sameFolder(const QString &a, const QString &b)
{
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    const QString canonical = QFileInfo(a).canonicalFilePath();
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

DockWidgetCapture::DockWidgetCapture(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectDockWidget(controller, tr("Capture"), QStringLiteral(":/images/Toolbar_Capture.png"), parent)
{
    setObjectName(QStringLiteral("dockWidgetCapture"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_liveViewFrames = new WzFrameDecoder(this);
    connect(m_liveViewFrames, &WzFrameDecoder::frameDecoded, this, &DockWidgetCapture::showInViewer);
    connect(m_liveViewFrames, &WzFrameDecoder::frameDropped, this,
            [](const QString &reason) { qCDebug(lcCapture) << "Live-view frame dropped:" << reason; });
    for (int i = 0; i < m_cameraCount; ++i)
        m_cameras.append(nullptr);
    // The devices stay in sight above, what the next capture takes (the row, where the images
    // go) and the capture control below; the table's view between them scrolls, however short
    // the dock.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    buildTableView(content, layout);
    layout->addStretch(10);
    QScrollArea *scroll = scrolledContent(content);
    // However short the dock, the view may give up its room to the devices and the control.
    scroll->setMinimumHeight(1);
    auto *dockContent = new QWidget(this);
    auto *dockLayout = new QVBoxLayout(dockContent);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    // Set in from the dock's edges as the groups in the scroll area are.
    const QMargins inset = layout->contentsMargins();
    auto *header = new QVBoxLayout;
    header->setContentsMargins(inset.left(), 0, inset.right(), 0);
    buildDevices(dockContent, header);
    dockLayout->addLayout(header);
    dockLayout->addWidget(scroll, 1);
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(inset.left(), 0, inset.right(), inset.bottom());
    dockLayout->addLayout(footer);
    buildRowState(dockContent, footer);
    buildCaptureControl(dockContent, footer);
    setWidget(dockContent);

    if (WzCameraList *list = cameraList()) {
        connect(list, &WzCameraList::listUpdated, this, &DockWidgetCapture::updateCameraList);
        list->refresh();
        // Cameras another window already found bring no list update.
        updateCameraList();
    }
    m_watchedFolderCheck.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &DockWidgetCapture::timer);
    m_timer->start();

    connect(CaptureSettingsNotifier::instance(), &CaptureSettingsNotifier::changed, this,
            &DockWidgetCapture::updateButtons);
    updateButtons();
    updateRowsColumns();
    setFocusPolicy(Qt::StrongFocus);
    m_focusFilter = new FocusEventFilter;
    m_focusFilter->setParent(this);
    installEventFilter(m_focusFilter);
    scroll->installEventFilter(m_focusFilter);
    connect(m_focusFilter, &FocusEventFilter::signalFocusIn, this, &DockWidgetCapture::slotFocusIn);
}

DockWidgetCapture::~DockWidgetCapture()
{
    // The project may outlive the dock: it must not keep a sequence that points at our table.
    for (int row = 0; row < m_cameras.size(); ++row)
        releaseCamera(row, false);
    if (project())
        replaceCaptureSequence(nullptr);
    delete m_table.data();
}

void DockWidgetCapture::buildDevices(QWidget *content, QVBoxLayout *layout)
{
    auto *devices = new QGroupBox(tr("Devices"), content);
    devices->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(devices);
    for (int row = 0; row < m_cameraCount; ++row) {
        grid->addWidget(new QLabel(tr("Camera:"), devices), row, 0);
        auto *combo = new QComboBox(devices);
        combo->setMinimumWidth(comboMinimumWidth);
        auto *connectButton = deviceButton(connectOffIcon, tr("Connect Camera"), devices);
        combo->setFixedHeight(connectButton->sizeHint().height());
        connect(connectButton, &QPushButton::clicked, this, &DockWidgetCapture::connectCamera);
        auto *panelButton =
            deviceButton(QStringLiteral(":/images/Toolbar_Camera.png"), tr("Toggle Camera Controls Panel"), devices);
        connect(panelButton, &QPushButton::clicked, this, &DockWidgetCapture::emitToggleCameraControlPanel);
        panelButton->setEnabled(false);
        grid->addWidget(combo, row, 1);
        grid->addWidget(connectButton, row, 2);
        grid->addWidget(panelButton, row, 3);
        m_cameraCombos.append(combo);
        m_cameraConnectButtons.append(connectButton);
        m_cameraPanelButtons.append(panelButton);
    }

    auto *scripts = new ScriptComboBox(devices);
    m_scriptCombo = scripts;
    m_scriptCombo->setMinimumWidth(comboMinimumWidth);
    fillScriptCombo(QSettings().value(QStringLiteral("turntable/currentscript")).toString());
    // Scripts the user adds (or renames, or retitles) are offered without a restart.
    scripts->beforePopup = [this] { fillScriptCombo(m_scriptCombo->currentData().toString()); };
    // file-gate: watches the turntable scripts folder of the program's data folder
    auto *scriptFolder = new QFileSystemWatcher({turntableScriptsDir().absolutePath()}, this);
    connect(scriptFolder, &QFileSystemWatcher::directoryChanged, this,
            [this] { fillScriptCombo(m_scriptCombo->currentData().toString()); });
    m_tableConnectButton = deviceButton(connectOffIcon, tr("Connect Turntable"), devices);
    m_scriptCombo->setFixedHeight(m_tableConnectButton->sizeHint().height());
    connect(m_tableConnectButton, &QPushButton::clicked, this, &DockWidgetCapture::doLoadScript);
    m_tablePanelButton =
        deviceButton(QStringLiteral(":/images/Toolbar_Turntable.png"), tr("Toggle Turntable Controls Panel"), devices);
    connect(m_tablePanelButton, &QPushButton::clicked, this, &DockWidgetCapture::emitToggleTurntableControlPanel);
    m_tablePanelButton->setEnabled(false);
    const int tableRow = m_cameraCount;
    grid->addWidget(new QLabel(tr("Turntable:"), devices), tableRow, 0);
    grid->addWidget(m_scriptCombo, tableRow, 1);
    grid->addWidget(m_tableConnectButton, tableRow, 2);
    grid->addWidget(m_tablePanelButton, tableRow, 3);
    grid->setColumnStretch(4, 10);
    layout->addWidget(devices);
}

void DockWidgetCapture::buildTableView(QWidget *content, QVBoxLayout *layout)
{
    // Why no camera is found, below the devices: it gives way to the capture control in a short dock.
    m_cameraHint = new QLabel(cameraHintText(), content);
    m_cameraHint->setWordWrap(true);
    m_cameraHint->hide();
    layout->addWidget(m_cameraHint);
    auto *tableGroup = new QGroupBox(tr("Turntable"), content);
    auto *tableLayout = new QVBoxLayout(tableGroup);
    m_view = new WzTurnTableView2(project(), tableGroup);
    tableLayout->addWidget(m_view, 0, Qt::AlignHCenter);
    layout->addWidget(tableGroup);
    if (const WzObjectProjectSPtr p = project()) {
        connect(p.data(), &WzObjectProject::dimensionsChanged, m_view, &WzTurnTableView2::updateRowsColumns);
        connect(p.data(), &WzObjectProject::dimensionsChanged, this, &DockWidgetCapture::updateRowsColumns);
        connect(p.data(), &WzObjectProject::basePathChanged, this, &DockWidgetCapture::updateTargetFolder);
    }
}

void DockWidgetCapture::fillScriptCombo(const QString &chosen)
{
    const QSignalBlocker blocker(m_scriptCombo);
    m_scriptCombo->clear();
    // The manual table comes first and is the choice until the user picked another.
    for (const TurntableScript &script : turntableScripts(turntableScriptsDir())) {
        m_scriptCombo->addItem(script.title, script.path);
        if (script.path == chosen)
            m_scriptCombo->setCurrentIndex(m_scriptCombo->count() - 1);
    }
}

QPushButton *DockWidgetCapture::makeShootingButton(const QString &icon, const QString &tip,
                                                   void (DockWidgetCapture::*slot)())
{
    auto *button = new QPushButton;
    setFlatShowingFocus(button);
    button->setIcon(WzBuiltIn::icon(icon));
    button->setIconSize(shootingIconSize);
    button->setToolTip(tip);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void DockWidgetCapture::buildRowState(QWidget *content, QVBoxLayout *layout)
{
    m_rowStateSpacer = new QLabel(content);
    m_rowStateSpacer->setFixedHeight(groupSpacing);
    layout->addWidget(m_rowStateSpacer);
    m_rowStateGroup = new QGroupBox(tr("Capture Row/State"), content);
    auto *rowState = new QHBoxLayout(m_rowStateGroup);
    rowState->addWidget(new QLabel(tr("Row:"), m_rowStateGroup));
    m_rowSpin = new QSpinBox(m_rowStateGroup);
    m_rowSpin->setMinimum(1);
    rowState->addWidget(m_rowSpin);
    rowState->addSpacing(groupSpacing);
    rowState->addWidget(new QLabel(tr("State:"), m_rowStateGroup));
    m_stateSpin = new QSpinBox(m_rowStateGroup);
    m_stateSpin->setMinimum(1);
    rowState->addWidget(m_stateSpin);
    rowState->addStretch();
    layout->addWidget(m_rowStateGroup);
}

void DockWidgetCapture::buildCaptureControl(QWidget *content, QVBoxLayout *layout)
{
    auto *control = new QGroupBox(tr("Capture Control"), content);
    auto *controlLayout = new QVBoxLayout(control);
    auto *target = new QHBoxLayout;
    // A sentence instead of a folder wraps rather than being cut.
    m_targetCaption = new LinesLabel(control);
    m_targetCaption->setWordWrap(true);
    m_targetFolder = new WzFileLabel(QString(), control);
    m_targetFolder->setObjectName(QStringLiteral("captureTargetFolder"));
    target->addWidget(m_targetCaption);
    target->addWidget(m_targetFolder, 1);
    controlLayout->addLayout(target);
    // Why Start is unavailable, beside it: in sight however short the dock.
    m_startHint = wrappingLabel(control);
    controlLayout->addWidget(m_startHint);
    m_statusLabel = wrappingLabel(control);
    m_statusLabel->hide();
    controlLayout->addWidget(m_statusLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch();
    m_startButton = makeShootingButton(QStringLiteral(":/images/capture_start.png"), tr("Start Capture"),
                                       &DockWidgetCapture::doSequence);
    m_quickShootButton = makeShootingButton(QStringLiteral(":/images/capture_quick.png"), tr("Start Quick Shoot"),
                                            &DockWidgetCapture::doQuickShoot);
    m_pauseButton = makeShootingButton(QStringLiteral(":/images/capture_pause.png"), tr("Pause"),
                                       &DockWidgetCapture::pauseSequence);
    m_pauseButton->setEnabled(false);
    m_singleStepButton = makeShootingButton(QStringLiteral(":/images/capture_singlestep.png"), tr("Single Step"),
                                            &DockWidgetCapture::singleStepSequence);
    m_singleStepButton->setEnabled(false);
    m_abortButton = makeShootingButton(QStringLiteral(":/images/capture_abort.png"), tr("Abort Capture"),
                                       &DockWidgetCapture::sequenceAbort);
    for (QPushButton *button : {m_startButton, m_quickShootButton, m_pauseButton, m_singleStepButton, m_abortButton})
        buttons->addWidget(button);
    buttons->addStretch();
    controlLayout->addLayout(buttons);
    layout->addWidget(control);
}

QList<WzCameraControl *> DockWidgetCapture::cameras() const
{
    QList<WzCameraControl *> list;
    for (const QPointer<WzCameraControl> &camera : m_cameras)
        list.append(camera.data());
    return list;
}

WzCameraControl *DockWidgetCapture::currentCameraControl() const
{
    return m_cameras.value(m_currentCamera).data();
}

WzTurntableSequence *DockWidgetCapture::captureSequence() const
{
    return WzTurntableSequence::ofProject(project());
}

// The project only points at its sequence; the dock owns it, so that it also goes when the
// project is gone first (as when the main window closes).
void DockWidgetCapture::replaceCaptureSequence(WzTurntableSequence *sequence)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    WzTurntableSequence *previous = WzTurntableSequence::ofProject(p);
    if (previous == sequence)
        return;
    p->setCaptureSequence(sequence);
    if (previous) {
        // It may be inside one of its own slots (a table or camera call runs the event loop): it
        // stops at once and goes when the event loop is back on top.
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
    }
}

QString DockWidgetCapture::renamePatternSetting() const
{
    const WzObjectProjectSPtr p = project();
    return QSettings()
        .value(QStringLiteral("capture/renamepattern"), p ? p->defaultFileNameExpression() : QString())
        .toString();
}

// --- Devices

void DockWidgetCapture::updateCameraList()
{
    WzCameraList *list = cameraList();
    const QList<WzCameraControl *> shown = list ? list->shownCameras() : QList<WzCameraControl *>();
    for (int row = 0; row < m_cameraCombos.size(); ++row) {
        QComboBox *combo = m_cameraCombos.at(row);
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (WzCameraControl *camera : shown)
            combo->addItem(QStringLiteral("%1 (%2)").arg(camera->name(), camera->typeName()));
        combo->setPlaceholderText(tr("No camera found"));
        // With a placeholder the combo selects nothing by itself: the first camera is the choice.
        WzCameraControl *connected = m_cameras.value(row);
        combo->setCurrentIndex(shown.isEmpty() ? -1 : std::max<int>(0, shown.indexOf(connected)));
        // Gone from the list, whatever its back-end does with it: lost to whoever uses it.
        if (connected && !shown.contains(connected)) {
            connected->setLost(tr("it is no longer found"));
            releaseCamera(row, false);
        }
    }
    updateButtons();
}

void DockWidgetCapture::releaseCamera(int row, bool announce)
{
    if (row < 0 || row >= m_cameras.size())
        return;
    QPointer<WzCameraControl> camera = m_cameras.at(row);
    m_cameras[row] = nullptr;
    if (camera) {
        camera->close();
        disconnect(camera, nullptr, this, nullptr);
    }
    if (announce)
        emit removeCameraControlPanel(camera);
    if (QPushButton *panel = m_cameraPanelButtons.value(row); panel && announce)
        panel->setEnabled(false);
    // The viewer's test shot and live view follow the cameras of the resting sequence.
    if (!isRunning())
        useIdleSequence();
    updateButtons();
}

void DockWidgetCapture::useIdleSequence()
{
    const QList<WzCameraControl *> connected = cameras();
    if (std::all_of(connected.cbegin(), connected.cend(), [](WzCameraControl *camera) { return !camera; })) {
        replaceCaptureSequence(nullptr);
        return;
    }
    auto *sequence = new WzTurntableSequence(controller(), connected, nullptr, this);
    sequence->setRenamePattern(renamePatternSetting());
    sequence->setRenameFiles(QSettings().value(QStringLiteral("capture/renamefiles"), false).toBool());
    replaceCaptureSequence(sequence);
}

bool DockWidgetCapture::isRunning() const
{
    return captureSequence() && m_pauseButton && m_pauseButton->isEnabled();
}

void DockWidgetCapture::connectCamera()
{
    const int row = std::max<int>(0, m_cameraConnectButtons.indexOf(qobject_cast<QPushButton *>(sender())));
    if (m_cameras.value(row)) {
        releaseCamera(row, true);
        return;
    }
    connectCameraRow(row);
    updateButtons();
}

void DockWidgetCapture::connectCameraRow(int row)
{
    WzCameraList *list = cameraList();
    QComboBox *combo = m_cameraCombos.value(row);
    if (!list || !combo || combo->currentIndex() < 0)
        return;
    WzCameraControl *camera = list->shownCameras().value(combo->currentIndex());
    if (!camera)
        return;
    if (row < m_cameraFailures.size())
        m_cameraFailures[row].clear();
    QStringList openErrors;
    const QMetaObject::Connection collect = connect(camera, &WzCameraControl::errorLog, this,
                                                    [&openErrors](const QString &error) { openErrors.append(error); });
    const bool opened = camera->open();
    disconnect(collect);
    if (!opened) {
        cameraOpenFailed(row, camera, openErrors);
        return;
    }
    m_cameras[row] = camera;
    connect(camera, &WzCameraControl::lost, this, [this, row](const QString &reason) { cameraLost(row, reason); });
    connect(camera, &WzCameraControl::debugLog, this, &DockWidgetCapture::emitAddDebugLogMsg);
    connect(camera, &WzCameraControl::messageLog, this, &DockWidgetCapture::emitAddLogMsg);
    connect(camera, &WzCameraControl::errorLog, this, &DockWidgetCapture::emitAddErrorLogMsg);
    connect(camera, &WzCameraControl::newLiveViewImageRaw, this, &DockWidgetCapture::newLiveViewImageRaw);
    connect(camera, &WzCameraControl::newLiveViewWzImage, this, &DockWidgetCapture::newLiveViewWzImage);
    connect(camera, &WzCameraControl::newImage, this, &DockWidgetCapture::newImage);
    for (const QString &error : std::as_const(openErrors))
        emitAddErrorLogMsg(error);
    camera->readDeviceInfo();
    camera->setupProperties();
    emit toggleCameraControlPanel(camera);
    useIdleSequence();
    if (QPushButton *panel = m_cameraPanelButtons.value(row))
        panel->setEnabled(true);
}

void DockWidgetCapture::cameraOpenFailed(int row, WzCameraControl *camera, const QStringList &errors)
{
    camera->close();
    const QString reason = errors.isEmpty() ? tr("The camera does not answer.") : errors.join(QLatin1Char('\n'));
    setCameraFailure(row, tr("Connecting failed: %1").arg(reason));
    emitAddErrorLogMsg(reason);
    updateButtons();
    QMessageBox::warning(this, tr("Connect Camera"),
                         tr("The camera %1 could not be connected.\n%2").arg(camera->name(), reason));
}

void DockWidgetCapture::setCameraFailure(int row, const QString &text)
{
    while (m_cameraFailures.size() <= row)
        m_cameraFailures.append(QString());
    m_cameraFailures[row] = text;
}

void DockWidgetCapture::cameraLost(int row, const QString &reason)
{
    const WzCameraControl *camera = m_cameras.value(row);
    const QString text = tr("The camera %1 went away: %2").arg(camera ? camera->name() : QString(), reason);
    // A run that uses it says so as it stops.
    if (!isRunning())
        emitAddErrorLogMsg(text);
    setCameraFailure(row, text);
    // Its control dock goes with it; a run that uses it stops by itself.
    releaseCamera(row, true);
}

void DockWidgetCapture::disconnectCamera(int id)
{
    const int row = id < 0 ? m_currentCamera : id;
    if (m_cameras.value(row)) {
        releaseCamera(row, true);
        return;
    }
    emit removeCameraControlPanel(nullptr);
}

void DockWidgetCapture::disconnectCamera()
{
    disconnectCamera(-1);
}

void DockWidgetCapture::doLoadScript()
{
    if (m_table) {
        doUnloadScript();
        return;
    }
    m_tableLoadFailure.clear();
    auto *table = new WzTurntableControl;
    m_table = table;
    connect(table, &WzTurntableControl::debugLog, this, &DockWidgetCapture::emitAddDebugLogMsg);
    connect(table, &WzTurntableControl::messageLog, this, &DockWidgetCapture::emitAddLogMsg);
    connect(table, &WzTurntableControl::errorLog, this, &DockWidgetCapture::emitAddErrorLogMsg);
    connect(table, &WzTurntableControl::connected, this, &DockWidgetCapture::updateButtons);
    connect(table, &WzTurntableControl::updateConnected, this, &DockWidgetCapture::updateButtons);
    connect(table, &WzTurntableControl::failed, this, &DockWidgetCapture::updateButtons);
    connect(table, &WzTurntableControl::currentTableChanged, m_view, &WzTurnTableView2::currentTableChanged);
    // The control dock gives the script's panels their place; it must exist before the load.
    emit toggleTurntableControlPanel(table);
    if (m_scriptCombo->currentIndex() < 0)
        return;
    const QString path = m_scriptCombo->currentData().toString();
    QSettings().setValue(QStringLiteral("turntable/currentscript"), path);
    QPointer<WzTurntableControl> guarded(table);
    QStringList errors;
    const QMetaObject::Connection collect =
        connect(table, &WzTurntableControl::errorLog, this, [&errors](const QString &error) { errors.append(error); });
    const bool loaded = table->loadScript(path);
    disconnect(collect);
    if (!guarded || guarded != m_table)
        return;
    if (!loaded) {
        // A script that could not be read, or was stopped before it was done, is not loaded.
        doUnloadScript();
        m_tableLoadFailure = errors.isEmpty() ? tr("The script %1 cannot be read.").arg(QDir::toNativeSeparators(path))
                                              : errors.join(QLatin1Char('\n'));
        updateButtons();
        return;
    }
    updateButtons();
    m_tablePanelButton->setEnabled(true);
}

void DockWidgetCapture::doUnloadScript()
{
    QPointer<WzTurntableControl> table = m_table;
    if (!table)
        return;
    if (table->isConnected() && table)
        table->disconnectPort();
    if (table)
        table->unloadScript();
    // A sequence of this table must not outlive it.
    if (WzTurntableSequence *sequence = captureSequence(); sequence && sequence->table() == table)
        replaceCaptureSequence(nullptr);
    emit removeTurntableControlPanel(table);
    // The button may have been pressed while a script call of this table waits for its port.
    if (table)
        table->deleteLater();
    m_table = nullptr;
    updateButtons();
    m_tablePanelButton->setEnabled(false);
}

void DockWidgetCapture::emitToggleCameraControlPanel()
{
    const int row = m_cameraPanelButtons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (WzCameraControl *camera = m_cameras.value(std::max(0, row)))
        emit toggleCameraControlPanel(camera);
}

void DockWidgetCapture::emitToggleTurntableControlPanel()
{
    emit toggleTurntableControlPanel(m_table);
}

QString DockWidgetCapture::cameraHintText()
{
    return tr("No camera found. A camera that the desktop has mounted for photo import is busy: unmount it "
              "first. A USB camera also needs permission to be opened by you (see the README).");
}

QString DockWidgetCapture::startBlocker() const
{
    const bool cameraRequired = settingInt("capture/downloadmode") == WzTurntableSequence::DownloadFromCamera
                                || settingInt("capture/triggermode") == WzTurntableSequence::TriggerCameras;
    if (cameraRequired && !currentCameraControl())
        return tr("Start needs a connected camera, or a trigger and an image source without one (capture "
                  "settings: Turntable or Manual trigger, Watched Folder or Manual source).");
    if (!m_table)
        return tr("Start needs a turntable: choose one and connect it.");
    if (!m_table->isConnected())
        return tr("Start needs the turntable to be connected.");
    if (settingInt("capture/downloadmode") == WzTurntableSequence::DownloadFromFolder) {
        const QString watched = watchedFolderSetting();
        if (watched.isEmpty())
            return tr("Start needs a watched folder (capture settings: Watched Folder).");
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (!QFileInfo(watched).isDir())
            return tr("The watched folder %1 does not exist: create it or choose another in the capture settings.")
                .arg(QDir::toNativeSeparators(watched));
    }
    return QString();
}

void DockWidgetCapture::updateButtons()
{
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    m_watchedFolderThere = QFileInfo(watchedFolderSetting()).isDir();
    const QString blocker = startBlocker();
    const bool canShoot = blocker.isEmpty();
    m_quickShootButton->setVisible(m_table && m_table->hasQuickShoot());
    // While a sequence runs its own buttons rule; the devices only decide when it rests.
    const bool running = isRunning();
    if (!running) {
        m_startButton->setEnabled(canShoot);
        m_quickShootButton->setEnabled(canShoot);
    }
    m_startHint->setText(withBreaksInPaths(blocker));
    m_startHint->setVisible(!running && !canShoot);
    askForLines(m_startHint);
    updateTargetFolder();
    bool anyCameraFound = false;
    for (int row = 0; row < m_cameraConnectButtons.size(); ++row) {
        const bool connected = m_cameras.value(row);
        const bool found = m_cameraCombos.at(row)->count() > 0;
        anyCameraFound = anyCameraFound || found || connected;
        const QString failure = connected ? QString() : m_cameraFailures.value(row);
        QPushButton *button = m_cameraConnectButtons.at(row);
        if (!failure.isEmpty()) {
            button->setIcon(deviceIcon(connectFailedIcon));
            button->setToolTip(tr("%1\nClick to try again.").arg(failure));
        } else {
            button->setIcon(deviceIcon(connected ? connectOnIcon : connectOffIcon));
            button->setToolTip(connected ? tr("Disconnect Camera") : tr("Connect Camera"));
        }
        button->setEnabled(connected || found);
        m_cameraCombos.at(row)->setEnabled(!connected && found);
    }
    m_cameraHint->setVisible(!anyCameraFound);
    if (m_table) {
        const bool connected = m_table->isConnected();
        const QString failure = connected ? QString() : m_table->failure();
        m_tableConnectButton->setIcon(deviceIcon(connected           ? connectOnIcon
                                                 : failure.isEmpty() ? connectPendingIcon
                                                                     : connectFailedIcon));
        m_tableConnectButton->setToolTip(connected           ? tr("Disconnect Turntable")
                                         : failure.isEmpty() ? tr("Unload Turntable")
                                                             : tr("%1\nClick to unload the turntable.").arg(failure));
        m_scriptCombo->setEnabled(false);
    } else {
        m_tableConnectButton->setIcon(deviceIcon(m_tableLoadFailure.isEmpty() ? connectOffIcon : connectFailedIcon));
        m_tableConnectButton->setToolTip(m_tableLoadFailure.isEmpty()
                                             ? tr("Connect Turntable")
                                             : tr("Loading failed: %1\nClick to try again.").arg(m_tableLoadFailure));
        m_scriptCombo->setEnabled(true);
    }
}

void DockWidgetCapture::emitAddLogMsg(const QString &text)
{
    qCDebug(lcCapture).noquote() << text;
    emit addLogMsg(text, false);
}

void DockWidgetCapture::emitAddErrorLogMsg(const QString &text)
{
    qCDebug(lcCapture).noquote() << text;
    emit addLogMsg(text, true);
}

void DockWidgetCapture::emitAddDebugLogMsg(const QString &text)
{
    qCDebug(lcCapture).noquote() << text;
    if (QSettings().value(QStringLiteral("capture/showdebuglog"), false).toBool())
        emit addLogMsg(text, false);
}

void DockWidgetCapture::timer()
{
    // Start follows the disk.
    if (m_watchedFolderCheck.hasExpired(watchedFolderCheckMs)) {
        m_watchedFolderCheck.restart();
        // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots
        // it took
        if (!isRunning() && QFileInfo(watchedFolderSetting()).isDir() != m_watchedFolderThere)
            updateButtons();
    }
    QElapsedTimer &clock = cameraSearchClock();
    if (!clock.isValid()) {
        clock.start();
    } else if (clock.elapsed() > cameraSearchIntervalMs) {
        clock.restart();
        if (WzCameraList *list = cameraList())
            list->refresh();
    }
    if (WzCameraControl *camera = currentCameraControl(); camera && camera->isLiveViewActive())
        camera->requestLiveViewImage();
}

void DockWidgetCapture::slotFocusIn()
{
    if (const WzObjectProjectSPtr p = project())
        emit p->captureActive(true);
}

void DockWidgetCapture::showInViewer(WzImageSPtr image)
{
    if (!image)
        return;
    const WzObjectProjectSPtr p = project();
    const int orientation = p && p->config() ? p->config()->imageProcessing()->crop()->orientation() : 0;
    if (orientation != 0) {
        if (WzImageSPtr turned = image->rotated(orientation / degreesPerTurn, WzProgressSPtr()))
            image = turned;
    }
    if (WzObjectViewer *v = viewer)
        v->setImage(image);
}

void DockWidgetCapture::newImage(const QByteArray &ba, const QString &fn)
{
    // A run's shot shows once it is filed, in its cell (showFiledImage).
    if (ba.isEmpty() || isRunning())
        return;
    auto image = WzImageSPtr::create();
    const QString format = QFileInfo(fn).suffix().toLower();
    qCDebug(lcCapture) << "Image format" << format;
    image->setFormat(format);
    if (image->loadFromData(ba, WzProgressSPtr()))
        showInViewer(image);
}

void DockWidgetCapture::showFiledImage(int column, int row, int state)
{
    // The viewer goes to the cell and shows its new picture as it shows any cell.
    if (WzObjectViewer *v = viewer)
        v->setCurrentView(column, row, state);
}

void DockWidgetCapture::newLiveViewImageRaw(const QByteArray &ba)
{
    if (!ba.isEmpty())
        m_liveViewFrames->decode(ba);
}

void DockWidgetCapture::newLiveViewWzImage(WzImageSPtr img)
{
    showInViewer(img);
}

// --- Shooting

QString DockWidgetCapture::captureFolder() const
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return QString();
    // A saved project keeps its captures beside it: one project's files never meet another's.
    if (hasOwnFolder(*p))
        return QDir::cleanPath(p->basePath(true));
    if (m_folderChosenFor.toStrongRef() == p)
        return m_chosenFolder;
    const QString last = QSettings().value(QStringLiteral("capture/lastimagepath")).toString();
    return last.isEmpty() ? userFolder(QStandardPaths::PicturesLocation) : last;
}

bool DockWidgetCapture::takesWatchedFilesInPlace() const
{
    return settingInt("capture/downloadmode") == WzTurntableSequence::DownloadFromFolder
           && (settingInt("capture/foldermode") == WzTurntableSequence::UseInPlace
               || sameFolder(watchedFolderSetting(), captureFolder()));
}

QString DockWidgetCapture::watchedFolderSetting()
{
    return QSettings().value(QStringLiteral("capture/watchedfolder")).toString();
}

bool DockWidgetCapture::captureFolderKnown() const
{
    const WzObjectProjectSPtr p = project();
    return !p || hasOwnFolder(*p) || m_folderChosenFor.toStrongRef() == p || takesWatchedFilesInPlace();
}

void DockWidgetCapture::updateTargetFolder()
{
    const bool inPlace = takesWatchedFilesInPlace();
    const bool known = captureFolderKnown();
    const QString folder = !known ? QString() : inPlace ? watchedFolderSetting() : captureFolder();
    // The folder's label shows a path, cut in its middle where it is too long; a sentence instead
    // of a folder is the caption's, which wraps.
    m_targetFolder->setVisible(!folder.isEmpty());
    m_targetFolder->setText(QDir::toNativeSeparators(folder));
    m_targetFolder->setFile(folder);
    if (!known)
        m_targetCaption->setText(tr("Images go to the folder chosen at Start."));
    else if (folder.isEmpty())
        m_targetCaption->setText(tr("Images stay in the watched folder, which is not set yet."));
    else
        m_targetCaption->setText(inPlace ? tr("Images stay in:") : tr("Images go to:"));
    askForLines(m_targetCaption);
}

bool DockWidgetCapture::confirmCaptureFolder()
{
    const WzObjectProjectSPtr p = project();
    if (captureFolderKnown())
        return true;
    QMessageBox box(QMessageBox::Question, tr("Capture"),
                    tr("The project has not been saved yet, so it has no folder for the captured images.\nSave "
                       "the project first, or choose a folder for the images."),
                    QMessageBox::Save | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("captureFolderQuestion"));
    QPushButton *choose = box.addButton(tr("Choose Folder..."), QMessageBox::ActionRole);
    // Return decides nothing: saving would put the project, and so its captures, beside the
    // photographs it was made from, which the Save dialog suggests.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == choose) {
        const QString folder =
            QFileDialog::getExistingDirectory(this, tr("Folder for the Captured Images"), captureFolder());
        if (folder.isEmpty())
            return false;
        // The user's folder: what is shot into it is published with the project wherever it lies.
        if (p)
            p->choices().remember(folder);
        QSettings().setValue(QStringLiteral("capture/lastimagepath"), folder);
        m_folderChosenFor = p;
        m_chosenFolder = folder;
    } else if (box.clickedButton() == box.button(QMessageBox::Save)) {
        const WzObjectProjectControllerSPtr c = controller();
        // The folder of the saved project takes the images.
        if (!c || !c->saveProjectAs())
            return false;
    } else {
        return false;
    }
    updateTargetFolder();
    return true;
}

WzTurntableSequence *DockWidgetCapture::prepareSequence()
{
    replaceCaptureSequence(nullptr);
    const WzObjectProjectSPtr p = project();
    // The camera and the table were asked for before (startAllowed).
    if (!p || !m_table)
        return nullptr;
    QSettings settings;
    const int triggerMode = settingInt("capture/triggermode");
    const int downloadMode = settingInt("capture/downloadmode");
    const QString folder = captureFolder();

    m_view->update();
    updateRowsColumns();

    auto *sequence = new WzTurntableSequence(controller(), cameras(), m_table, this);
    // Before the watch begins: it tells what it finds.
    connect(sequence, &WzTurntableSequence::debugLog, this, &DockWidgetCapture::emitAddDebugLogMsg);
    connect(sequence, &WzTurntableSequence::messageLog, this, &DockWidgetCapture::emitAddLogMsg);
    connect(sequence, &WzTurntableSequence::errorLog, this, &DockWidgetCapture::emitAddErrorLogMsg);
    sequence->setRenamePattern(renamePatternSetting());
    sequence->setRenameFiles(settings.value(QStringLiteral("capture/renamefiles"), false).toBool());
    int startRow = 0;
    if (m_table->isMultirow()) {
        sequence->setGridSize(p->columns(), p->rows(), 1);
    } else {
        sequence->setGridSize(p->columns(), 1, 1);
        startRow = m_rowSpin->value() - 1;
    }
    sequence->setStartPosition(0, startRow, m_stateSpin->value() - 1);
    sequence->setCaptureFolder(folder);
    // file-gate: the capture folder the user chose in the capture settings, into which the program files the shots it
    // took
    QDir().mkpath(folder);
    emitAddLogMsg(QStringLiteral("Capture folder: '%1'").arg(folder));
    sequence->setTriggerMode(triggerMode);
    sequence->setDownloadMode(downloadMode);
    if (downloadMode == WzTurntableSequence::DownloadFromFolder) {
        sequence->setFolderMode(settingInt("capture/foldermode"));
        sequence->setWatchFolder(watchedFolderSetting());
        emitAddLogMsg(QStringLiteral("Watched folder: '%1'").arg(watchedFolderSetting()));
    }
    sequence->setPreTriggerDelay(delayMs("capture/pretriggerdelay", 1));
    sequence->setPostTriggerDelay(delayMs("capture/posttriggerdelay", 0));
    connect(sequence, &WzTurntableSequence::currentImageChanged, this, &DockWidgetCapture::currentImageChanged);
    connect(sequence, &WzTurntableSequence::imageFiled, this, &DockWidgetCapture::showFiledImage);
    connect(sequence, &WzTurntableSequence::stateChanged, this, &DockWidgetCapture::sequenceStateChanged);
    connect(sequence, &WzTurntableSequence::readingChanged, this, &DockWidgetCapture::sequenceStateChanged);
    connect(sequence, &WzTurntableSequence::currentImageChanged, m_view, &WzTurnTableView2::currentImageChanged);
    connect(sequence, &WzTurntableSequence::currentTableChanged, m_view, &WzTurnTableView2::currentTableChanged);
    replaceCaptureSequence(sequence);
    return sequence;
}

void DockWidgetCapture::doSequence()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !startAllowed() || !confirmCaptureFolder())
        return;
    // Asked about the folder the files really go to and the cells this run fills; files that
    // appear there after this question stop the run instead of being overwritten.
    const QString folder = captureFolder();
    const bool multirow = m_table && m_table->isMultirow();
    // Files taken where they are in the watched folder are never renamed over others.
    const bool replaceExisting =
        !takesWatchedFilesInPlace() && QSettings().value(QStringLiteral("capture/renamefiles"), false).toBool()
        && patternFilesExist(*p, renamePatternSetting(), folder, multirow ? 0 : m_rowSpin->value() - 1,
                             multirow ? p->rows() : 1, m_stateSpin->value() - 1);
    if (replaceExisting) {
        const auto answer =
            QMessageBox::question(this, tr("Warning"),
                                  tr("There are images in the folder %1 matching the capture pattern that will get "
                                     "overwritten.\nDo you want to continue?")
                                      .arg(QDir::toNativeSeparators(folder)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    WzTurntableSequence *sequence = prepareSequence();
    if (!sequence)
        return;
    sequence->setReplaceExisting(replaceExisting);
    const int triggerMode = settingInt("capture/triggermode");
    if (WzCameraControl *camera = currentCameraControl()) {
        if (camera->isLiveViewActive())
            camera->stopLiveView();
        camera->setSaveToRam(triggerMode == 0
                             && QSettings().value(QStringLiteral("capture/shoottoram"), false).toBool());
    }
    sequence->setInterleaved(triggerMode != WzTurntableSequence::TriggerByHand
                             && QSettings().value(QStringLiteral("capture/interleavedownload"), false).toBool());
    m_startButton->setEnabled(false);
    m_quickShootButton->setEnabled(false);
    m_singleStepButton->setEnabled(false);
    m_pauseButton->setEnabled(true);
    m_pauseButton->setToolTip(tr("Pause"));
    connect(sequence, &WzTurntableSequence::finished, this, &DockWidgetCapture::sequenceFinished);
    connect(sequence, &WzTurntableSequence::aborted, this, &DockWidgetCapture::sequenceFinished);
    sequence->start();
}

bool DockWidgetCapture::startAllowed()
{
    // The start hint looks at the disk only once a second: a watched folder may have gone since.
    const QString blocker = startBlocker();
    if (blocker.isEmpty())
        return true;
    updateButtons();
    QMessageBox::warning(this, tr("Capture"), blocker);
    return false;
}

void DockWidgetCapture::doQuickShoot()
{
    if (!startAllowed())
        return;
    m_startButton->setEnabled(false);
    m_quickShootButton->setEnabled(false);
    QPointer<DockWidgetCapture> self(this);
    if (settingInt("capture/downloadmode") != WzTurntableSequence::DownloadFromFolder) {
        WzMessageBox::showMessage(tr("In Quickshoot mode the camera is triggered from your turntable.\nPlease make "
                                     "sure, that you have a trigger connection from your table to the camera!"),
                                  QStringLiteral("quickshoottrigger"));
    }
    if (!self)
        return;
    if (!confirmCaptureFolder()) {
        if (self) {
            m_startButton->setEnabled(true);
            m_quickShootButton->setEnabled(true);
        }
        return;
    }
    if (WzTurntableSequence *sequence = prepareSequence()) {
        if (WzCameraControl *camera = currentCameraControl()) {
            if (camera->isLiveViewActive())
                camera->stopLiveView();
            camera->setSaveToRam(false);
        }
        // Runs the event loop until the quick shoot ends; the dock may be gone afterwards.
        sequence->quickShoot();
    }
    if (!self)
        return;
    m_startButton->setEnabled(true);
    m_quickShootButton->setEnabled(true);
}

void DockWidgetCapture::pauseSequence()
{
    WzTurntableSequence *sequence = captureSequence();
    if (!sequence)
        return;
    if (sequence->isPaused()) {
        sequence->resume();
        m_pauseButton->setToolTip(tr("Pause"));
        m_singleStepButton->setEnabled(false);
    } else {
        sequence->pause();
        m_pauseButton->setToolTip(tr("Resume"));
        m_singleStepButton->setEnabled(true);
    }
}

void DockWidgetCapture::singleStepSequence()
{
    if (WzTurntableSequence *sequence = captureSequence())
        sequence->singleStep();
}

void DockWidgetCapture::sequenceAbort()
{
    if (m_table)
        m_table->abort();
    if (WzTurntableSequence *sequence = captureSequence())
        sequence->abort();
}

void DockWidgetCapture::restShootingButtons()
{
    m_pauseButton->setEnabled(false);
    m_pauseButton->setToolTip(tr("Pause"));
    m_singleStepButton->setEnabled(false);
    updateButtons();
}

void DockWidgetCapture::sequenceFinished()
{
    restShootingButtons();
    const WzTurntableSequence *sequence = captureSequence();
    const QString reason = sequence ? sequence->abortReason() : QString();
    if (reason.isEmpty())
        return;
    // The reason in the tool tip and the message too, as much of it as they show.
    showStatus(tr("Aborted: %1").arg(withBreaksInPaths(reason)), reason);
    // Not modal: the dock and the log stay usable while the message is read. Above the capture
    // log, which stays on top of the window.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Capture stopped"), tr("The capture stopped: %1").arg(reason),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("captureStoppedMessage"));
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setModal(false);
    box->show();
    box->raise();
}

void DockWidgetCapture::showStatus(const QString &text, const QString &toolTip)
{
    m_statusLabel->setText(text);
    m_statusLabel->setToolTip(toolTip);
    // Without a word to say it takes no line of a short dock.
    m_statusLabel->setVisible(!text.isEmpty());
    askForLines(m_statusLabel);
}

void DockWidgetCapture::sequenceStateChanged()
{
    const WzTurntableSequence *sequence = captureSequence();
    // A run that stopped by itself shows why (sequenceFinished).
    if (!sequence || !sequence->abortReason().isEmpty())
        return;
    // While the files that were in the watched folder are read, no new file is filed: said below
    // the state.
    const QString reading = sequence->readingText();
    showStatus(reading.isEmpty() ? sequence->stateText() : sequence->stateText() + u'\n' + reading);
}

void DockWidgetCapture::currentImageChanged(int column, int row, int state)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    p->setAllImagesSelected(false);
    if (const WzObjectImageSPtr image = p->image(column, row, state, 0))
        image->setSelected(true);
}

void DockWidgetCapture::projectChanged()
{
    // Another document in the window's one project object (File > New, Open): a run into the
    // former one ends, its state and progress go, and a folder chosen for it is asked for again.
    m_folderChosenFor.clear();
    m_chosenFolder.clear();
    if (isRunning() && m_table)
        m_table->abort();
    if (captureSequence())
        useIdleSequence();
    showStatus(QString());
    restShootingButtons();
    m_view->update();
    updateRowsColumns();
}

void DockWidgetCapture::updateRowsColumns()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    m_rowSpin->setRange(1, std::max(1, p->rows()));
    m_stateSpin->setRange(1, std::max(1, p->states()));
    const bool choice = p->rows() > 1 || p->states() > 1;
    m_rowStateSpacer->setVisible(choice);
    m_rowStateGroup->setVisible(choice);
}
