/*
 * Connects the mask settings of the project and the active mask polygon to their widgets. The
 * settings go out through slotPropertyEdited as one record compared with the config, and come back
 * through updateValues on masksChanged, with m_updating set so that the refill makes no edit. The
 * polygon arrives through setActiveMaskPoly as a shared object; slotReuseMask writes its reuse
 * flags and copyMask puts copies of it into the other columns, rows or states. Changes are passed
 * to the controller, and both polygon slots do nothing while no polygon is active.
 */
#include "panels/wzmaskpanel.h"

#include "config/rtvconfigobject.h"
#include "panels/wzprocpanelhelpers.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QUuid>
#include <QVBoxLayout>

namespace {

RtvConfigObjectMasks *masksNode(const WzObjectProjectSPtr &project)
{
    return project && project->config() ? project->config()->imageProcessing()->masks() : nullptr;
}

} // namespace

MaskPropertiesWidget::MaskPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzEyedropperPanel(controller, parent)
{
    auto *layout = new QVBoxLayout(this);
    m_enable = new QCheckBox(tr("Enable"));
    layout->addWidget(m_enable);
    layout->addSpacing(10);

    auto *featherRow = new QHBoxLayout;
    m_feather = new QSpinBox;
    m_feather->setRange(0, 1000);
    m_feather->setSingleStep(1);
    m_feather->setWrapping(false);
    featherRow->addWidget(new QLabel(tr("Feather:")));
    featherRow->addWidget(m_feather);
    featherRow->addStretch();
    layout->addLayout(featherRow);

    auto *colorRow = new QHBoxLayout;
    m_color = new WzColorButton;
    m_color->setShowAlpha(false);
    createEyedropperButton(tr("Pick a mask color from the image."));
    colorRow->addWidget(new QLabel(tr("Color:")));
    colorRow->addWidget(m_color);
    colorRow->addWidget(eyedropperButton());
    colorRow->addStretch();
    layout->addLayout(colorRow);
    layout->addSpacing(10);

    m_borderGroup = new QGroupBox(tr("Mask from Border"));
    auto *borderGrid = new QGridLayout(m_borderGroup);
    m_top = new QCheckBox(tr("Top"));
    m_left = new QCheckBox(tr("Left"));
    m_right = new QCheckBox(tr("Right"));
    m_bottom = new QCheckBox(tr("Bottom"));
    borderGrid->addWidget(m_top, 0, 1);
    borderGrid->addWidget(m_left, 1, 0);
    borderGrid->addWidget(m_right, 1, 2);
    borderGrid->addWidget(m_bottom, 2, 1);
    layout->addWidget(m_borderGroup);
    layout->addSpacing(10);

    m_polygonGroup = new QGroupBox(tr("Active Polygon"));
    auto *polygonLayout = new QVBoxLayout(m_polygonGroup);
    // The two pointer references let it fill the panel's members. It captures the local
    // polygonLayout by reference, so it must not be kept beyond the constructor.
    const auto addReuseRow = [&](const QString &label, const QString &toolTip, QCheckBox *&box, QPushButton *&copy) {
        auto *row = new QHBoxLayout;
        box = new QCheckBox(label);
        copy = iconButton(QStringLiteral(":/images/copy_mask.png"), toolTip, false);
        row->addWidget(box);
        row->addStretch();
        row->addWidget(copy);
        polygonLayout->addLayout(row);
    };
    addReuseRow(tr("Reuse in all columns"), tr("Copy mask to all columns."), m_reuseColumns, m_copyColumns);
    addReuseRow(tr("Reuse in all rows"), tr("Copy mask to all rows."), m_reuseRows, m_copyRows);
    addReuseRow(tr("Reuse in all states"), tr("Copy mask to all states."), m_reuseStates, m_copyStates);
    layout->addWidget(m_polygonGroup);
    layout->addStretch();

    // Done before the connects below, so setting the border boxes does not run slotPropertyEdited.
    if (const RtvConfigObjectMasks *masks = masksNode(project())) {
        m_top->setChecked(masks->maskTop());
        m_left->setChecked(masks->maskLeft());
        m_right->setChecked(masks->maskRight());
        m_bottom->setChecked(masks->maskBottom());
    }
    // From here the feather field counts as untouched, and slotPropertyEdited keeps the stored
    // feather until the number in the field changes.
    m_shownFeather = m_feather->value();

    // Names for style sheets and tests.
    m_enable->setObjectName(QStringLiteral("enable"));
    m_feather->setObjectName(QStringLiteral("feather"));
    m_color->setObjectName(QStringLiteral("color"));
    m_top->setObjectName(QStringLiteral("top"));
    m_bottom->setObjectName(QStringLiteral("bottom"));
    m_left->setObjectName(QStringLiteral("left"));
    m_right->setObjectName(QStringLiteral("right"));
    m_reuseColumns->setObjectName(QStringLiteral("reuseColumns"));
    m_copyColumns->setObjectName(QStringLiteral("copyColumns"));
    m_reuseRows->setObjectName(QStringLiteral("reuseRows"));
    m_copyRows->setObjectName(QStringLiteral("copyRows"));
    m_reuseStates->setObjectName(QStringLiteral("reuseStates"));
    m_copyStates->setObjectName(QStringLiteral("copyStates"));
    m_polygonGroup->setObjectName(QStringLiteral("polygonGroup"));
    m_borderGroup->setObjectName(QStringLiteral("borderGroup"));
    connect(m_enable, &QCheckBox::stateChanged, this, &MaskPropertiesWidget::slotPropertyEdited);
    connect(m_feather, &QSpinBox::valueChanged, this, &MaskPropertiesWidget::slotPropertyEdited);
    connect(m_color, &WzColorButton::signalColorChanged, this, &MaskPropertiesWidget::slotPropertyEdited);
    for (QCheckBox *box : {m_top, m_bottom, m_left, m_right})
        connect(box, &QCheckBox::stateChanged, this, &MaskPropertiesWidget::slotPropertyEdited);
    // Unlike stateChanged, clicked is not emitted by setChecked, so updateValues can fill these
    // boxes without running slotReuseMask.
    for (QCheckBox *box : {m_reuseColumns, m_reuseRows, m_reuseStates})
        connect(box, &QCheckBox::clicked, this, &MaskPropertiesWidget::slotReuseMask);
    for (QPushButton *button : {m_copyColumns, m_copyRows, m_copyStates})
        connect(button, &QPushButton::pressed, this, &MaskPropertiesWidget::slotCopyMask);

    updateControlStates();
    m_activePolygon.clear();
    m_polygonGroup->setEnabled(false);
    if (const WzObjectProjectSPtr p = project())
        connect(p.data(), &WzObjectProject::masksChanged, this, &MaskPropertiesWidget::updateValues);
}

