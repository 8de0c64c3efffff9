// The skin editor window's commands on the selection, its view state (off-canvas elements,
// snapping, the previewed element state, the canvas background) and the companion tools it
// opens for the edited skin.

#include "base/wzsystemutils.h"
#include "base/wzwebenginesandbox.h"
#include "skineditor/canvas/editorscrollarea.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/colors/widgets/dlgskincolors.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/preview/skinpreview.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditorfiles.h"
#include "skineditor/window/skineditorprompts.h"
#include "translations/widgets/wztranslationsgeneratordialogs.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/wzmessagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {
using Position = WzSkinController::AlignDistributePosition;

// Room kept around an element that the canvas scrolls to.
constexpr int RevealMargin = 200;
const QString canvasBackgroundKey = QStringLiteral("skineditor/canvasbgcolor");
const char *const helpTopic = "create-skin";

// The position that each align and distribute action compares, by the action's name without
// its "SkinEditor_Align" or "SkinEditor_Distribute" prefix.
const QList<std::pair<QLatin1String, Position>> arrangePositions{
    {QLatin1String("Left"), Position::Left},
    {QLatin1String("HorCenter"), Position::HorCenter},
    {QLatin1String("Right"), Position::Right},
    {QLatin1String("Top"), Position::Top},
    {QLatin1String("VertCenter"), Position::VertCenter},
    {QLatin1String("Bottom"), Position::Bottom},
};

std::optional<Position> arrangePosition(const QObject *action)
{
    if (!action)
        return std::nullopt;
    QString name = action->objectName();
    for (const QLatin1String prefix : {QLatin1String("SkinEditor_Align"), QLatin1String("SkinEditor_Distribute")}) {
        if (name.startsWith(prefix)) {
            name.remove(0, prefix.size());
            for (const auto &[suffix, position] : arrangePositions) {
                if (name == suffix)
                    return position;
            }
        }
    }
    return std::nullopt;
}

const QList<std::pair<const char *, const char *>> canvasBackgrounds{
    {"SkinEditor_BgWhite", "white"}, {"SkinEditor_BgBlack", "black"}, {"SkinEditor_BgGray", "gray"}};

DialogSkin2::HelpOpener &helpOpener()
{
    static DialogSkin2::HelpOpener opener;
    return opener;
}
} // namespace

void DialogSkin2::setHelpOpener(HelpOpener opener)
{
    helpOpener() = std::move(opener);
}

void DialogSkin2::cut()
{
    m_controller->slotCutCopy(true);
}

void DialogSkin2::copy()
{
    m_controller->slotCutCopy(false);
}

void DialogSkin2::slotAlignElements()
{
    if (const auto position = arrangePosition(sender()))
        m_controller->slotAlignElements(*position);
}

void DialogSkin2::slotDistributeElements()
{
    if (const auto position = arrangePosition(sender()))
        m_controller->slotDistributeElements(*position);
}

void DialogSkin2::slotCenterElements()
{
    m_controller->slotCenterElements(sender() == action("SkinEditor_CenterHorizontal"),
                                     sender() == action("SkinEditor_CenterVertical"));
}

void DialogSkin2::slotMatchSize()
{
    m_controller->slotMatchSizes(sender() != action("SkinEditor_MatchHeight"),
                                 sender() != action("SkinEditor_MatchWidth"));
}

void DialogSkin2::revealInCanvas()
{
    const SkinElementSPtr active = m_model->activeElement();
    if (!active)
        return;
    // The canvas's own mapping from skin to widget coordinates, so that an expanded element
    // and off-canvas elements land where the canvas paints them.
    const QPoint origin = m_canvas->canvasOffset();
    const double zoom = m_canvas->zoom;
    // A margin beyond half a narrow view would keep the element out of it.
    const QSize view = m_canvasScrollArea->viewport()->size();
    m_canvasScrollArea->ensureVisible(
        int((active->canvasX() + origin.x()) * zoom), int((active->canvasY() + origin.y()) * zoom),
        std::min(RevealMargin, view.width() / 4), std::min(RevealMargin, view.height() / 4));
}

void DialogSkin2::revealInTree()
{
    if (const SkinElementSPtr active = m_model->activeElement())
        m_tree->revealElement(active);
}

void DialogSkin2::slotRefreshLinkedAssets()
{
    // With Shift held the command removes the links instead of following them.
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        m_properties->slotRefreshAssets();
        return;
    }
    if (m_prompts->askRemoveLinks(!m_model->selection.isEmpty()))
        m_properties->slotRemoveAssetsLinks(nullptr);
}

void DialogSkin2::slotShowOffCanvasElements()
{
    m_model->showOffCanvasElements = action("SkinEditor_OffCanvas")->isChecked();
    // An expanded element keeps the canvas at its own size.
    if (m_model->expandedMode()) {
        m_canvas->update();
        return;
    }
    m_model->updateBoundingBox();
    m_canvas->slotUpdateEditor();
}

void DialogSkin2::slotSnapping()
{
    m_canvas->snapToGrid = action("SkinEditor_SnapGrid")->isChecked();
    m_canvas->snapToGuides = action("SkinEditor_SnapGuides")->isChecked();
}

void DialogSkin2::setState(int previewState)
{
    m_canvas->previewState = previewState;
    m_canvas->update();
}

void DialogSkin2::slotStateNormal()
{
    setState(SkinElementPainter::PreviewNormal);
}

void DialogSkin2::slotStateMouseOver()
{
    setState(SkinElementPainter::PreviewMouseOver);
}

void DialogSkin2::slotStateSelected()
{
    setState(SkinElementPainter::PreviewPressed);
}

