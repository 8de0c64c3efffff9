#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// Answers the modal windows that open while it lives, so a test can press buttons that show a
// message box or a dialog: message boxes get the given button and their texts and detailed
// texts are recorded; other dialogs go to the handler (rejected when there is none). With
// pressReturn a message box gets the Return key: its default button answers, as for a user who
// presses Return.
class ModalAnswerer : public QObject
{
public:
    static constexpr QMessageBox::StandardButton pressReturn = QMessageBox::NoButton;

    explicit ModalAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok,
                           std::function<void(QDialog *)> dialogHandler = {})
        : m_button(button)
        , m_dialogHandler(std::move(dialogHandler))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::answer);
        m_timer.start(10);
    }

    QStringList texts;
    QStringList details;
    // The window titles of the message boxes and the widths they were shown at.
    QStringList titles;
    QList<int> widths;
    int dialogs = 0;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A job's progress window is no question: closing it would cancel the job.
        if (!modal || modal == m_last || modal->inherits("WzProgressDialog"))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_last = modal;
            texts << box->text();
            details << box->detailedText();
            titles << box->windowTitle();
            widths << box->width();
            if (m_button == pressReturn)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(m_button)->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            m_last = modal;
            ++dialogs;
            if (m_dialogHandler)
                m_dialogHandler(dialog);
            else
                dialog->reject();
        }
    }

    QMessageBox::StandardButton m_button;
    std::function<void(QDialog *)> m_dialogHandler;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