// Shares the polygon with the caller instead of copying it: the flags that slotReuseMask and
// copyMask write go into this same object. A null pointer means that no polygon is active and
// disables the group.
void MaskPropertiesWidget::setActiveMaskPoly(const QSharedPointer<WzObjectElementMaskPoly> &polygon)
{
    m_activePolygon = polygon;
    m_polygonGroup->setEnabled(!m_activePolygon.isNull());
}

void MaskPropertiesWidget::updateValues()
{
    const RtvConfigObjectMasks *masks = masksNode(project());
    if (!masks)
        return;
    // The setters emit signals that slotPropertyEdited listens to. Without the flag the first one
    // would compare half-filled widgets with the config and send the old values back as an edit.
    m_updating = true;
    m_enable->setChecked(masks->enable());
    m_feather->setValue(masks->feather());
    m_color->setColor(masks->color(), false);
    m_top->setChecked(masks->maskTop());
    m_bottom->setChecked(masks->maskBottom());
    m_left->setChecked(masks->maskLeft());
    m_right->setChecked(masks->maskRight());
    if (m_activePolygon) {
        m_reuseColumns->setChecked(m_activePolygon->reuseColumn);
        m_reuseRows->setChecked(m_activePolygon->reuseRow);
        m_reuseStates->setChecked(m_activePolygon->reuseState);
    }
    // Read back from the spin box, not from the config: a stored feather of 1500 shows as 1000,
    // and slotPropertyEdited needs that 1000 to see that the user has not touched it.
    m_shownFeather = m_feather->value();
    updateControlStates();
    m_updating = false;
}

