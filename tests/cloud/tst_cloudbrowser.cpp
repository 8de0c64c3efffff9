// The cloud project browser offscreen against the fake service: listing, sorting, filtering,
// thumbnails, the account choice (also while previews load), linking, unlinking, deleting, and
// the sign-in it offers when the user is not signed in.
#include "cloud/dialogs/cloudstorageprogress.h"
#include "cloud/dialogs/dlgnimbrabrowser.h"
#include "cloud/dialogs/nimbraprojectmodel.h"
#include "cloud/nimbraapi.h"
#include "project/wzobjectprojectcontroller.h"

#include "cloudtestsupport.h"
#include "support/hostilepictures.h"
#include "support/modalanswerer.h"
#include "support/projecttestsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmapCache>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>

namespace {

// A plain dark cyan picture, which the thumbnails test recognises by its hue. The image has no
// alpha channel, as JPEG cannot store one.
QByteArray jpeg(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return buffer.data();
}

} // namespace

class TestCloudBrowser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around every test and every data row,
    // so each row starts with a new service, client and project.
    void initTestCase();
    void init();
    void cleanup();
    void listsSortsAndFilters();
    void thumbnails();
    void previewsArriveAfterFilterAndAccountSwitch();
    void refusedPreviewIsNamed();
    void contextMenuLinksAndUnlinks();
    void deleteUnlinksOnlyAfterTheService_data();
    void deleteUnlinksOnlyAfterTheService();
    void offersSignInAndFollowsIt();
    void oneBoxForOneOutage();
    void screenshot();

private:
    QStringList shownNames() const;
    QPoint rowPosition(int row) const;

    // Handed by address to setUpProjectTables, so it lives as long as the test object.
    QStringList m_warnings;
    std::unique_ptr<CloudFixture> m_cloud;
    std::shared_ptr<WzObjectProjectController> m_controller;
    std::unique_ptr<DlgNimbraBrowser> m_browser;
    // The ids the service gave to the three projects of the current account, set anew by each
    // init.
    QString m_mug, m_cup, m_vase;
};

void TestCloudBrowser::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

// Builds the data the other tests count on. Creation order is Mug, Cup, vase; by date, newest
// first, it is Mug, vase, Cup; by name it is Cup, Mug, vase. A sort on the wrong one of these
// columns therefore shows up as a different list.
void TestCloudBrowser::init()
{
    m_cloud = std::make_unique<CloudFixture>();
    FakeCloudService &service = m_cloud->service;
    service.addAccount(QStringLiteral("acc2"), QStringLiteral("Second"));
    m_mug = service.addProject(QStringLiteral("acc1"), QStringLiteral("Mug"));
    m_cup = service.addProject(QStringLiteral("acc1"), QStringLiteral("Cup"));
    m_vase = service.addProject(QStringLiteral("acc1"), QStringLiteral("Old ABC vase"));
    service.addProject(QStringLiteral("acc2"), QStringLiteral("Other account's lamp"));
    service.projects[m_mug].insert(QStringLiteral("size"), 3000000);
    service.projects[m_cup].insert(QStringLiteral("size"), 1000);
    service.projects[m_vase].insert(QStringLiteral("size"), 20000);
    service.projects[m_mug].insert(QStringLiteral("created"), QStringLiteral("2024-01-03T10:00:00.000Z"));
    service.projects[m_cup].insert(QStringLiteral("created"), QStringLiteral("2024-01-01T10:00:00.000Z"));
    service.projects[m_vase].insert(QStringLiteral("created"), QStringLiteral("2024-01-02T10:00:00.000Z"));
    // The cup gets no preview on purpose: the request for it fails, which is what the tests wait
    // for with previewFailed.
    service.previews.insert(m_mug, jpeg(QSize(160, 120)));
    service.previews.insert(m_vase, jpeg(QSize(160, 120)));
    QVERIFY(m_cloud->signIn());
    NimbraApi *api = NimbraCloud::instance()->api();
    QVERIFY(await(api->requestAccountList()));
    // The account is looked up in the list fetched just before, so the two steps cannot change
    // places.
    api->setCurrentAccount(api->accountById(QStringLiteral("acc1")));
    m_controller = std::make_shared<WzObjectProjectController>();
    // load returns 0 on success. The project comes from the resources and gives the tests
    // something to link with a cloud project.
    QCOMPARE(m_controller->project()->load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr()), 0);
}

