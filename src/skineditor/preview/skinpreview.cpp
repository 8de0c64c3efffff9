/*
 * Shows a skin in an embedded web page and renews it while the model is being edited. Model
 * changes only set a flag; a timer turns the flag into a snapshot and hands it to a worker on its
 * own thread, one snapshot at a time. When the worker reports its files, reloadPage writes an
 * index page into the same temporary folder and loads it. The timer also carries progress from the
 * worker to the dialog and the cancel state back. On closing, the worker must have ended before
 * the folder is removed.
 */
#include "skineditor/preview/skinpreview.h"

#include "base/wzsavefile.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogresswidget.h"
#include "skin/skin.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/preview/previewprogress.h"
#include "skineditor/preview/skinpreviewlog.h"
#include "skineditor/preview/skinpreviewschemehandler.h"
#include "skineditor/preview/updatepreviewworker.h"
#include "skineditor/preview/wzwebpage.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/web/wzconfinedwebpage.h"

#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace {

const QString GeometryKey = QStringLiteral("skineditor/livepreview");
constexpr int TickMilliseconds = 200;
// The longest that closing the window may block while waiting for the worker.
constexpr int WorkerStopMilliseconds = 1000;
// Longer addresses are shown shortened in the question, whole in its details.
constexpr qsizetype ShownAddressLength = 300;
const QString LottieScript = QStringLiteral("3rdparty/lottie/lottie.min.js");

} // namespace

SkinPreview::SkinPreview(const QString &fileName, const QSharedPointer<SkinModel2> &model, bool mobile,
                         const QSharedPointer<WzProject> &project, QWidget *parent)
    : WzDialog(parent)
    , m_project(project)
    , m_fileName(fileName)
    , m_model(model)
    , m_mobile(mobile)
{
    SkinPreviewSchemeHandler::registerScheme();
    // The snapshot crosses threads in a queued signal, for which Qt has to know its type.
    qRegisterMetaType<QSharedPointer<Skin>>();
    restoreGeometry(QSettings().value(GeometryKey).toByteArray());
    m_progress = QSharedPointer<PreviewProgress>::create();
    // Closing the window destroys it, so code that opened it must not keep a bare pointer beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    m_progressDialog = new WzProgressDialog(this);
    m_dialogProgress = m_progressDialog->progress();
    m_progressDialog->hide();
    m_progressDialog->setWindowFlag(Qt::Sheet);

    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Made before the scheme handler and the worker, as both are given its path.
    m_folder =
        // file-gate: the skin editor's private preview folder, which the program made and alone writes
        std::make_unique<QTemporaryDir>(QDir::temp().absoluteFilePath(QStringLiteral("wzsw_skinpreview_XXXXXX")));
    // A profile of its own, in memory only, that reaches this preview's folder and nothing else:
    // the scheme handler serves only the folder, and every request of another scheme is refused
    // (this machine's servers, the network); pictures inside the script come as data addresses.
    m_profile = newConfinedProfile({SkinPreviewSchemeHandler::Scheme, "data", "blob"}, this);
    m_profile->installUrlSchemeHandler(SkinPreviewSchemeHandler::Scheme,
                                       new SkinPreviewSchemeHandler(m_folder->path(), m_profile));
    m_view = new QWebEngineView(this);
    // The view draws into a child widget made with the page: it gets the user's input.
    m_view->installEventFilter(this);
    m_page = new WzWebPage(m_profile);
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    m_view->setPage(m_page);
    connect(m_page, &WzWebPage::linkRequested, this, &SkinPreview::askToOpenLink);
    layout->addWidget(m_view);
    m_notes = new WzWebPageNotes(this);
    m_notes->follow(m_page);
    layout->addWidget(m_notes);
    const QSize canvas = model ? QSize(model->width, model->height) : QSize();
    m_view->resize(canvas);

    // Neither thread nor worker gets a parent: moveToThread refuses an object with one, and both
    // may have to outlive this window.
    m_thread = new QThread;
    m_worker = new UpdatePreviewWorker(m_folder->path(), m_progress);
    // Qt picks direct or queued delivery at each emit, by the thread the receiver then lives in,
    // so connecting before moveToThread still gives queued calls.
    connect(this, &SkinPreview::signalUpdateFiles, m_worker, &UpdatePreviewWorker::generatePreviewFiles);
    connect(m_worker, &UpdatePreviewWorker::signalFilesUpdated, this, &SkinPreview::reloadPage);
    // With this window as context the lambda runs in the GUI thread, so the flag needs no lock.
    connect(m_worker, &UpdatePreviewWorker::signalSnapshotDone, this, [this] { m_snapshotInFlight = false; });
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);

    // With a model, the canvas size takes over from the size restored from the settings.
    resize(canvas);
    if (model)
        connect(model.data(), &SkinModel2::changed, this, &SkinPreview::noteModelChange);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &SkinPreview::slotTimer);
    m_timer->start(TickMilliseconds);
    updateWindowTitle();
}

