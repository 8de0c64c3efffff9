#pragma once

#include "skineditor/components/skincomponentitems.h"

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

class ItemsThumbnailView;
class QLabel;
class QMimeData;

// The drag types of library items: the payload is the item file's absolute path in UTF-8.
namespace SkinItemDrag {
inline const QString Widget = QStringLiteral("helixar/skinwidget");
inline const QString Icon = QStringLiteral("helixar/skinicon");
inline const QString Lottie = QStringLiteral("helixar/skinlottie");
} // namespace SkinItemDrag

// The small widget that stands for one library item in a thumbnail view: it draws the item,
// shows a tooltip, reports a click (make it active) and a double-click (insert it), and
// starts a drag carrying the item's file path.
class CompToolboxThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit CompToolboxThumbnail(ItemsThumbnailView *view);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    virtual void setThumbnailSize(const QSize &size);

    virtual QString category() const = 0;
    // The texts the filter text is looked for in.
    virtual QStringList filterTexts() const = 0;
    // The item's own file, the drag payload.
    virtual QString filePath() const = 0;
    // The library record shown, whatever its kind.
    virtual const void *item() const = 0;
    // What a drag of the item carries: its file path under the item kind's type.
    QMimeData *createMimeData() const;

signals:
    void activated(CompToolboxThumbnail *thumbnail);
    void insertRequested(CompToolboxThumbnail *thumbnail);

protected:
    static constexpr int Margin = 5;
    static constexpr int TitleHeight = 20;

    virtual QString mimeType() const = 0;
    virtual QPixmap dragPixmap(QPoint &hotSpot) const = 0;
    // The tooltip at pos; empty for the standard handling.
    virtual QString toolTipAt(const QPoint &pos) const = 0;
    // Whether a press there may start a drag.
    virtual bool isDragArea(const QPoint &) const { return true; }
    // Whether a right-button release makes the item active.
    virtual bool rightReleaseActivates() const { return true; }
    // The file name under the picture, elided.
    void drawTitle(QPainter &painter, const QString &title) const;

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    ItemsThumbnailView *m_view;
    QSize m_thumbnailSize;
    QPoint m_pressPos;

private:
    bool m_active = false;
};

class WidgetThumbnail : public CompToolboxThumbnail
{
    Q_OBJECT
public:
    WidgetThumbnail(SkinWidget *widget, ItemsThumbnailView *view);
    SkinWidget *widget() const { return m_widget; }
    const void *item() const override { return m_widget; }
    QString category() const override { return m_widget->category; }
    QStringList filterTexts() const override;
    QString filePath() const override { return m_widget->filePath; }
    // The picture's part of the thumbnail, above the title.
    QRect imageArea() const;

protected:
    QString mimeType() const override { return SkinItemDrag::Widget; }
    QPixmap dragPixmap(QPoint &hotSpot) const override;
    QString toolTipAt(const QPoint &pos) const override;
    bool isDragArea(const QPoint &pos) const override;
    bool rightReleaseActivates() const override { return false; }
    void paintEvent(QPaintEvent *event) override;

private:
    SkinWidget *m_widget;
};

class IconThumbnail : public CompToolboxThumbnail
{
    Q_OBJECT
public:
    IconThumbnail(SkinIcon *icon, ItemsThumbnailView *view);
    SkinIcon *icon() const { return m_icon; }
    const void *item() const override { return m_icon; }
    QString category() const override { return m_icon->category; }
    QStringList filterTexts() const override { return {m_icon->filePath}; }
    QString filePath() const override { return m_icon->filePath; }
    void setThumbnailSize(const QSize &size) override;

protected:
    QString mimeType() const override { return SkinItemDrag::Icon; }
    QPixmap dragPixmap(QPoint &hotSpot) const override;
    QString toolTipAt(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int LabelMargin = 10;
    QPixmap render(const QString &file) const;

    SkinIcon *m_icon;
    QLabel *m_label;
    QSize m_labelSize{105, 105};
    QPixmap m_normalPixmap;
    QPixmap m_overPixmap;
    QPixmap m_activePixmap;
    bool m_hovered = false;
    bool m_rendered = false;
};

class LottieThumbnail : public CompToolboxThumbnail
{
    Q_OBJECT
public:
    LottieThumbnail(SkinLottie *lottie, ItemsThumbnailView *view);
    SkinLottie *lottie() const { return m_lottie; }
    const void *item() const override { return m_lottie; }
    QString category() const override { return m_lottie->category; }
    QStringList filterTexts() const override { return {m_lottie->filePath}; }
    QString filePath() const override { return m_lottie->filePath; }

protected:
    QString mimeType() const override { return SkinItemDrag::Lottie; }
    QPixmap dragPixmap(QPoint &hotSpot) const override;
    QString toolTipAt(const QPoint &) const override { return m_lottie->fileName; }
    void paintEvent(QPaintEvent *event) override;

private:
    SkinLottie *m_lottie;
};
