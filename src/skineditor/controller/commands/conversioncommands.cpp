/*
 * Undoable commands that replace an image or SVG element by a button, or give an element the size
 * of its picture. For a conversion the base class exchanges the two elements in the model, and a
 * subclass only builds the button in makeButton. The button is built once, by admitPictures or by
 * the first applyChange, whichever runs first, and undo is the same swap with the two elements
 * exchanged. The size command reads the old size in its constructor, so it must be created before
 * the size changes.
 */
#include "skineditor/controller/commands/conversioncommands.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/skinpicturestore.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PixelUnit = 0;

// An SVG look drawn over a whole transparent picture of the given size, made smaller to what a
// skin's picture may hold.
QImage renderLook(SkinPictureStore &store, const QByteArray &svg, int width, int height)
{
    // Multiplied as double, because two large sides overflow an int: 50000 * 50000 is
    // 2,500,000,000.
    const double pixels = double(width) * height;
    if (pixels > double(MaxSkinPicturePixels)) {
        // The root spreads the reduction over both sides and keeps the proportions: four times too
        // many pixels give a factor of 0.5 for each side. The lower bound of 1 keeps a very narrow
        // picture from losing a side, which would leave nothing to paint on.
        const double factor = std::sqrt(double(MaxSkinPicturePixels) / pixels);
        width = std::max(1, int(width * factor));
        height = std::max(1, int(height * factor));
    }
    QImage picture(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the drawing need not cover them all.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    store.drawSvg(svg, painter, QRectF(0, 0, width, height));
    return picture;
}

// An image element is measured by its first picture, an SVG by the view box of its normal look.
// Anything else, or an image element without pictures, gives an invalid size.
QSize naturalSize(const SkinElement &element)
{
    if (const auto *image = dynamic_cast<const SkinElementImage *>(&element))
        return image->images.isEmpty() ? QSize() : image->images.first()->image().size();
    if (const auto *svg = dynamic_cast<const SkinElementSvg *>(&element))
        return element.pictures()->svgViewBox(svg->normalData).size();
    return {};
}

} // namespace

ConvertElementToButtonCommand::ConvertElementToButtonCommand(const SkinModel2SPtr &model,
                                                             const SkinElementSPtr &element, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_parent(element->parent())
    , m_convertedElement(element)
{
}

void ConvertElementToButtonCommand::swap(SkinModel2 &model, const SkinElementSPtr &outgoing,
                                         const SkinElementSPtr &incoming) const
{
    // Place, selection index and active state are read first, while outgoing still stands in the
    // tree.
    const qsizetype index = m_parent->children.indexOf(outgoing);
    const qsizetype selectionIndex = model.selection.indexOf(outgoing);
    const bool wasActive = model.activeElement() == outgoing;
    outgoing->setParent({}, -1);
    m_parent->insertChild(int(index), incoming);
    // Walks a copy of the list, since giving a child a new parent may change outgoing's own list
    // during the loop.
    const QList<SkinElementSPtr> children = outgoing->children;
    for (const SkinElementSPtr &child : children)
        child->setParent(incoming, -1);
    // Replaced at its index, so the order of the selection stays the same.
    if (selectionIndex >= 0)
        model.selection[selectionIndex] = incoming;
    if (wasActive)
        model.setActiveElement(incoming);
}

// The button made here is the one that applyChange later puts into the tree, with the admitted
// pictures. An element of the wrong kind gives no button and counts as success; the command then
// changes nothing.
bool ConvertElementToButtonCommand::admitPictures(SkinPictureStore &store)
{
    if (!m_button)
        m_button = makeButton(*m_convertedElement);
    return !m_button || m_button->admitPictures(store);
}

void ConvertElementToButtonCommand::applyChange(const SkinModel2SPtr &m)
{
    // An element that had no parent when the command was created has no place to swap in, so redo
    // and undo both leave it alone.
    if (!m_parent)
        return;
    if (!m_button)
        m_button = makeButton(*m_convertedElement);
    if (m_button)
        swap(*m, m_convertedElement, m_button);
}

void ConvertElementToButtonCommand::revertChange(const SkinModel2SPtr &m)
{
    if (!m_parent)
        return;
    if (m_button)
        swap(*m, m_button, m_convertedElement);
}

void ConvertElementToButtonCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_convertedElement->id());
}

