#pragma once
// The window that lists the projects hosted under one cloud account: thumbnails, names, upload
// times, views and sizes, a filter, the account choice, the dashboard, and per project: open,
// share, delete, and link or unlink the window's project. Each main window has one; closing it
// only hides it.
#include "cloud/dialogs/nimbraprojectmodel.h"
#include "cloud/nimbraaccount.h"

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

class CloudStorageProgress;
class QComboBox;
class QLineEdit;
class QMessageBox;
class QMenu;
class QPushButton;
class QStatusBar;
class QTreeView;
class WaitingSpinnerWidget;
class WzObjectProjectController;

class DlgNimbraBrowser : public QDialog
{
    Q_OBJECT
public:
    DlgNimbraBrowser(const std::shared_ptr<WzObjectProjectController> &controller, QWidget *parent = nullptr);

    NimbraProjectModel *model() const { return m_model; }
    QTreeView *treeView() const { return m_tree; }
    QLineEdit *filterField() const { return m_filter; }
    QComboBox *accountBox() const { return m_accounts; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *dashboardButton() const { return m_dashboard; }
    QStatusBar *statusBar() const { return m_statusBar; }
    CloudStorageProgress *storageBar() const { return m_storage; }
    // The menu of the row at a position of the tree view; null where none is offered.
    std::unique_ptr<QMenu> contextMenu(const QPoint &position);

public slots:
    void listPhotos();
    void listPhotosComplete();
    void filterChanged(const QString &text);
    void cbAccountChanged();
    void openAccountInBrowser();
    void photoDoubleClicked(const QModelIndex &index);
    void showContextMenu(const QPoint &position);
    void tallowmereConnected();
    void nimbraConnected();
    void nimbraRevoked();
    void apiError(QNetworkReply::NetworkError code, const QString &message, const QString &detail);
    void accountLimitsUpdated(NimbraAccountSPtr account);
    void accountsUpdated();
    void currentAccountChanged(NimbraAccountSPtr account);
    // Asks, then deletes the cloud project; unlinks the window's project once the service has
    // confirmed. True when the deletion was sent.
    bool deletePhoto(const QString &id);
    void enableButtons(bool enabled);
    void updateTableModel();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setLink(const QString &projectId, const QString &accountId);

    std::weak_ptr<WzObjectProjectController> m_controller;
    QWeakPointer<WzObjectProject> m_project;
    QLineEdit *m_filter = nullptr;
    QPushButton *m_refresh = nullptr;
    QComboBox *m_accounts = nullptr;
    QPushButton *m_dashboard = nullptr;
    QTreeView *m_tree = nullptr;
    QPointer<NimbraProjectModel> m_model;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QStatusBar *m_statusBar = nullptr;
    CloudStorageProgress *m_storage = nullptr;
    // The error box on screen: one outage shows one box, whatever fails with it.
    QPointer<QMessageBox> m_errorBox;
};