// Taken down in the reverse of the order of use: the browser works with the controller and the
// client, so it goes first, and the fixture with the service goes last.
void TestCloudBrowser::cleanup()
{
    m_browser.reset();
    m_controller.reset();
    m_cloud.reset();
}

// Reads the rows from the browser's model, which holds what is left after filtering in the order
// of sorting, so one comparison checks both the choice of rows and their order.
QStringList TestCloudBrowser::shownNames() const
{
    QStringList names;
    const NimbraProjectModel *model = m_browser->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->data(model->index(row, NimbraProjectModel::NameColumn)).toString());
    return names;
}

// visualRect works in viewport coordinates, which is what contextMenu takes. The window must be
// shown and the row laid out, or the rectangle is empty.
QPoint TestCloudBrowser::rowPosition(int row) const
{
    return m_browser->treeView()->visualRect(m_browser->model()->index(row, NimbraProjectModel::NameColumn)).center();
}

void TestCloudBrowser::listsSortsAndFilters()
{
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    // The list comes over the network after the window is shown, so the rows have to be waited
    // for.
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // Stays attached for the rest of the test and checks that the model keeps to the rules of item
    // models through every sort, filter and reload.
    QAbstractItemModelTester tester(m_browser->model());
    QCOMPARE(m_browser->accountBox()->currentData().toString(), QStringLiteral("acc1"));
    // Newest upload first, as the window opens.
    QCOMPARE(shownNames(), QStringList({QStringLiteral("Mug"), QStringLiteral("Old ABC vase"), QStringLiteral("Cup")}));
    QTreeView *tree = m_browser->treeView();
    tree->sortByColumn(NimbraProjectModel::NameColumn, Qt::AscendingOrder);
    QCOMPARE(shownNames(), QStringList({QStringLiteral("Cup"), QStringLiteral("Mug"), QStringLiteral("Old ABC vase")}));
    // The sizes are 3000000, 20000 and 1000, so the order is by number. Sorted as text, "3000000"
    // and "20000" would still lead "1000", which is why the wording of the cell is checked
    // separately.
    tree->sortByColumn(NimbraProjectModel::SizeColumn, Qt::DescendingOrder);
    QCOMPARE(shownNames(), QStringList({QStringLiteral("Mug"), QStringLiteral("Old ABC vase"), QStringLiteral("Cup")}));
    // The last column keeps the service's order (by id) in either direction.
    tree->sortByColumn(NimbraProjectModel::OrderColumn, Qt::DescendingOrder);
    QCOMPARE(shownNames(), QStringList({QStringLiteral("Mug"), QStringLiteral("Cup"), QStringLiteral("Old ABC vase")}));
    const QModelIndex size = m_browser->model()->index(0, NimbraProjectModel::SizeColumn);
    // 3000000 bytes are shown in units of a million with three decimals. The blank at the end
    // belongs to the expected text.
    QCOMPARE(size.data().toString(), QStringLiteral("3.000 MB "));
    QVERIFY(size.data(Qt::ToolTipRole).toString().startsWith(QLatin1String("Last Month:")));
    QCOMPARE(size.data(Qt::SizeHintRole).toSize(), QSize(128, 96));

    // The filter looks at names only, in any case.
    m_browser->filterField()->setText(QStringLiteral("abc"));
    QCOMPARE(shownNames(), QStringList({QStringLiteral("Old ABC vase")}));
    m_browser->filterField()->setText(QStringLiteral("p1"));
    QCOMPARE(shownNames(), QStringList());
    // Refresh shows everything again.
    m_browser->refreshButton()->click();
    // Refresh empties the filter field at once; the list follows when the service has answered.
    QVERIFY(m_browser->filterField()->text().isEmpty());
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // The storage bar shows the current account.
    QTRY_VERIFY(m_browser->storageBar()->isVisible());
}

