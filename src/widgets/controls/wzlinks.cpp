#include "widgets/controls/wzlinks.h"

#include "base/wzsystemutils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QString linksText(const char *text)
{
    return QCoreApplication::translate("Links", text);
}

// What could not be opened and the address, with a button that copies it.
QString addressText(const QUrl &url, const QString &what, QString *address)
{
    // file-gate: shows a file or folder the user clicked in the file manager
    const bool folder = url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
    *address = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    QString text;
    if (folder)
        text = linksText("%1 could not be opened: the system has no file manager set up to show it.\n"
                         "Open this folder yourself:\n%2");
    else if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        text = linksText("%1 could not be opened: the system has no mail program set up for it.\n"
                         "Write to this address yourself:\n%2");
    else
        text = linksText("%1 could not be opened: the system has no web browser set up to show it.\n"
                         "Open this address in a browser:\n%2");
    return text.arg(what, *address);
}

// Runs later: the box shows once the desktop's opener has given up, and only if the window that
// asked is still there (or none asked). By then the user has gone on working: the box neither
// takes the keyboard nor blocks the window, and goes when its button is pressed.
std::function<void()> showLater(const QUrl &url, const QString &title, const QString &what, QWidget *parent)
{
    const QPointer<QWidget> asker(parent);
    const bool hadParent = parent != nullptr;
    return [url, title, what, asker, hadParent] {
        if (hadParent && !asker)
            return;
        QString address;
        auto *box =
            new QMessageBox(QMessageBox::Warning, title, addressText(url, what, &address), QMessageBox::Ok, asker);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setWindowModality(Qt::NonModal);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPushButton *copy = box->addButton(linksText("Copy Address"), QMessageBox::ActionRole);
        QObject::connect(box, &QMessageBox::buttonClicked, box, [copy, address](QAbstractButton *clicked) {
            if (clicked == copy)
                QGuiApplication::clipboard()->setText(address);
        });
        box->show();
    };
}

} // namespace

bool openExternalLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return false;
    return openOrShowAddress(url, linksText("Open Link"), linksText("The link"));
}

bool openExternalLink(const QString &link)
{
    return openExternalLink(QUrl(link, QUrl::TolerantMode));
}

bool openOrShowAddress(const QUrl &url, const QString &title, const QString &what, QWidget *parent)
{
    if (openOnDesktop(url, showLater(url, title, what, parent)))
        return true;
    showAddressToOpen(url, title, what, parent);
    return false;
}

void showAddressToOpen(const QUrl &url, const QString &title, const QString &what, QWidget *parent)
{
    QString address;
    QMessageBox box(QMessageBox::Warning, title, addressText(url, what, &address), QMessageBox::Ok, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *copy = box.addButton(linksText("Copy Address"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(address);
}

void revealOrShowPath(const QString &path, QWidget *parent)
{
    const QFileInfo info(path);
    // file-gate: shows a file or folder the user clicked in the file manager
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // file-gate: shows a file or folder the user clicked in the file manager
    const QUrl url = QUrl::fromLocalFile(folder);
    showInExplorer(path, showLater(url, linksText("Open Folder"), linksText("The folder"), parent));
}
