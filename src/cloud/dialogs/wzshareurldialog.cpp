/*
 * Derives the embed code and the QR code from the address in the link field and hands out one of
 * the three. urlEdited() refreshes both, run by typing and once by the constructor. m_qr keeps the
 * code at its original small size; the picture shown and the one copied or saved are both scaled
 * from it, not from one another. Saving goes from saveQrCode(), which asks for a name, to
 * saveQrCodeAs(), which writes the file.
 */
#include "cloud/dialogs/wzshareurldialog.h"

#include "base/wzsystemutils.h"
#include "image/wzbuiltinpicture.h"
#include "image/wzimageutils.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr int shareButtonIconSize = 20;
constexpr int shownQrSize = 250;
constexpr int exportScale = 16;

// The picture in the colour of the buttons' text: drawn black, it would vanish on the dark theme.
QIcon textColouredIcon(const QString &path, const QColor &colour)
{
    QPixmap pixmap = WzBuiltIn::pixmap(path);
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha of the picture and takes the colour of the fill, so the shape and
    // its soft edges stay.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

WzShareUrlDialog::WzShareUrlDialog(QWidget *parent, const QString &link, bool readOnly)
    : QDialog(parent)
{
    auto *grid = new QGridLayout(this);
    m_link = new QLineEdit;
    m_link->setReadOnly(readOnly);
    m_embed = new QPlainTextEdit;
    m_embed->setReadOnly(true);
    m_qrLabel = new QLabel;
    m_qrLabel->setMargin(m_embed->contentsMargins().left());
    const QIcon copyIcon = textColouredIcon(QStringLiteral(":/images/copy.png"), palette().color(QPalette::ButtonText));
    const QString copyTip = tr("Copy to Clipboard");
    QPushButton *copyLink = iconButton(copyIcon, copyTip);
    QPushButton *copyEmbed = iconButton(copyIcon, copyTip);
    QPushButton *copyQr = iconButton(copyIcon, copyTip);
    QPushButton *save = iconButton(QIcon(QStringLiteral(":/images/filesave.png")), tr("Save as Image"));
    m_link->setFixedHeight(copyLink->sizeHint().height());

    grid->addWidget(new QLabel(tr("Project Link:")), 0, 0);
    grid->addWidget(m_link, 0, 1);
    grid->addWidget(copyLink, 0, 2);
    grid->addWidget(new QLabel(tr("Embed:")), 1, 0, Qt::AlignTop);
    grid->addWidget(m_embed, 1, 1);
    grid->addWidget(copyEmbed, 1, 2, Qt::AlignTop);
    grid->addWidget(new QLabel(tr("QR Code:")), 2, 0, Qt::AlignTop);
    grid->addWidget(m_qrLabel, 2, 1);
    grid->addWidget(copyQr, 2, 2, Qt::AlignTop);
    grid->addWidget(save, 2, 3, Qt::AlignTop);

    connect(m_link, &QLineEdit::textEdited, this, &WzShareUrlDialog::urlEdited);
    connect(copyLink, &QPushButton::clicked, this, &WzShareUrlDialog::copyUrl);
    connect(copyEmbed, &QPushButton::clicked, this, &WzShareUrlDialog::copyIframeCode);
    connect(copyQr, &QPushButton::clicked, this, &WzShareUrlDialog::copyQrCode);
    connect(save, &QPushButton::clicked, this, &WzShareUrlDialog::saveQrCode);
    if (!link.isEmpty()) {
        // setText() does not emit textEdited, so the two codes have to be made by an explicit
        // call. With an empty link both stay blank until something is typed.
        m_link->setText(link);
        urlEdited(link);
    }
    setWindowTitle(tr("Share"));
}

void WzShareUrlDialog::showModal(QWidget *parent, const QString &link, bool readOnly)
{
    auto *dialog = new WzShareUrlDialog(parent, link, readOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is deleted by the time exec() returns; the pointer must not be used after this.
    dialog->exec();
}

QPushButton *WzShareUrlDialog::iconButton(const QIcon &icon, const QString &toolTip)
{
    auto *button = new QPushButton;
    button->setIcon(icon);
    button->setIconSize(QSize(shareButtonIconSize, shareButtonIconSize));
    button->setToolTip(toolTip);
    // Push buttons in a dialog are auto-default, so Enter in the link field would otherwise press
    // one of them, copy and close the dialog.
    button->setAutoDefault(false);
    return button;
}

QString WzShareUrlDialog::embedCode(const QString &link)
{
    // Pasted into someone's page: only a web address, and one that cannot end the attribute or
    // the element it stands in. A "javascript:" frame would run in the page that embeds it.
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    // An address without a scheme, such as a bare host name, ends here too, since QUrl reads it as
    // a path without a host.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QString();
    // toEncoded() gives plain ASCII, so fromLatin1() loses nothing. toHtmlEscaped() leaves the
    // single quote alone, and that is the one that would end this attribute.
    const QString source =
        QString::fromLatin1(url.toEncoded()).toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return QStringLiteral(
               "<iframe src='%1' frameborder='0' width='640' height='480' allow='accelerometer; magnetometer; "
               "gyroscope; fullscreen; autoplay; clipboard-write; encrypted-media; xr-spatial-tracking; "
               "gamepad;' allowfullscreen></iframe>")
        .arg(source);
}

// The embed code is made from the field, the QR code from the argument, so callers pass the
// field's own text. The QR code takes the text as it is, also one that embedCode() turns down.
void WzShareUrlDialog::urlEdited(const QString &text)
{
    m_embed->setPlainText(embedCode(m_link->text()));
    try {
        m_qr = qrCodeImage(text);
    } catch (const std::length_error &) {
        // Longer than the largest QR code holds: no code rather than a wrong one.
        m_qr = QImage();
    }
    if (m_qr.isNull()) {
        m_qrLabel->setPixmap(QPixmap());
        m_qrLabel->setText(tr("The link is too long for a QR code."));
        return;
    }
    // Fast transformation does not blend, so the modules keep hard edges. 250 is seldom a multiple
    // of the code's width: at 29 pixels, modules come out 8 or 9 wide. exportImage() avoids this
    // with a whole factor, 29 giving 464.
    m_qrLabel->setPixmap(
        QPixmap::fromImage(m_qr.scaled(shownQrSize, shownQrSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

QImage WzShareUrlDialog::exportImage() const
{
    if (m_qr.isNull())
        return QImage();
    return m_qr.scaled(m_qr.width() * exportScale, m_qr.height() * exportScale, Qt::IgnoreAspectRatio,
                       Qt::FastTransformation);
}

void WzShareUrlDialog::copyUrl()
{
    QGuiApplication::clipboard()->setText(m_link->text());
    close();
}

void WzShareUrlDialog::copyIframeCode()
{
    QGuiApplication::clipboard()->setText(embedCode(m_link->text()));
    close();
}

void WzShareUrlDialog::copyQrCode()
{
    QGuiApplication::clipboard()->setImage(exportImage());
    close();
}

void WzShareUrlDialog::saveQrCode()
{
    const QString proposed = QDir(userFolder(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("qrcode.png"));
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save File"), proposed, tr("Images (*.png *.jpg *.tif)"));
    if (!fileName.isEmpty() && saveQrCodeAs(fileName))
        close();
}

bool WzShareUrlDialog::saveQrCodeAs(const QString &fileName)
{
    // Encoded in memory, in the format the name asks for, then written whole: a failed write
    // leaves the user's file as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    // "code.JPG" is written as jpg and a name without a suffix as png, with the name left as it
    // is. A suffix the writer does not know makes write() fail below, before the user's file is
    // touched.
    QImageWriter writer(&buffer, format.isEmpty() ? QByteArrayLiteral("png") : format);
    QString reason;
    // Whichever step fails leaves its text in reason for the message below. Without a QR code the
    // image is null, which the writer refuses as well.
    if (!writer.write(exportImage()))
        reason = writer.errorString();
    // file-gate: a file or folder the user chose in a dialog, dropped or named on the command line, not one a document
    // names
    else if (writeChosenFile(fileName, bytes, &reason))
        return true;
    // The dialog stays open, so the user can choose another place.
    QMessageBox::warning(
        this, tr("Save as Image"),
        tr("The QR code could not be saved as '%1': %2").arg(QDir::toNativeSeparators(fileName), reason));
    return false;
}
