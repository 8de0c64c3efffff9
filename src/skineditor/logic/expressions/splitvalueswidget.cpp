/*
 * Builds one single editor and four labelled ones in a row, all spin boxes or all colour buttons,
 * and lets a mode button choose which set is visible. Setters write to the editors with their
 * signals blocked, while a user's edit goes through the slots, which emit it. A split edit is also
 * recorded in m_splitValues, but a single edit is only reported: the owner has to pass it back
 * through setSingleValue before hasValueOtherThan sees a new number.
 */
#include "skineditor/logic/expressions/splitvalueswidget.h"

#include "image/widgets/wzhidpipixmap.h"
#include "image/wzbuiltinpicture.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int splitValuesSplitPictureSize = 16;
constexpr int splitValuesSplitModeSpacing = 5;
const QString splitValuesSplitModeIcon = QStringLiteral(":/images/valuesSplit.png");
const QString splitValuesSingleModeIcon = QStringLiteral(":/images/valuesSingle.png");
const char *const splitValuesSidePictures[] = {":/images/valueT.png", ":/images/valueR.png", ":/images/valueB.png",
                                               ":/images/valueL.png"};
const char *const splitValuesCornerPictures[] = {":/images/valueTL.png", ":/images/valueTR.png", ":/images/valueBR.png",
                                                 ":/images/valueBL.png"};
} // namespace

SplitValuesWidget::SplitValuesWidget(int valueKind, int corners, QWidget *parent)
    : QWidget(parent)
    , m_valueKind(valueKind)
{
    auto *layout = new QHBoxLayout(this);
    // Keeps the widget at its size hint, so it grows and shrinks as the mode shows or hides
    // editors.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    m_singleEditor = createEditor(true);
    layout->addWidget(m_singleEditor);
    for (int index = 0; index < ValueCount; ++index) {
        // An invalid colour stands for "not set", which hasValueOtherThan relies on; numbers have
        // no such state and start at 0.
        m_splitValues.append(valueKind == Colors ? QVariant(QColor()) : QVariant(0));
        auto *label = new QLabel;
        label->setPixmap(hiDpiPixmap(
            this, QString::fromLatin1(corners ? splitValuesCornerPictures[index] : splitValuesSidePictures[index]),
            QSize(splitValuesSplitPictureSize, splitValuesSplitPictureSize)));
        label->hide();
        m_labels.append(label);
        layout->addWidget(label);
        QWidget *editor = createEditor(false);
        // Matches the initial m_split of false, as the constructor does not call setSplitMode.
        editor->hide();
        m_splitEditors.append(editor);
        layout->addWidget(editor);
    }
    layout->addSpacing(splitValuesSplitModeSpacing);
    m_modeButton = new QPushButton(WzBuiltIn::icon(splitValuesSplitModeIcon), QString());
    m_modeButton->setToolTip(tr("Toggle Single Value / Separate Values"));
    // Inside a dialog an auto-default button can be pressed by Enter, which would switch the mode
    // while a value is being typed.
    m_modeButton->setAutoDefault(false);
    m_modeButton->setDefault(false);
    connect(m_modeButton, &QPushButton::clicked, this, &SplitValuesWidget::slotValueModeToggled);
    layout->addWidget(m_modeButton);
}

QWidget *SplitValuesWidget::createEditor(bool single)
{
    if (m_valueKind == Colors) {
        auto *button = new WzColorButton;
        // The slots take no arguments and read the editor themselves, so both editor types can
        // share them.
        connect(button, &WzColorButton::signalColorChanged, this,
                single ? &SplitValuesWidget::slotSingleValueChanged : &SplitValuesWidget::slotSplitValueChanged);
        return button;
    }
    auto *spin = new QSpinBox;
    connect(spin, &QSpinBox::valueChanged, this,
            single ? &SplitValuesWidget::slotSingleValueChanged : &SplitValuesWidget::slotSplitValueChanged);
    return spin;
}

void SplitValuesWidget::showValue(QWidget *editor, const QVariant &value)
{
    // Without the blocker a refresh by the owner would come back to it as if the user had edited
    // the value.
    const QSignalBlocker blocker(editor);
    if (auto *button = qobject_cast<WzColorButton *>(editor))
        button->setColor(value.value<QColor>());
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(value.toInt());
}

void SplitValuesWidget::clearEditor(QWidget *editor)
{
    // Only the display is emptied. The entry in m_splitValues stays, so splitValue and
    // hasValueOtherThan still answer with the old value.
    const QSignalBlocker blocker(editor);
    if (auto *button = qobject_cast<WzColorButton *>(editor))
        button->setColor(QColor(), true);
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->clear();
}

QList<QWidget *> SplitValuesWidget::allEditors() const
{
    // Works on a copy, so prepending does not shift the indexes of m_splitEditors.
    QList<QWidget *> editors = m_splitEditors;
    editors.prepend(m_singleEditor);
    return editors;
}