// Greys out by the enable box, and hides the row and state controls when the project has just one
// row or state, where there is nothing to reuse a mask in. The column controls have no such
// condition.
void MaskPropertiesWidget::updateControlStates()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    const bool on = m_enable->isChecked();
    m_feather->setEnabled(on);
    m_color->setEnabled(on);
    m_borderGroup->setEnabled(on);
    m_polygonGroup->setEnabled(on && m_activePolygon);
    // setVisible on a widget without a shown window only records the wish; isHidden() tells it.
    m_reuseRows->setVisible(p->rows() > 1);
    m_copyRows->setVisible(p->rows() > 1);
    m_reuseStates->setVisible(p->states() > 1);
    m_copyStates->setVisible(p->states() > 1);
}

void MaskPropertiesWidget::slotPropertyEdited()
{
    if (m_updating)
        return;
    const RtvConfigObjectMasks *masks = masksNode(project());
    const WzObjectProjectControllerSPtr c = controller();
    if (!masks || !c)
        return;
    // The values are given by position, so they must keep the field order of WzObjectMasks: bottom
    // comes before left, unlike in the constructor.
    auto *record =
        new WzObjectMasks{m_enable->isChecked(), m_feather->value(),  m_color->color(),    m_top->isChecked(),
                          m_bottom->isChecked(), m_left->isChecked(), m_right->isChecked()};
    // A feather beyond the spin box's range stays stored as it is until the user changes it.
    record->feather = untouchedOrEdited(record->feather, m_shownFeather, masks->feather());
    QString text;
    // A later difference replaces an earlier one as text and kind, so a change of feather and
    // colour together is named after the colour; the record holds both.
    MasksProperty kind = MasksNone;
    if (record->enable != masks->enable()) {
        text = record->enable ? tr("Enable Masks") : tr("Disable Masks");
        kind = MasksEnable;
    }
    if (record->feather != masks->feather()) {
        text = tr("Modify Masks Feather");
        kind = MasksFeather;
    }
    if (record->color != masks->color()) {
        text = tr("Modify Masks Color");
        kind = MasksColor;
    }
    if (record->maskTop != masks->maskTop()) {
        text = tr("Modify Mask Top Border");
        kind = MasksTop;
    }
    if (record->maskBottom != masks->maskBottom()) {
        text = tr("Modify Mask Bottom Border");
        kind = MasksBottom;
    }
    if (record->maskLeft != masks->maskLeft()) {
        text = tr("Modify Mask Left Border");
        kind = MasksLeft;
    }
    if (record->maskRight != masks->maskRight()) {
        text = tr("Modify Mask Right Border");
        kind = MasksRight;
    }
    if (kind == MasksNone) {
        delete record;
        return;
    }
    c->slotModifyMasks(text, record, kind);
}

// Takes the processed colour, where the levels panel takes the original one. A colour already
// shown makes no edit.
void MaskPropertiesWidget::setSampledColor(const QColor &, const QColor &processedColor)
{
    if (!eyedropperMode() || processedColor == m_color->color())
        return;
    m_color->setColor(processedColor, false);
    slotPropertyEdited();
}

