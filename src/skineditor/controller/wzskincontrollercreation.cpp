// The controller's creation of elements: drawing tools, dropped and inserted media, and
// the skin's sounds.

#include "skineditor/controller/wzskincontroller.h"

#include "base/wzcappedread.h"
#include "base/wzchosenfiles.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/lottiebounds.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/skinsound.h"
#include "skin/media/skinsvg.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinlogictrigger.h"
#include "skineditor/controller/commands/createelementundocommand.h"
#include "skineditor/controller/commands/elementtreecommands.h"
#include "skineditor/controller/commands/logicblockcommands.h"
#include "skineditor/controller/commands/modifyelementsundocommand.h"
#include "skineditor/controller/commands/soundcommands.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Tools = SkinElementTools;
using Ids = SkinPropertyIds;

// Distance in x and y between files imported together: with x at 20 the files land at 20, 30 and
// 40, and if the second is refused the third still lands at 40.
constexpr int CascadeStep = 10;
constexpr int LargestSvgSide = 1024;
// Stands in for a dropped video's size when either side is below 1.
const QSize DefaultVideoSize(160, 90);
constexpr int CustomImageSide = 50;
// Used both as the element's anchor and as the alignment inside an external element.
constexpr int CentreAnchor = 4;
constexpr int ComparisonEqual = 0;

// Gives the undo text for tools that need no file. Image, button, SVG and Lottie fall to the
// default and get an empty string, because createFromFiles chooses its own text from the number of
// files.
QString toolText(Tools::ElementTool tool)
{
    switch (tool) {
    case Tools::ToolRectangle:
        return WzSkinController::tr("Create Rectangle");
    case Tools::ToolText:
        return WzSkinController::tr("Create Text Element");
    case Tools::ToolContainer:
        return WzSkinController::tr("Create Container");
    case Tools::ToolScrollArea:
        return WzSkinController::tr("Create Scroll Area");
    case Tools::ToolTimer:
        return WzSkinController::tr("Create Timer");
    case Tools::ToolCloner:
        return WzSkinController::tr("Create Cloner");
    case Tools::ToolExternal:
        return WzSkinController::tr("Create External Element");
    case Tools::ToolHotspotTemplate:
        return WzSkinController::tr("Create Hotspot Template");
    case Tools::ToolMarker:
        return WzSkinController::tr("Create Marker Element");
    case Tools::ToolVideo:
        return WzSkinController::tr("Create Video Element");
    case Tools::ToolSeekbar:
        return WzSkinController::tr("Create Seekbar Element");
    case Tools::ToolPdf:
        return WzSkinController::tr("Create PDF Element");
    case Tools::ToolCode:
        return WzSkinController::tr("Create Code Element");
    default:
        return {};
    }
}

// The view box of an SVG document the store holds, fitted into 1024 x 1024 when a side is longer.
QSize fittedSvgSize(SkinPictureStore &store, const QByteArray &svg)
{
    QSize size = store.svgViewBox(svg).size();
    // Shrinks only: a view box of 2048 x 512 becomes 1024 x 256, while 300 x 200 or exactly 1024 x
    // 1024 stays as it is.
    if (size.width() > LargestSvgSide || size.height() > LargestSvgSide)
        size = size.scaled(LargestSvgSide, LargestSvgSide, Qt::KeepAspectRatio);
    return size;
}

// A logic block of the "visible" property that hides the element when its condition holds.
SkinElementLogicBlockSPtr hidingBlock(const SkinElementSPtr &element, const SkinElementLogicConditionSPtr &condition)
{
    // The block carries one expression, which sets the property to "false" while the condition
    // holds. The callers fill in the condition before passing it and push the finished block
    // themselves.
    auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicVisible);
    auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicVisible);
    expression->setNewValue(QStringLiteral("false"));
    expression->addCondition(condition);
    block->addExpression(expression);
    return block;
}

// What a file the user picked or dropped is read through: from now on it counts as chosen for
// the skin, here and when the skin is published, and it is read as such (never a pipe).
WzFileGate pickedFileGate(const Skin *skin, const QString &fileName)
{
    // Without a skin there is no list of choices to add to, so the file is not remembered and the
    // caller gets a default gate.
    if (!skin)
        return {};
    // Must come before the gate is fetched, so that the gate is handed out with this file already
    // among the choices.
    skin->choices().remember(fileName);
    return skin->fileGate();
}

// A file the user picked or dropped; not open when it cannot be read.
WzGatedFile pickedFile(const Skin *skin, const QString &fileName)
{
    // An empty name must not reach the skin's choices, so it ends here with a file that was never
    // opened.
    if (fileName.isEmpty())
        return {};
    return pickedFileGate(skin, fileName).openFile(fileName);
}