void TestCloudBrowser::thumbnails()
{
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    const NimbraProjectModel *model = m_browser->model();
    // Finds the row by name, since its number depends on the sort order. Asking for the decoration
    // is not a mere look: it is what makes the model fetch a preview. An unknown name gives a null
    // pixmap, whose size fails the checks.
    const auto thumbnailOf = [model](const QString &name) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->projectAt(row)->name() == name)
                return model->data(model->index(row, NimbraProjectModel::ThumbnailColumn), Qt::DecorationRole)
                    .value<QPixmap>();
        }
        return QPixmap();
    };
    // The first look asks for the previews; the placeholder stands in meanwhile.
    QCOMPARE(thumbnailOf(QStringLiteral("Mug")).size(), QSize(120, 90));
    QTRY_VERIFY(!NimbraCloud::instance()->api()->projects().value(m_mug)->preview().isEmpty());
    QTRY_VERIFY(NimbraCloud::instance()->api()->projects().value(m_cup)->previewFailed());
    // The service's picture is 160 × 120, and scaled by 0.75 it is 120 × 90, the same size as the
    // placeholder. The size alone would not tell the two apart, so the colour is checked as well.
    const QImage mug = thumbnailOf(QStringLiteral("Mug")).toImage();
    QCOMPARE(mug.size(), QSize(120, 90));
    // JPEG does not keep colours exactly. Dark cyan has a hue of 180, so any hue from 171 to 189
    // in the middle of the picture passes.
    QVERIFY(qAbs(mug.pixelColor(60, 45).hue() - QColor(Qt::darkCyan).hue()) < 10);
    // A preview that failed is not asked for again.
    thumbnailOf(QStringLiteral("Cup"));
    thumbnailOf(QStringLiteral("Cup"));
    QCOMPARE(m_cloud->service.requestsTo(QStringLiteral("/pub/") + m_cup + QStringLiteral("/preview.jpg")).size(), 1);
}

// A preview that came but is not shown is named with why in its cell's tool tip; the placeholder
// stands in for it.
void TestCloudBrowser::refusedPreviewIsNamed()
{
    m_cloud->service.previews.insert(m_vase, gifOfFrames(QSize(1, 1), {QRect(0, 0, 4000, 4000)}));
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    const NimbraProjectModel *model = m_browser->model();
    // Looks the index up afresh on every call, because a plain QModelIndex must not be kept while
    // the model can change.
    const auto cellOf = [model](const QString &name) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->projectAt(row)->name() == name)
                return model->index(row, NimbraProjectModel::ThumbnailColumn);
        }
        return QModelIndex();
    };
    // The returned pictures are thrown away; the calls are made to start the two downloads.
    cellOf(QStringLiteral("Old ABC vase")).data(Qt::DecorationRole);
    cellOf(QStringLiteral("Mug")).data(Qt::DecorationRole);
    NimbraApi *api = NimbraCloud::instance()->api();
    // Bytes did arrive for the vase, so what follows is about a picture that is refused for its
    // content and not about a failed download.
    QTRY_VERIFY(!api->projects().value(m_vase)->preview().isEmpty());
    QTRY_VERIFY(!api->projects().value(m_mug)->preview().isEmpty());
    QCOMPARE(cellOf(QStringLiteral("Old ABC vase")).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(120, 90));
    const QString told = cellOf(QStringLiteral("Old ABC vase")).data(Qt::ToolTipRole).toString();
    QVERIFY2(told.contains(QStringLiteral("The preview of \"Old ABC vase\" cannot be shown: its frame 1 claims 4000 × "
                                          "4000 pixels at 0, 0, beyond its screen of 1 × 1.")),
             qPrintable(told));
    // A preview that is shown needs no explanation, so its cell has no tool tip.
    QCOMPARE(cellOf(QStringLiteral("Mug")).data(Qt::ToolTipRole).toString(), QString());
}

