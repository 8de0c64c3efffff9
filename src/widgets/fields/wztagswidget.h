#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class WzFlowLayout;
class WzTagLabel;
class WzTagsCombobox;

// Edits a list of tags: one label per tag, flowing like words, followed by a field in
// which new tags are typed or known ones picked. Every change of the list is reported.
class WzTagsWidget : public QWidget
{
    Q_OBJECT
public:
    WzTagsWidget(bool allowNewTags = true, bool tagMenus = false, bool draggableTags = false,
                 QWidget *parent = nullptr);

    void setTags(const QStringList &tags);
    QStringList tagList() const { return tags; }
    QString tagsString() const;
    // The tags offered in the field's list, sorted case-insensitively.
    void setKnownTags(const QStringList &known);
    void setReadOnly(bool readOnly);

    WzTagsCombobox *comboBox;
    const QList<WzTagLabel *> &labels() const { return tagLabels; }

signals:
    void tagsChanged(const QStringList &tags);
    void tagRemovedFromProject(const QString &tag);
    void tagRenamed(const QString &oldName, const QString &newName);
    void dragInProgress(bool v);

public slots:
    void tagAdded(const QString &tag);
    void tagRemoved(const QString &tag);
    void emitTagRemovedFromProject(const QString &tag);
    void emitTagRenamed(const QString &oldName, const QString &newName);
    void emitDragInProgress(bool v);
    void tagSelected(const QString &tag);

private:
    int itemWithTag(const QString &tag) const;
    void clearLabels();

    QStringList tags;
    QList<WzTagLabel *> tagLabels;
    WzFlowLayout *flowLayout;
    QWidget *comboContainer;
    bool allowNewTags;
    bool tagMenus;
    bool draggableTags;
    bool readOnly = false;
};