// A picture the user picked or dropped.
WzSkinImage pickedImage(const Skin *skin, const QString &fileName)
{
    // The result of the load is not passed on. A caller that has to tell an unreadable file looks
    // at whether the image's data is empty, as createFromFiles does.
    WzSkinImage image;
    image.load(fileName, pickedFileGate(skin, fileName));
    return image;
}

// Makes an element that belongs to the model but is not put into its tree. The callers use it as a
// carrier: they set the new value on it and hand it, with the id of the property to take over, to
// a ModifyElementsUndoCommand.
template <typename Kind>
QSharedPointer<Kind> detached(const SkinModel2SPtr &model)
{
    auto element = QSharedPointer<Kind>::create(model);
    // A constructor cannot know the shared pointer that will own its object, so the element is
    // told about it here, before anyone uses it.
    element->setSharedThis(element);
    return element;
}

} // namespace

// Creates without a given parent, by passing a null one on.
void WzSkinController::slotCreateElement(SkinElementTools::ElementTool tool, int x, int y, int w, int h)
{
    slotCreateElement(tool, x, y, w, h, {});
}

// Sends the tool down one of three ways: groups are built around or beside the selection, media
// tools first ask for files, and the remaining tools push a single creation command with the drawn
// rectangle.
void WzSkinController::slotCreateElement(SkinElementTools::ElementTool tool, int x, int y, int w, int h,
                                         const SkinElementSPtr &parentElement)
{
    // The shared pointer is held until the method returns, so the model stays alive while commands
    // and signals run.
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    switch (tool) {
    case Tools::ToolContainer:
    case Tools::ToolScrollArea:
    case Tools::ToolTimer:
    case Tools::ToolCloner:
        // The given parent is not passed on: a group goes where the selected elements are, under
        // the parent of the first of them.
        createGroupElement(model, tool, QRect(x, y, w, h));
        return;
    case Tools::ToolImage:
    case Tools::ToolButton:
    case Tools::ToolSvg:
    case Tools::ToolLottie:
        // The drawn width and height matter only to Lottie files; pictures and SVGs take their
        // size from the file.
        createFromFiles(model, tool, x, y, w, h, parentElement);
        return;
    default:
        break;
    }
    // A tool without an id base creates nothing, so neither a command is pushed nor the selection
    // reported as changed.
    if (CreateElementUndoCommand::idBase(tool).isEmpty())
        return;
    push(new CreateElementUndoCommand(model, tool, float(x), float(y), float(w), float(h), parentElement),
         toolText(tool));
    emit signalSelectionChanged();
}

// Creates the group, moves the selected elements into it and selects it, all as one undo step.
// Scroll areas and cloners take in the selection too, although their rectangle is the drawn one.
void WzSkinController::createGroupElement(const SkinModel2SPtr &model, SkinElementTools::ElementTool tool,
                                          const QRect &drawn)
{
    // The bounds start inside out, so the first element replaces all four. With an empty selection
    // they stay that way, and the drawn rectangle is used instead.
    int left = SkinElement::HighestCoordinate;
    int top = SkinElement::HighestCoordinate;
    int right = SkinElement::LowestCoordinate;
    int bottom = SkinElement::LowestCoordinate;
    const QList<SkinElementSPtr> selected = model->selection;
    for (const SkinElementSPtr &element : selected) {
        // Canvas coordinates are used because the selected elements may have different parents.
        // Elements at x 10 with width 30 and at x 50 with width 20 give left 10 and right 70.
        left = std::min(left, int(element->canvasX()));
        top = std::min(top, int(element->canvasY()));
        right = std::max(right, int(element->canvasX() + element->width()));
        bottom = std::max(bottom, int(element->canvasY() + element->height()));
    }
    QList<SkinElementSPtr> topLevel;
    for (const SkinElementSPtr &element : selected) {
        // An element whose parent is selected as well moves along inside it. Reparenting it too
        // would pull it out and flatten the hierarchy.
        if (!model->isParentSelected(element))
            topLevel.append(element);
    }
    // Where the selected elements have different parents, the first one's decides where the group
    // goes. Without a selection the parent is null.
    const SkinElementSPtr commonParent = topLevel.isEmpty() ? SkinElementSPtr() : topLevel.first()->parent();
    // The container and the timer wrap the selection; the others take what was drawn.
    const bool aroundSelection = !selected.isEmpty() && (tool == Tools::ToolContainer || tool == Tools::ToolTimer);
    // A QRect built from two points includes its bottom right corner, hence the minus 1: left 10
    // and right 70 give the points 10 and 69 and a width of 60.
    const QRect rect = aroundSelection ? QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) : drawn;

    // Cleared before the push, so that the active element read afterwards can only have come from
    // the creation and is not a leftover of the old selection.
    model->setActiveElement({});
    // Everything pushed until endMacro is undone and redone together, under the macro's text; that
    // is why the pushes inside carry none.
    beginMacro(toolText(tool));
    push(new CreateElementUndoCommand(model, tool, float(rect.x()), float(rect.y()), float(rect.width()),
                                      float(rect.height()), commonParent));
    const SkinElementSPtr created = model->activeElement();
    // Works from the list gathered before the creation, since creating an element changes the
    // selection.
    for (const SkinElementSPtr &element : std::as_const(topLevel))
        push(new ReparentElementUndoCommand(model, element, created));
    if (tool == Tools::ToolTimer && created) {
        // A timer shows only while it is active.
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->logicTrigger = LogicTriggerActive;
        condition->logicComparison = ComparisonEqual;
        condition->compareValue = QStringLiteral("false");
        // Goes through a command like the other steps, so undoing the timer takes its logic block
        // away as well.
        push(createModifyLogicBlockCommand(model, created, hidingBlock(created, condition)));
    }
    endMacro();
    // Sent before the new selection is made; a listener that clears the selection in response
    // would otherwise drop the new group from it.
    emit signalDeselect();
    model->selectElement(created);
    model->setActiveElement(created);
    emit signalSelectionChanged();
}

