/*
 * Shows the first steps, the recent projects that still exist, and a short list of news read from
 * a web feed. DialogWelcome collects an HTML page in m_page: its constructor writes the head, the
 * parser adds items as data streams in, and slotReadFinished writes the end and hands the page to
 * m_newsDocument. DialogObjectWelcome lays out the window around that document and passes the
 * chosen step to the main window by slot name. The feed is fetched only when the stored news flag
 * is set or the offered link is clicked.
 */
#include "app/dialogwelcome.h"

#include "app/wzapplication.h"
#include "app/wzapplog.h"
#include "app/wzrecentfiletitles.h"
#include "app/wzwebsites.h"
#include "base/wzreplycap.h"
#include "base/wzrichtext.h"
#include "image/widgets/wzhidpipixmap.h"
#include "image/wzbuiltinpicture.h"
#include "widgets/controls/wzdarktheme.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/wzscreenfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QSysInfo>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString welcomeKey = QStringLiteral("General/welcomescreen");
constexpr qsizetype shownRecentProjects = 5;
// Set once the user asked for the news: later dialogs fetch them at once.
const QString newsKey = QStringLiteral("General/welcomenews");
const QUrl loadNewsLink(QStringLiteral("rotavista:news"));

// A QDialog makes its push buttons auto-default, so Enter could start one of these steps by
// accident; both default flags are turned off here. The blank before the label keeps it apart from
// the icon.
QPushButton *firstStepButton(const QString &label, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(WzBuiltIn::icon(icon), QStringLiteral(" %1").arg(label), parent);
    QFont font = button->font();
    font.setPointSize(13);
    button->setFont(font);
    button->setIconSize(QSize(48, 48));
    setFlatShowingFocus(button);
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void addLeftAligned(QVBoxLayout *column, QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->addWidget(widget);
    row->addStretch();
    column->addLayout(row);
}

} // namespace

DialogWelcome::DialogWelcome(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint)
{
    // The colours are read from the palette once, so the page keeps them if the theme changes
    // later. The body stays open in m_page until slotReadFinished closes it.
    const bool dark = darkThemeEnabled();
    const QPalette palette = this->palette();
    m_page << QStringLiteral("<html><head><title>Tallowmere News</title>\n")
           << QStringLiteral(
                  "<style>body {font-family: Arial, Helvetica, sans-serif; margin: 0; border: 0; background-color:")
           << palette.color(QPalette::Window).name() << QStringLiteral("} a:link {color: ")
           << palette.color(QPalette::Link).name()
           << QStringLiteral("; text-decoration: none;} a:hover {text-decoration: underline;} small {color: ")
           << (dark ? QStringLiteral("white") : QStringLiteral("black")) << QStringLiteral("}; </style>\n")
           << QStringLiteral("</head>\n") << QStringLiteral("<body>\n");
    // The news page names no picture, and loads none whatever a feed says.
    m_newsDocument = new WzRichText::Document(this);
    QFont font = QApplication::font();
    font.setPointSize(12);
    m_newsDocument->setDefaultFont(font);
}

DialogWelcome::~DialogWelcome() = default;

// Replaces the document's content but leaves m_page alone, so a later loadNews still continues
// from the head written by the constructor.
void DialogWelcome::showNewsOffer()
{
    const QString host = WzWebSites::newsFeed().host().toHtmlEscaped();
    // rich-text: the program's own link, in a document that loads nothing
    m_newsDocument->setHtml(QStringLiteral("<html><body><a href=\"%1\">%2</a></body></html>")
                                .arg(loadNewsLink.toString(), tr("Show the news from %1").arg(host)));
}

