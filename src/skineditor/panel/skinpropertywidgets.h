#pragma once

// Small editing widgets of the property panel's rows.

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

// A row label that resets its property on a double click.
class ResetLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ResetLabel(const QString &text, QWidget *parent = nullptr);
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// Captures one key press as a keyboard shortcut: every key is taken (Tab and Backspace
// too), so the field is cleared by the panel, not from the keyboard. The key text is the
// browser's name of the key where it has one, else the text the key produced.
class KeycodeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int SelectDelayMs = 200;
    explicit KeycodeLineEdit(QWidget *parent = nullptr);
    int keyCode() const { return m_keyCode; }
    QString keyText() const { return m_keyText; }
    void setKey(int code, const QString &text, bool emitEdited);
signals:
    void keyEdited();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int m_keyCode = -1;
    QString m_keyText;
    QTimer *m_selectTimer;
};

// The thumbnail of an image row; every image set into it is reported, since setting one
// is how the panel commits a chosen picture.
class ImageLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int Height = 24;
    explicit ImageLabel(QWidget *parent = nullptr);
    void setImage(const QPixmap &pixmap, bool emitChanged = true);
signals:
    void signalImageChanged();
};

// A line edit that takes a dropped address: the picture of dropped HTML, else the first URL.
class UrlDropLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UrlDropLineEdit(QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The address a drop onto an address field carries: the src of an HTML picture, else the
// first URL; empty when there is none.
QString droppedAddress(const class QMimeData *mime);
