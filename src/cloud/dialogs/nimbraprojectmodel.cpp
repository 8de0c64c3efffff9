/*
 * Serves the REST client's projects to item views from two lists: sort() loads and orders m_all,
 * and applyFilter() copies the matching projects to m_shown, whose positions are the row numbers.
 * A new filter text takes effect when one of these two runs. Thumbnails are made on demand from
 * data(): a missing preview shows a placeholder and starts a download, and its end makes the view
 * ask for the cell again. Pixmaps are kept in the application-wide QPixmapCache, and the reasons
 * for refused previews in a hash under the same keys.
 */
#include "cloud/dialogs/nimbraprojectmodel.h"

#include "base/wztextutils.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbracloud.h"
#include "image/widgets/wzhidpipixmap.h"

#include <QLocale>
#include <QPixmapCache>
#include <QPointer>
#include <QSize>

#include <algorithm>

namespace {

// Larger than the 120 x 90 thumbnail, which leaves 8 pixels of width and 6 of height to spare.
const QSize cellSize(128, 96);
const QSize linkMarkSize(34, 34);
const QString placeholderKey = QStringLiteral("wz_th_sv_empty");
const QString linkMarkKey = QStringLiteral("wz_con_cloud");

// Whether a sorts before b in the column's ascending order.
bool lessThan(int column, const NimbraProjectSPtr &a, const NimbraProjectSPtr &b)
{
    // Each comparison is a strict less-than, as std::sort requires: equal values must give false
    // in both directions.
    switch (column) {
    case NimbraProjectModel::ThumbnailColumn:
        return a->id() < b->id();
    case NimbraProjectModel::NameColumn:
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    case NimbraProjectModel::UploadTimeColumn:
        return a->created() < b->created();
    case NimbraProjectModel::ViewsColumn:
        return a->totalViews() < b->totalViews();
    case NimbraProjectModel::SizeColumn:
        return a->size() < b->size();
    // A column without an order of its own makes all projects equal, which is still a valid
    // ordering for std::sort.
    default:
        return false;
    }
}
} // namespace

NimbraProjectModel::NimbraProjectModel(const WzObjectProjectSPtr &project, QObject *parent)
    : QAbstractItemModel(parent)
    , m_project(project)
{
}

QModelIndex NimbraProjectModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gives an invalid index, just like a row or column
    // outside the table.
    if (parent.isValid() || row < 0 || row >= m_shown.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex NimbraProjectModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int NimbraProjectModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int NimbraProjectModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant NimbraProjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case ThumbnailColumn:
        return tr("Project");
    case NameColumn:
        return tr("Name");
    case UploadTimeColumn:
        return tr("Upload Time");
    case ViewsColumn:
        return tr("Views");
    case SizeColumn:
        return tr("Size");
    default:
        return QString();
    }
}

QVariant NimbraProjectModel::data(const QModelIndex &index, int role) const
{
    // value() gives a null pointer for a row past the end, so an index kept from a longer list
    // yields no data instead of an access out of range.
    const NimbraProjectSPtr project = index.isValid() ? m_shown.value(index.row()) : NimbraProjectSPtr();
    if (!project)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::SizeHintRole:
        return cellSize;
    case Qt::DisplayRole:
        switch (column) {
        case ThumbnailColumn:
            return QString();
        case NameColumn:
            return project->name();
        case UploadTimeColumn:
            return QLocale::system().toString(project->created().toLocalTime(), QLocale::ShortFormat);
        case ViewsColumn:
            // The blank keeps the right-aligned number off the column's edge.
            return QLocale::system().toString(project->totalViews()) + QLatin1Char(' ');
        case SizeColumn:
            return formatByteSize(project->size()) + QLatin1Char(' ');
        default:
            return QVariant();
        }
    case Qt::DecorationRole:
        if (column == ThumbnailColumn)
            return thumbnail(project);
        if (column == NameColumn)
            return linkMark(project);
        return QVariant();
    case Qt::ToolTipRole:
        if (column == ViewsColumn || column == SizeColumn)
            return project->statsToolTip();
        if (column == ThumbnailColumn)
            return previewRefusal(project);
        return QString();
    case Qt::TextAlignmentRole:
        if (column == NameColumn || column == UploadTimeColumn)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == ViewsColumn || column == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignTop);
    default:
        return QVariant();
    }
}

QVariant NimbraProjectModel::linkMark(const NimbraProjectSPtr &project) const
{
    // Only a weak reference to the window's project is held; once that project is gone, no row is
    // marked.
    const WzObjectProjectSPtr local = m_project.toStrongRef();
    if (!local || local->nimbraId() != project->id())
        return QVariant();
    QPixmap mark;
    if (!QPixmapCache::find(linkMarkKey, &mark)) {
        mark = hiDpiPixmap(nullptr, QStringLiteral(":/images/connect_on.png"), linkMarkSize, Qt::IgnoreAspectRatio);
        QPixmapCache::insert(linkMarkKey, mark);
    }
    return mark;
}