// Asks for files and creates one element for each that can be read and admitted, in a single undo
// step. A refused file is skipped and the rest go on. The title of messages and of the step
// depends on how many files were chosen, not on how many succeeded.
void WzSkinController::createFromFiles(const SkinModel2SPtr &model, SkinElementTools::ElementTool tool, int x, int y,
                                       int w, int h, const SkinElementSPtr &parentElement)
{
    QString caption;
    QString filter;
    QString one;
    QString several;
    switch (tool) {
    case Tools::ToolImage:
    case Tools::ToolButton:
        caption = tool == Tools::ToolImage ? tr("Import New Images") : tr("Import New Buttons");
        // Suffixes png and jpg give the pattern "*.png *.jpg": the first "*." is put in front, the
        // others come from the separator.
        filter = tr("Images (%1)").arg(QStringLiteral("*.") + skinImageSuffixes().join(QStringLiteral(" *.")));
        one = tool == Tools::ToolImage ? tr("Create Image Element") : tr("Create Button");
        several = tool == Tools::ToolImage ? tr("Create Image Elements") : tr("Create Buttons");
        break;
    case Tools::ToolSvg:
        caption = tr("Import SVG");
        filter = tr("SVG Files (*.svg *.svgz)");
        one = tr("Create SVG Element");
        several = tr("Create SVG Elements");
        break;
    default:
        caption = tr("Import Lottie File");
        filter = tr("JSON Files (*.json)");
        one = tr("Create Lottie Animation Element");
        several = tr("Create Lottie Animation Elements");
        break;
    }
    // Choosing nothing ends here, before a macro is begun, so no empty step lands on the undo
    // stack.
    const QStringList files = chooseFiles(caption, filter);
    if (files.isEmpty())
        return;
    beginMacro(files.size() == 1 ? one : several);
    // Each push makes its new element the active one. The element that was active at the start is
    // put back before every command is built, so all files are created under the same conditions
    // instead of the second seeing the first as active.
    const SkinElementSPtr active = model->activeElement();
    // These live outside the loop on purpose, and only Lottie files change them. Drawn at 100 x
    // 100, a first animation of 300 x 200 sets them, and a second one without a size is then
    // created at 300 x 200 too.
    int width = w;
    int height = h;
    for (int i = 0; i < files.size(); ++i) {
        const QString &fileName = files.at(i);
        // Files that cannot be read keep their place in the cascade.
        const float cx = float(x + CascadeStep * i);
        const float cy = float(y + CascadeStep * i);
        // Owned by this loop until it is pushed: a refused command has to be deleted here, a
        // pushed one must not be touched again.
        CreateElementUndoCommand *command = nullptr;
        if (tool == Tools::ToolImage || tool == Tools::ToolButton) {
            const WzSkinImage image = pickedImage(model.get(), fileName);
            // Unreadable; one beyond what a picture may be is refused below, as such.
            if (image.data().isEmpty())
                continue;
            model->setActiveElement(active);
            command = new CreateElementUndoCommand(model, tool, cx, cy, float(image.image().width()),
                                                   float(image.image().height()), parentElement);
            command->setImage(image);
        } else if (tool == Tools::ToolSvg) {
            const QByteArray bytes = pickedFileBytes(fileName, SkinPictureBounds, files.size() == 1 ? one : several);
            if (bytes.isEmpty())
                continue;
            // Filled inside the lambda. The lambda returns true only when it holds a value, so
            // past the check it can be dereferenced. From there on the bytes the store gave back
            // are used, not the ones read from the file.
            std::optional<QByteArray> svg;
            if (!admitPictures([&](SkinPictureStore &store) { return (svg = store.admitSvg(bytes)).has_value(); },
                               files.size() == 1 ? one : several))
                continue;
            const QSize size = fittedSvgSize(*model->pictures(), *svg);
            model->setActiveElement(active);
            command = new CreateElementUndoCommand(model, tool, cx, cy, float(size.width()), float(size.height()),
                                                   parentElement);
            command->setSvgData(*svg);
        } else {
            const QByteArray bytes = pickedAnimation(fileName, files.size() == 1 ? one : several);
            if (bytes.isEmpty())
                continue;
            // A file without a size keeps the size so far.
            getLottieSize(bytes, width, height);
            model->setActiveElement(active);
            command = new CreateElementUndoCommand(model, tool, cx, cy, float(width), float(height), parentElement);
            command->setLottieData(bytes);
        }
        command->setSourceFilename(fileName);
        // Asks for admission of what the command itself carries, whatever the tool. It must come
        // before the push, because a refused command may not reach the undo stack.
        if (!admitPictures([command](SkinPictureStore &store) { return command->admitPictures(store); },
                           files.size() == 1 ? one : several)) {
            delete command;
            continue;
        }
        push(command);
    }
    endMacro();
    emit signalSelectionChanged();
}