void DialogWelcome::loadNews()
{
    // m_network doubles as the mark that loading has begun: a second call returns at once, so the
    // page is not filled or closed twice.
    if (m_network)
        return;
    QSettings().setValue(newsKey, true);
    m_network = new QNetworkAccessManager(this);
    const QUrl feed = WzWebSites::newsFeed();
    // No reply exists on this path, so no finished signal will come; slotReadFinished is called by
    // hand to close the page and display the failure text.
    if (!WzWebSites::isFetchable(feed)) {
        qCDebug(lcApp) << "News feed refused, it is not an https address:" << feed.toString();
        showNewsFailure(tr("The address %1 is no https address.").arg(feed.toString()));
        slotReadFinished();
        return;
    }
    QNetworkRequest request(feed);
    // A redirect from https to plain http is refused and ends as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const QString agent =
        WzApplication::instance() ? WzApplication::instance()->userAgent() : QCoreApplication::applicationName();
    request.setRawHeader("User-Agent", (agent + QLatin1Char(' ') + QSysInfo::prettyProductName()).toLatin1());
    // file-gate: the program's news feed at its fixed https address, no document names it
    m_reply = m_network->get(request);
    WzReplyCap::limit(m_reply, NewsFeedReplyBounds);
    // The signals arrive from the event loop, so connecting after get loses none. On a failure
    // errorOccurred comes before finished, which lets showNewsFailure add its text before the page
    // is closed.
    connect(m_reply, &QNetworkReply::readyRead, this, &DialogWelcome::slotReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &DialogWelcome::slotReadFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &DialogWelcome::slotError);
    connect(m_reply, &QNetworkReply::sslErrors, this, &DialogWelcome::slotSslErrors);
}

void DialogWelcome::slotReadyRead()
{
    if (!m_reply)
        return;
    // Bounded: a reply within its WzReplyCap cap, walked as it streams in; nothing of it is kept.
    m_xml.addData(WzReplyCap::read(m_reply));
    parseNewsFeed();
}

// Runs once for each chunk of data. When a chunk is used up the reader reports a premature end and
// the loop stops; the next addData lets it go on from there. The element name and the texts are
// members for this reason: an item whose title came in one chunk and whose link comes in the next
// is still put together.
void DialogWelcome::parseNewsFeed()
{
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) {
            // The name stays set after the end tag, so a line break after a closing title tag
            // still counts as title text. The whitespace test below keeps it from replacing the
            // title already read.
            m_currentElement = m_xml.name().toString();
        } else if (m_xml.isEndElement() && m_xml.name() == QLatin1String("item")) {
            // Items are written while the count is 0, 1 or 2; later ones are parsed and counted
            // but add nothing.
            if (m_newsCount < 3) {
                // Everything here comes from the feed: escaped, so it can only be text and a link.
                const QUrl link(m_link.trimmed());
                // For a date written as "Ddd, dd Mon yyyy hh:mm:ss" the first 16 characters end
                // after the year, which drops the time.
                m_page << QStringLiteral("<a href=\"") << QString::fromUtf8(link.toEncoded()).toHtmlEscaped()
                       << QStringLiteral("\">") << m_title.toHtmlEscaped() << QStringLiteral("</a><br><small>")
                       << m_pubDate.left(16).toHtmlEscaped() << QStringLiteral("<br><br></small>");
            }
            ++m_newsCount;
            // Cleared so that an item without a link or date does not show those of the item
            // before it.
            m_title.clear();
            m_link.clear();
            m_pubDate.clear();
        } else if (m_xml.isCharacters() && !m_xml.isWhitespace()) {
            if (m_currentElement == QLatin1String("title"))
                m_title = m_xml.text().toString();
            else if (m_currentElement == QLatin1String("link"))
                m_link = m_xml.text().toString();
            else if (m_currentElement == QLatin1String("pubDate"))
                m_pubDate = m_xml.text().toString();
        }
    }
    // A premature end is normal between two chunks and is not logged.
    if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        qCDebug(lcApp) << "XML ERROR:" << m_xml.lineNumber() << ": " << m_xml.errorString();
}

void DialogWelcome::slotError(QNetworkReply::NetworkError error)
{
    qCDebug(lcApp) << error;
    showNewsFailure(m_reply ? m_reply->errorString() : QString());
}

// Adds to m_page only; nothing is visible until slotReadFinished passes the page on. Items parsed
// before the failure stay above this text, and an empty reason leaves just the heading.
void DialogWelcome::showNewsFailure(const QString &reason)
{
    m_page << QStringLiteral("<h4>%1</h4>").arg(tr("The news could not be loaded"));
    if (!reason.isEmpty())
        m_page << QStringLiteral("<p><small>%1</small></p>").arg(reason.toHtmlEscaped());
}

// The errors are logged but not ignored: without a call to ignoreSslErrors Qt gives up the
// connection, and the failure then reaches slotError.
void DialogWelcome::slotSslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors)
        qCDebug(lcApp) << error.errorString();
}