void DialogSkin2::slotCanvasBgColor()
{
    QSettings settings;
    for (const auto &[name, color] : canvasBackgrounds) {
        if (sender() == action(name))
            settings.setValue(canvasBackgroundKey, QLatin1String(color));
    }
    if (sender() == action("SkinEditor_BgCustom")) {
        const QColor current(settings.value(canvasBackgroundKey, QStringLiteral("white")).toString());
        // A cancelled dialog keeps the colour the canvas had.
        const QColor chosen = m_prompts->chooseColor(current, tr("Canvas Background Color"));
        if (chosen.isValid())
            settings.setValue(canvasBackgroundKey, chosen.name());
    }
    m_canvas->update();
}

SkinPreview *DialogSkin2::livePreview() const
{
    return m_livePreview;
}

void DialogSkin2::slotSkinColors()
{
    m_colorsDialog = new DlgSkinColors(m_controller, m_model, this);
    m_colorsDialog->setExternalizedColors(&m_model->externalizedColors);
    connect(m_colorsDialog, &QDialog::finished, this, &QWidget::raise);
    // Without colourisable elements the dialog has already said so.
    if (!m_colorsDialog->nothingToShow)
        m_colorsDialog->exec();
    delete m_colorsDialog.data();
}

void DialogSkin2::slotLivePreview()
{
    // The preview shows what the fields hold.
    if (!commitTyping())
        return;
    if (!m_livePreview) {
        // Without its sandbox the web engine would end the program, and the user's unsaved work.
        if (const QString refusal = WzWebEngineSandbox::refusal(); !refusal.isEmpty()) {
            m_prompts->message(Skin::MessageKind::Warning, tr("Live Preview"),
                               tr("The Live Preview cannot open. %1").arg(refusal));
            return;
        }
        m_livePreview = new SkinPreview(QFileInfo(fileName()).fileName(), m_model,
                                        action("actionPreviewAsMobile")->isChecked(), m_project, this);
        connect(m_livePreview, &QDialog::finished, this, &QWidget::raise);
    }
    m_livePreview->show();
    m_livePreview->activateWindow();
    m_livePreview->raise();
}

void DialogSkin2::slotLivePreviewToggleIsMobile()
{
    if (!m_livePreview)
        return;
    m_livePreview->setMobile(action("actionPreviewAsMobile")->isChecked());
    m_livePreview->updateWindowTitle();
}

void DialogSkin2::slotPreviewSizeSelected(QAction *sizeAction)
{
    if (sizeAction == action("actionPreviewAsMobile")) {
        slotLivePreviewToggleIsMobile();
        return;
    }
    // "310x352 - iPhone Portrait (320px)"
    const QString text = sizeAction->text();
    const qsizetype cross = text.indexOf(QLatin1Char('x'));
    const qsizetype dash = text.indexOf(QLatin1Char('-'), cross + 1);
    const int width = text.left(cross).trimmed().toInt();
    const int height = text.mid(cross + 1, dash < 0 ? -1 : dash - cross - 1).trimmed().toInt();
    slotLivePreview();
    if (m_livePreview)
        m_livePreview->resize(width, height);
}

QString DialogSkin2::skinTranslationsDir(const QString &skinFileName)
{
    const QFileInfo skinFile(skinFileName);
    return skinFile.absoluteDir().absoluteFilePath(skinFile.baseName() + QLatin1String("_translations"));
}

void DialogSkin2::slotSkinTranslations()
{
    // The template takes the texts the fields hold.
    if (!commitTyping())
        return;
    WzTranslationsGeneratorDialogs generator(this);
    generator.createSkinTemplate(m_model);
}

void DialogSkin2::slotTranslationsFolder()
{
    const QString skinFile = m_model->fileName();
    // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of it
    if (skinFile.isEmpty() || !QFileInfo(skinTranslationsDir(skinFile)).isDir()) {
        m_prompts->message(Skin::MessageKind::Warning, tr("Warning"),
                           tr("You have to generate the translations template first."));
        return;
    }
    revealOrShowPath(skinTranslationsDir(skinFile), this);
}

void DialogSkin2::initWidgets()
{
    if (!m_toolboxNeedsLoad)
        return;
    m_componentsToolbox->loadLibrary();
    m_toolboxNeedsLoad = false;
}

void DialogSkin2::slotWidgetsToolbox()
{
    initWidgets();
    m_componentsToolbox->show();
    m_componentsToolbox->activateWindow();
    m_componentsToolbox->raise();
}

void DialogSkin2::widgetsToolboxPickGraphic(int type)
{
    m_componentsToolbox->setGraphicPicking(PickGraphicType(type));
    initWidgets();
    m_componentsToolbox->show();
    m_componentsToolbox->activateWindow();
    m_componentsToolbox->raise();
}

void DialogSkin2::slotOpenOnlineHelp()
{
    if (helpOpener())
        helpOpener()(QLatin1String(helpTopic), QString());
}

void DialogSkin2::slotRaiseMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget)) {
            widget->raise();
            widget->activateWindow();
        }
    }
}

void DialogSkin2::slotEmitNewWindow()
{
    emit signalNewWindow(true);
}

void DialogSkin2::slotEmitGenerateOutput()
{
    // The output is made from the skin file: what the editor holds goes into it first; a
    // cancelled save generates nothing.
    if ((m_files->hasUnsavedChanges() || m_files->fileName().isEmpty()) && !m_files->saveFile())
        return;
    setCurrentSkinFile(m_files->fileName());
    emit generateOutput();
    // Generating may have brought other windows forward.
    activateWindow();
    raise();
}

void DialogSkin2::tellWhereSoundsStay()
{
    WzMessageBox::showMessage(tr("The sounds are kept in the skin file, but generated outputs do not carry them: "
                                 "in a published player, actions that play them find no sound."),
                              QStringLiteral("skinsoundsstay"), tr("Do not show again"));
}