// Reads a chosen file up to the given cap and shows the user the reason when that is refused.
// Callers go by whether the returned bytes are empty, and need not report anything themselves.
QByteArray WzSkinController::pickedFileBytes(const QString &fileName, WzReadCap cap, const QString &title)
{
    // An empty name is no error and shows no message; slotAddDragDropSvgIcon relies on this for
    // looks that have no file.
    if (fileName.isEmpty())
        return {};
    WzGatedFile file = pickedFile(lockedModel().get(), fileName);
    const WzCappedRead read = readCapped(file, cap);
    if (!read.isRead())
        refuseFile(title, read.refusal);
    return read.bytes;
}

// The counterpart of pickedFileBytes for animations, with the limits left to readLottieFile. An
// empty name is not sorted out first: it arrives there as a file that is not open.
QByteArray WzSkinController::pickedAnimation(const QString &fileName, const QString &title)
{
    WzGatedFile file = pickedFile(lockedModel().get(), fileName);
    const WzCappedRead read = readLottieFile(file);
    if (!read.isRead())
        refuseFile(title, read.refusal);
    return read.bytes;
}

// The message goes through the model, so once the model is gone the refusal stays silent.
void WzSkinController::refuseFile(const QString &title, const QString &reason)
{
    if (const SkinModel2SPtr model = lockedModel())
        model->showMessage(Skin::MessageKind::Warning, title, reason);
}

// The sizes are passed in and out: whatever the caller put there stays unless the animation names
// its own, so callers must set them first.
void WzSkinController::getLottieSize(const QByteArray &bytes, int &w, int &h)
{
    // Only the span from the first opening to the last closing brace is parsed, which drops bytes
    // around the object: ab{"w":300,"h":200}; is read as {"w":300,"h":200}.
    const qsizetype first = bytes.indexOf('{');
    const qsizetype last = bytes.lastIndexOf('}');
    // Covers a missing brace, where indexOf gives -1, and a closing brace that comes before any
    // opening one.
    if (first < 0 || last < first)
        return;
    // Bounded: an animation read within the Lottie bounds (readLottieFile).
    const QJsonDocument document = QJsonDocument::fromJson(bytes.mid(first, last - first + 1));
    // Text that does not parse gives a null document, which is no object either, so both sizes
    // stay unchanged.
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    // Width and height are taken separately, so an animation may set just one. A key that is
    // present but holds something other than a number gives 0, not the previous value.
    if (object.contains(QLatin1String("w")))
        w = object.value(QLatin1String("w")).toInt();
    if (object.contains(QLatin1String("h")))
        h = object.value(QLatin1String("h")).toInt();
}

