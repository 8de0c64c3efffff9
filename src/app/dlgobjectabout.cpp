/*
 * Builds a two-tab window with the program's version data and contacts on one tab and its legal
 * notices on the other. aboutText puts the first page together as HTML from the application
 * object, the layout direction and the current language, while legalText shortens a page read from
 * the program's resources. Links in both labels go through openExternalLink.
 */
#include "app/dlgobjectabout.h"

#include "app/wzapplication.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString webSite = QStringLiteral("https://www.tallowmere.com");
const QString supportMail = QStringLiteral("support@tallowmere.com");

} // namespace

DlgObjectAbout::DlgObjectAbout(QWidget *parent)
    : QDialog(parent)
{
    m_about = new QLabel;
    // The program's own markup, its links included; what it quotes (versions, the translator's
    // credit) is the program's too.
    WzRichTextGuard::markOwnRichText(m_about);
    m_about->setMargin(10);
    // Links leave through the one road to the desktop, as every link of the program does.
    connect(m_about, &QLabel::linkActivated, this, [](const QString &link) { openExternalLink(link); });
    m_about->setAutoFillBackground(false);
    m_about->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                     | Qt::LinksAccessibleByKeyboard);
    // The keyboard is asked at this moment, so Shift has to be down while the dialog is being
    // built; pressing it later changes nothing.
    m_about->setText(aboutText(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier));

    m_legal = new QLabel;
    m_legal->setBackgroundRole(QPalette::Base);
    m_legal->setAutoFillBackground(true);
    WzRichTextGuard::markOwnRichText(m_legal);
    connect(m_legal, &QLabel::linkActivated, this, [](const QString &link) { openExternalLink(link); });
    m_legal->setMargin(10);
    // The lines wrap at the tab's width; only a long text scrolls, and only downwards.
    m_legal->setWordWrap(true);
    // If the resource cannot be opened the label stays empty and the tab is still added.
    QFile legal(QStringLiteral(":/resources/legal.html"));
    if (legal.open(QIODevice::ReadOnly))
        m_legal->setText(legalText(QString::fromUtf8(legal.readAll())));
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_legal);
    // Gives the label the width of the viewport. Without it the word wrap would not follow the
    // tab's width, and with the horizontal bar off the ends of lines could be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *tabs = new QTabWidget;
    tabs->addTab(m_about, tr("About"));
    tabs->addTab(scroll, tr("Legal"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton *aboutQtButton = buttons->addButton(tr("About Qt"), QDialogButtonBox::ActionRole);
    connect(aboutQtButton, &QPushButton::clicked, this, &DlgObjectAbout::aboutQt);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(buttons, 0);
    setWindowTitle(tr("About %1").arg(QStringLiteral("Rotavista")));
}

QString DlgObjectAbout::legalText(const QString &html)
{
    // indexOf gives -1 without a marker, and the whole text is kept. With "abc" before the marker
    // it gives 3, and "abc" remains. A marker at position 0 also keeps the whole text, so the
    // result is not emptied.
    const qsizetype marker = html.indexOf(QLatin1String("<!-- MACAPPSTORE -->"));
    return marker > 0 ? html.left(marker) : html;
}

QString DlgObjectAbout::aboutText(bool withCommit) const
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // U+202D forces left-to-right order. In a right-to-left layout it keeps the build number,
    // slash and Qt version in the order they are written.
    const QString ltr = rightToLeft ? QStringLiteral("\u202D") : QString();
    const WzApplication *app = WzApplication::instance();
    // Without an application object the build number and revision stay empty, and the page is
    // still built.
    const QString buildNumber = app ? app->buildNumber() : QString();
    const QString revisionId = app ? app->revisionId() : QString();

    QString text = QStringLiteral("<h1>Rotavista</h1><br>");
    text += QStringLiteral("<b>") + tr("Object Movie Creator") + QStringLiteral("</b><br>");
    text += tr("Version %1").arg(QStringLiteral("4.0beta")) + QLatin1Char(' ') + tr("64bit") + QStringLiteral("<br>");
    // The Qt in use, which may be newer than the one the program was built with.
    text += tr("Revision") + QStringLiteral("&nbsp;") + ltr + buildNumber + QLatin1Char('/')
            + QString::fromLatin1(qVersion()) + QStringLiteral("<br>");
    if (withCommit)
        text += tr("Commit:") + QStringLiteral("&nbsp;") + ltr + revisionId + QStringLiteral("<br>");
    // Date and time are those of compiling this source file. The compiler pads a one-digit day
    // with a second blank, which HTML would collapse, so blanks become non-breaking ones; the
    // replacement covers this line only, as it would damage tags with attributes.
    text += QStringLiteral("Build date: %1, %2<br>")
                .arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__))
                .replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));

    // The callers pass label and value in the same order for both patterns; the marker numbers
    // alone put the value first for right-to-left layouts.
    const QString rowPattern = rightToLeft ? QStringLiteral("<tr><td>%2</td><td>%1</td></tr>")
                                           : QStringLiteral("<tr><td>%1</td><td>%2</td></tr>");
    text += QStringLiteral("<table>");
    text += rowPattern.arg(tr("Web:"), QStringLiteral("<a href=\"%1\">%1</a>").arg(webSite));
    text += rowPattern.arg(tr("email:"), QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(supportMail));
    text += QStringLiteral("</table>");

    //: Put your name and link here. This will appear in the 'About' dialog
    const QString credit = QCoreApplication::translate(
        "CurrentLanguage", "Translation by <a href=\"https://www.tallowmere.com/translations\">Your Name</a>.");
    // The credit needs a language other than English and a text in which the translator replaced
    // "Your Name". With "de" and an untranslated entry, the line is left out.
    const QString language = WzApplication::currentLanguage();
    if (!language.isEmpty() && language != QLatin1String("en") && !credit.contains(QLatin1String("Your Name")))
        text += QStringLiteral("<p style='white-space:pre'>") + credit + QStringLiteral("</p>");

    return QStringLiteral(
               "<table height=\"100%\" width=\"100%\"><tr><td align=\"center\"><img "
               "src=\":/images/rotavista_icon_512.png\" hspace=\"20\" width=\"256\" height=\"256\"></td><td>")
           + text + QStringLiteral("</td></tr></table>");
}

void DlgObjectAbout::aboutQt()
{
    // With an empty title Qt uses its own default title for the box.
    QMessageBox::aboutQt(this, QString());
}
