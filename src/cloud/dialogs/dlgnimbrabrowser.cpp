/*
 * Presents the cloud account's projects in a sortable, filterable table and acts on them. Requests
 * go out through the api client, and most answers come back as signals: a new project list
 * replaces the whole table model, account signals refill the account box or reload the list, and
 * limit signals feed the storage bar. The client and the sign-in object are looked up again at
 * each use instead of being stored. The local project and its controller are held weakly, so they
 * can disappear while the window lives and are locked before use.
 */
#include "cloud/dialogs/dlgnimbrabrowser.h"

#include "cloud/dialogs/cloudstorageprogress.h"
#include "cloud/dialogs/dlgnimbralogin.h"
#include "cloud/dialogs/nimbraaccountcombo.h"
#include "cloud/dialogs/nimbraprojectmodel.h"
#include "cloud/dialogs/wzshareurldialog.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "cloud/nimbracloudhost.h"
#include "image/widgets/wzasyncprogressdialog.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/controls/waitingspinnerwidget.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/wzscreenfit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("nimbrabrowser/geometry");
const QSize browserButtonIconSize(28, 28);
const QSize windowSize(900, 600);
constexpr int buttonSpacing = 16;
// Thumbnails whose previews arrive after the list are drawn at these times after it.
constexpr int thumbnailRepaintsMs[] = {1000, 3000, 6000, 10000};
// Widths for columns 0 to 4, in order; the array's length also bounds the loop in
// updateTableModel.
constexpr int columnWidths[] = {160, 250, 200, 100, 100};
} // namespace

