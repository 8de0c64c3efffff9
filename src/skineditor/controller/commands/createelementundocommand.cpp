/*
 * Creates one element as an undoable step. The constructor settles the parent and the position
 * within it, the setters and admitPictures supply the contents, and the first applyChange builds
 * the element from all of this. Contents set after that have no effect, because build does not run
 * again once it has made an element. Undo takes the element out of the tree but keeps it in
 * m_element, and a later redo puts that same object back.
 */
#include "skineditor/controller/commands/createelementundocommand.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"

namespace {

using Tools = SkinElementTools;

constexpr int OriginalFileFormat = 2;

// Gives every kind the same signature and the common pointer type, so that makeForTool needs just
// one line for each tool.
template <typename Kind>
SkinElementSPtr make(const SkinSPtr &skin)
{
    return QSharedPointer<Kind>::create(skin);
}

// A tool that draws no element gives null. build passes this on, and applyChange and revertChange
// then leave the model as it is.
SkinElementSPtr makeForTool(Tools::ElementTool tool, const SkinSPtr &skin)
{
    switch (tool) {
    case Tools::ToolRectangle:
        return make<SkinElementRectangle>(skin);
    case Tools::ToolText:
        return make<SkinElementText>(skin);
    case Tools::ToolContainer:
        return make<SkinElementContainer>(skin);
    case Tools::ToolScrollArea:
        return make<SkinElementScrollarea>(skin);
    case Tools::ToolTimer:
        return make<SkinElementTimer>(skin);
    case Tools::ToolImage:
        return make<SkinElementImage>(skin);
    case Tools::ToolButton:
        return make<SkinElementButton>(skin);
    case Tools::ToolCloner:
        return make<SkinElementCloner>(skin);
    case Tools::ToolSvg:
        return make<SkinElementSvg>(skin);
    case Tools::ToolExternal:
        return make<SkinElementExternal>(skin);
    case Tools::ToolHotspotTemplate:
        return make<SkinElementHotspot>(skin);
    case Tools::ToolMarker:
        return make<SkinElementMarker>(skin);
    case Tools::ToolVideo:
        return make<SkinElementVideo>(skin);
    case Tools::ToolSeekbar:
        return make<SkinElementSeekbar>(skin);
    case Tools::ToolPdf:
        return make<SkinElementPdf>(skin);
    case Tools::ToolLottie:
        return make<SkinElementLottie>(skin);
    case Tools::ToolCode:
        return make<SkinElementCode>(skin);
    default:
        return {};
    }
}

} // namespace

