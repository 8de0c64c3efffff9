#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPoint>

// One tag of a tag editor: a rounded label with a remove icon, which can be dragged out
// as "helixar/tag" data and may offer a menu to rename it or remove it from the project.
class WzTagLabel : public QLabel
{
    Q_OBJECT
public:
    WzTagLabel(const QString &text, QWidget *parent, bool hasContextMenu, bool draggable, bool readOnly);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly; }
    // Measures the label again for its text and mode and fixes its size.
    void updateSize();
    int removeIconWidth() const;

signals:
    void tagRemoved(const QString &tag);
    void tagRemovedFromProject(const QString &tag);
    void tagRenamed(const QString &oldName, const QString &newName);
    void dragInProgress(bool v);

public slots:
    void showContextMenu(const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool overRemoveIcon(int x) const;

    int rowHeight = 0;
    int contentWidth = 0;
    int removeIconX = 0;
    int textHeight = 0;
    QPixmap removeIcon;
    QPoint pressPos;
    bool draggable;
    bool readOnly;
    bool hasContextMenu;
};