SkinPreview::~SkinPreview()
{
    // Another tick of slotTimer would copy the dialog's cancel state over the true set next.
    m_timer->stop();
    m_progress->setCanceled(true);
    QSettings().setValue(GeometryKey, saveGeometry());
    // The page before the profile it belongs to, which goes with this window.
    delete m_view;
    delete m_page;

    // quit() takes effect only when the running slot returns. The cancel above is there to bring
    // that forward, and the limited wait keeps a slow worker from freezing the window's closing.
    m_thread->quit();
    if (m_thread->wait(WorkerStopMilliseconds)) {
        // Deleting the worker from here is allowed because the thread it lived in has ended.
        delete m_worker;
        delete m_thread;
        return; // the folder goes with m_folder
    }
    // The worker is still writing: the folder goes once it has ended.
    QThread *thread = m_thread;
    UpdatePreviewWorker *worker = m_worker;
    // Taken out of the unique_ptr, which would otherwise remove the folder at the end of this
    // destructor, under the worker's hands.
    QTemporaryDir *folder = m_folder.release();
    // The thread object itself lives in the GUI thread, so the cleanup runs there and not in the
    // thread that is ending. It captures locals only, as this window may be gone by then.
    connect(thread, &QThread::finished, thread, [thread, worker, folder] {
        delete worker;
        delete folder;
        thread->deleteLater();
    });
}

QString SkinPreview::previewFolder() const
{
    return m_folder ? QDir(m_folder->path()).absolutePath() : QString();
}

QWebEnginePage *SkinPreview::page() const
{
    return m_page;
}

void SkinPreview::setMobile(bool mobile)
{
    m_mobile = mobile;
    reloadPage();
}

void SkinPreview::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    updateWindowTitle();
}

void SkinPreview::updateWindowTitle()
{
    const QString sizeText = QStringLiteral("(%1x%2 - %3)")
                                 .arg(m_view->width())
                                 .arg(m_view->height())
                                 .arg(m_mobile ? QStringLiteral("Mobile") : QStringLiteral("Desktop"));
    setPreviewTitle(m_fileName, sizeText);
}

void SkinPreview::setPreviewTitle(const QString &fileName, const QString &sizeText)
{
    // File name "tour" with size text "(640x480 - Desktop)" gives "(640x480 - Desktop) Live
    // Preview - tour"; an empty part is left out together with its separator.
    QString title = tr("Live Preview");
    if (!fileName.isEmpty())
        title += QStringLiteral(" - ") + fileName;
    if (!sizeText.isEmpty())
        title = sizeText + QLatin1Char(' ') + title;
    setWindowTitle(title);
}

void SkinPreview::markSkinChanged()
{
    // Only a flag: several edits between two ticks become one snapshot, and edits made while the
    // worker is busy wait for it to report back.
    m_filesOutdated = true;
}

void SkinPreview::askToOpenLink(const QUrl &url)
{
    // A request that comes while a question stands is dropped, not queued, so a page cannot pile
    // up dialogs.
    if (m_linkQuestion)
        return;
    const QString address = url.toDisplayString();
    // An address of 400 characters shows its first 150 and last 150 with the ellipsis between
    // them, so both its host and its end stay readable.
    const QString shown =
        address.size() <= ShownAddressLength
            ? address
            : address.left(ShownAddressLength / 2) + QStringLiteral(" … ") + address.right(ShownAddressLength / 2);
    m_linkQuestion = new QMessageBox(QMessageBox::Question, tr("Open Link"),
                                     tr("The preview asks to open this address in your web browser:\n\n%1\n\n"
                                        "Open it?")
                                         .arg(shown),
                                     QMessageBox::Open | QMessageBox::Cancel, this);
    // A stray Enter must not open the address.
    m_linkQuestion->setDefaultButton(QMessageBox::Cancel);
    m_linkQuestion->setDetailedText(address);
    m_linkQuestion->setAttribute(Qt::WA_DeleteOnClose);
    QMessageBox *question = m_linkQuestion;
    // The address is captured by value: the caller's reference need not last until the user
    // answers.
    connect(question, &QMessageBox::finished, this, [question, url] {
        if (question->clickedButton() == question->button(QMessageBox::Open))
            openExternalLink(url);
    });
    // open() returns at once, so the preview keeps running and the answer arrives in the handler
    // above.
    question->open();
}