// Remembers the active element at this moment, since undo makes it active again. It also serves as
// the parent when the caller names none.
CreateElementUndoCommand::CreateElementUndoCommand(const SkinModel2SPtr &model, SkinElementTools::ElementTool tool,
                                                   float x, float y, float width, float height,
                                                   const SkinElementSPtr &parentElement, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_parentElement(parentElement ? parentElement : model->activeElement())
    , m_previousActiveElement(model->activeElement())
    , m_tool(tool)
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
{
    // The position is kept relative to the parent.
    if (m_parentElement) {
        // A canvas x of 130 under a parent at 100 is kept as 30.
        m_x -= m_parentElement->canvasX();
        m_y -= m_parentElement->canvasY();
    } else {
        // With neither a given parent nor an active element the new one goes under the root, and
        // the canvas position stays as it was passed.
        m_parentElement = model->root();
    }
    log(Q_FUNC_INFO);
}

// build hands this text to uniqueId to get a free ID. The cases have to be kept in step with
// makeForTool: a tool that is missing here would build an element with an empty ID base.
QString CreateElementUndoCommand::idBase(SkinElementTools::ElementTool tool)
{
    switch (tool) {
    case Tools::ToolRectangle:
        return QStringLiteral("Rectangle");
    case Tools::ToolText:
        return QStringLiteral("Text");
    case Tools::ToolContainer:
        return QStringLiteral("Container");
    case Tools::ToolScrollArea:
        return QStringLiteral("Scrollarea");
    case Tools::ToolTimer:
        return QStringLiteral("Timer");
    case Tools::ToolImage:
        return QStringLiteral("Image");
    case Tools::ToolButton:
        return QStringLiteral("Button");
    case Tools::ToolCloner:
        return QStringLiteral("Cloner");
    case Tools::ToolSvg:
        return QStringLiteral("Svg");
    case Tools::ToolExternal:
        return QStringLiteral("External");
    case Tools::ToolHotspotTemplate:
        return QStringLiteral("Hotspot");
    case Tools::ToolMarker:
        return QStringLiteral("Marker");
    case Tools::ToolVideo:
        return QStringLiteral("Video");
    case Tools::ToolSeekbar:
        return QStringLiteral("Seekbar");
    case Tools::ToolPdf:
        return QStringLiteral("Pdf");
    case Tools::ToolLottie:
        return QStringLiteral("Lottie");
    case Tools::ToolCode:
        return QStringLiteral("Code Element");
    default:
        return {};
    }
}

bool CreateElementUndoCommand::admitPictures(SkinPictureStore &store)
{
    // Picture and SVG data are both offered to the store, whichever of them the tool uses. The SVG
    // is not tried once the picture has been refused.
    const std::optional<SkinPictureStore::Picture> picture = store.admitRaster({m_image.fileBytes(), m_image.image()});
    const std::optional<QByteArray> svg = picture ? store.admitSvg(m_svgData) : std::nullopt;
    if (!picture || !svg)
        return false;
    // Reached only when both were accepted, so a refusal leaves the command's own contents
    // unchanged.
    m_image.shareWith(picture->bytes, picture->image);
    m_svgData = *svg;
    return true;
}

// Makes the element complete with position, size, ID and contents, but does not put it into the
// tree; applyChange does that.
SkinElementSPtr CreateElementUndoCommand::build(const SkinModel2SPtr &model) const
{
    const SkinElementSPtr element = makeForTool(m_tool, model);
    if (!element)
        return {};
    element->setSharedThis(element);
    // Not yet placed and anchored top left: the stored position is the rounded one.
    element->setCanvasX(m_x);
    element->setCanvasY(m_y);
    // Kinds that are not resizable ignore the drawn width and height.
    if (auto *sized = dynamic_cast<SkinElementResizable *>(element.data())) {
        sized->setWidth(m_width);
        sized->setHeight(m_height);
    }
    element->setId(model->uniqueId(idBase(m_tool), QLatin1Char(' ')));
    // The button is tested before the image, so a button never reaches the image branch and its
    // image format is not touched. In both branches the name is set after the copy, because the
    // assignment replaces the whole picture object.
    if (auto *button = dynamic_cast<SkinElementButton *>(element.data())) {
        *button->images.first() = m_image;
        button->images.first()->setName(m_sourceFilename);
    } else if (auto *image = dynamic_cast<SkinElementImage *>(element.data())) {
        *image->images.first() = m_image;
        image->images.first()->setName(m_sourceFilename);
        // Without the bytes of a file the element keeps the image format it was created with.
        if (m_image.hasFileBytes())
            image->imageFormat = OriginalFileFormat;
    } else if (auto *svg = dynamic_cast<SkinElementSvg *>(element.data())) {
        svg->normalData = m_svgData;
        svg->normalSourceFile = m_sourceFilename;
    } else if (auto *lottie = dynamic_cast<SkinElementLottie *>(element.data())) {
        lottie->takeAnimation(m_lottieData);
        lottie->lottieSourceFile = m_sourceFilename;
    }
    return element;
}

void CreateElementUndoCommand::applyChange(const SkinModel2SPtr &m)
{
    // Read before build fills m_element; afterwards a first run could not be told from a redo.
    const bool again = m_element != nullptr;
    if (!m_element) {
        m_element = build(m);
        // The element holds the picture from now on.
        m_image.releasePixels();
    }
    if (m_element) {
        // The element becomes the last child of its parent, on the first run and on every redo.
        m_parentElement->appendChild(m_element);
        // Counterpart of keepOutOfTree in revertChange, so it is needed only for an element that
        // an undo has taken out before.
        if (again)
            putBackInTree(*m, {m_element});
        // The old selection is cleared first, which leaves the new element as the only selected
        // one.
        m->deselectAll();
        m->setActiveElement(m_element);
        m->selectElement(m_element);
        // What it brings may call for a warning (an animation that holds script).
        m->collectNewElementWarnings(m_element);
    }
}

void CreateElementUndoCommand::revertChange(const SkinModel2SPtr &m)
{
    if (m_element) {
        m_parentElement->removeDescendant(m_element);
        keepOutOfTree(*m, {m_element});
        // The model must not go on treating an element as expanded that is no longer in the tree.
        if (m->expandedElement() == m_element)
            m->setExpandedElement({});
        m->setActiveElement(m_previousActiveElement);
        // Deselected before the fallback below, which could otherwise pick the removed element as
        // the first of the selection.
        m->deselectElement(m_element);
        // If no element was active before the creation, the first one still selected becomes
        // active.
        if (!m->activeElement() && !m->selection.isEmpty())
            m->setActiveElement(m->selection.first());
        // Takes back what collectNewElementWarnings gathered; a redo collects it again.
        m->forgetElementWarnings(m_element);
    }
}

void CreateElementUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Type", m_tool);
}
