#pragma once

// Small editing widgets of the property panel's rows.

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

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

// Captures one key as a keyboard shortcut: its key code (-1 for none) and display text.
class KeycodeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KeycodeLineEdit(QWidget *parent = nullptr);
    int keyCode() const { return m_keyCode; }
    void setKey(int code, const QString &text, bool emitEdited);
signals:
    void keyEdited();
protected:
    void keyPressEvent(QKeyEvent *event) override;
private:
    int m_keyCode = -1;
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
