/*
 * Edits a project's image processing settings through undoable steps. A constructor that needs the
 * old values reads them from the settings, so it has to run before the first redo changes them;
 * redo and undo then write the new or the old ones. Each write fetches the project again, does
 * nothing when it is gone, and otherwise ends by emitting a signal of the project. The settings
 * live in the project's configuration, except the global guides, which go to QSettings. Drags of
 * one value can fold into a single step through mergeWith.
 */
#include "project/wzprocessingcommands.h"

#include "config/rtvconfigobject.h"
#include "image/wzcolormanagement.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

// Follows the configuration without a check, so callers test the project and its config() first.
RtvConfigObjectImageProcessing *processing(const WzObjectProject *project)
{
    return project->config()->imageProcessing();
}

// A merge code list as the classes state it.
bool oneOf(int value, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), value) != codes.end();
}

} // namespace

// Takes over modifiedCrop, which the base deletes. The old record is allocated before the early
// return because undo dereferences it even when there was no project to read from.
ModifyCropUndoCommand::ModifyCropUndoCommand(const WzObjectProjectSPtr &project, WzObjectCrop *modifiedCrop,
                                             CropProperty modifiedProp, QUndoCommand *parent)
    : WzRecordCommand(project, modifiedCrop, modifiedProp, parent)
{
    m_old = new WzObjectCrop;
    if (!project || !project->config())
        return;
    // The record is filled by position, so this list has to follow the field order of
    // WzObjectCrop; swapping two int fields there would still compile and mix up the values.
    const RtvConfigObjectCrop *crop = processing(project.data())->crop();
    *m_old = {crop->enable(), crop->xpos(),        crop->ypos(),    crop->width(),
              crop->height(), crop->orientation(), crop->bgColor(), crop->bgTransparent()};
}

// Changes the rectangle only: the delegated constructor reads the old record, and the copy of it
// carries enable, orientation and background over, so that redo writes them back unchanged.
ModifyCropUndoCommand::ModifyCropUndoCommand(const WzObjectProjectSPtr &project, int x, int y, int width, int height,
                                             CropProperty modifiedProp, QUndoCommand *parent)
    : ModifyCropUndoCommand(project, new WzObjectCrop, modifiedProp, parent)
{
    *m_new = *m_old;
    m_new->xpos = x;
    m_new->ypos = y;
    m_new->width = width;
    m_new->height = height;
}

// A turn writes the orientation and lets rotateCrop move the rectangle that is in the
// configuration; the rectangle in the record is ignored. Any other property writes the whole
// record, so fields the user did not touch must hold their current values.
void ModifyCropUndoCommand::apply(const WzObjectCrop &values, bool forward)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectCrop *crop = processing(p.data())->crop();
    if (m_property == CropOrientation) {
        crop->setOrientation(values.orientation);
        // The signed difference gives the direction of the turn: going from 0 to 90 is +90 on redo
        // and -90 on undo.
        const int angle = forward ? m_new->orientation - m_old->orientation : m_old->orientation - m_new->orientation;
        rotateCrop(p.data(), angle);
    } else {
        crop->setEnable(values.enable);
        crop->setXpos(values.xpos);
        crop->setYpos(values.ypos);
        crop->setWidth(values.width);
        crop->setHeight(values.height);
        crop->setOrientation(values.orientation);
        crop->setBgColor(values.bgColor);
        crop->setBgTransparent(values.bgTransparent);
    }
    processing(p.data())->touchLastModified();
    // Only switching the crop and turning the picture ask for a new image; the other crop edits
    // are announced by cropChanged alone.
    if (m_property == CropEnable || m_property == CropOrientation)
        emit p->updateImage(true);
    emit p->cropChanged();
}

