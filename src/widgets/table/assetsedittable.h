#pragma once

#include "project/wzproject.h"
#include "widgets/table/wzedittable.h"

#include <QPointer>
#include <QStringList>

class QAction;

// One-column row table of the files and folders an output copies along. Paths follow the
// project's relative-path rule; every change is announced by signalAssetsChanged.
class AssetsEditTable : public WzEditTable
{
    Q_OBJECT

public:
    AssetsEditTable(const WzProjectSPtr &project, QWidget *parent = nullptr);

    QStringList assets() const { return m_assets; }
    void setAssets(const QStringList &assets);

signals:
    void signalAssetsChanged();

public slots:
    void chooseFilesOrFolder();

protected:
    QString cellText(int row, int column) override;
    void insertRow(int row) override;
    void deleteRow(int row) override;

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString chosenEntry(const QString &path) const;

    QStringList m_assets;
    QWeakPointer<WzProject> m_project;
    QPointer<QAction> m_addFiles;
    QPointer<QAction> m_addFolder;
};