void DialogWelcome::slotReadFinished()
{
    QUrl blog = WzWebSites::site();
    blog.setPath(blog.path() + QStringLiteral("/blog"));
    // Both values go into one arg call, which fills the markers in a single pass, so a sequence
    // such as %20 in the encoded address is not mistaken for a marker.
    m_page << QStringLiteral("<a href=\"%1\"><small>&lt;%2&gt;</small></a>")
                  .arg(QString::fromUtf8(blog.toEncoded()).toHtmlEscaped(), tr("more"))
           << QStringLiteral("</body></html>");
    // rich-text: the program's own news page around the feed's texts, escaped, in a document that loads nothing
    m_newsDocument->setHtml(pageHtml());
}

void DialogWelcome::linkClicked(const QUrl &url)
{
    if (url == loadNewsLink)
        loadNews();
    else
        WzWebSites::openInBrowser(url);
}

QFrame *DialogWelcome::createButtonBar()
{
    m_buttonBar = new QFrame(this);
    m_buttonBar->setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(m_buttonBar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_showOnStartup = new QCheckBox(tr("Show on startup"), m_buttonBar);
    m_showOnStartup->setChecked(true);
    layout->addWidget(m_showOnStartup);
    layout->addStretch();
    auto *close = new QPushButton(tr("Close"), m_buttonBar);
    // accept is virtual, so in DialogObjectWelcome this button runs the override that stores the
    // check box.
    connect(close, &QPushButton::clicked, this, &DialogWelcome::accept);
    layout->addWidget(close);
    return m_buttonBar;
}

void DialogWelcome::accept()
{
    QDialog::accept();
}

void DialogWelcome::reject()
{
    QDialog::reject();
}

void DialogWelcome::showGettingStarted()
{
    // Blanks and dots become underscores: a version "4.0 beta" gives "4_0_beta", and the path ends
    // in "/tutorial/4/4_0_beta".
    QString version = QCoreApplication::applicationVersion();
    version.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
    QUrl tutorial = WzWebSites::site();
    tutorial.setPath(tutorial.path() + QStringLiteral("/tutorial/%1/%2").arg(4).arg(version));
    WzWebSites::openInBrowser(tutorial);
}

void DialogWelcome::showDocumentation()
{
    if (WzApplication::instance())
        WzApplication::instance()->showHelp(this);
}

DialogObjectWelcome::DialogObjectWelcome(QWidget *mainWindow)
    : DialogWelcome(mainWindow)
    , m_mainWindow(mainWindow)
{
    setWindowTitle(tr("Welcome to Rotavista"));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    // The window follows the layout's size hint and cannot be resized by hand. showEvent relies on
    // this: hiding the header makes the dialog shorter by itself.
    main->setSizeConstraint(QLayout::SetFixedSize);

    m_header = new QLabel(this);
    m_header->setPixmap(
        hiDpiPixmap(this, QStringLiteral(":/images/WelcomeHeader.png"), QSize(750, 188), Qt::IgnoreAspectRatio));
    m_header->setFixedSize(750, 188);
    main->addWidget(m_header);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 2, 20, 20);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;

    auto *newButton = firstStepButton(tr("New Project"), QStringLiteral(":/images/filenew.png"), this);
    auto *openButton = firstStepButton(tr("Open Project"), QStringLiteral(":/images/project_open.png"), this);
    auto *startedButton = firstStepButton(tr("Getting Started"), QStringLiteral(":/images/GettingStarted.png"), this);
    auto *docButton = firstStepButton(tr("Documentation"), QStringLiteral(":/images/Documentation.png"), this);
    newButton->setObjectName(QStringLiteral("newProject"));
    openButton->setObjectName(QStringLiteral("openProject"));
    connect(newButton, &QPushButton::clicked, this, &DialogObjectWelcome::newProject);
    connect(openButton, &QPushButton::clicked, this, &DialogObjectWelcome::openProject);
    connect(startedButton, &QPushButton::clicked, this, &DialogWelcome::showGettingStarted);
    connect(docButton, &QPushButton::clicked, this, &DialogWelcome::showDocumentation);
    addLeftAligned(left, newButton);
    addLeftAligned(left, openButton);

    auto *recentBox = new QGroupBox(tr("Recent Projects"), this);
    auto *recentLayout = new QVBoxLayout(recentBox);
    m_recentList = new QListWidget(recentBox);
    m_recentList->setMaximumHeight(160);
    m_recentList->setSpacing(5);
    // Files that are gone do not use up a place. With seven entries of which the second is
    // missing, the first, third, fourth, fifth and sixth are listed.
    QStringList shown;
    const QStringList recent = QSettings().value(QStringLiteral("General/recentfiles")).toStringList();
    for (const QString &path : recent) {
        if (shown.size() == shownRecentProjects)
            break;
        // file-gate: the user's recent projects, only asked whether they are still there; nothing is read
        if (QFileInfo::exists(path))
            shown.append(path);
    }
    const QStringList titles = recentFileTitles(shown);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto *item = new QListWidgetItem(titles.at(i), m_recentList);
        // The status tip carries the full path to openRecentProject, so changing it changes what
        // gets opened.
        item->setStatusTip(shown.at(i));
        item->setToolTip(QDir::toNativeSeparators(shown.at(i)));
    }
    connect(m_recentList, &QListWidget::itemClicked, this, &DialogObjectWelcome::openRecentProject);
    recentLayout->addWidget(m_recentList);
    left->addWidget(recentBox);

    addLeftAligned(right, startedButton);
    addLeftAligned(right, docButton);
    auto *newsBox = new QGroupBox(tr("Tallowmere News"), this);
    auto *newsLayout = new QVBoxLayout(newsBox);
    auto *scroll = new QScrollArea(newsBox);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_newsBrowser = new QTextBrowser(scroll);
    // Links go through linkClicked, which hands only web addresses to the browser.
    m_newsBrowser->setOpenLinks(false);
    m_newsBrowser->setOpenExternalLinks(false);
    m_newsBrowser->setDocument(m_newsDocument);
    connect(m_newsBrowser, &QTextBrowser::anchorClicked, this, &DialogWelcome::linkClicked);
    scroll->setWidget(m_newsBrowser);
    newsLayout->addWidget(scroll);
    right->addWidget(newsBox);
    right->addStretch();

    columns->addLayout(left);
    columns->addLayout(right, 1);
    content->addLayout(columns);
    content->addWidget(createButtonBar());
    main->addLayout(content);

    // The news come from the network: only once the user asked for them.
    if (QSettings().value(newsKey, false).toBool())
        loadNews();
    else
        showNewsOffer();
}