// What a dropped picture does depends on the look the editor shows. In the normal look (state 0)
// it becomes a new element; in another look it replaces that look's picture on the button it was
// dropped on, and dropped elsewhere it does nothing.
void WzSkinController::slotAddDragDropImage(const SkinElementSPtr &parent, const WzSkinImage &img, int x, int y,
                                            const QString &sourceFilename)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const int state = shownState();
    if (state == 0) {
        const Tools::ElementTool tool = currentTool() == Tools::ToolButton ? Tools::ToolButton : Tools::ToolImage;
        auto *command = new CreateElementUndoCommand(model, tool, float(x), float(y), float(img.image().width()),
                                                     float(img.image().height()), parent);
        command->setImage(img);
        // A picture need not come from a file, so the name may be empty and is then left unset.
        if (!sourceFilename.isEmpty())
            command->setSourceFilename(sourceFilename);
        if (!admitPictures([command](SkinPictureStore &store) { return command->admitPictures(store); },
                           tr("Create Image Element"))) {
            delete command;
            return;
        }
        push(command, tr("Create Image Element"));
        return;
    }
    // A picture dropped on a button in its mouse-over or pressed look becomes that look.
    if (!dynamic_cast<SkinElementButton *>(parent.data()) || parent == model->root())
        return;
    // The pictures are indexed by look, and a state other than mouse-over counts as pressed. The
    // property chosen below must match the slot filled here, or the command would take over a
    // picture that was never set.
    auto look = detached<SkinElementButton>(model);
    *look->images.at(state == SkinElementButton::OverLook ? SkinElementButton::OverLook
                                                          : SkinElementButton::PressedLook) = img;
    const Ids::PropertiesElements property =
        state == SkinElementButton::OverLook ? Ids::PropImageOver : Ids::PropImageActive;
    const QString text = tr("Modify Element \"%1\"").arg(parent->id());
    // The target is named because the button dropped on need not be the selected one; without a
    // target the command works on the selection, as in slotAddDragDropVideo.
    if (admitCarriedPictures(*look, property, text))
        push(new ModifyElementsUndoCommand(model, look, property, model->sharedElement(parent.data())), text);
}

// Wraps a picture that exists only in memory, then takes the same way as one from a file.
void WzSkinController::slotAddDragDropImage(const SkinElementSPtr &parent, const QImage &img, int x, int y,
                                            const QString &sourceFilename)
{
    WzSkinImage image;
    image.setImage(img);
    slotAddDragDropImage(parent, image, x, y, sourceFilename);
}

// Loading through pickedImage also records the file as chosen by the user.
void WzSkinController::slotAddDragDropImage(const SkinElementSPtr &parent, const QString &sourceFilename, int x, int y)
{
    slotAddDragDropImage(parent, pickedImage(lockedModel().get(), sourceFilename), x, y, sourceFilename);
}

// Creates the element first and sets its file in a second command, with a macro making them one
// undo step. The video is not opened here; its size has to come from the caller.
void WzSkinController::slotAddDragDropVideo(const SkinElementSPtr &parent, const QString &filename, QSize videoSize,
                                            int x, int y)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    // One bad side replaces both, so 0 x 480 becomes 160 x 90. A default QSize is -1 x -1 and is
    // caught as well.
    if (videoSize.width() < 1 || videoSize.height() < 1)
        videoSize = DefaultVideoSize;
    beginMacro(tr("Create Video Element"));
    push(new CreateElementUndoCommand(model, Tools::ToolVideo, float(x), float(y), float(videoSize.width()),
                                      float(videoSize.height()), parent));
    auto source = detached<SkinElementVideo>(model);
    source->setFileOrUrl(filename);
    // The user dropped this file: it may go into an output of this skin wherever it lies.
    model->choices().remember(filename);
    // The creation has left the new video the only selected element.
    push(new ModifyElementsUndoCommand(model, source, Ids::PropVideoFileOrUrl));
    endMacro();
}