// Turns the crop rectangle with the picture in quarter turns, clockwise for a positive angle. The
// size read here has to be the one from before the turn, as the first step measures from its far
// edges.
void ModifyCropUndoCommand::rotateCrop(WzObjectProject *project, int angle)
{
    // Needed for the count below: with 0 the integer division gives (0 - 1) / 90 + 1 = 1, a turn
    // nobody asked for.
    if (angle == 0)
        return;
    RtvConfigObjectCrop *crop = processing(project)->crop();
    int x = crop->xpos(), y = crop->ypos(), w = crop->width(), h = crop->height();
    // The crop's place turns with the picture's size: a turn asked for before the size came
    // waits for it rather than place the crop wrong.
    const QSize size = project->readImageSize(false);
    int imageWidth = size.width(), imageHeight = size.height();
    // Rounds up to whole quarter turns: 90 gives 1, 180 gives 2 and 270 gives 3. Going from 270
    // back to 0 is therefore three turns the other way, which ends where one turn forward would.
    const int turns = (std::abs(angle) - 1) / 90 + 1;
    for (int i = 0; i < turns; ++i) {
        // In a 100 x 60 picture, a crop at (10, 5) of 30 x 20 turned by +90 lands at x = 60 - 20 -
        // 5 = 35, y = 10 and becomes 20 x 30. Turning that by -90 in the 60 x 100 picture gives x
        // = 10, y = 60 - 35 - 20 = 5 again.
        const int nx = angle > 0 ? imageHeight - h - y : y;
        const int ny = angle > 0 ? x : imageWidth - x - w;
        x = nx;
        y = ny;
        // Both sizes swap after each quarter turn, since the next one starts from the picture as
        // it then lies.
        std::swap(w, h);
        std::swap(imageWidth, imageHeight);
    }
    crop->setXpos(x);
    crop->setYpos(y);
    // After a half turn the sides have been swapped twice and are as before, so only odd quarter
    // turns change the crop's width and height and the sizes noted for the images.
    if (angle % 180 != 0) {
        crop->setWidth(w);
        crop->setHeight(h);
        // The index runs over every cell of the project, not just the previewed one, because the
        // orientation applies to all of them; cells without an image are skipped.
        const int count = project->columns() * project->rows() * project->states() * project->animations();
        for (int i = 0; i < count; ++i) {
            if (const WzObjectImageSPtr image = project->imageAt(i))
                image->setSize(image->size().transposed());
        }
    }
}

// Dragging the rectangle or stepping one of its numbers folds into one undo step. CropRectChanged,
// the switches, the colour and the orientation stay steps of their own.
bool ModifyCropUndoCommand::mergeWith(const QUndoCommand *other)
{
    return mergeRecord(this, other, oneOf(m_property, {CropRectChanging, CropX, CropY, CropWidth, CropHeight}));
}

ModifyLevelsUndoCommand::ModifyLevelsUndoCommand(const WzObjectProjectSPtr &project, WzObjectLevels *modifiedLevels,
                                                 LevelsProperty modifiedProp, QUndoCommand *parent)
    : WzRecordCommand(project, modifiedLevels, modifiedProp, parent)
{
    m_old = new WzObjectLevels;
    if (!project || !project->config())
        return;
    const RtvConfigObjectLevels *levels = processing(project.data())->levels();
    // The configuration stores the white balance as a neutral colour while the record holds
    // temperature and tint, so it is converted here and converted back in apply.
    float temperature = 0.0f, tint = 0.0f;
    temperatureTintFromNeutralColor(
        WzNeutralColor{levels->neutralColorRed(), levels->neutralColorGreen(), levels->neutralColorBlue()}, temperature,
        tint);
    *m_old = {levels->enable(), levels->blackPoint(), levels->whitePoint(), levels->gamma(), temperature, tint};
}

// Writes the whole record whichever property changed. The neutral colour is computed from
// temperature and tint on undo as well, so what returns is the colour those two old values give.
void ModifyLevelsUndoCommand::apply(const WzObjectLevels &values, bool)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectLevels *levels = processing(p.data())->levels();
    levels->setEnable(values.enable);
    levels->setBlackPoint(values.blackPoint);
    levels->setGamma(float(values.gamma));
    levels->setWhitePoint(values.whitePoint);
    const WzNeutralColor neutral = neutralColorFromTemperatureTint(float(values.temperature), float(values.tint));
    levels->setNeutralColorRed(neutral.red);
    levels->setNeutralColorGreen(neutral.green);
    levels->setNeutralColorBlue(neutral.blue);
    processing(p.data())->touchLastModified();
    emit p->levelsChanged();
    emit p->updateImage(false);
}

// A slider drag becomes one step, while switching levels on or off and picking a neutral colour
// each remain separate. A reset counts as mergeable too, so two in a row fold together.
bool ModifyLevelsUndoCommand::mergeWith(const QUndoCommand *other)
{
    return mergeRecord(this, other, m_property != LevelsEnable && m_property != LevelsNeutralColor);
}