// Without a controller m_project stays null: contextMenu then offers no menu and setLink does
// nothing, while listing still works.
DlgNimbraBrowser::DlgNimbraBrowser(const std::shared_ptr<WzObjectProjectController> &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_project(controller ? controller->project() : WzObjectProjectSPtr())
{
    NimbraCloud::ensure();
    setWindowTitle(tr("Cloud Browser"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Filter:")));
    m_filter = new QLineEdit;
    top->addWidget(m_filter);
    top->addSpacing(buttonSpacing);
    m_refresh = new QPushButton(QIcon(QStringLiteral(":/images/cloud_refresh.png")), tr("Refresh"));
    m_refresh->setIconSize(browserButtonIconSize);
    // Push buttons in a QDialog are auto-default unless told otherwise. Enter in the filter field
    // could then press Refresh, and listPhotos would empty the filter just typed.
    m_refresh->setAutoDefault(false);
    top->addWidget(m_refresh);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Account:")));
    m_accounts = new QComboBox;
    m_accounts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_accounts->setFixedHeight(m_refresh->sizeHint().height());
    top->addWidget(m_accounts);
    m_dashboard =
        new QPushButton(QIcon(QStringLiteral(":/images/actions/openinbrowser.png")), QStringLiteral("Cloud Dashboard"));
    m_dashboard->setIconSize(browserButtonIconSize);
    m_dashboard->setAutoDefault(false);
    top->addWidget(m_dashboard);
    layout->addLayout(top);

    m_tree = new QTreeView;
    QPalette palette = m_tree->palette();
    const bool dark = darkThemeEnabled();
    palette.setColor(QPalette::AlternateBase, QColor(dark ? QStringLiteral("#6f6f6f") : QStringLiteral("#f0f0f0")));
    m_tree->setPalette(palette);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSortingEnabled(true);
    m_tree->setAlternatingRowColors(true);
    // No model is set yet. The header remembers this column and order, and the view applies them
    // when updateTableModel hands it a model.
    m_tree->sortByColumn(NimbraProjectModel::UploadTimeColumn, Qt::DescendingOrder);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setRootIsDecorated(false);
    layout->addWidget(m_tree, 10);
    m_statusBar = new QStatusBar;
    layout->addWidget(m_statusBar);

    updateTableModel();
    m_spinner = new WaitingSpinnerWidget(m_tree, true, true);
    styleCloudSpinner(m_spinner);
    m_storage = new CloudStorageProgress(true);
    // The status bar takes ownership here. As a permanent widget the storage bar is not covered by
    // the texts that showMessage puts up.
    m_statusBar->addPermanentWidget(m_storage);

    connect(m_refresh, &QPushButton::clicked, this, &DlgNimbraBrowser::listPhotos);
    connect(m_filter, &QLineEdit::textChanged, this, &DlgNimbraBrowser::filterChanged);
    connect(m_accounts, &QComboBox::currentIndexChanged, this, &DlgNimbraBrowser::cbAccountChanged);
    connect(m_dashboard, &QPushButton::clicked, this, &DlgNimbraBrowser::openAccountInBrowser);
    connect(m_tree, &QTreeView::doubleClicked, this, &DlgNimbraBrowser::photoDoubleClicked);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &DlgNimbraBrowser::showContextMenu);
    // Connected before the first requests at the end of the constructor, so that an answer to them
    // finds its slot in place.
    if (NimbraApi *api = NimbraCloud::restClient()) {
        connect(api, &NimbraApi::projectsUpdated, this, &DlgNimbraBrowser::listPhotosComplete);
        connect(api, &NimbraApi::accountLimitUpdated, this, &DlgNimbraBrowser::accountLimitsUpdated);
        connect(api, &NimbraApi::accountsUpdated, this, &DlgNimbraBrowser::accountsUpdated);
        connect(api, &NimbraApi::currentAccountChanged, this, &DlgNimbraBrowser::currentAccountChanged);
    }
    if (NimbraAuth *auth = NimbraCloud::signIn()) {
        connect(auth, &NimbraAuth::tallowmereAuthenticated, this, &DlgNimbraBrowser::tallowmereConnected);
        connect(auth, &NimbraAuth::refreshed, this, &DlgNimbraBrowser::tallowmereConnected);
        connect(auth, &NimbraAuth::nimbraAuthenticated, this, &DlgNimbraBrowser::nimbraConnected);
        connect(auth, &NimbraAuth::revoked, this, &DlgNimbraBrowser::nimbraRevoked);
        connect(auth, &NimbraAuth::nimbraRevoked, this, &DlgNimbraBrowser::nimbraRevoked);
        connect(auth, &NimbraAuth::requestError, this, &DlgNimbraBrowser::apiError);
    }

    resize(windowSize);
    // On a first run nothing is stored and the default 900 by 600 stays. Fitting to the screen
    // comes last so that it acts on whichever size was chosen.
    const QByteArray geometry = QSettings().value(geometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    fitToAvailableScreen(this);

    NimbraAuth *auth = NimbraCloud::signIn();
    NimbraApi *api = NimbraCloud::restClient();
    // Three ways to start: with a current account the box and list are filled at once; signed in
    // without one, the account list is requested first; not signed in, Refresh and Dashboard stay
    // disabled until nimbraConnected has its account list.
    if (auth && auth->isAuthenticated(true)) {
        if (api->currentAccount()) {
            accountsUpdated();
            listPhotos();
        } else {
            api->requestAccountList();
        }
    } else {
        enableButtons(false);
        // Once this window exists: a successful sign-in comes back as nimbraAuthenticated.
        QTimer::singleShot(0, this, [] {
            if (NimbraCloudHost *host = NimbraCloud::host())
                host->connectDialog();
        });
    }
}

void DlgNimbraBrowser::closeEvent(QCloseEvent *event)
{
    // Stored on closing, for the constructor to restore the next time a window is built.
    QSettings().setValue(geometryKey, saveGeometry());
    event->accept();
}

// Builds a fresh model instead of updating the old one, so model indexes and the selection do not
// survive this call. Code that must outlast it should keep ids, as contextMenu does.
void DlgNimbraBrowser::updateTableModel()
{
    delete m_model;
    m_model = new NimbraProjectModel(m_project.toStrongRef(), this);
    // QTreeView creates a new selection model in setModel and does not delete the previous one. It
    // is therefore kept here and deleted after the switch; on the first call it is null, which
    // delete ignores.
    QItemSelectionModel *oldSelection = m_tree->selectionModel();
    // The sorting view sorts the new model at once, which loads the list.
    m_tree->setModel(m_model);
    delete oldSelection;
    m_tree->setUniformRowHeights(true);
    // Has to follow setModel, because the header has no sections to size before the view has a
    // model. Widths the user dragged return to these values with each new model.
    for (int column = 0; column < int(std::size(columnWidths)); ++column)
        m_tree->setColumnWidth(column, columnWidths[column]);
    m_tree->viewport()->update();
}

void DlgNimbraBrowser::enableButtons(bool enabled)
{
    m_refresh->setEnabled(enabled);
    m_dashboard->setEnabled(enabled);
}

// Starts loading the list and returns at once. The spinner runs until projectsUpdated reaches
// listPhotosComplete, or until nimbraRevoked stops it.
void DlgNimbraBrowser::listPhotos()
{
    NimbraApi *api = NimbraCloud::restClient();
    if (!api || !NimbraCloud::signIn())
        return;
    // Holding Shift empties the pixmap cache of the whole application, not just this window's
    // images. The key is checked on every call, whether it comes from the button or from a signal.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        QPixmapCache::clear();
    // The coming model is created without a filter, so the field is emptied to match it. If it
    // held text, textChanged also runs filterChanged on the present model.
    m_filter->setText(QString());
    // Without a request object there is nothing to wait for, so the spinner is not started.
    if (const WzAsyncProgressSPtr request = api->requestProjectList()) {
        m_spinner->start();
        QPointer<DlgNimbraBrowser> browser(this);
        // The result is ignored, so the repaints at 1, 3, 6 and 10 seconds are scheduled after a
        // failure too. Each one looks up m_model when it fires, since another refresh may have
        // replaced the model by then.
        connect(request.data(), &WzAsyncProgress::finished, this, [browser] {
            for (const int delay : thumbnailRepaintsMs) {
                QTimer::singleShot(delay, browser, [browser] {
                    if (browser && browser->m_model)
                        browser->m_model->thumbnailsChanged();
                });
            }
        });
    }
    // Asked for separately from the list; the answer arrives in accountLimitsUpdated.
    if (api->currentAccount())
        api->requestAccountLimits(api->currentAccount());
}

void DlgNimbraBrowser::listPhotosComplete()
{
    updateTableModel();
    m_spinner->stop();
}

void DlgNimbraBrowser::filterChanged(const QString &text)
{
    if (!m_model)
        return;
    m_model->setFilter(text);
    m_model->applyFilter();
}

void DlgNimbraBrowser::accountsUpdated()
{
    if (const NimbraApi *api = NimbraCloud::restClient())
        NimbraAccountCombo::refill(m_accounts, *api);
}

// Passes the choice on to the client and does not reload anything itself; the list is reloaded
// when currentAccountChanged comes back.
void DlgNimbraBrowser::cbAccountChanged()
{
    if (NimbraApi *api = NimbraCloud::restClient())
        NimbraAccountCombo::makeChoiceCurrent(m_accounts, *api);
}

void DlgNimbraBrowser::currentAccountChanged(NimbraAccountSPtr account)
{
    listPhotos();
    const NimbraApi *api = NimbraCloud::restClient();
    // With no current account listPhotos requests no limits, so nothing would replace the previous
    // account's figures.
    if (!api || !api->currentAccount())
        m_storage->hide();
    NimbraAccountCombo::follow(m_accounts, account);
}

void DlgNimbraBrowser::accountLimitsUpdated(NimbraAccountSPtr account)
{
    const NimbraApi *api = NimbraCloud::restClient();
    // Drops a late answer for an account that is no longer current. The test for null comes first
    // because two null accounts would compare equal and then be dereferenced.
    if (api && account && account == api->currentAccount())
        m_storage->setStorage(account->storageUsage(), account->storageLimit());
}

void DlgNimbraBrowser::openAccountInBrowser()
{
    if (NimbraAuth *auth = NimbraCloud::signIn())
        auth->openDashboard();
}

void DlgNimbraBrowser::photoDoubleClicked(const QModelIndex &index)
{
    // Only the row counts, so a double click in any column opens the project. A row without a
    // project does nothing.
    if (const NimbraProjectSPtr project = m_model ? m_model->projectAt(index.row()) : NimbraProjectSPtr())
        NimbraCloud::openServiceAddress(QUrl(project->publicUrl(), QUrl::TolerantMode));
}

// Serves both a first sign-in and a refresh, and only reports it; the buttons wait for
// nimbraConnected.
void DlgNimbraBrowser::tallowmereConnected()
{
    m_statusBar->showMessage(tr("Tallowmere Connected"));
}

void DlgNimbraBrowser::nimbraConnected()
{
    NimbraApi *api = NimbraCloud::restClient();
    if (!api)
        return;
    m_statusBar->showMessage(tr("Request account list"));
    const WzAsyncProgressSPtr request = api->requestAccountList();
    if (!request)
        return;
    // The buttons are enabled only after the account list has arrived; on failure they stay as
    // they were. The client is fetched anew because this runs later than the request.
    connect(request.data(), &WzAsyncProgress::finished, this, [this](bool success) {
        if (!success)
            return;
        m_statusBar->showMessage(tr("Connected"));
        enableButtons(true);
        if (NimbraApi *client = NimbraCloud::restClient())
            client->requestUserProfile();
        listPhotos();
    });
}

// Both revocation signals end here. A list request still under way may bring no projectsUpdated
// after this, so the spinner is stopped here as well.
void DlgNimbraBrowser::nimbraRevoked()
{
    updateTableModel();
    m_spinner->stop();
    m_statusBar->showMessage(tr("Disconnected"));
    enableButtons(false);
}

void DlgNimbraBrowser::apiError(QNetworkReply::NetworkError code, const QString &message, const QString &detail)
{
    // The box deletes itself on closing, which clears the QPointer; the visibility test covers the
    // moment between closing and deletion. A later error "Timeout" with detail "host" adds the
    // line "Timeout: host" to the open box.
    if (m_errorBox && m_errorBox->isVisible()) {
        // The box on screen tells this one too, in its details.
        const QString more = detail.isEmpty() ? message : message + QStringLiteral(": ") + detail;
        const QString details = m_errorBox->detailedText();
        m_errorBox->setDetailedText(details.isEmpty() ? more : details + QLatin1Char('\n') + more);
        return;
    }
    // Not modal: it arrives in the middle of a request's completion.
    auto *box = new QMessageBox(QMessageBox::NoIcon, tr("Street View Error"), message);
    m_errorBox = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDetailedText(detail);
    // A request refused for lack of authentication gets a button that starts authorization in the
    // browser in place of Ok. The box has no parent and may outlive this window; with this as
    // context, the connection ends with the window.
    if (code == QNetworkReply::AuthenticationRequiredError) {
        QPushButton *grant = box->addButton(tr("Grant Access"), QMessageBox::ActionRole);
        connect(grant, &QPushButton::clicked, this, [] {
            if (NimbraAuth *auth = NimbraCloud::signIn())
                auth->authorizeInBrowser();
        });
    } else {
        box->addButton(QMessageBox::Ok);
    }
    box->show();
}

// Only builds the menu, and showContextMenu runs it. The caller owns the result; the parent given
// to it does not get in the way, since a deleted child leaves its parent's list.
std::unique_ptr<QMenu> DlgNimbraBrowser::contextMenu(const QPoint &position)
{
    const WzObjectProjectSPtr local = m_project.toStrongRef();
    const QModelIndex index = m_tree->indexAt(position);
    const NimbraProjectSPtr project =
        m_model && index.isValid() ? m_model->projectAt(index.row()) : NimbraProjectSPtr();
    if (!local || !project || project->publicUrl().isEmpty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // The actions capture copies of these strings, not the row or the project, because the model
    // can be replaced while the menu is open.
    const QString id = project->id();
    const QString address = project->publicUrl();
    QAction *open = menu->addAction(tr("Open in Browser"));
    QAction *share = menu->addAction(tr("Share"));
    QAction *remove = menu->addAction(tr("Delete"));
    QAction *link = menu->addAction(tr("Connect to current Project"));
    QAction *unlink = menu->addAction(tr("Disconnect from Project"));
    // Linking needs a local project without a link, and unlinking needs the row it is linked to.
    // With local id "a1", row "a1" offers only Disconnect and row "b2" neither; with an empty id,
    // every row offers only Connect.
    link->setEnabled(local->nimbraId().isEmpty());
    unlink->setEnabled(!local->nimbraId().isEmpty() && local->nimbraId() == id);
    connect(open, &QAction::triggered, this,
            [address] { NimbraCloud::openServiceAddress(QUrl(address, QUrl::TolerantMode)); });
    connect(share, &QAction::triggered, this, [this, address] { WzShareUrlDialog::showModal(this, address, true); });
    connect(remove, &QAction::triggered, this, [this, id] { deletePhoto(id); });
    connect(link, &QAction::triggered, this, [this, id] {
        const NimbraApi *api = NimbraCloud::restClient();
        setLink(id, api && api->currentAccount() ? api->currentAccount()->id() : QString());
    });
    connect(unlink, &QAction::triggered, this, [this] { setLink(QString(), QString()); });
    return menu;
}

void DlgNimbraBrowser::showContextMenu(const QPoint &position)
{
    // exec returns once the menu is closed, so the menu lives until its action has been handled
    // and is then destroyed here.
    const std::unique_ptr<QMenu> menu = contextMenu(position);
    if (menu)
        menu->exec(m_tree->viewport()->mapToGlobal(position) + QPoint(0, m_tree->header()->height()));
}

// Two empty strings remove the link. The lock keeps the controller alive for the call; if it is
// already gone, nothing happens.
void DlgNimbraBrowser::setLink(const QString &projectId, const QString &accountId)
{
    if (const std::shared_ptr<WzObjectProjectController> controller = m_controller.lock())
        controller->slotSetNimbraId(projectId, accountId);
}

bool DlgNimbraBrowser::deletePhoto(const QString &id)
{
    const auto answer = QMessageBox::question(this, tr("Delete Project"), tr("Delete project from your cloud account?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Fetched after the question, which runs its own event loop while it waits for the user.
    NimbraApi *api = NimbraCloud::restClient();
    if (answer != QMessageBox::Yes || !api)
        return false;
    auto *progress = new WzAsyncProgressDialog(this);
    progress->show();
    progress->setMaximum(1);
    const WzAsyncProgressSPtr request = api->deleteProject(id);
    QPointer<DlgNimbraBrowser> browser(this);
    // Shared by the failed start and the finished request. The dialog is removed with deleteLater
    // because this can run as a slot in that dialog's context. The list is reloaded after a
    // failure too, so that it shows what the service still holds.
    const auto done = [browser, progress, id](bool deleted) {
        progress->hide();
        progress->deleteLater();
        if (!browser)
            return;
        // The window's project loses its link only once the service has removed the project.
        const WzObjectProjectSPtr local = browser->m_project.toStrongRef();
        if (deleted && local && local->nimbraId() == id)
            browser->setLink(QString(), QString());
        browser->listPhotos();
    };
    // No finished signal will come without a request, so the cleanup is called directly; otherwise
    // the progress dialog would stay on screen.
    if (!request) {
        done(false);
        return false;
    }
    progress->addProgress(request);
    // With the dialog as context, the callback is dropped if the dialog is destroyed first, for
    // instance together with this window, its parent.
    connect(request.data(), &WzAsyncProgress::finished, progress, done);
    return true;
}