// Follows the picture drop: a new element in the normal look, otherwise a new mouse-over or
// pressed look for the SVG element dropped on. Data not marked as SVG is ignored.
void WzSkinController::slotAddDragDropSvgSwf(const SkinElementSPtr &parent, const QByteArray &svgData, int x, int y,
                                             bool isSvg, const QString &sourceFilename)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || !isSvg)
        return;
    const int state = shownState();
    const bool ownLook = state == 0;
    // Checked before the SVG is admitted, so a drop that cannot be used leaves the store alone. It
    // also ensures that parent is not null where its id is read below.
    if (!ownLook && (!dynamic_cast<SkinElementSvg *>(parent.data()) || parent == model->root()))
        return;
    std::optional<QByteArray> svg;
    if (!admitPictures([&](SkinPictureStore &store) { return (svg = store.admitSvg(svgData)).has_value(); },
                       ownLook ? tr("Create SVG Element") : tr("Modify Element \"%1\"").arg(parent->id())))
        return;
    SkinPictureStore &store = *model->pictures();
    if (ownLook) {
        const QSize size = fittedSvgSize(store, *svg);
        auto *command = new CreateElementUndoCommand(model, Tools::ToolSvg, float(x), float(y), float(size.width()),
                                                     float(size.height()), parent);
        command->setSvgData(*svg);
        if (!sourceFilename.isEmpty())
            command->setSourceFilename(sourceFilename);
        push(command, tr("Create SVG Element"));
        return;
    }
    auto look = detached<SkinElementSvg>(model);
    // The rendered picture is stored next to the SVG data of the same look, so the two change
    // together. The default QSize asks for no particular size.
    const QImage rendered = store.renderedSvg(*svg, QSize());
    // The looks of an SVG element are told apart by the button's constants; a state other than
    // mouse-over goes to the pressed look.
    if (state == SkinElementButton::OverLook) {
        look->overData = *svg;
        look->overImage = rendered;
    } else {
        look->activeData = *svg;
        look->activeImage = rendered;
    }
    push(new ModifyElementsUndoCommand(model, look,
                                       state == SkinElementButton::OverLook ? Ids::PropSvgOver : Ids::PropSvgActive,
                                       model->sharedElement(parent.data())),
         tr("Modify Element \"%1\"").arg(parent->id()));
}

// Reads the file before addLottie begins its macro, so a refused animation leaves no trace on the
// undo stack.
void WzSkinController::slotAddDragDropLottie(const SkinElementSPtr &parent, const QString &lottieFilename, int x, int y)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QByteArray bytes = pickedAnimation(lottieFilename, tr("Insert Lottie"));
    if (!bytes.isEmpty())
        addLottie(parent, bytes, lottieFilename, x, y);
}

// Takes bytes that have already been read within the Lottie bounds; it checks neither them nor
// whether they are empty.
void WzSkinController::addLottie(const SkinElementSPtr &parent, const QByteArray &bytes, const QString &lottieFilename,
                                 int x, int y)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    beginMacro(tr("Insert Lottie"));
    // An animation without a size of its own gets the size of a new element.
    int width = 0;
    int height = 0;
    // A side the animation does not name stays 0: {"w":300} gives 300 x 0.
    getLottieSize(bytes, width, height);
    auto *command =
        new CreateElementUndoCommand(model, Tools::ToolLottie, float(x), float(y), float(width), float(height), parent);
    command->setLottieData(bytes);
    command->setSourceFilename(lottieFilename);
    push(command);
    endMacro();
}

// Inserts an icon made of up to three files. With only the normal one it becomes a plain image; a
// mouse-over or pressed file makes it a button, since only a button has those looks.
void WzSkinController::slotAddDragDropImageIcon(const SkinElementSPtr &parent, const QString &normalFilename,
                                                const QString &overFilename, const QString &activeFilename, int x,
                                                int y)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const Tools::ElementTool tool =
        overFilename.isEmpty() && activeFilename.isEmpty() ? Tools::ToolImage : Tools::ToolButton;
    const WzSkinImage normal = pickedImage(model.get(), normalFilename);
    auto *command = new CreateElementUndoCommand(model, tool, float(x), float(y), float(normal.image().width()),
                                                 float(normal.image().height()), parent);
    command->setImage(normal);
    command->setSourceFilename(normalFilename);
    // Decided before the macro begins, so a refused normal picture ends the whole insertion
    // without an empty undo step.
    if (!admitPictures([command](SkinPictureStore &store) { return command->admitPictures(store); },
                       tr("Insert Icon"))) {
        delete command;
        return;
    }
    beginMacro(tr("Insert Icon"));
    push(command);
    // Adds one look to the element just created, which it finds as the active one, so it may only
    // run after the creation was pushed. A refused look is left out and the icon keeps the others.
    // The look and the property passed in must belong together.
    const auto addLook = [&](const QString &fileName, int look, Ids::PropertiesElements property) {
        if (fileName.isEmpty())
            return;
        auto carrier = detached<SkinElementButton>(model);
        *carrier->images.at(look) = pickedImage(model.get(), fileName);
        carrier->images.at(look)->setName(fileName);
        if (admitCarriedPictures(*carrier, property, tr("Insert Icon")))
            push(new ModifyElementsUndoCommand(model, carrier, property, model->activeElement()));
    };
    addLook(overFilename, SkinElementButton::OverLook, Ids::PropImageOver);
    addLook(activeFilename, SkinElementButton::PressedLook, Ids::PropImageActive);
    endMacro();
}

