#pragma once

// What the main window tests share: a project host that records warnings and answers the
// save dialog, small image files, and a main() that builds the application on a fresh home.
#include "app/rotavistaapplication.h"
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzprojecthost.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

// In a namespace of its own: the tests of one folder share a program, where the project tests'
// recording host (projecttestsupport.h) has the same name.
namespace MainWindowTesting {

class RecordingHost : public WzProjectHost
{
public:
    void warning(const QString &, const QString &text) override
    {
        warnings.append(text);
        for (const QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                windowsAtWarnings << window->windowTitle();
        }
    }
    std::optional<bool> question(QWidget *, const QString &, const QString &text) override
    {
        questions.append(text);
        return answers.isEmpty() ? std::nullopt : std::optional<bool>(answers.takeFirst());
    }
    WzChangedFileAnswer askOverwriteChangedFile(QWidget *, const QString &fileName) override
    {
        changedFiles.append(fileName);
        return overwriteAnswers.isEmpty() ? WzChangedFileAnswer::Cancel : overwriteAnswers.takeFirst();
    }
    QString saveFileName(QWidget *, const QString &, const QString &start, const QString &) override
    {
        ++saveDialogs;
        saveStarts << start;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString buildNumber() const override { return QStringLiteral("20533"); }

    QStringList warnings;
    // The questions asked, and the answers to give (none: nobody answers).
    QStringList questions;
    QList<bool> answers;
    // The files a save found changed on disk, and what to do about each (Cancel when none).
    QStringList changedFiles;
    QList<WzChangedFileAnswer> overwriteAnswers;
    // The titles of the windows in sight when a warning came.
    QStringList windowsAtWarnings;
    QStringList saveNames;
    int saveDialogs = 0;
    // Where each save dialog started: the file or folder it proposed.
    QStringList saveStarts;
};
} // namespace MainWindowTesting
using MainWindowTesting::RecordingHost;

// Installs a fresh RecordingHost and hands it out; the previous one goes.
inline RecordingHost *installRecordingHost()
{
    auto host = std::make_unique<RecordingHost>();
    RecordingHost *raw = host.get();
    WzProjectHost::install(std::move(host));
    return raw;
}

// An action of a window by its object name (the shortcut id where it has one).
inline QAction *action(const QWidget &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Drops the files on the middle of the window, as a file manager does: a drag that enters, then
// the drop if the window took the drag. Returns whether it took it.
inline bool dropFilesOn(QWidget *window, const QStringList &files)
{
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = window->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return true;
}

// count small PNG files named img_00.png, img_01.png, ... in folder, each a different grey.
inline QStringList writeImages(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor(i * 10 % 256, 80, 120));
        const QString file = QDir(folder).filePath(QStringLiteral("img_%1.png").arg(i, 2, 10, QLatin1Char('0')));
        image.save(file);
        files.append(file);
    }
    return files;
}

#define RTV_MAINWINDOW_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QTemporaryDir home;                                                                                            \
        qputenv("HOME", home.path().toUtf8());                                                                         \
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})                            \
            qputenv(variable, (home.path() + QLatin1Char('/') + QLatin1String(variable)).toUtf8());                    \
        RotavistaApplication app(argc, argv);                                                                          \
        fillSkinVocabulary();                                                                                          \
        registerConfigEnumerations();                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