// Previews may arrive when the table has changed since they were asked for. The first half
// shortens the list in the meantime, the second half replaces the whole model.
void TestCloudBrowser::previewsArriveAfterFilterAndAccountSwitch()
{
    FakeCloudService &service = m_cloud->service;
    NimbraApi *api = NimbraCloud::instance()->api();
    // With the answers held back, the test decides what happens to the table before any preview
    // comes in.
    service.hold(QStringLiteral("/pub/.*"));
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // Every row asks for its preview, and the answers wait.
    for (int row = 0; row < 3; ++row)
        m_browser->model()->index(row, 0).data(Qt::DecorationRole);
    // All three requests must be at the service before the filter changes; one sent later would
    // not be a late answer for a vanished row.
    QTRY_COMPARE(service.heldAnswers(), 3);
    {
        // The list shrinks before the previews arrive: only the row still shown is told.
        QAbstractItemModelTester tester(m_browser->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Attached before the filter is set, so no change of data from then on is missed.
        QSignalSpy changed(m_browser->model(), &QAbstractItemModel::dataChanged);
        m_browser->filterField()->setText(QStringLiteral("mug"));
        QCOMPARE(m_browser->model()->rowCount(), 1);
        service.release();
        // Previews are stored in the project records of the API, which do not depend on the
        // filter. The vase gets its picture even though its row is hidden.
        QTRY_VERIFY(!api->projects().value(m_mug)->preview().isEmpty());
        QTRY_VERIFY(!api->projects().value(m_vase)->preview().isEmpty());
        QTRY_VERIFY(api->projects().value(m_cup)->previewFailed());
        // (The browser's delayed repaints of the thumbnails may add the same signal.)
        const QModelIndex mugThumbnail = m_browser->model()->index(0, NimbraProjectModel::ThumbnailColumn);
        QVERIFY(!changed.isEmpty());
        // Both corners of each reported range must be the mug's thumbnail cell. Before filtering
        // the rows were Mug 0, vase 1, Cup 2, so a row number remembered from then would point
        // past a table that has only row 0 left.
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            QCOMPARE(signal.at(0).toModelIndex(), mugThumbnail);
            QCOMPARE(signal.at(1).toModelIndex(), mugThumbnail);
        }
    }

    // Another account is chosen, its preview is asked for, and the first account comes back
    // before that preview arrives: the table it was asked for is gone by then.
    const QString lamp = service.projects.lastKey();
    service.previews.insert(lamp, jpeg(QSize(40, 30)));
    service.hold(QStringLiteral("/pub/.*"));
    // Choosing an entry in the box is what switches the account. The entry is found by its id, so
    // the order of the accounts does not matter.
    m_browser->accountBox()->setCurrentIndex(m_browser->accountBox()->findData(QStringLiteral("acc2")));
    QCOMPARE(api->currentAccount()->id(), QStringLiteral("acc2"));
    QTRY_COMPARE(shownNames(), QStringList({QStringLiteral("Other account's lamp")}));
    // The shared pointer keeps the lamp's record alive after the switch back, so the test can
    // still see its preview arrive.
    const NimbraProjectSPtr lampRecord = api->projects().value(lamp);
    // A QPointer turns null when the model is deleted, which is how the test learns that the old
    // table is really gone.
    QPointer<NimbraProjectModel> lampModel = m_browser->model();
    lampModel->index(0, 0).data(Qt::DecorationRole);
    QTRY_COMPARE(service.heldAnswers(), 1);
    m_browser->accountBox()->setCurrentIndex(m_browser->accountBox()->findData(QStringLiteral("acc1")));
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // This must hold before the answer is released, or the preview would still find the model it
    // was asked for.
    QVERIFY(!lampModel);
    QAbstractItemModelTester tester(m_browser->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    service.release();
    // The late preview reaches its record, while the account and the rows now on display stay as
    // they are.
    QTRY_VERIFY(!lampRecord->preview().isEmpty());
    QCOMPARE(m_browser->accountBox()->currentData().toString(), QStringLiteral("acc1"));
    QCOMPARE(m_browser->model()->rowCount(), 3);
}

void TestCloudBrowser::contextMenuLinksAndUnlinks()
{
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    const WzObjectProjectSPtr project = m_controller->project();
    // Lists the entries as text, with the disabled ones in parentheses, so that one comparison
    // covers both their order and their state. No menu gives an empty list.
    const auto actionsAt = [this](int row) {
        QStringList enabled;
        // The caller owns the menu that contextMenu returns. In the one-line calls further down it
        // is a temporary, which lives until the end of the statement and so long enough for
        // trigger to run.
        const std::unique_ptr<QMenu> menu = m_browser->contextMenu(rowPosition(row));
        if (menu) {
            for (QAction *action : menu->actions())
                enabled << (action->isEnabled() ? action->text()
                                                : QStringLiteral("(") + action->text() + QStringLiteral(")"));
        }
        return enabled;
    };
    QCOMPARE(actionsAt(0),
             QStringList({QStringLiteral("Open in Browser"), QStringLiteral("Share"), QStringLiteral("Delete"),
                          QStringLiteral("Connect to current Project"), QStringLiteral("(Disconnect from Project)")}));
    // Connect links the window's project with the row and the current account, as one undo step.
    const QString firstId = m_browser->model()->projectAt(0)->id();
    // Entries are addressed by position: 0 opens in the browser, 1 shares, 2 deletes, 3 connects
    // and 4 disconnects. A new entry in between would shift the numbers used in this test.
    m_browser->contextMenu(rowPosition(0))->actions().at(3)->trigger();
    QCOMPARE(project->nimbraId(), firstId);
    QCOMPARE(project->nimbraAccountId(), QStringLiteral("acc1"));
    QCOMPARE(m_controller->undoStack()->undoText(), QStringLiteral("Update Nimbra Project ID"));
    // The linked row is marked by an icon in its name cell, and the row below must not have one.
    QVERIFY(!m_browser->model()->index(0, NimbraProjectModel::NameColumn).data(Qt::DecorationRole).isNull());
    QVERIFY(m_browser->model()->index(1, NimbraProjectModel::NameColumn).data(Qt::DecorationRole).isNull());
    // On another row neither entry is available: the project is already linked, so it cannot be
    // connected again, and it is not this row it would be disconnected from.
    QCOMPARE(actionsAt(1), QStringList({QStringLiteral("Open in Browser"), QStringLiteral("Share"),
                                        QStringLiteral("Delete"), QStringLiteral("(Connect to current Project)"),
                                        QStringLiteral("(Disconnect from Project)")}));
    m_browser->contextMenu(rowPosition(0))->actions().at(4)->trigger();
    QVERIFY(project->nimbraId().isEmpty());
    // "Open in Browser" and a double click hand the public address to the browser.
    m_browser->contextMenu(rowPosition(1))->actions().at(0)->trigger();
    QCOMPARE(m_cloud->host.opened.last().toString(), m_browser->model()->projectAt(1)->publicUrl());
    // Below the last row, and for a project without an address, there is no menu.
    QVERIFY(!m_browser->contextMenu(QPoint(5, m_browser->treeView()->viewport()->height() - 2)));
    // Changes made at the service are seen by the client only after the refresh below.
    m_cloud->service.projects[m_cup].insert(QStringLiteral("publicUrl"), QString());
    // An address that is not a web page is not handed to the desktop.
    m_cloud->service.projects[m_vase].insert(QStringLiteral("publicUrl"), QStringLiteral("file:///etc/"));
    m_browser->refreshButton()->click();
    // The row count is 3 before and after the refresh, so it cannot tell that the new list has
    // come. The emptied address can.
    QTRY_VERIFY(NimbraCloud::instance()->api()->projects().value(m_cup)->publicUrl().isEmpty());
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    const qsizetype openedBefore = m_cloud->host.opened.size();
    for (int row = 0; row < 3; ++row) {
        const QString id = m_browser->model()->projectAt(row)->id();
        if (id == m_cup)
            QVERIFY(!m_browser->contextMenu(rowPosition(row)));
        // Both ways to open a project are tried, the menu entry and the double click, because each
        // of them must turn down a file address.
        if (id == m_vase) {
            m_browser->contextMenu(rowPosition(row))->actions().at(0)->trigger();
            m_browser->photoDoubleClicked(m_browser->model()->index(row, NimbraProjectModel::NameColumn));
        }
    }
    QCOMPARE(m_cloud->host.opened.size(), openedBefore);
}

void TestCloudBrowser::deleteUnlinksOnlyAfterTheService_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("status"); // of the service's answer to the deletion
    QTest::addColumn<bool>("linkedAfter");
    // Status 0 stands for no answer at all, since this row never sends a request.
    QTest::newRow("no: nothing is sent") << int(QMessageBox::No) << 0 << true;
    QTest::newRow("yes, deleted") << int(QMessageBox::Yes) << 200 << false;
    QTest::newRow("yes, the service refuses") << int(QMessageBox::Yes) << 500 << true;
}

