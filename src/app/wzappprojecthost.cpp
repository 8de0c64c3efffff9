/*
 * Carries a project's notices and questions to the user, or past them when nobody can answer.
 * Notices go through tell, which tries the collecting list first, then the base class when no
 * dialog can be shown, then a message box. Questions never enter the list: in the first two cases
 * they return without a box. Collected texts must be taken before collecting is switched off.
 */
#include "app/wzappprojecthost.h"

#include "app/wzapplication.h"
#include "docks/hotspotsummary.h"
#include "widgets/wzmessagebox.h"

#include <QFileDialog>
#include <QMessageBox>

void WzAppProjectHost::warning(const QString &title, const QString &text)
{
    tell(QMessageBox::Warning, title, text);
}

void WzAppProjectHost::information(const QString &title, const QString &text)
{
    tell(QMessageBox::Information, title, text);
}

void WzAppProjectHost::tellOver(QWidget *window, Severity severity, const QString &title, const QString &text)
{
    tell(severity == Severity::Error ? QMessageBox::Critical : QMessageBox::Warning, title, text, window);
}

std::optional<bool> WzAppProjectHost::question(QWidget *window, const QString &title, const QString &text)
{
    // An empty optional means nobody was asked, which callers can tell apart from No.
    if (m_collect || !WzApplication::canShowDialogs())
        return std::nullopt;
    if (!window && WzApplication::instance())
        window = WzApplication::instance()->mainWindow();
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, window);
    box.setDefaultButton(QMessageBox::No);
    fitMessageBoxToTitle(box);
    return box.exec() == QMessageBox::Yes;
}

WzChangedFileAnswer WzAppProjectHost::askOverwriteChangedFile(QWidget *window, const QString &fileName)
{
    if (m_collect || !WzApplication::canShowDialogs())
        return WzProjectHost::askOverwriteChangedFile(window, fileName);
    if (!window && WzApplication::instance())
        window = WzApplication::instance()->mainWindow();
    // The leading :: picks the free function; without it this method would call itself endlessly.
    return ::askOverwriteChangedFile(window, fileName);
}

void WzAppProjectHost::tell(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *window)
{
    // Only the text is kept; title, icon and window are dropped.
    if (m_collect) {
        m_warnings.append(text);
        return;
    }
    if (!WzApplication::canShowDialogs()) {
        // The calls name the base class because the overrides would lead straight back here.
        // Critical takes the warning branch too.
        if (icon == QMessageBox::Information)
            WzProjectHost::information(title, text);
        else
            WzProjectHost::warning(title, text);
        return;
    }
    if (!window && WzApplication::instance())
        window = WzApplication::instance()->mainWindow();
    QMessageBox box(icon, title, text, QMessageBox::Ok, window);
    fitMessageBoxToTitle(box);
    box.exec();
}

QString WzAppProjectHost::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                       const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr, WzApplication::fileDialogOptions());
}

QString WzAppProjectHost::buildNumber() const
{
    return WzApplication::instance() ? WzApplication::instance()->buildNumber() : QString();
}

QWidget *WzAppProjectHost::createHotspotToolTip(const WzObjectElementHotspot &hotspot, const WzObjectProject *project)
{
    return createHotspotSummary(hotspot, project);
}

void WzAppProjectHost::setCollectWarnings(bool collect)
{
    m_collect = collect;
    // Ending discards whatever was not taken; starting keeps earlier texts.
    if (!collect)
        m_warnings.clear();
}

QStringList WzAppProjectHost::takeWarnings()
{
    // Leaves the list empty, so no warning is handed over twice, while collecting stays on.
    return std::exchange(m_warnings, {});
}