namespace {

QString previewKey(const NimbraProject &project)
{
    // The public address is part of the key along with the id, so a project whose address changes
    // does not get the pixmap cached for the old one.
    return QStringLiteral("wz_th_nimbra") + project.id() + project.publicUrl() + QStringLiteral("preview.jpg");
}

} // namespace

QString NimbraProjectModel::previewRefusal(const NimbraProjectSPtr &project) const
{
    // Stopping here also keeps a mere tool tip from starting a download through thumbnail().
    if (project->preview().isNull())
        return {};
    // Told once the preview is decoded for its cell.
    thumbnail(project);
    return m_previewRefusals.value(previewKey(*project));
}

// Looks in the cache, then at the preview, and falls back to the placeholder. The placeholder is
// cached under its own key and not the project's, so a later call still looks for the preview.
QVariant NimbraProjectModel::thumbnail(const NimbraProjectSPtr &project) const
{
    const QString key = previewKey(*project);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QSize size(thumbnailWidth, thumbnailHeight);
    if (project->preview().isNull()) {
        NimbraApi *api = NimbraCloud::restClient();
        const WzAsyncProgressSPtr download = api ? api->requestPreview(project->id()) : WzAsyncProgressSPtr();
        if (download) {
            // The row is looked up again when the preview arrives: the list may have been sorted,
            // filtered or replaced meanwhile (another account chosen, say).
            QPointer<NimbraProjectModel> model(const_cast<NimbraProjectModel *>(this));
            const QString id = project->id();
            connect(download.data(), &WzAsyncProgress::finished, model, [model, id] {
                if (!model)
                    return;
                for (int row = 0; row < model->m_shown.size(); ++row) {
                    if (model->m_shown.at(row)->id() == id) {
                        // The signal makes the view call data() for this cell again, and through
                        // it thumbnail(), which can now decode the preview that has arrived.
                        const QModelIndex cell = model->index(row, ThumbnailColumn);
                        emit model->dataChanged(cell, cell);
                    }
                }
            });
        }
    } else {
        QString refusal;
        pixmap = hiDpiPixmapFromImage(nullptr, project->previewImage(&refusal), size);
        // A preview that cannot be turned into a pixmap is not cached, so it is decoded anew at
        // the next call; the stored reason is what previewRefusal reads.
        if (!pixmap.isNull())
            QPixmapCache::insert(key, pixmap);
        else if (!refusal.isEmpty())
            m_previewRefusals.insert(key, refusal);
    }
    // The lookup also fills the pixmap: when the placeholder is cached already, find() assigns it
    // and the body is skipped.
    if (pixmap.isNull() && !QPixmapCache::find(placeholderKey, &pixmap)) {
        pixmap = hiDpiPixmap(nullptr, QStringLiteral(":/images/emptypano.png"), size, Qt::IgnoreAspectRatio);
        QPixmapCache::insert(placeholderKey, pixmap);
    }
    return pixmap;
}

// This is also how the list is reloaded, so it has to run after the client's projects have
// changed. OrderColumn keeps the order in which the client gives them, and without a client the
// list becomes empty.
void NimbraProjectModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    const NimbraApi *api = NimbraCloud::restClient();
    m_all = api ? api->projects().values() : QList<NimbraProjectSPtr>();
    if (column != OrderColumn) {
        std::sort(m_all.begin(), m_all.end(), [column, order](const NimbraProjectSPtr &a, const NimbraProjectSPtr &b) {
            // Descending order swaps the arguments instead of negating the result. Two projects
            // with 5 views each must give false both ways; a negated comparison would give true
            // both ways, which std::sort does not allow.
            return order == Qt::AscendingOrder ? lessThan(column, a, b) : lessThan(column, b, a);
        });
    }
    endResetModel();
    // Until this call m_shown still holds the rows of the previous load.
    applyFilter();
}

void NimbraProjectModel::applyFilter()
{
    beginResetModel();
    m_shown.clear();
    for (const NimbraProjectSPtr &project : std::as_const(m_all)) {
        // A filter of "pan" keeps both "Japan" and "Panorama 2", and an empty one keeps every
        // project. Null entries are dropped, so the readers of m_shown need not check for them.
        if (project && (m_filter.isEmpty() || project->name().contains(m_filter, Qt::CaseInsensitive)))
            m_shown.append(project);
    }
    endResetModel();
}

void NimbraProjectModel::thumbnailsChanged()
{
    // An empty list has no last row: the range would end at row -1.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, ThumbnailColumn), index(int(m_shown.size()) - 1, ThumbnailColumn));
}