void DialogObjectWelcome::showEvent(QShowEvent *event)
{
    // On a screen too low for the whole dialog (a small one, or one at a large scale), the
    // header picture gives way: the steps, the news and Close stay in sight.
    if (!event->spontaneous()) {
        // The header is shown again first so that the full height is measured even if an earlier
        // show hid it, and the layout is activated to bring height() up to date. If the dialog
        // needs 700 pixels and the screen offers 600, hiding the 188-pixel header brings it to 512
        // or less.
        m_header->show();
        layout()->activate();
        m_header->setVisible(height() <= roomOnScreen(this).height());
        layout()->activate();
    }
    DialogWelcome::showEvent(event);
    fitToAvailableScreen(this);
}

void DialogObjectWelcome::accept()
{
    // Stored here and not in reject, so leaving with Escape keeps the setting as it was.
    if (m_showOnStartup)
        QSettings().setValue(welcomeKey, m_showOnStartup->isChecked());
    QDialog::accept();
}

void DialogObjectWelcome::reject()
{
    QDialog::reject();
}

void DialogObjectWelcome::newProject()
{
    // Hidden first so that this window does not cover what the main window opens. The slot is
    // called by name, so renaming it there breaks this call at run time, not at build time.
    hide();
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow, "addImages");
    accept();
}

void DialogObjectWelcome::openProject()
{
    hide();
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow, "openFile");
    accept();
}

void DialogObjectWelcome::openRecentProject(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString path = item->statusTip();
    // Blocks a second click while the project is being opened.
    setEnabled(false);
    // invokeMethod returns false when the main window has no such slot, and openFileBySuffix is
    // then tried. The result does not tell whether the project could be loaded.
    if (m_mainWindow
        && !QMetaObject::invokeMethod(m_mainWindow, "openProjectFile", Q_ARG(QString, path), Q_ARG(bool, false)))
        QMetaObject::invokeMethod(m_mainWindow, "openFileBySuffix", Q_ARG(QString, path), Q_ARG(bool, false));
    accept();
}