void SplitValuesWidget::setRange(int minimum, int maximum)
{
    for (QWidget *editor : allEditors()) {
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // A narrower range can change the shown number, which would otherwise be emitted.
            // Stored values are not adjusted: after setRange(0, 10) a stored 25 shows as 10 but
            // splitValue still returns 25.
            const QSignalBlocker blocker(spin);
            spin->setRange(minimum, maximum);
        }
    }
}

void SplitValuesWidget::setSingleValue(const QVariant &value)
{
    m_singleValue = value;
    showValue(m_singleEditor, value);
}

void SplitValuesWidget::setSplitValue(const QVariant &value, int index)
{
    if (index < 0 || index >= ValueCount)
        return;
    // The stored value is kept as given even if the spin box has to clamp it. With QSpinBox's
    // default range of 0 to 99 a 150 shows as 99, so set the range first.
    m_splitValues[index] = value;
    showValue(m_splitEditors.at(index), value);
}

void SplitValuesWidget::setSplitValues(const QList<int> &values)
{
    // A short list is rejected as a whole and entries after the fourth are ignored, whereas
    // setSplitColors accepts a short list and updates only the leading editors.
    if (values.size() < ValueCount)
        return;
    for (int index = 0; index < ValueCount; ++index)
        setSplitValue(values.at(index), index);
}

void SplitValuesWidget::setSplitColors(const QList<QColor> &colors)
{
    for (int index = 0; index < ValueCount && index < colors.size(); ++index)
        setSplitValue(colors.at(index), index);
}

void SplitValuesWidget::setSplitMode(bool split)
{
    m_split = split;
    // The icon shows the mode a click leads to, not the current one.
    m_modeButton->setIcon(WzBuiltIn::icon(split ? splitValuesSingleModeIcon : splitValuesSplitModeIcon));
    m_singleEditor->setVisible(!split);
    for (int index = 0; index < ValueCount; ++index) {
        m_labels.at(index)->setVisible(split);
        m_splitEditors.at(index)->setVisible(split);
    }
}

void SplitValuesWidget::clearSplitValue(int index)
{
    // value() returns null for an index out of range, so such a call does nothing.
    if (QWidget *editor = m_splitEditors.value(index))
        clearEditor(editor);
}

void SplitValuesWidget::setEditable(bool editable)
{
    m_editable = editable;
    for (QWidget *editor : allEditors()) {
        if (auto *button = qobject_cast<WzColorButton *>(editor))
            button->setDialogEnabled(editable);
        else
            editor->setEnabled(editable);
    }
    // modeButtonHidden is read here, so a change to it takes effect at the next setEditable call.
    m_modeButton->setVisible(editable && !modeButtonHidden);
}

QVariant SplitValuesWidget::singleValue() const
{
    if (auto *button = qobject_cast<WzColorButton *>(m_singleEditor))
        return button->color();
    return qobject_cast<QSpinBox *>(m_singleEditor)->value();
}

bool SplitValuesWidget::hasValueOtherThan(const QVariant &value) const
{
    // For colours the argument is ignored and any valid colour counts. For numbers a null argument
    // gives false; otherwise one differing entry is enough, so 0, 0, 5, 0 compared with 0 gives
    // true.
    if (m_valueKind == Colors) {
        if (!m_split) {
            const auto *button = qobject_cast<WzColorButton *>(m_singleEditor);
            return button->color().isValid() && !button->isUndefined();
        }
        return std::any_of(m_splitValues.cbegin(), m_splitValues.cend(),
                           [](const QVariant &stored) { return stored.value<QColor>().isValid(); });
    }
    if (value.isNull())
        return false;
    if (!m_split)
        return m_singleValue.toInt() != value.toInt();
    return std::any_of(m_splitValues.cbegin(), m_splitValues.cend(),
                       [&value](const QVariant &stored) { return stored.toInt() != value.toInt(); });
}

void SplitValuesWidget::slotValueModeToggled()
{
    // setSplitMode does not emit, so the signal follows here, once isSplit already returns the new
    // mode.
    setSplitMode(!m_split);
    emit valueModeChanged(m_split);
}

void SplitValuesWidget::slotSingleValueChanged()
{
    emit singleValueChanged(singleValue());
}

void SplitValuesWidget::slotSplitValueChanged()
{
    // The sender's position among the split editors is the value's index. A direct call has no
    // sender, gives -1 and is ignored.
    const int index = int(m_splitEditors.indexOf(qobject_cast<QWidget *>(sender())));
    if (index < 0)
        return;
    QVariant value;
    if (auto *button = qobject_cast<WzColorButton *>(sender()))
        value = button->color();
    else
        value = qobject_cast<QSpinBox *>(sender())->value();
    // Stored before the signal, so a receiver that calls splitValue gets the new value.
    m_splitValues[index] = value;
    emit splitValueChanged(value, index);
}