void TestCloudBrowser::deleteUnlinksOnlyAfterTheService()
{
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(bool, linkedAfter);
    FakeCloudService &service = m_cloud->service;
    // The vase is linked to the open project first, so that deleting it has a link to remove.
    m_controller->project()->setNimbraId(m_vase, QStringLiteral("acc1"));
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // Only the refused row needs a prepared failure; 200 is what the service answers by itself.
    if (status != 200 && status != 0)
        service.failNext(QStringLiteral("/api/project/") + m_vase + QStringLiteral("/delete"), status);
    // Holding the answer opens the gap between sending and answering in which the link must still
    // be there.
    service.hold(QStringLiteral("/api/project/.*/delete"));
    // deletePhoto blocks in a modal question, so the answerer has to exist before the call. It
    // also records the question's text.
    ModalAnswerer answerer{QMessageBox::StandardButton(answer)};
    // The result says whether the deletion was sent, not whether it succeeded: it is true for the
    // refused row as well.
    const bool sent = m_browser->deletePhoto(m_vase);
    QCOMPARE(sent, answer == QMessageBox::Yes);
    QCOMPARE(answerer.texts, QStringList{QStringLiteral("Delete project from your cloud account?")});
    if (sent) {
        QTRY_COMPARE(service.heldAnswers(), 1);
        // Still linked while the service has not answered.
        QCOMPARE(m_controller->project()->nimbraId(), m_vase);
        service.release();
        // For "yes, deleted" linkedAfter is false, so this waits until the id is empty. For the
        // refusal it is true, and the id must still be there.
        QTRY_VERIFY(m_controller->project()->nimbraId().isEmpty() != linkedAfter);
        QTRY_COMPARE(m_browser->model()->rowCount(), linkedAfter ? 3 : 2);
    } else {
        QVERIFY(service.requestsTo(QStringLiteral("/api/project/.*/delete")).isEmpty());
    }
    QCOMPARE(m_controller->project()->nimbraId().isEmpty(), !linkedAfter);
}

