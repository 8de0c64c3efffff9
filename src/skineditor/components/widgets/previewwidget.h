#pragma once

#include <QImage>
#include <QLabel>

struct SkinWidget;

// The toolbox's "Preview" box: the active item's picture fitted to the box. For a component
// that may be changed, a new picture can be chosen from the context menu or dropped on it.
class PreviewWidget : public QLabel
{
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    void setItem(SkinWidget *item) { m_item = item; }
    SkinWidget *item() const { return m_item; }
    void setImage(const QImage &image) { m_image = image; }
    // Shows the picture as large as it fits with its own aspect ratio.
    void fitImage();

signals:
    void imageChanged(const QString &imageFile);

public slots:
    void showContextMenu(const QPoint &pos);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool changeable() const;

    SkinWidget *m_item = nullptr;
    QImage m_image;
};
