#pragma once

#include "capture/turntable/wzturntablesequence.h"
#include "support/filedialogchoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Answers what opens over the window while it lives: the capture dock's question about an unsaved
// project with the button of that text, a folder dialog with folder, and any other message box
// with Return, as a user who takes its default.
class CaptureFolderAnswers : public QObject
{
public:
    CaptureFolderAnswers(const QString &button, const QString &folder)
        : m_button(button)
        , m_folder(folder)
    {
        connect(&m_timer, &QTimer::timeout, this, &CaptureFolderAnswers::answer);
        m_timer.start(10);
    }

    QStringList questions;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            questions << box->text();
            const QList<QAbstractButton *> buttons = box->buttons();
            const auto named = std::find_if(buttons.cbegin(), buttons.cend(), [this](const QAbstractButton *button) {
                return button->text() == m_button;
            });
            if (named != buttons.cend())
                (*named)->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            chooseInFileDialog(dialog, m_folder);
            static_cast<QDialog *>(dialog)->accept();
        }
    }

    QString m_button;
    QString m_folder;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// The capture settings of a user without a camera: the manual table, shots taken by hand and
// copied from the watched folder, no pause before each.
inline void useWatchedFolderWithoutCamera()
{
    QSettings settings;
    settings.setValue(QStringLiteral("General/turntable/dir"), QStringLiteral(RTV_SOURCE_DIR "/resources/turntables"));
    settings.setValue(QStringLiteral("capture/triggermode"), WzTurntableSequence::TriggerByHand);
    settings.setValue(QStringLiteral("capture/downloadmode"), WzTurntableSequence::DownloadFromFolder);
    settings.setValue(QStringLiteral("capture/foldermode"), WzTurntableSequence::CopyToCaptureFolder);
    settings.setValue(QStringLiteral("capture/pretriggerdelay"), 0);
}