void MaskPropertiesWidget::slotReuseMask()
{
    const WzObjectProjectControllerSPtr c = controller();
    if (m_updating || !m_activePolygon || !c)
        return;
    // The copy has to come before the flags are written: it is the old state in the command, and
    // comparing it with the polygon finds which flag changed.
    const auto before = QSharedPointer<WzObjectElementMaskPoly>::create(*m_activePolygon);
    m_activePolygon->reuseColumn = m_reuseColumns->isChecked();
    m_activePolygon->reuseRow = m_reuseRows->isChecked();
    m_activePolygon->reuseState = m_reuseStates->isChecked();
    // A click changes one box. Should more flags differ, states win over rows and rows over
    // columns, while the polygon carries them all.
    ObjectElementProperty kind = ElementNone;
    if (before->reuseColumn != m_activePolygon->reuseColumn)
        kind = ElementMaskReuseColumns;
    if (before->reuseRow != m_activePolygon->reuseRow)
        kind = ElementMaskReuseRows;
    if (before->reuseState != m_activePolygon->reuseState)
        kind = ElementMaskReuseStates;
    if (kind == ElementNone)
        return;
    c->slotModifyObjectElement(tr("Modify Mask Polygon"), before, m_activePolygon, kind);
}

// Works only as a slot: sender() names the button whose signal is running, and without one nothing
// is copied.
void MaskPropertiesWidget::slotCopyMask()
{
    const QObject *button = sender();
    if (button == m_copyColumns)
        copyMask(Columns);
    else if (button == m_copyRows)
        copyMask(Rows);
    else if (button == m_copyStates)
        copyMask(States);
}

void MaskPropertiesWidget::copyMask(Dimension dimension)
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (!p || !c || !m_activePolygon)
        return;
    // Indexed by dimension, as are the macro names below, so both lists must keep the order of the
    // enum. QT_TR_NOOP only marks the texts for translation; tr() looks them up at use.
    static const char *const questions[] = {
        QT_TR_NOOP("This will create a copy of the mask in every column.\nAre you sure?"),
        QT_TR_NOOP("This will create a copy of the mask in every row.\nAre you sure?"),
        QT_TR_NOOP("This will create a copy of the mask in every state.\nAre you sure?"),
    };
    static const char *const macros[] = {QT_TR_NOOP("Copy mask to columns"), QT_TR_NOOP("Copy mask to rows"),
                                         QT_TR_NOOP("Copy mask to states")};
    if (QMessageBox::warning(this, tr("Copy Mask"), tr(questions[dimension]), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The question ran an event loop: the polygon may have been replaced meanwhile.
    const QSharedPointer<WzObjectElementMaskPoly> polygon = m_activePolygon;
    if (!polygon)
        return;

    // Opens a group for the flag change and all the copies. It starts after the last early return,
    // since each begin needs the end below.
    c->slotBeginUndoMacro(tr(macros[dimension]));
    bool &reuse = dimension == Columns ? polygon->reuseColumn
                  : dimension == Rows  ? polygon->reuseRow
                                       : polygon->reuseState;
    if (reuse) {
        // Copies must not carry the flag, or each would cover the whole dimension again.
        const auto before = QSharedPointer<WzObjectElementMaskPoly>::create(*polygon);
        // Cleared after the old state is copied, and before the loop, which copies the polygon as
        // it is by then.
        reuse = false;
        c->slotModifyObjectElement(tr("Modify Hotspot"), before, polygon,
                                   dimension == Columns ? ElementMaskReuseColumns
                                   : dimension == Rows  ? ElementMaskReuseRows
                                                        : ElementMaskReuseStates);
    }
    const int count = dimension == Columns ? p->columns() : dimension == Rows ? p->rows() : p->states();
    const int own = dimension == Columns ? polygon->column : dimension == Rows ? polygon->row : polygon->state;
    for (int i = 0; i < count; ++i) {
        // The polygon itself already covers its own place: with 4 columns and the polygon in
        // column 1, copies go to 0, 2 and 3.
        if (i == own)
            continue;
        // Everything but the id and the one index is carried over: a copy to another column keeps
        // the row, the state and the other reuse flags.
        const auto copy = QSharedPointer<WzObjectElementMaskPoly>::create(*polygon);
        copy->id = QUuid::createUuid().toString();
        (dimension == Columns ? copy->column : dimension == Rows ? copy->row : copy->state) = i;
        c->slotCreateObjectElement(tr("Create Mask Polygon"), copy, true);
    }
    c->slotEndUndoMacro();
}
