#pragma once

#include "project/wzprojecthost.h"

#include <QMessageBox>
#include <QStringList>

// The application's answers to the project: message boxes and the save dialog for the user,
// the program's build number. While a batch run collects warnings (and notes), they are kept
// instead of shown, so an unattended run never waits for a click.
class WzAppProjectHost : public WzProjectHost
{
public:
    void warning(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;
    void tellOver(QWidget *window, Severity severity, const QString &title, const QString &text) override;
    std::optional<bool> question(QWidget *window, const QString &title, const QString &text) override;
    WzChangedFileAnswer askOverwriteChangedFile(QWidget *window, const QString &fileName) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString buildNumber() const override;
    QWidget *createHotspotToolTip(const WzObjectElementHotspot &hotspot, const WzObjectProject *project) override;

    // Starts (or ends, with false) collecting warnings; takeWarnings hands them over.
    void setCollectWarnings(bool collect);
    QStringList takeWarnings();

private:
    // Over window, or the main window when it is null.
    void tell(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *window = nullptr);

    bool m_collect = false;
    QStringList m_warnings;
};