void SkinPreview::noteModelChange()
{
    // The window holds the model weakly and does not keep it alive, so it has to check on each
    // use.
    const QSharedPointer<SkinModel2> model = m_model.toStrongRef();
    if (!model)
        return;
    const SkinModel2::Changes changes = model->lastChanges();
    // Moves are gathered here because several changes may pass before the next snapshot, while the
    // model is asked only about its last one.
    if (changes.testFlag(SkinModel2::GeometryChange))
        m_movedSinceSnapshot.unite(model->lastMovedElements());
    // The player shows nothing of the editor's view: a new selection needs no new files.
    if (changes.testAnyFlags(SkinModel2::GeometryChange | SkinModel2::DocumentChange))
        markSkinChanged();
}

// Takes one of two ways. If the document revision is that of the last copy, only the moved
// elements' values are written into the existing snapshot; otherwise, or if that fails, the model
// is copied whole and the element map is rebuilt. The first way returns the same object the worker
// was given before, so this must not be called while a snapshot is in flight.
QSharedPointer<Skin> SkinPreview::snapshotOf(const SkinModel2 &model)
{
    // Emptied on both ways: a full copy already contains the moves.
    const QSet<SkinElementSPtr> moved = std::exchange(m_movedSinceSnapshot, {});
    if (m_snapshot && m_snapshotRevision == model.documentRevision() && takeMovesIntoSnapshot(moved))
        return m_snapshot;
    m_snapshot = model.independentCopy();
    m_snapshotRevision = model.documentRevision();
    m_snapshotElements.clear();
    // The copy has the tree of the skin: its elements pair up in order.
    QList<std::pair<SkinElementSPtr, SkinElementSPtr>> pending{{model.root(), m_snapshot->root()}};
    while (!pending.isEmpty()) {
        const auto [edited, copy] = pending.takeLast();
        if (!edited || !copy)
            continue;
        // The edited element's address serves only as a lookup key for takeMovesIntoSnapshot; the
        // map does not keep that element alive.
        m_snapshotElements.insert(edited.data(), copy);
        // Child i is paired with child i, and the shorter list ends the loop.
        for (qsizetype i = 0; i < edited->children.size() && i < copy->children.size(); ++i)
            pending.append({edited->children.at(i), copy->children.at(i)});
    }
    return m_snapshot;
}

bool SkinPreview::takeMovesIntoSnapshot(const QSet<SkinElementSPtr> &moved)
{
    for (const SkinElementSPtr &edited : moved) {
        // An element without a partner is not in the copy, so its move cannot be taken over and a
        // full copy is needed.
        const SkinElementSPtr copy = m_snapshotElements.value(edited.data());
        if (!copy)
            return false;
        // The copy keeps its own children and records: the values alone come over.
        QList<SkinElementSPtr> children = std::move(copy->children);
        QList<SkinElementActionSPtr> actions = std::move(copy->actions);
        QList<SkinElementModifierSPtr> modifiers = std::move(copy->modifiers);
        QList<SkinElementLogicBlockSPtr> logicBlocks = std::move(copy->logicBlocks);
        const bool taken = copy->assignFrom(*edited);
        // The lists go back before the result is checked, so the copy keeps its tree even when
        // assignFrom fails.
        copy->children = std::move(children);
        copy->actions = std::move(actions);
        copy->modifiers = std::move(modifiers);
        copy->logicBlocks = std::move(logicBlocks);
        // False sends snapshotOf to a full copy, which also replaces elements already updated by
        // earlier rounds of this loop.
        if (!taken)
            return false;
    }
    return true;
}

void SkinPreview::resizeEvent(QResizeEvent *event)
{
    WzDialog::resizeEvent(event);
    updateWindowTitle();
}

// Reports input that counts as a user gesture to the page without consuming it: after the switch,
// the event goes on to the base class.
bool SkinPreview::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Input reaches the view's child and not the view, so the filter is put on each child as it is
    // added. Children of those children are not followed.
    case QEvent::ChildAdded:
        if (watched == m_view)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_page->noteUserGesture();
        break;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        // These keys can activate a focused link or button; other keys are not reported as a
        // gesture.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_page->noteUserGesture();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return WzDialog::eventFilter(watched, event);
}