ConvertToButtonUndoCommand::ConvertToButtonUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                       QUndoCommand *parent)
    : ConvertElementToButtonCommand(model, element, parent)
{
    // Logged here rather than in the base constructor, so that Q_FUNC_INFO names the actual kind
    // of conversion.
    log(Q_FUNC_INFO);
}

SkinElementSPtr ConvertToButtonUndoCommand::makeButton(const SkinElement &element) const
{
    const auto *image = dynamic_cast<const SkinElementImage *>(&element);
    if (!image)
        return {};
    SkinElementSPtr button(new SkinElementButton(*image));
    button->setSharedThis(button);
    return button;
}

ConvertSVGToButtonUndoCommand::ConvertSVGToButtonUndoCommand(const SkinModel2SPtr &model,
                                                             const SkinElementSPtr &element, QUndoCommand *parent)
    : ConvertElementToButtonCommand(model, element, parent)
{
    log(Q_FUNC_INFO);
}

SkinElementSPtr ConvertSVGToButtonUndoCommand::makeButton(const SkinElement &element) const
{
    const auto *svg = dynamic_cast<const SkinElementSvg *>(&element);
    if (!svg)
        return {};
    // The cast picks the constructor for the resizable part that the two kinds share. The SVG
    // looks are not passed on by it and are rendered below.
    auto *button = new SkinElementButton(static_cast<const SkinElementResizable &>(*svg));
    SkinElementSPtr handle(button);
    handle->setSharedThis(handle);
    // Twice the size, so that the button stays sharp on high-density screens.
    const int width = int(2 * svg->width());
    // Doubled before the cut to whole pixels: a height of 20.75 gives 41, not 40.
    const int height = int(2 * svg->height());
    // The order must match that of the button's images, since the same index is used for both.
    const QByteArray looks[] = {svg->normalData, svg->overData, svg->activeData};
    for (int look = 0; look < 3 && look < button->images.size(); ++look) {
        // An empty look leaves the button's own image for that state untouched.
        if (!looks[look].isEmpty())
            button->images.at(look)->setImage(renderLook(*svg->pictures(), looks[look], width, height));
    }
    return handle;
}

ResetImageSizeUndoCommand::ResetImageSizeUndoCommand(const SkinModel2SPtr &model, const SkinElementSPtr &element,
                                                     bool halfSize, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_element(element)
    , m_halfSize(halfSize)
{
    // Number and unit are kept together, as a stored size means nothing without its unit. An
    // element that is not resizable is left alone by both redo and undo.
    if (const auto *sized = dynamic_cast<const SkinElementResizable *>(element.data())) {
        m_oldWidth = sized->storedWidth();
        m_oldHeight = sized->storedHeight();
        m_oldWidthUnit = sized->widthUnit;
        m_oldHeightUnit = sized->heightUnit;
    }
    log(Q_FUNC_INFO);
}

void ResetImageSizeUndoCommand::applyChange(const SkinModel2SPtr &)
{
    if (auto *sized = dynamic_cast<SkinElementResizable *>(m_element.data())) {
        QSize size = naturalSize(*sized);
        // Whole-number halving drops the remainder: 101 pixels become 50.
        if (m_halfSize)
            size = QSize(size.width() / 2, size.height() / 2);
        sized->widthUnit = PixelUnit;
        sized->heightUnit = PixelUnit;
        sized->setWidth(float(size.width()));
        sized->setHeight(float(size.height()));
    }
}

void ResetImageSizeUndoCommand::revertChange(const SkinModel2SPtr &)
{
    if (auto *sized = dynamic_cast<SkinElementResizable *>(m_element.data())) {
        // The units go back before the numbers, in the same order as in applyChange.
        sized->widthUnit = m_oldWidthUnit;
        sized->heightUnit = m_oldHeightUnit;
        // Forced: an element made smaller than the setters allow gets its size back too.
        sized->setWidth(m_oldWidth, true);
        sized->setHeight(m_oldHeight, true);
    }
}

void ResetImageSizeUndoCommand::logFields(SkinUndoLog &line) const
{
    line.field("Element Id", m_element->id());
}
