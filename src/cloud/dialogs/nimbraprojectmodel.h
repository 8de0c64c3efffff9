#pragma once
// The projects of the current cloud account as a flat table: thumbnail, name (with a mark on the
// project linked to the window's project), upload time, views and size. Sorting reloads the list
// from the REST client; the filter keeps the projects whose name contains its text.
#include "cloud/nimbraproject.h"
#include "project/wzobjectproject.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QWeakPointer>

class NimbraProjectModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { ThumbnailColumn, NameColumn, UploadTimeColumn, ViewsColumn, SizeColumn, OrderColumn, ColumnCount };
    static constexpr int thumbnailWidth = 120;
    static constexpr int thumbnailHeight = 90;

    explicit NimbraProjectModel(const WzObjectProjectSPtr &project, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setFilter(const QString &text) { m_filter = text; }
    QString filter() const { return m_filter; }
    void applyFilter();
    NimbraProjectSPtr projectAt(int row) const { return m_shown.value(row); }
    // The thumbnails of every row may have changed (previews arrived meanwhile).
    void thumbnailsChanged();

private:
    QVariant thumbnail(const NimbraProjectSPtr &project) const;
    // Why the preview that came is not shown (the placeholder is), naming the project; empty when
    // it is shown or none came.
    QString previewRefusal(const NimbraProjectSPtr &project) const;
    QVariant linkMark(const NimbraProjectSPtr &project) const;

    QWeakPointer<WzObjectProject> m_project;
    QString m_filter;
    QList<NimbraProjectSPtr> m_all;
    QList<NimbraProjectSPtr> m_shown;
    // Filled as previews are decoded for their cells, by the key their pixmaps are cached under.
    mutable QHash<QString, QString> m_previewRefusals;
};
