/*
 * Fills the editors of one hotspot from the project's element and turns each edit back into an
 * undoable change. setActiveElement() takes the hotspot and updateValues() copies its values into
 * the editors, with m_updating set so that the signals this raises are not taken for edits. A real
 * edit reaches slotPropertyEdited(), which copies the element, lets writeFields() overwrite it
 * from the editors and passes old state, new state and kind of change to the controller. Custom
 * property definitions go straight to the controller, while their values are stored in the
 * hotspot.
 */
#include "panels/hotspotpropertieswidget.h"

#include "panels/wzcommonhspropswidget.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzfieldplace.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/properties/wzcustomprops.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>

namespace {

// A new element of the element's own kind holding its current values.
WzObjectElementHotspotSPtr copyOf(const WzObjectElementHotspotSPtr &element)
{
    // The unchecked cast holds because the clone has the same kind as the hotspot it came from.
    // writeFields() relies on this again when it casts the copy to a point or polygon hotspot.
    return element->clone().staticCast<WzObjectElementHotspot>();
}

// The hotspot by its address while the project holds it: one that an undo took out is no
// subject any longer, and one that a redo put back is the same again.
WzFieldSubject hotspotSubject(const WzObjectProjectSPtr &project, const WzObjectElementHotspotSPtr &element)
{
    // Weak references keep the subject from prolonging the life of the project or the hotspot. The
    // pointer turns null when the element is destroyed, and the search through the list covers an
    // element that still exists but is no longer in the project.
    const QWeakPointer<WzObjectProject> weakProject = project;
    const QPointer<WzObjectElement> held = element.data();
    return {QVariant::fromValue(static_cast<QObject *>(element.data())), [weakProject, held] {
                const WzObjectProjectSPtr p = weakProject.toStrongRef();
                return p && held
                       && std::any_of(p->elements().cbegin(), p->elements().cend(),
                                      [&held](const WzObjectElementSPtr &e) { return e.data() == held; });
            }};
}

} // namespace

HotspotPropertiesWidget::HotspotPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectWidget(controller, parent)
{
    const WzObjectProjectSPtr p = project();
    m_grid = new QGridLayout(this);
    int row = 0;
    // The running row index goes in by address, here and in addCustomImageFields(), so that the
    // rows placed after the call continue from the value it left.
    m_common = new WzCommonHsPropsWidget(p, m_grid, &row, this);

    reuseLabel = new QLabel(tr("Reuse Hotspot:"), this);
    reuseColumns = new QCheckBox(tr("in all columns"), this);
    reuseRows = new QCheckBox(tr("in all rows"), this);
    reuseStates = new QCheckBox(tr("in all states"), this);
    // The label does not advance the row, so it shares its line with the first check box; the
    // other two boxes stand below that one in column 1.
    m_grid->addWidget(reuseLabel, row, 0);
    m_grid->addWidget(reuseColumns, row++, 1);
    m_grid->addWidget(reuseRows, row++, 1);
    m_grid->addWidget(reuseStates, row++, 1);

    m_common->addCustomImageFields(&row);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumHeight(15);
    m_grid->addWidget(line, row++, 0, 1, 3);

    addPropertyButton = new WzAddCustomPropButton(p, 1, this);
    auto *addBox = new QHBoxLayout;
    addBox->addWidget(addPropertyButton);
    addBox->addStretch();
    m_grid->addWidget(new QLabel(tr("Custom Properties:"), this), row, 0);
    m_grid->addLayout(addBox, row++, 1);
    // Held by a unique_ptr and given no parent here, unlike the other parts, so its lifetime
    // follows this panel's members and not Qt's child list.
    m_customProps = std::make_unique<WzCustomPropsWidgets>(p, 1);
    m_grid->addWidget(m_customProps->labelsWidget(), row, 0);
    m_grid->addWidget(m_customProps->editorsWidget(), row++, 1);
    m_grid->addItem(new QSpacerItem(15, 15, QSizePolicy::Minimum, QSizePolicy::Minimum), row++, 0);
    // After the last increment the row index points past the used rows. Giving this empty row the
    // stretch lets it take the spare height, which keeps the fields together at the top.
    m_grid->setRowStretch(row, 2);

    connect(m_common, &WzCommonHsPropsWidget::signalPropertyEdited, this, &HotspotPropertiesWidget::slotPropertyEdited);
    connect(m_common, &WzCommonHsPropsWidget::signalTitleFromVideo, this,
            &HotspotPropertiesWidget::receiveTitleFromVideo);
    // One slot serves all three boxes, because writeFields() reads every editor again and finds
    // out by comparison which value changed.
    for (QCheckBox *box : {reuseColumns, reuseRows, reuseStates})
        connect(box, &QCheckBox::stateChanged, this, &HotspotPropertiesWidget::slotPropertyEdited);
    connect(addPropertyButton, &WzAddCustomPropButton::clicked, this, &HotspotPropertiesWidget::slotAddCustomProperty);
    connect(addPropertyButton, &WzAddCustomPropButton::propertyFromSkinVariable, this,
            &HotspotPropertiesWidget::slotCustomPropertyCreated);
    WzCustomPropsWidgets *props = m_customProps.get();
    connect(props, &WzCustomPropsWidgets::signalPropertyCreated, this,
            &HotspotPropertiesWidget::slotCustomPropertyCreated);
    connect(props, &WzCustomPropsWidgets::signalPropertyValueEdited, this,
            &HotspotPropertiesWidget::slotCustomPropertyValueEdited);
    connect(props, &WzCustomPropsWidgets::signalPropertyDescriptionEdited, this,
            &HotspotPropertiesWidget::slotCustomPropertyDescriptionEdited);
    connect(props, &WzCustomPropsWidgets::signalPropertyDefaultValueEdited, this,
            &HotspotPropertiesWidget::slotCustomPropertyDefaultValueEdited);
    connect(props, &WzCustomPropsWidgets::signalPropertyDeleted, this,
            &HotspotPropertiesWidget::slotCustomPropertyDeleted);
    // A value typed for one hotspot stays with it while another one is selected; showing it
    // selects that hotspot again.
    setFieldPlace(this,
                  {[this] { return hotspotSubject(project(), m_element); },
                   [this](QWidget *, const WzFieldSubject &subject) {
                       // Nothing is selected for a hotspot that has left the project, since its
                       // address no longer stands for anything in the list.
                       const WzObjectProjectSPtr shown = project();
                       if (!shown || !subject.lives())
                           return;
                       // The subject carries a bare address, but the project wants its own shared
                       // pointer, so the matching element is looked up. One that is already active
                       // is not activated again.
                       for (const WzObjectElementSPtr &element : shown->elements()) {
                           if (element.data() == subject.key.value<QObject *>() && shown->activeElement() != element)
                               shown->setActiveObjectElement(element);
                       }
                   }});
}

