#include "app/wzappprojecthost.h"

#include "app/wzapplication.h"
#include "docks/hotspotsummary.h"

#include <QFileDialog>
#include <QMessageBox>

void WzAppProjectHost::warning(const QString &title, const QString &text)
{
    if (m_collect) {
        m_warnings.append(text);
        return;
    }
    if (!WzApplication::canShowDialogs()) {
        WzProjectHost::warning(title, text);
        return;
    }
    QWidget *parent = WzApplication::instance() ? WzApplication::instance()->mainWindow() : nullptr;
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void WzAppProjectHost::information(const QString &title, const QString &text)
{
    if (m_collect || !WzApplication::canShowDialogs()) {
        WzProjectHost::information(title, text);
        return;
    }
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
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
    if (!collect)
        m_warnings.clear();
}

QStringList WzAppProjectHost::takeWarnings()
{
    return std::exchange(m_warnings, {});
}