// Takes over modifiedSharpen. Without a project the old record keeps its defaults, so undo still
// has a record to pass on.
ModifySharpenUndoCommand::ModifySharpenUndoCommand(const WzObjectProjectSPtr &project, WzObjectSharpen *modifiedSharpen,
                                                   SharpenProperty modifiedProp, QUndoCommand *parent)
    : WzRecordCommand(project, modifiedSharpen, modifiedProp, parent)
{
    m_old = new WzObjectSharpen;
    if (!project || !project->config())
        return;
    // Filled by position as well: enable, amount, radius, threshold. Three of them are doubles, so
    // a changed order would go unnoticed by the compiler.
    const RtvConfigObjectSharpen *sharpen = processing(project.data())->sharpen();
    *m_old = {sharpen->enable(), sharpen->amount(), sharpen->radius(), sharpen->threshold()};
}

void ModifySharpenUndoCommand::apply(const WzObjectSharpen &values, bool)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectSharpen *sharpen = processing(p.data())->sharpen();
    sharpen->setEnable(values.enable);
    sharpen->setAmount(values.amount);
    sharpen->setRadius(values.radius);
    sharpen->setThreshold(values.threshold);
    processing(p.data())->touchLastModified();
    emit p->sharpenChanged();
    emit p->updateImage(false);
}

// Everything but the switch merges, and only with a later edit of the same property, since the
// property is the id QUndoStack compares before it calls this.
bool ModifySharpenUndoCommand::mergeWith(const QUndoCommand *other)
{
    return mergeRecord(this, other, m_property != SharpenEnable);
}

ModifyMasksUndoCommand::ModifyMasksUndoCommand(const WzObjectProjectSPtr &project, WzObjectMasks *modifiedMasks,
                                               MasksProperty modifiedProp, QUndoCommand *parent)
    : WzRecordCommand(project, modifiedMasks, modifiedProp, parent)
{
    m_old = new WzObjectMasks;
    if (!project || !project->config())
        return;
    // The four sides come last in the record as top, bottom, left, right; being plain bools, they
    // rely on that order alone.
    const RtvConfigObjectMasks *masks = processing(project.data())->masks();
    *m_old = {masks->enable(),     masks->feather(),  masks->color(),    masks->maskTop(),
              masks->maskBottom(), masks->maskLeft(), masks->maskRight()};
}

void ModifyMasksUndoCommand::apply(const WzObjectMasks &values, bool)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectMasks *masks = processing(p.data())->masks();
    masks->setEnable(values.enable);
    masks->setFeather(values.feather);
    masks->setColor(values.color);
    masks->setMaskTop(values.maskTop);
    masks->setMaskBottom(values.maskBottom);
    masks->setMaskLeft(values.maskLeft);
    masks->setMaskRight(values.maskRight);
    processing(p.data())->touchLastModified();
    emit p->masksChanged();
    emit p->updateImage(false);
}

// Only the feather is merged. The switches and the colour are single choices, each of which can be
// undone by itself.
bool ModifyMasksUndoCommand::mergeWith(const QUndoCommand *other)
{
    return mergeRecord(this, other, m_property == MasksFeather);
}

EnableTransformUndoCommand::EnableTransformUndoCommand(const WzObjectProjectSPtr &project, bool enabled,
                                                       QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_enabled(enabled)
{
}

// Sets the flag alone; the offsets and the 3D values stay in the configuration while it is off and
// are there again when it is turned back on.
void EnableTransformUndoCommand::apply(bool enabled)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    processing(p.data())->touchLastModified();
    processing(p.data())->transform()->setEnable(enabled);
    emit p->transformationsChanged();
}

IndividualTransformUndoCommand::IndividualTransformUndoCommand(const WzObjectProjectSPtr &project, int offsetX,
                                                               int offsetY, int column, int row, int state,
                                                               bool mergable, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_newX(offsetX)
    , m_newY(offsetY)
    , m_column(column)
    , m_row(row)
    , m_state(state)
    , m_mergeable(mergable)
{
    if (!project || !project->config())
        return;
    // A cell without a node has no offset, so the old values stay 0, 0. The lookup takes the row
    // first, whereas this constructor takes the column first.
    if (const auto *node = processing(project.data())->transform()->individualTransform(row, column, state)) {
        m_oldX = node->offX();
        m_oldY = node->offY();
    }
}

void IndividualTransformUndoCommand::apply(int x, int y)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectTransform *transform = processing(p.data())->transform();
    auto *node = transform->individualTransform(m_row, m_column, m_state);
    if (!node)
        node = transform->addIndividualTransform(m_row, m_column, m_state);
    // An offset of 0, 0 is stored as no node at all. Moving an untouched cell to (5, -3) adds a
    // node, and undoing it calls apply(0, 0), which removes that node again; one just added for a
    // zero offset goes the same way.
    if (x == 0 && y == 0) {
        transform->removeIndividualTransform(node);
    } else {
        node->setOffX(x);
        node->setOffY(y);
    }
    processing(p.data())->touchLastModified();
    emit p->transformationsChanged();
}