HotspotPropertiesWidget::~HotspotPropertiesWidget()
{
    // This body runs before the members are destroyed and before the base class deletes the child
    // widgets, so m_common goes first, while m_customProps and the other editors still exist. A
    // deleted QObject leaves its parent's child list, so it is not deleted twice.
    delete m_common;
}

// A null element is passed on to m_common as well, but the editors are then not refilled. Edits
// made in that state are dropped, because slotPropertyEdited() and slotCustomPropertyValueEdited()
// return without an element.
void HotspotPropertiesWidget::setActiveElement(WzObjectElementHotspotSPtr element)
{
    m_element = element;
    m_common->setElement(element);
    if (element)
        updateValues();
}

void HotspotPropertiesWidget::updateValues()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !m_element)
        return;
    // Without this flag the first setChecked() that changes a box would start slotPropertyEdited()
    // at once. That would write the previous hotspot's values, still shown in the boxes not yet
    // filled, into the new element.
    m_updating = true;
    m_common->updateValues();
    reuseColumns->setChecked(m_element->reuseColumn);
    reuseRows->setChecked(m_element->reuseRow);
    reuseStates->setChecked(m_element->reuseState);
    // Reuse across rows or states is offered from two of them upwards; with a single one the box
    // is hidden but keeps its value, which writeFields() still reads.
    reuseRows->setVisible(p->rows() > 1);
    reuseStates->setVisible(p->states() > 1);
    // The property editors are brought up to date before the values go in, so that the hotspot's
    // own values are what ends up on show. A property without a stored value is left as
    // updateProperties() shows it.
    m_customProps->updateProperties();
    for (const WzCustomPropertyValueSPtr &pair : std::as_const(m_element->customPropertyValues))
        m_customProps->setPropertyValue(pair->variableName, pair->value);
    m_updating = false;
}

