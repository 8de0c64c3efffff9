/*
 * Keeps a list of tag names and a row of labels in step, with the input field as the last item.
 * Typed text, picked entries and setTags() all end in tagAdded(), which drops empty and repeated
 * tags, and unknown ones if new tags are not allowed, before it creates a label. Signals of the
 * labels come back to the slots here, which update the list or pass the request on to the owner. A
 * tag counts as known when an entry of the field carries it as user data.
 */
#include "widgets/fields/wztagswidget.h"

#include "widgets/controls/wzflowlayout.h"
#include "widgets/fields/wztaglabel.h"
#include "widgets/fields/wztagscombobox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

WzTagsWidget::WzTagsWidget(bool allowNewTags, bool tagMenus, bool draggableTags, QWidget *parent)
    : QWidget(parent)
    , allowNewTags(allowNewTags)
    , tagMenus(tagMenus)
    , draggableTags(draggableTags)
{
    flowLayout = new WzFlowLayout(this, 0, 5, 5);
    comboContainer = new QWidget(this);
    auto *containerLayout = new QHBoxLayout(comboContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    comboBox = new WzTagsCombobox(allowNewTags, comboContainer);
    containerLayout->addWidget(comboBox);
    flowLayout->addWidget(comboContainer);
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    connect(comboBox, &WzTagsCombobox::tagAdded, this, &WzTagsWidget::tagAdded);
    connect(comboBox, &QComboBox::textActivated, this, &WzTagsWidget::tagSelected);
}

QString WzTagsWidget::tagsString() const
{
    return tags.join(QLatin1Char('|'));
}

// Deletes the labels at once but leaves tags alone, so the caller has to empty that list too, as
// setTags() does.
void WzTagsWidget::clearLabels()
{
    for (WzTagLabel *label : std::as_const(tagLabels)) {
        flowLayout->removeWidget(label);
        delete label;
    }
    tagLabels.clear();
}

void WzTagsWidget::setTags(const QStringList &newTags)
{
    if (newTags == tags) {
        update();
        return;
    }
    clearLabels();
    tags.clear();
    // Going through tagAdded() applies its filters, and tagsChanged goes out once for each
    // accepted tag, with the list as far as it has grown.
    for (const QString &tag : newTags)
        tagAdded(tag);
    comboBox->lineEdit()->clear();
}

void WzTagsWidget::setKnownTags(const QStringList &known)
{
    QStringList sorted = known;
    sorted.sort(Qt::CaseInsensitive);
    comboBox->clear();
    for (const QString &tag : std::as_const(sorted)) {
        // The comparison is case-sensitive, so "Foo" and "foo" both stay although the sort treats
        // them as equal.
        if (comboBox->findText(tag, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            comboBox->addItem(tag);
    }
    // QComboBox makes the first entry added to an empty box current; this resets it so that
    // nothing appears chosen.
    comboBox->setCurrentIndex(-1);
}

void WzTagsWidget::setReadOnly(bool value)
{
    readOnly = value;
    // Labels created later take the mode from readOnly in tagAdded().
    for (WzTagLabel *label : std::as_const(tagLabels))
        label->setReadOnly(value);
    comboContainer->setVisible(!value);
    update();
}

int WzTagsWidget::itemWithTag(const QString &tag) const
{
    return comboBox->findData(tag, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void WzTagsWidget::tagAdded(const QString &tag)
{
    if (tag.isEmpty() || tags.contains(tag))
        return;
    const int item = itemWithTag(tag);
    if (!allowNewTags && item < 0)
        return;
    // The entry gets the tag as its data as well, so that itemWithTag() finds it next time.
    if (item < 0)
        comboBox->addItem(tag, tag);

    auto *label = new WzTagLabel(tag, this, tagMenus, draggableTags, readOnly);
    label->updateSize();
    connect(label, &WzTagLabel::tagRemoved, this, &WzTagsWidget::tagRemoved);
    connect(label, &WzTagLabel::tagRemovedFromProject, this, &WzTagsWidget::emitTagRemovedFromProject);
    connect(label, &WzTagLabel::tagRenamed, this, &WzTagsWidget::emitTagRenamed);
    connect(label, &WzTagLabel::dragInProgress, this, &WzTagsWidget::emitDragInProgress);

    tagLabels.append(label);
    tags.append(tag);
    // The field stays last.
    flowLayout->removeWidget(comboContainer);
    flowLayout->addWidget(label);
    flowLayout->addWidget(comboContainer);
    label->show();
    updateGeometry();
    emit tagsChanged(tags);
}

void WzTagsWidget::tagRemoved(const QString &tag)
{
    for (int i = 0; i < tagLabels.size(); ++i) {
        WzTagLabel *label = tagLabels.at(i);
        if (label->text() != tag)
            continue;
        flowLayout->removeWidget(label);
        tagLabels.removeAt(i);
        // The label may be the sender, still inside its own event handler.
        label->hide();
        label->deleteLater();
        break;
    }
    tags.removeOne(tag);
    emit tagsChanged(tags);
    updateGeometry();
}

void WzTagsWidget::emitTagRemovedFromProject(const QString &tag)
{
    emit tagRemovedFromProject(tag);
}

void WzTagsWidget::emitDragInProgress(bool v)
{
    emit dragInProgress(v);
}

void WzTagsWidget::emitTagRenamed(const QString &oldName, const QString &newName)
{
    static const QRegularExpression outside(QStringLiteral("[^a-zA-Z0-9_\\d\\s]"));
    QString clean = newName;
    // A new name of "my tag-1" ends up as "mytag1": the hyphen goes here and the space in the next
    // step.
    clean.remove(outside);
    clean.remove(QLatin1Char(' '));
    if (clean.isEmpty())
        return;
    if (tags.contains(clean)) {
        QMessageBox::warning(this, tr("Warning"), tr("The tag name '%1' is already used!").arg(clean), QMessageBox::Ok);
        return;
    }
    // The label is known only as the sender of the signal, so a direct call of this slot changes
    // the list but no label.
    auto *label = qobject_cast<WzTagLabel *>(sender());
    const int index = tags.indexOf(oldName);
    if (label) {
        label->setText(clean);
        label->updateSize();
    }
    if (index >= 0)
        tags[index] = clean;
    emit tagRenamed(oldName, clean);
}

void WzTagsWidget::tagSelected(const QString &tag)
{
    const int current = comboBox->currentIndex();
    // Entries from setKnownTags() have no data yet. Without this step the call below would pass an
    // empty string and the picked tag would be ignored.
    if (current >= 0 && !comboBox->itemData(current, Qt::UserRole).isValid())
        comboBox->setItemData(current, tag, Qt::UserRole);
    comboBox->lineEdit()->clear();
    tagAdded(current >= 0 ? comboBox->itemData(current, Qt::UserRole).toString() : QString());
}