// Folds a drag of one cell into one step: (0, 0) to (2, 0) and then to (5, 1) becomes (0, 0) to
// (5, 1). Only this command's flag is tested, so the earlier one decides whether it can be
// extended.
bool IndividualTransformUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *later = mergeCandidate(this, other);
    if (!later || !m_mergeable || later->m_column != m_column || later->m_row != m_row || later->m_state != m_state)
        return false;
    m_newX = later->m_newX;
    m_newY = later->m_newY;
    return true;
}

DewobbleUndoCommand::DewobbleUndoCommand(const WzObjectProjectSPtr &project, int anchorImage, int majorOffX,
                                         int majorOffY, int minorOffX, int minorOffY, int rowOffX, int rowOffY, int row,
                                         int state, bool mergable, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_new{anchorImage, majorOffX, majorOffY, minorOffX, minorOffY, rowOffX, rowOffY}
    , m_row(row)
    , m_state(state)
    , m_mergeable(mergable)
{
    if (!project || !project->config())
        return;
    // Without a node for this row and state the old values stay all zero, which apply takes as an
    // order to remove the node.
    if (const auto *node = processing(project.data())->transform()->dewobble(row, state))
        m_old = {node->anchorImage(), node->majorOffX(), node->majorOffY(), node->minorOffX(),
                 node->minorOffY(),   node->rowOffX(),   node->rowOffY()};
}

void DewobbleUndoCommand::apply(const Values &values)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectTransform *transform = processing(p.data())->transform();
    auto *node = transform->dewobble(m_row, m_state);
    if (!node)
        node = transform->addDewobble(m_row, m_state);
    // All seven values at zero mean no correction, and then no node is kept. A single value other
    // than zero, the anchor image included, is enough to keep it.
    if (values == Values{}) {
        transform->removeDewobble(node);
    } else {
        // The indexes follow the order of the lists in the constructor; a value added there has to
        // be added here in the same place.
        node->setAnchorImage(values[0]);
        node->setMajorOffX(values[1]);
        node->setMajorOffY(values[2]);
        node->setMinorOffX(values[3]);
        node->setMinorOffY(values[4]);
        node->setRowOffX(values[5]);
        node->setRowOffY(values[6]);
    }
    processing(p.data())->touchLastModified();
    emit p->transformationsChanged();
}

// Row and state have to match, as each pair has a node of its own. All seven values are taken from
// the later command, not just the one that was dragged.
bool DewobbleUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *later = mergeCandidate(this, other);
    if (!later || !m_mergeable || later->m_row != m_row || later->m_state != m_state)
        return false;
    m_new = later->m_new;
    return true;
}

Transform3dUndoCommand::Transform3dUndoCommand(const WzObjectProjectSPtr &project, double translationX,
                                               double translationY, double translationZ, double rotationX,
                                               double rotationY, double rotationZ, double scale,
                                               Transform3DProperty prop, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_new{translationX, translationY, translationZ, rotationX, rotationY, rotationZ, scale}
    , m_property(prop)
{
    // A scale of 0 would not be neutral as it is for the other six values, so the old scale starts
    // at 1 in case there is no configuration to read.
    m_old[6] = 1.0;
    if (!project || !project->config())
        return;
    const RtvConfigObjectTransform3D *node = processing(project.data())->transform()->transform3D();
    m_old = {node->translation()->x(),
             node->translation()->y(),
             node->translation()->z(),
             node->rotation()->x(),
             node->rotation()->y(),
             node->rotation()->z(),
             node->scale()};
}

// Writes all seven values for any property, so the caller passes the current ones for those it
// does not change.
void Transform3dUndoCommand::apply(const Values &values)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectTransform3D *node = processing(p.data())->transform()->transform3D();
    node->translation()->setX(values[0]);
    node->translation()->setY(values[1]);
    node->translation()->setZ(values[2]);
    node->rotation()->setX(values[3]);
    node->rotation()->setY(values[4]);
    node->rotation()->setZ(values[5]);
    node->setScale(values[6]);
    emit p->transformationsChanged();
}

