// Ready-made content inserted into the skin: components, icons, Lottie animations and node
// markers, whether dropped or chosen in the components toolbox; and components made from the
// skin or from the selection.

#include "config/hlxconfigskinelement.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/media/skinpicturestore.h"
#include "skineditor/canvas/editorscrollarea.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/components/skincomponentdocument.h"
#include "skineditor/components/skincomponentinsertion.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/components/widgets/dlgcreatewidget.h"
#include "skineditor/controller/skininsertplacement.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditorprompts.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

const QString MarkerTemplateId = QStringLiteral("markertemplate");
const QString MarkerIdPrefix = QStringLiteral("marker_");
const QString SvgIconSuffix = QStringLiteral("svg");

// The id of the marker for a tour node: the node id without its enclosing characters (the
// braces of "{node5}"), reduced to letters, digits, "_" and "-", since the id comes from
// another application and ends up in the skin script and its identifiers.
QString markerIdForNode(const QString &nodeId)
{
    QString id = nodeId.mid(1, nodeId.size() - 2);
    for (QChar &c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return MarkerIdPrefix + id;
}

// The toolbox's add command names neither a parent nor a place; its "as child" command
// names the active element and that element's place.
bool withoutPlace(const SkinElementSPtr &parent, int x, int y)
{
    return !parent && x == 0 && y == 0;
}

} // namespace

void DialogSkin2::warnNewerComponent()
{
    m_prompts->message(Skin::MessageKind::Warning, tr("Warning"),
                       tr("This skin component was created with a newer version of Rotavista.\n"
                          "Some features may not work."));
}

bool DialogSkin2::askRenameVariables(const QString &collisions)
{
    return m_prompts->askRenameVariables(collisions);
}

void DialogSkin2::clearSelectionForInsert()
{
    m_model->selection.clear();
    m_model->setActiveElement({});
}

void DialogSkin2::slotAddDragDropWidget(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y)
{
    insertComponent(parent, widgetFile, QPoint(x, y), SkinComponentInsertion::DropPoint::Origin);
}

void DialogSkin2::insertComponent(const SkinElementSPtr &parent, const QString &widgetFile, QPoint drop,
                                  SkinComponentInsertion::DropPoint dropPoint)
{
    const int version = SkinComponentInsertion::versionNumber(m_componentsToolbox->widgetVersion(widgetFile));
    const bool altHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    const QDomDocument component = m_componentsToolbox->widgetXml(widgetFile);
    if (component.isNull()) {
        // The toolbox keeps no reason: the package is read again for it.
        QString reason;
        SkinComponentPackage::componentXml(widgetFile, &reason);
        m_prompts->message(Skin::MessageKind::Warning, tr("Insert Component"),
                           tr("The component cannot be inserted: %1").arg(reason));
        return;
    }
    SkinComponentInsertion insertion(m_model, *m_controller, *this);
    const bool placedFree = dropPoint == SkinComponentInsertion::DropPoint::Centre;
    if (placedFree) {
        insertion.setCentreChooser(
            [this](const QSize &size) { return SkinInsertPlacement::nextCentre(visibleSkinArea(), size, *m_model); });
    }
    if (!insertion.insert(component, version, parent, drop, altHeld, dropPoint))
        return;
    activateWindow();
    m_canvas->setFocus();
    slotSelectionChanged();
    // A full view puts it beside what the view shows.
    if (placedFree)
        revealInCanvas();
}

void DialogSkin2::slotAddDragDropIcon(const SkinElementSPtr &parent, const QString &iconFile, int x, int y)
{
    const QFileInfo icon(iconFile);
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!icon.isFile())
        return;
    clearSelectionForInsert();
    QString normal;
    QString over;
    QString active;
    stateImageFiles(icon, normal, over, active);
    // Compared as written: an icon "arrow.SVG" is drawn as a picture.
    if (icon.suffix() == SvgIconSuffix)
        m_controller->slotAddDragDropSvgIcon(parent, normal, over, active, x, y);
    else
        m_controller->slotAddDragDropImageIcon(parent, normal, over, active, x, y);
}

void DialogSkin2::slotAddDragDropLottie(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y)
{
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!QFileInfo(lottieFile).isFile())
        return;
    clearSelectionForInsert();
    m_controller->slotAddDragDropLottie(parent, lottieFile, x, y);
}

void DialogSkin2::insertToolboxWidget(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y)
{
    if (withoutPlace(parent, x, y))
        insertComponent(parent, widgetFile, visibleSkinArea().center(), SkinComponentInsertion::DropPoint::Centre);
    else
        insertComponent(parent, widgetFile, QPoint(x, y), SkinComponentInsertion::DropPoint::Origin);
}

void DialogSkin2::insertToolboxIcon(const SkinElementSPtr &parent, const QString &iconFile, int x, int y)
{
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (withoutPlace(parent, x, y) && QFileInfo(iconFile).isFile())
        insertCentred(tr("Insert Icon"), [&](QPoint at) { slotAddDragDropIcon(parent, iconFile, at.x(), at.y()); });
    else
        slotAddDragDropIcon(parent, iconFile, x, y);
}