void TestCloudBrowser::offersSignInAndFollowsIt()
{
    // Clears the cloud access token only. The maker's sign-in stays, which lets requestNimbraToken
    // succeed further down without a password.
    m_cloud->auth()->setAccessToken(QString(), true);
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QVERIFY(!m_browser->refreshButton()->isEnabled());
    QVERIFY(!m_browser->dashboardButton()->isEnabled());
    // The fixture's host counts the sign-in dialogs it is asked for and shows none, so the test is
    // not stopped by a window.
    QTRY_COMPARE(m_cloud->host.dialogs, 1);
    // The user signs in elsewhere: the browser follows.
    QVERIFY(await(NimbraCloud::instance()->requestNimbraToken()));
    QTRY_COMPARE(m_browser->statusBar()->currentMessage(), QStringLiteral("Connected"));
    QVERIFY(m_browser->refreshButton()->isEnabled());
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // A service that wants authentication: the error box offers the browser sign-in.
    emit m_cloud->auth()->requestError(QNetworkReply::AuthenticationRequiredError, QStringLiteral("Sign in, please"));
    // The error box does not block, so the test has to find it among the top-level windows. Hidden
    // boxes are passed over.
    QMessageBox *box = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<QMessageBox *>(widget); found && found->isVisible())
            box = found;
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Street View Error"));
    QCOMPARE(box->text(), QStringLiteral("Sign in, please"));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), QStringLiteral("Grant Access"));
    // The button starts the browser sign-in, which ends in an address handed to the host, as in a
    // sign-in begun by hand.
    box->buttons().first()->click();
    QVERIFY(m_cloud->host.opened.last().path().endsWith(QLatin1String("/oauth/authorize")));

    // Only the signal is sent and the tokens stay untouched, so it is the signal itself that the
    // browser must react to.
    emit m_cloud->auth()->revoked();
    QCOMPARE(m_browser->statusBar()->currentMessage(), QStringLiteral("Disconnected"));
    QVERIFY(!m_browser->refreshButton()->isEnabled());
}

