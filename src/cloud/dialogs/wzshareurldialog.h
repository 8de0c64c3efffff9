#pragma once
// The public address of a hosted project in three forms to pass on: the link, an embed code and a
// QR code. Each copy button puts its form on the clipboard and closes the dialog; the QR code can
// also be saved as an image.
#include <QDialog>
#include <QIcon>
#include <QImage>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class WzShareUrlDialog : public QDialog
{
    Q_OBJECT
public:
    WzShareUrlDialog(QWidget *parent, const QString &link, bool readOnly);
    // Runs the dialog modally; it deletes itself when closed.
    static void showModal(QWidget *parent, const QString &link, bool readOnly);

    // "<iframe src='…' …>" for a web link, the address encoded and escaped for the attribute;
    // empty for anything that is no http or https address.
    static QString embedCode(const QString &link);
    // The QR image with every module a 16 × 16 block, as copied and saved.
    QImage exportImage() const;

    QLineEdit *linkField() const { return m_link; }
    QPlainTextEdit *embedField() const { return m_embed; }
    QLabel *qrLabel() const { return m_qrLabel; }
    QImage qrImage() const { return m_qr; }

public slots:
    void urlEdited(const QString &text);
    void copyUrl();
    void copyIframeCode();
    void copyQrCode();
    void saveQrCode();
    // Saves the export image; false (after telling the user) when the file could not be written.
    bool saveQrCodeAs(const QString &fileName);

private:
    QPushButton *iconButton(const QIcon &icon, const QString &toolTip);

    QLineEdit *m_link = nullptr;
    QPlainTextEdit *m_embed = nullptr;
    QLabel *m_qrLabel = nullptr;
    QImage m_qr;
};