void DialogSkin2::insertToolboxLottie(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y)
{
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!withoutPlace(parent, x, y) || !QFileInfo(lottieFile).isFile()) {
        slotAddDragDropLottie(parent, lottieFile, x, y);
        return;
    }
    // An animation refused opens no undo step.
    const QByteArray animation = m_controller->pickedAnimation(lottieFile, tr("Insert Lottie"));
    if (animation.isEmpty())
        return;
    insertCentred(tr("Insert Lottie"), [&](QPoint at) {
        clearSelectionForInsert();
        m_controller->addLottie(parent, animation, lottieFile, at.x(), at.y());
    });
}

void DialogSkin2::insertCentred(const QString &undoText, const std::function<void(QPoint)> &insertAt)
{
    const QRect visible = visibleSkinArea();
    // The size of what is inserted is known once it is there: it moves into place within
    // the same undo step.
    m_controller->slotBeginUndoMacro(undoText);
    insertAt(visible.center());
    if (!m_model->selection.isEmpty()) {
        const QRect bounds = SkinEditor2::selectionBounds(*m_model);
        const QPoint shift =
            SkinInsertPlacement::nextCentre(visible, bounds.size(), *m_model, m_model->selection) - bounds.center();
        if (!shift.isNull())
            m_controller->slotMoveSelectedElements(shift.x(), shift.y());
    }
    m_controller->slotEndUndoMacro();
    // A full view puts it beside what the view shows.
    revealInCanvas();
}

QRect DialogSkin2::visibleSkinArea() const
{
    const QWidget *viewport = m_canvasScrollArea->viewport();
    const QPoint topLeft = m_canvas->mapFrom(viewport, QPoint(0, 0));
    const QPoint bottomRight = m_canvas->mapFrom(viewport, QPoint(viewport->width(), viewport->height()));
    const QRect visible(m_canvas->widgetToSkin(topLeft), m_canvas->widgetToSkin(bottomRight));
    // Where the view shows the skin, items go into the skin, not beside it.
    const QRect onSkin = visible.intersected(QRect(0, 0, m_model->width, m_model->height));
    return onSkin.isEmpty() ? visible : onSkin;
}

void DialogSkin2::slotAddDragDropMarker(const SkinElementSPtr &, const QString &markerId, int x, int y)
{
    const SkinElementSPtr found = m_model->root()->findElementsById(MarkerTemplateId, false);
    if (!dynamic_cast<const SkinElementMarker *>(found.data())) {
        m_prompts->message(Skin::MessageKind::Warning, tr("No Marker Template"),
                           tr("You need to define a marker template with the element id 'markertemplate'!"));
        return;
    }
    QDomDocument document;
    const QDomElement skin = document.createElement(QStringLiteral("skin"));
    document.appendChild(skin);
    HlxConfigSkinElement skinNode(skin);
    int counter = 0;
    found->writeConfig(skinNode.addElement(), nullptr, counter);

    // Markers go into the active element, wherever they were dropped.
    const SkinElementSPtr parent = m_model->activeElement() ? m_model->activeElement() : m_model->root();
    m_model->selection.clear();
    if (parent != m_model->root())
        m_model->selectElement(parent);
    HlxConfigSkinElement copyNode(skin.firstChildElement());
    const SkinElementSPtr copy = parent->createChild(&copyNode, nullptr);
    if (!copy)
        return;
    copy->setCanvasX(float(x));
    copy->setCanvasY(float(y));
    parent->children.removeOne(copy);
    auto *marker = static_cast<SkinElementMarker *>(copy.data());
    marker->setNodeId(markerId);
    marker->setId(markerIdForNode(markerId));
    marker->visible = true;
    m_controller->slotPasteElement(copy, parent, tr("Create Marker from Tour Node"));
}

void DialogSkin2::widgetFromSkin()
{
    // A component is written from what the fields hold.
    if (!commitTyping())
        return;
    openCreateComponentDialog(SkinComponentDocument::fromSkin(*m_model), m_canvas->renderPreview(false));
}

void DialogSkin2::widgetFromSelection()
{
    if (!commitTyping())
        return;
    openCreateComponentDialog(SkinComponentDocument::fromSelection(*m_model, m_controller->variablesUsedBySelection()),
                              m_canvas->renderPreview(true));
}

void DialogSkin2::openCreateComponentDialog(const QByteArray &skinXml, const QImage &preview)
{
    // Read as an insertion reads it: a component that would not go in whole is not made.
    const SkinSPtr trial = Skin::create();
    QString refusal;
    if (trial->readXml(skinXml, nullptr) != 0) {
        refusal = trial->loadError();
    } else if (const QList<SkinPictureStore::Refusal> leftOut = trial->pictures()->takeRefusals(); !leftOut.isEmpty()) {
        refusal =
            tr("Its pictures could not be inserted again. %1").arg(SkinPictureStore::refusalText(leftOut.first()));
    }
    if (!refusal.isEmpty()) {
        m_prompts->message(Skin::MessageKind::Warning, tr("Create Component"),
                           tr("The component was not created.\n%1").arg(refusal));
        return;
    }
    initWidgets();
    DlgCreateWidget dialog(skinXml, preview, m_componentsToolbox, this);
    connect(&dialog, &DlgCreateWidget::createWidget, m_componentsToolbox, &DialogSkinWidgets::createWidget);
    connect(&dialog, &DlgCreateWidget::createCategory, m_componentsToolbox,
            qOverload<const QString &>(&DialogSkinWidgets::addCategory));
    dialog.exec();
}