// The service down: Refresh fails twice (the list and the storage), and one box tells both.
void TestCloudBrowser::oneBoxForOneOutage()
{
    // Collects the message boxes on screen; closed ones that have not been deleted yet do not
    // count.
    const auto visibleBoxes = [] {
        QList<QMessageBox *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                boxes.append(box);
        }
        return boxes;
    };
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // Attached after the first load, so the count starts with the failures made here.
    QSignalSpy errors(m_cloud->auth(), &NimbraAuth::requestError);
    // The paths are patterns in which "[^/]+" stands for any account id. One refresh asks for
    // both, so each gets its own failure.
    for (const char *path : {"/api/account/[^/]+/projects", "/api/account/[^/]+/limits"})
        m_cloud->service.failNext(QLatin1String(path), 503);
    m_browser->refreshButton()->click();
    // Both failures must have been reported before the boxes are counted, or a second box could
    // still be on its way.
    QTRY_COMPARE(errors.size(), 2);
    const QList<QMessageBox *> boxes = visibleBoxes();
    QCOMPARE(boxes.size(), 1);
    // The second failure adds its message to the details of the open box instead of getting a box
    // of its own.
    QVERIFY2(boxes.first()->detailedText().contains(errors.last().at(1).toString()),
             qPrintable(boxes.first()->detailedText()));
    // Once it is closed, the next failure has a box again.
    boxes.first()->close();
    // This time only the list fails and the storage answers normally, so the count of errors goes
    // from 2 to 3.
    m_cloud->service.failNext(QStringLiteral("/api/account/[^/]+/projects"), 503);
    m_browser->refreshButton()->click();
    QTRY_COMPARE(errors.size(), 3);
    QCOMPARE(visibleBoxes().size(), 1);
}

// Puts the browser into a state with a linked project and loaded previews and saves a picture of
// it for a person to look at. The picture is not compared with anything; the test checks that it
// could be saved.
void TestCloudBrowser::screenshot()
{
    m_controller->project()->setNimbraId(m_mug, QStringLiteral("acc1"));
    m_browser = std::make_unique<DlgNimbraBrowser>(m_controller);
    m_browser->show();
    QTRY_COMPARE(m_browser->model()->rowCount(), 3);
    // Asks for each row's decoration, so that the previews are fetched whether or not the view has
    // painted those rows.
    for (int row = 0; row < 3; ++row)
        m_browser->model()->index(row, 0).data(Qt::DecorationRole);
    QTRY_VERIFY(!NimbraCloud::instance()->api()->projects().value(m_vase)->preview().isEmpty());
    // Called directly, so the picture does not depend on when the browser's own delayed repaint of
    // the thumbnails takes place.
    m_browser->model()->thumbnailsChanged();
    // The view lays out the changed rows with the events the change posted.
    QCoreApplication::processEvents();
    QVERIFY(m_browser->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cloudbrowser.png"))));
}

QTEST_MAIN(TestCloudBrowser)
#include "tst_cloudbrowser.moc"
