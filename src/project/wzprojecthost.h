#pragma once

#include "base/wzdiskfilewatch.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;
class WzObjectElementHotspot;
class WzObjectProject;

// What the project needs from the application around it: a place for messages (the
// application shows a message box, batch export and tests collect them), a save-file dialog,
// the hotspot tooltip frame and the application's build number. The project library has no
// widgets of its own, so nothing here ever blocks on a modal box unless the application
// installed a host that does.
class WzProjectHost
{
public:
    virtual ~WzProjectHost();

    // A warning for the user; the default host writes it to the log.
    virtual void warning(const QString &title, const QString &text);
    // A notice for the user (an output template's alert); the default host writes it to the log.
    virtual void information(const QString &title, const QString &text);
    enum class Severity { Warning, Error };
    // A warning or an error for the user, over window (the window whose work it is about; null
    // for the program's main window). The default host hands it to warning().
    virtual void tellOver(QWidget *window, Severity severity, const QString &title, const QString &text);
    // A question with Yes and No over window (null for the program's main window): true for
    // Yes. Nothing where nobody can be asked (a batch run, the default host): the caller
    // decides, and tells what it did through warning().
    virtual std::optional<bool> question(QWidget *window, const QString &title, const QString &text);
    // Before a save over a file that another program changed since the window read or last
    // wrote it. The default host has nobody to ask and saves nothing.
    virtual WzChangedFileAnswer askOverwriteChangedFile(QWidget *window, const QString &fileName);
    // A file name for saving, empty when the user cancelled; the default host has no dialog
    // and answers empty.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
    // The tooltip widget of a hotspot, owned by the caller; the default host has none.
    virtual QWidget *createHotspotToolTip(const WzObjectElementHotspot &hotspot, const WzObjectProject *project);
    // Written into project files as "rev"; empty in the default host.
    virtual QString buildNumber() const;

    // The host in use; never null.
    static WzProjectHost *instance();
    // Takes over the host; null restores the default one. Returns nothing: hosts are installed
    // once at start-up (tests install theirs per test case).
    static void install(std::unique_ptr<WzProjectHost> host);
};