// Does for SVG files what slotAddDragDropImageIcon does for pictures, but the element is an SVG
// element in either case. The normal look is required; the other two are optional.
void WzSkinController::slotAddDragDropSvgIcon(const SkinElementSPtr &parent, const QString &normalFilename,
                                              const QString &overFilename, const QString &activeFilename, int x, int y)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    const QByteArray bytes = pickedFileBytes(normalFilename, SkinPictureBounds, tr("Insert Icon"));
    std::optional<QByteArray> svg;
    // The order matters: empty bytes stop the check before the store is asked, and past it svg is
    // sure to hold a value.
    if (bytes.isEmpty()
        || !admitPictures([&](SkinPictureStore &store) { return (svg = store.admitSvg(bytes)).has_value(); },
                          tr("Insert Icon")))
        return;
    beginMacro(tr("Insert Icon"));
    // Toolbox icons come at their own size, however large.
    const QSize size = model->pictures()->svgViewBox(*svg).size();
    auto *command = new CreateElementUndoCommand(model, Tools::ToolSvg, float(x), float(y), float(size.width()),
                                                 float(size.height()), parent);
    command->setSvgData(*svg);
    command->setSourceFilename(normalFilename);
    push(command);
    // Looks up the active element for each call, so it has to follow the push of the creation. The
    // carrier takes the bytes as read, and they are admitted before the command is pushed.
    const auto addLook = [&](const QString &fileName, bool over) {
        const QByteArray look = pickedFileBytes(fileName, SkinPictureBounds, tr("Insert Icon"));
        if (look.isEmpty())
            return;
        auto carrier = detached<SkinElementSvg>(model);
        (over ? carrier->overSourceFile : carrier->activeSourceFile) = fileName;
        (over ? carrier->overData : carrier->activeData) = look;
        const Ids::PropertiesElements property = over ? Ids::PropSvgOver : Ids::PropSvgActive;
        if (admitCarriedPictures(*carrier, property, tr("Insert Icon")))
            push(new ModifyElementsUndoCommand(model, carrier, property, model->activeElement()));
    };
    addLook(overFilename, true);
    addLook(activeFilename, false);
    endMacro();
}

// Gives a hotspot an external element as its image. A carrier holds the wanted values; the element
// is created, found among the hotspot's children, and then given those values one property at a
// time. In the end the hotspot is selected again.
void WzSkinController::slotAddHotspotCustomImageElement(const SkinElementSPtr &parent)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model || !dynamic_cast<SkinElementHotspot *>(parent.data()))
        return;
    beginMacro(tr("Add Custom Image Element"));
    auto carrier = detached<SkinElementExternal>(model);
    carrier->setCanvasX(0);
    carrier->setCanvasY(0);
    carrier->setWidth(CustomImageSide);
    carrier->setHeight(CustomImageSide);
    // A hotspot with the id "spot" gets a child named "spot_CustomImage".
    carrier->setId(QStringLiteral("%1_CustomImage").arg(parent->id()));
    // Has to come before x and y are set: changing the anchor keeps the element's place by
    // adjusting them, which would overwrite the zeros.
    carrier->setAnchor(CentreAnchor);
    // Centred on the hotspot: the anchor alone would keep the detached element's place on
    // the canvas, far from where the hotspot is.
    carrier->setX(0);
    carrier->setY(0);
    carrier->setUrl(QStringLiteral("_custom"));
    carrier->backgroundEnabled = false;
    carrier->setBorderWidth(0);
    carrier->externalAlignment = CentreAnchor;
    // A QList is shared until it is changed, so this copy keeps the children as they were when the
    // push adds one. Comparing with it is how the new child is found.
    const QList<SkinElementSPtr> before = parent->children;
    // Place on the canvas and size are handed over here, which is why they are missing from the
    // properties set below.
    push(new CreateElementUndoCommand(model, Tools::ToolExternal, carrier->canvasX(), carrier->canvasY(),
                                      carrier->width(), carrier->height(), parent));
    // Runs over a copy, since the commands pushed in the loop work on the tree that this list
    // belongs to.
    for (const SkinElementSPtr &child : QList<SkinElementSPtr>(parent->children)) {
        if (before.contains(child))
            continue;
        // A command takes over a single property, so eight values need eight commands; the macro
        // keeps them one undo step.
        for (Ids::PropertiesElements property :
             {Ids::PropId, Ids::PropAnchor, Ids::PropX, Ids::PropY, Ids::PropExternalUrl, Ids::PropExternalAlignment,
              Ids::PropBackgroundEnabled, Ids::PropBorderWidth}) {
            // Every command gets a carrier of its own instead of sharing one, and the edit
            // position is written on each copy from the carrier's x and y.
            const SkinElementSPtr copy = carrier->clone();
            copy->setEditX(float(carrier->x()));
            copy->setEditY(float(carrier->y()));
            push(new ModifyElementsUndoCommand(model, copy, property, child));
        }
        // The image hides while the hotspot has no image of its own.
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->logicTrigger = LogicTriggerPlaceholder;
        condition->placeholderName = QStringLiteral("$(hc)");
        condition->logicComparison = ComparisonEqual;
        condition->compareValue.clear();
        slotCreateLogicBlockForElement(child, hidingBlock(child, condition));
    }
    endMacro();
    // The creation left the new image selected, so the selection is cleared before it goes back to
    // the hotspot.
    model->deselectAll();
    model->selectElement(parent);
    model->setActiveElement(parent);
}