void SkinPreview::slotTimer()
{
    // If a call below were to run the event loop, the next tick could enter here; it is skipped
    // instead.
    if (m_inTimer)
        return;
    m_inTimer = true;
    // The worker may still be reading the last snapshot, which a moves-only update would change in
    // place. The outdated flag stays set meanwhile, so the edit is picked up by a later tick.
    if (m_filesOutdated && !m_snapshotInFlight) {
        // Cleared before the copy is taken, so that a change noted from here on starts another
        // round.
        m_filesOutdated = false;
        // The worker gets a copy of its own; the editor goes on changing the model meanwhile.
        if (const QSharedPointer<SkinModel2> model = m_model.toStrongRef()) {
            m_snapshotInFlight = true;
            emit signalUpdateFiles(snapshotOf(*model));
        }
    }
    // The state is polled, so a job that starts and ends between two ticks never brings up the
    // dialog.
    const bool running = m_progress->isRunning();
    if (m_progressDialog->isVisible() != running)
        m_progressDialog->setVisible(running);
    if (m_dialogProgress) {
        if (running)
            m_dialogProgress->assign(m_progress);
        // Cancelling goes the other way: the dialog's state overwrites the worker's here, even
        // while nothing runs, so a value set directly on m_progress lasts only until the next
        // tick.
        m_progress->setCanceled(m_dialogProgress->isCanceled());
    }
    m_inTimer = false;
}

void SkinPreview::reloadPage()
{
    if (!m_folder)
        return;
    // The rising number gives each load a base address of its own, so scripts and pictures cached
    // under the last one are not reused.
    const QUrl folderUrl = SkinPreviewSchemeHandler::generationUrl(++m_generation);
    // Full encoding leaves only ASCII, so the address passes through toLatin1() below unchanged.
    const QString base = QString::fromLatin1(folderUrl.toEncoded(QUrl::FullyEncoded));
    const QDir folder(m_folder->path());
    // The player has no Lottie renderer of its own: the page loads the library when the skin needs it.
    const QString lottie =
        // file-gate: the skin editor's private preview folder, which the program made and alone writes
        QFileInfo::exists(folder.absoluteFilePath(LottieScript))
            ? QStringLiteral("<script type=\"text/javascript\" src=\"%1/%2\"></script>\n").arg(base, LottieScript)
            : QString();
    // Plain script tags run in document order. The player and skin.js must come before the inline
    // script that creates their objects, and the container must already exist when that script
    // names it. The skin gets the base address with a trailing slash, in front of the file names
    // it asks for.
    const QString page = QStringLiteral("<html><head><title>Preview</title>\n"
                                        "<style>body {font-family: Arial, Helvetica, sans-serif; margin: 0; border: 0; "
                                        "overflow:hidden;}</style>\n"
                                        "</head>\n"
                                        "<body>\n")
                         + QStringLiteral("<script type=\"text/javascript\" src='%1/%2'>\n</script>\n")
                               .arg(base, SkinPreviewSchemeHandler::PlayerScript)
                         + lottie
                         + QStringLiteral("<script type=\"text/javascript\" src=\"%1/skin.js\">\n</script>\n").arg(base)
                         + QStringLiteral("<div id=\"container\" style=\"width:100%; height:100%;\">\n"
                                          "container element</div>\n"
                                          "<script type=\"text/javascript\">\n"
                                          "object=new rotavistaPlayer(\"container\");"
                                          "skin=new rotavistaSkin(object, \"%1/\");"
                                          "object.readConfigString(\"<vrobject></vrobject>\");"
                                          "</script>\n"
                                          "</body></html>\n")
                               .arg(base);
    qCDebug(lcSkinPreview) << QLatin1String("Preview path: ") + folder.absolutePath();
    // Replaced whole or not at all: a page cut short would show nothing.
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    WzSaveFile index(folder.absoluteFilePath(QStringLiteral("index.html")));
    // The chain stops at the first failure, so commit() is reached only after a complete write. A
    // failure is logged and the load still goes ahead.
    if (!index.open() || index.write(page.toLatin1()) < 0 || !index.commit())
        qCWarning(lcSkinPreview).noquote() << "The preview's page could not be written:" << index.errorString();
    // file-gate: the skin editor's private preview folder, which the program made and alone writes
    m_page->load(QUrl(base + QStringLiteral("/index.html")));
}