// Overwrites m_element directly and merely reads before, so the caller must have made that copy
// beforehand. The returned kind names the undo step and also decides whether a video title is
// looked up.
ObjectElementProperty HotspotPropertiesWidget::writeFields(WzObjectElementHotspot &before)
{
    WzCommonHsPropsWidget &f = *m_common;
    WzObjectElementHotspot &el = *m_element;
    el.id = f.idEdit->text();
    el.skinId = f.skinIdBox->lineEdit()->text();
    el.title = f.titleEdit->text();
    el.description = f.descriptionEdit->text();
    el.linkType = f.typeList->currentData().toInt();
    // The link type decides which editor holds the target: types 1 and 3 use the URL box, 2 and 5
    // the file label, and 4 depends on the video source. A type or source not listed leaves the
    // old target in place.
    switch (el.linkType) {
    case 1:
    case 3:
        el.url = f.urlBox->currentText();
        break;
    case 2:
    case 5:
        el.url = labelTextOrEmpty(f.fileLabel);
        break;
    case 4:
        switch (f.sourceList->currentData().toInt()) {
        case 1:
            el.url = labelTextOrEmpty(f.fileLabel);
            break;
        case 2:
            el.url = f.videoUrlEdit->text();
            break;
        case 3:
        case 4:
            el.url = f.videoIdEdit->videoId();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // Stored for every link type, not just for type 4, so the sub type follows the source list
    // even while another type is selected.
    el.linkSubType = f.sourceList->currentData().toInt();
    el.target = f.targetBox->currentText();
    el.reuseColumn = reuseColumns->isChecked();
    el.reuseRow = reuseRows->isChecked();
    el.reuseState = reuseStates->isChecked();

    // The source of a video counts first, so that a real field edit made together with it
    // names the step; alone it is a link type edit.
    ObjectElementProperty kind = ElementNone;
    // Each difference replaces the one found before, so the order of the calls is a ranking with
    // the last one strongest. If title and target both changed, the result is
    // ElementHotspotLinkTarget; if the link type changed too, it is ElementHotspotLinkType.
    auto compare = [&kind](bool differs, ObjectElementProperty fieldKind) {
        if (differs)
            kind = fieldKind;
    };
    compare(el.linkSubType != before.linkSubType, ElementHotspotLinkType);
    compare(el.id != before.id, ElementHotspotId);
    compare(el.skinId != before.skinId, ElementHotspotSkinId);
    compare(el.title != before.title, ElementHotspotTitle);
    compare(el.description != before.description, ElementHotspotDescription);
    compare(el.url != before.url, ElementHotspotLinkTarget);
    compare(el.linkType != before.linkType, ElementHotspotLinkType);
    compare(el.target != before.target, ElementHotspotTarget);
    compare(el.reuseColumn != before.reuseColumn, ElementHotspotReuseColumns);
    compare(el.reuseRow != before.reuseRow, ElementHotspotReuseRows);
    compare(el.reuseState != before.reuseState, ElementHotspotReuseStates);

    // The remaining fields depend on the kind of hotspot. An element that is neither a point nor a
    // polygon passes both casts by and keeps the result of the common fields.
    if (auto *point = qobject_cast<WzObjectElementPointHotspot *>(m_element.data())) {
        // Valid because before is a clone of m_element and so has the kind the cast above has just
        // confirmed. The same holds for the polygon branch.
        const auto &old = static_cast<const WzObjectElementPointHotspot &>(before);
        // The image editors may be absent. Image and size then stay as they are, and the
        // comparisons below find no difference.
        if (f.customImageEdit) {
            point->customImage = labelTextOrEmpty(f.customImageEdit);
            // Emptied on every write, whether the path changed or not, so that no picture loaded
            // for an earlier path stays in the cache.
            point->customImageCache = QImage();
            point->width = f.widthBox->value();
            point->height = f.heightBox->value();
        }
        compare(point->customImage != old.customImage, ElementPointHotspotImage);
        compare(point->width != old.width, ElementPointHotspotWidth);
        compare(point->height != old.height, ElementPointHotspotHeight);
    } else if (auto *poly = qobject_cast<WzObjectElementPolyHotspot *>(m_element.data())) {
        const auto &old = static_cast<const WzObjectElementPolyHotspot &>(before);
        poly->useDefaultColor = f.useDefaultColor->isChecked();
        poly->backgroundColor = f.backgroundButton->color();
        poly->borderColor = f.borderButton->color();
        compare(poly->useDefaultColor != old.useDefaultColor, ElementHotspotDefaultColor);
        compare(poly->backgroundColor != old.backgroundColor, ElementHotspotBackgroundColor);
        compare(poly->borderColor != old.borderColor, ElementHotspotBorderColor);
    }

    // A link target means nothing to another link type, but URL and Info share theirs.
    const auto urlOrInfo = [](int type) { return type == 1 || type == 3; };
    // Runs after the comparisons, so emptying the target does not alter the kind already chosen.
    // Going from type 1 to 3 keeps the address, while going from 1 to 2 drops even the text just
    // read from the file label. The old target survives in before, for undo.
    if (el.linkType != before.linkType && !(urlOrInfo(el.linkType) && urlOrInfo(before.linkType)))
        el.url.clear();
    return kind;
}

void HotspotPropertiesWidget::slotPropertyEdited()
{
    if (m_updating || !m_element)
        return;
    const WzObjectProjectControllerSPtr c = controller();
    if (!c || !project())
        return;
    // Must be taken before writeFields(), which changes the element in place; afterwards the old
    // values would be gone.
    const WzObjectElementHotspotSPtr before = copyOf(m_element);
    const ObjectElementProperty kind = writeFields(*before);
    // An editor may signal without any value having changed; no command is created then, so the
    // undo history gets no empty step.
    if (kind == ElementNone)
        return;
    // The local pointer keeps the edited hotspot at hand, so the title check below still looks at
    // it should another element become active during the controller call.
    const WzObjectElementHotspotSPtr element = m_element;
    c->slotModifyObjectElement(tr("Modify Hotspot"), before, element, kind);

    // A title is requested when the target was the decisive change, the video source is 3 or 4 and
    // the title is still empty. The second argument tells source 4 from source 3. A link type
    // changed in the same edit outranks the target, so no request is made then.
    if (kind == ElementHotspotLinkTarget && element->elementType() == 1 && element->linkType == 4
        && (element->linkSubType == 3 || element->linkSubType == 4) && element->title.isEmpty()
        && !element->url.isEmpty())
        m_common->requestVideoTitle(element->url, element->linkSubType == 4);
}

// The title may arrive after the user has moved on, so the conditions of the request are checked
// again against the hotspot active now. If that one has a different video ID, or a title was typed
// in the meantime, the answer is dropped.
void HotspotPropertiesWidget::receiveTitleFromVideo(const QString &id, const QString &value)
{
    const WzObjectProjectControllerSPtr c = controller();
    const WzObjectElementHotspotSPtr element = m_element;
    if (!c || !element || element->elementType() != 1 || element->linkType != 4 || element->url != id
        || !element->title.isEmpty() || value.isEmpty())
        return;
    // The looked-up title is an edit like any other: it can be undone.
    const WzObjectElementHotspotSPtr before = copyOf(element);
    element->title = value;
    c->slotModifyObjectElement(tr("Modify Hotspot"), before, element, ElementHotspotTitle);
}

void HotspotPropertiesWidget::slotAddCustomProperty()
{
    m_customProps->showAddPropertyDialog();
}

// Reached from the add button, for a property taken from a skin variable, as well as from the
// custom property editors. The definition goes to the controller and the active hotspot is not
// touched, so this also works without one.
void HotspotPropertiesWidget::slotCustomPropertyCreated(const QString &varName, SkinVariableType varType,
                                                        const QString &description, SkinVariablePropertyType propType,
                                                        const QString &defaultValue)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesAddProp(varName, varType, description, propType, defaultValue);
}

void HotspotPropertiesWidget::slotCustomPropertyDescriptionEdited(const QString &varName, const QString &newDescription,
                                                                  const QString &defaultValue)
{
    // The last argument tells the two kinds of edit apart: true for a changed description, false
    // for a changed default value. The value that was not edited is sent along in both cases.
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesModifyProp(varName, newDescription, defaultValue, true);
}

void HotspotPropertiesWidget::slotCustomPropertyDefaultValueEdited(const QString &varName, const QString &description,
                                                                   const QString &newDefaultValue)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesModifyProp(varName, description, newDefaultValue, false);
}

void HotspotPropertiesWidget::slotCustomPropertyDeleted(const QString &varName)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesDeleteProp(varName);
}

void HotspotPropertiesWidget::slotCustomPropertyValueEdited(const QString &varName, const QString &value)
{
    const WzObjectProjectControllerSPtr c = controller();
    if (!c || !m_element)
        return;
    // The command restores only the hotspot's common fields, which hold the values.
    const WzObjectElementSPtr before(new WzObjectElementHotspot(*m_element));
    // A negative index means that the hotspot has no value of its own for this variable yet, so
    // one is added instead of replaced.
    const int index = m_element->customPropertyIndex(varName);
    if (index >= 0)
        m_element->customPropertyValues.at(index)->value = value;
    else
        m_element->addCustomPropertyValue(varName, value);
    c->slotModifyObjectElement(tr("Modify Hotspot"), before, m_element, ElementHotspotCustomPropertyValues);
}
