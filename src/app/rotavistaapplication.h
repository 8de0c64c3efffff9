#pragma once

#include "app/wzapplication.h"
#include "base/wzsettingsformat.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>

class DlgObjectMainWindow;
class QSessionManager;
class QTimer;
class WzGlobalShortcuts;

// The application object of this program: its names and version, the built-in content it
// installs, its main windows, the operating system's file-open events and the keyboard
// shortcut registry.
class RotavistaApplication : public WzApplication
{
    Q_OBJECT
public:
    // builtInRoot: where the built-in content is read from (the resource tree; tests pass a folder).
    RotavistaApplication(int &argc, char **argv, const QString &builtInRoot = QStringLiteral(":/resources"));
    ~RotavistaApplication() override;

    static RotavistaApplication *instance();

    QWidget *mainWindow() const override;
    QString revisionId() const override { return QStringLiteral("af246b85"); }
    QString buildNumber() const override { return QStringLiteral("20533"); }
    QString appcastPath() const override;

    WzGlobalShortcuts *shortcuts() const { return m_shortcuts; }
    // The keys of the shortcut table by id, for windows that take their keys from it.
    std::function<QKeySequence(const QString &)> shortcutLookup() const;
    QList<QObject *> windows() const { return m_windows; }
    bool welcomeOpened() const { return m_welcomeOpened; }
    // For runs without a user (batch mode) or started with a file: no welcome dialog in this run.
    void skipWelcomeDialog() { m_welcomeOpened = true; }
    // The welcome dialog is due: its delay runs, or it waits for a message of the start.
    bool welcomeDialogPending() const;
    // Tells the user of each settings file that could not be written and was not told of yet.
    static void tellSettingsNotWritten();
    // Writes the settings now and tells of every failure to write them, also one told before:
    // the user just asked for them to be kept.
    static void checkSettingsWritten();

public slots:
    void openWelcomeDialog();
    void removeWindow(QObject *obj);
    void installSkinsTemplates();
    // Names the user's versions of built-in files that an update moved aside, once, over the
    // main window when it shows.
    void tellKeptCopies();
    DlgObjectMainWindow *newObjectWindow(const QString &filename, bool show, bool asTemplate);
    DlgObjectMainWindow *newObjectWindow(const QString &filename, bool show)
    {
        return newObjectWindow(filename, show, false);
    }
    DlgObjectMainWindow *newObjectWindow(const QString &filename) { return newObjectWindow(filename, true, false); }
    DlgObjectMainWindow *newObjectWindow() { return newObjectWindow(QString(), true, false); }
    void clearMainWindow();
    void openSettings();
    void openFile();
    // Asks each main window about its unsaved skins and project, as closing it would; false
    // when the user cancelled. Nothing closes.
    bool confirmCloseAll();

protected:
    bool event(QEvent *event) override;

private:
    static void tellSettingsFailures(const QList<WzSettingsWrites::Failure> &failures);
    void openFileEvent(const QString &file);
    // The desktop session ends: the user is asked first, and a Cancel keeps the session going.
    void commitSessionData(QSessionManager &manager);

    QList<QObject *> m_windows;
    QPointer<DlgObjectMainWindow> m_mainWindow;
    WzGlobalShortcuts *m_shortcuts = nullptr;
    QTimer *m_welcomeTimer = nullptr;
    QString m_builtInRoot;
};

// Tells the user something that needs an answer: a message box, or, without a screen to show
// it on (batch runs on the offscreen platform), a line on standard error.
void showCriticalMessage(QWidget *parent, const QString &title, const QString &text);