// A cancelled dialog passes on an empty list, which adds no sound. The second filter lets the user
// pick a file with another suffix.
void WzSkinController::slotAddSound()
{
    slotAddMultipleSounds(
        chooseFiles(tr("Add mp3 Sound"), tr("Sound Files (%1)").arg(QStringLiteral("*.mp3 *.ogg *.ac3"))
                                             + QStringLiteral(";; All Files(*.*)")));
}

// Adds the files one after the other, so each sound is already in the model when the next one
// looks for a free id. Two files called beep.mp3 from different folders become beep and beep_1.
void WzSkinController::slotAddMultipleSounds(const QStringList &sounds)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    // A single sound keeps the text of its own command; only several need a macro to be undone
    // together.
    const bool macro = sounds.size() > 1;
    const qsizetype before = model->sounds.size();
    if (macro)
        beginMacro(tr("Add Sounds"));
    for (const QString &sound : sounds)
        slotAddOneSound(sound);
    if (macro)
        endMacro();
    model->emitChanged();
    // Counts what was really added, not what was asked for: of five files with two unreadable, the
    // signal reports 3.
    if (model->sounds.size() > before)
        emit signalSoundsAdded(int(model->sounds.size() - before));
}

// Adds one file as a sound and skips it when it does not exist or cannot be read. The changed
// signal is left to slotAddMultipleSounds, which sends it once for the whole list.
void WzSkinController::slotAddOneSound(const QString &filename)
{
    const SkinModel2SPtr model = lockedModel();
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    if (!model || !QFileInfo::exists(filename))
        return;
    // The name as it is, made unique: sounds are told apart by their IDs.
    const QString base = QFileInfo(filename).baseName();
    QString id = base;
    // Compares exactly, upper and lower case included, so Beep and beep may exist side by side.
    const auto taken = [&model](const QString &candidate) {
        return std::any_of(model->sounds.cbegin(), model->sounds.cend(),
                           [&candidate](const SkinSoundSPtr &sound) { return sound->id() == candidate; });
    };
    // The number is appended to the base, not to the last attempt: with beep and beep_1 taken the
    // next is beep_2. The list of sounds is finite, so a free number is found.
    for (int n = 1; taken(id); ++n)
        id = QStringLiteral("%1_%2").arg(base).arg(n);
    const QByteArray bytes = pickedFileBytes(filename, SkinSoundBounds, tr("Add Sound"));
    if (bytes.isEmpty())
        return;
    auto *command = new CreateSoundUndoCommand(model, id);
    command->setData(bytes);
    push(command, tr("Add Sound"));
}

// The second sound is a carrier, like the detached elements above: it holds the new value, and the
// property says which one is to be taken over into the first.
void WzSkinController::slotModifySound(const SkinSoundSPtr &sound, const SkinSoundSPtr &modifySound,
                                       SkinPropertyIds::PropertiesElements modifyProperty)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    push(new ModifySoundUndoCommand(model, sound, modifySound, modifyProperty), tr("Modify Sound"));
    model->emitChanged();
}

// Deletes through a command, so the sound can be brought back by undo.
void WzSkinController::slotDeleteSound(const SkinSoundSPtr &sound)
{
    const SkinModel2SPtr model = lockedModel();
    if (!model)
        return;
    push(new DeleteSoundUndoCommand(model, sound), tr("Delete Sound"));
    model->emitChanged();
}
