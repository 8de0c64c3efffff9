#pragma once

#include "skin/skinelement.h"
#include "skineditor/components/skincomponentitems.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QWeakPointer>

class CompToolboxThumbnail;
class SkinModel2;

// A tab of the components toolbox: a grid of the thumbnails of one kind of library item,
// showing those that pass the filter (active categories, tags, text). It scrolls by whole
// rows: the scroll bar's value is the first row shown. It reports which item the user made
// active, wants inserted or deleted, and which files were dropped on it.
class ItemsThumbnailView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum Kind { Components = 0, Icons = 1, Lotties = 2 };

    ItemsThumbnailView(Kind kind, const QSharedPointer<SkinModel2> &model, QWidget *parent = nullptr);
    ~ItemsThumbnailView() override;

    Kind kind() const { return m_kind; }
    QSize cellSize() const { return m_cellSize; }
    void setThumbnailSize(int width);
    // The thumbnails that pass the filter, in item order.
    QList<CompToolboxThumbnail *> visibleThumbnails() const;
    const QList<CompToolboxThumbnail *> &thumbnails() const { return m_thumbnails; }
    void layoutThumbnails();
    // Inserts the active item, as a double click on it does; false when no item shown is active.
    bool insertActive();

    bool graphicPicking = false;
    int graphicKind = 0; // 0 raster image, 1 SVG image, 2 Lottie animation

public slots:
    void setFilterString(const QString &filter);
    void setFilterTags(const QStringList &tags);
    void setActiveCategories(const QStringList &categories);
    void setBuiltInCategories(const QStringList &builtInCategories);
    void scrollBarChanged(int value);
    void showContextMenu(const QPoint &pos);

signals:
    void addWidgets(const QStringList &files);

protected:
    // Replaces every thumbnail by new ones made for the items.
    void replaceThumbnails(const QList<CompToolboxThumbnail *> &thumbnails);
    // Shows the item's thumbnail as the active one (null: none).
    void markActive(const void *item);
    int rowPitch() const;
    int columns() const;
    int visibleRows() const;

    virtual bool passes(const CompToolboxThumbnail *thumbnail) const;
    virtual bool isDeletable(const CompToolboxThumbnail *thumbnail) const;
    virtual void emitActive(CompToolboxThumbnail *thumbnail) = 0;
    virtual void emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y) = 0;
    virtual void emitRemove(CompToolboxThumbnail *thumbnail) = 0;

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    QStringList activeCategories;
    QStringList builtInCategories;
    QStringList filterTags;
    QString filterString;

private:
    void updateScrollBar(int count, int rows, int columns);

    Kind m_kind;
    QWeakPointer<SkinModel2> m_model;
    QSize m_cellSize;
    float m_aspectRatio;
    QList<CompToolboxThumbnail *> m_thumbnails;
};

class WidgetsThumbnailView : public ItemsThumbnailView
{
    Q_OBJECT
public:
    explicit WidgetsThumbnailView(const QSharedPointer<SkinModel2> &model, QWidget *parent = nullptr);
    void setWidgets(const QList<SkinWidget *> &widgets);
    void setActiveWidget(SkinWidget *widget);
    SkinWidget *activeWidget() const { return m_activeWidget; }
    // Makes the visible component step places away active, wrapping round at the ends.
    void moveActiveWidget(int step);
    void scrollToWidget(SkinWidget *widget);

signals:
    void activeWidgetChanged(SkinWidget *widget);
    void insertWidgetIntoSkin(const SkinElementSPtr &parent, SkinWidget *widget, int x, int y);
    void removeWidget(SkinWidget *widget);

protected:
    bool passes(const CompToolboxThumbnail *thumbnail) const override;
    bool isDeletable(const CompToolboxThumbnail *thumbnail) const override;
    void emitActive(CompToolboxThumbnail *thumbnail) override;
    void emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y) override;
    void emitRemove(CompToolboxThumbnail *thumbnail) override;

private:
    SkinWidget *m_activeWidget = nullptr;
};

class IconsThumbnailView : public ItemsThumbnailView
{
    Q_OBJECT
public:
    explicit IconsThumbnailView(const QSharedPointer<SkinModel2> &model, QWidget *parent = nullptr);
    void setIcons(const QList<SkinIcon *> &icons);
    void setActiveIcon(SkinIcon *icon);

signals:
    void activeIconChanged(SkinIcon *icon);
    void insertIconIntoSkin(const SkinElementSPtr &parent, SkinIcon *icon, int x, int y);
    void removeIcon(SkinIcon *icon);

protected:
    bool passes(const CompToolboxThumbnail *thumbnail) const override;
    void emitActive(CompToolboxThumbnail *thumbnail) override;
    void emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y) override;
    void emitRemove(CompToolboxThumbnail *thumbnail) override;
};

class LottiesThumbnailView : public ItemsThumbnailView
{
    Q_OBJECT
public:
    explicit LottiesThumbnailView(const QSharedPointer<SkinModel2> &model, QWidget *parent = nullptr);
    void setLotties(const QList<SkinLottie *> &lotties);
    void setActiveLottie(SkinLottie *lottie);

signals:
    void activeLottieChanged(SkinLottie *lottie);
    void insertLottieIntoSkin(const SkinElementSPtr &parent, SkinLottie *lottie, int x, int y);
    void removeLottie(SkinLottie *lottie);

protected:
    void emitActive(CompToolboxThumbnail *thumbnail) override;
    void emitInsert(CompToolboxThumbnail *thumbnail, const SkinElementSPtr &parent, int x, int y) override;
    void emitRemove(CompToolboxThumbnail *thumbnail) override;
};