// Needs no flag or cell to compare: there is one 3D transformation for the project, and the id
// already limits merging to the same property.
bool Transform3dUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *later = mergeCandidate(this, other);
    if (!later)
        return false;
    m_new = later->m_new;
    return true;
}

// Takes over the guide and deletes it in the destructor, so the caller must hand in one allocated
// with new and not delete it.
AddGuideUndoCommand::AddGuideUndoCommand(const WzObjectProjectSPtr &project, WzGuide *guide, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_guide(guide)
{
}

// Copies the guide instead, which leaves the caller's own untouched; the deletion command is built
// on this one.
AddGuideUndoCommand::AddGuideUndoCommand(const WzObjectProjectSPtr &project, const WzGuide &guide, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_guide(new WzGuide(guide))
{
}

AddGuideUndoCommand::~AddGuideUndoCommand()
{
    delete m_guide;
}

void AddGuideUndoCommand::redo()
{
    addGuide();
}

void AddGuideUndoCommand::undo()
{
    removeGuide();
}

// Makes a fresh node each time but gives it the same id, so that other commands on the stack,
// which look guides up by id, find it again after an undo and redo.
void AddGuideUndoCommand::addGuide()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    RtvConfigObjectGuide *node = processing(p.data())->addGuide();
    node->setId(m_guide->id);
    node->setHorizontal(m_guide->orientation == Qt::Horizontal);
    node->setPosition(m_guide->position);
    node->setUnit(m_guide->unit);
    node->setMirrored(m_guide->mirrored == 1);
    node->setLocked(m_guide->locked);
    emit p->guidesChanged();
}

void AddGuideUndoCommand::removeGuide()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    // The node is looked up anew rather than remembered, because the pointer from an earlier add
    // is no longer valid once the guide has been removed.
    if (RtvConfigObjectGuide *node = processing(p.data())->guide(m_guide->id))
        processing(p.data())->removeGuide(node);
    emit p->guidesChanged();
}

DeleteGuideUndoCommand::DeleteGuideUndoCommand(const WzObjectProjectSPtr &project, WzGuide *guide, QUndoCommand *parent)
    : AddGuideUndoCommand(project, *guide, parent)
{
    const RtvConfigObjectGuide *node =
        project && project->config() ? processing(project.data())->guide(guide->id) : nullptr;
    // Undo puts the guide back where the configuration had it, not where the passed guide says;
    // its other fields come from that guide. The position is 0 if the guide is not found.
    m_guide->position = node ? node->position() : 0.0;
}

// Copies the guide and leaves its ownership with the caller. The guide must not be null, and its
// id must be that of the guide to change.
ModifyGuideUndoCommand::ModifyGuideUndoCommand(const WzObjectProjectSPtr &project, WzGuide *guide, QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_new(*guide)
{
    m_old.id = guide->id;
    const RtvConfigObjectGuide *node =
        project && project->config() ? processing(project.data())->guide(guide->id) : nullptr;
    if (node) {
        m_old.orientation = node->horizontal() ? Qt::Horizontal : Qt::Vertical;
        m_old.position = node->position();
        m_old.unit = node->unit();
        m_old.mirrored = node->mirrored() ? 1 : 0;
        m_old.locked = node->locked();
    }
}

void ModifyGuideUndoCommand::apply(const WzGuide &values)
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    // Both directions find the node by the same id, which is itself never written. If the guide is
    // no longer there, only the signal is sent.
    if (RtvConfigObjectGuide *node = processing(p.data())->guide(m_new.id)) {
        node->setHorizontal(values.orientation == Qt::Horizontal);
        node->setPosition(values.position);
        node->setUnit(values.unit);
        node->setMirrored(values.mirrored == 1);
        node->setLocked(values.locked);
    }
    emit p->guidesChanged();
}

ModifyGlobalGuidesUndoCommand::ModifyGlobalGuidesUndoCommand(const WzObjectProjectSPtr &project,
                                                             Qt::Orientation orientation, const QString &guidesString,
                                                             QUndoCommand *parent)
    : WzProjectCommand(project, parent)
    , m_key(orientation == Qt::Horizontal ? QStringLiteral("imageprocessing/guideshor")
                                          : QStringLiteral("imageprocessing/guidesvert"))
    , m_new(guidesString)
    , m_old(QSettings().value(m_key).toString())
{
}

// The value belongs to the application's settings and is shared by projects; this project is
// needed only to announce the change, yet without it nothing is written.
void ModifyGlobalGuidesUndoCommand::apply(const QString &value)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    QSettings().setValue(m_key, value);
    emit p->guidesChanged();
}
