/*
 * Keeps a list of section headers, restores each one's open state from QSettings when it is added
 * and writes it back on destruction. The headers' toggle signals come back to the panel, which in
 * solo mode closes the other sections. A solo switch made at one header is passed on to all of
 * them by signal.
 */
#include "panels/wzpropspanel.h"

#include "widgets/controls/wzcollapseheader.h"

#include <QSettings>
#include <QVBoxLayout>

WzPropsPanel::WzPropsPanel(QWidget *parent)
    : QWidget(parent)
    , layout(new QVBoxLayout)
{
    setLayout(layout);
}

WzPropsPanel::~WzPropsPanel()
{
    // The headers must still be alive here, as titles and open states are read from them.
    QSettings settings;
    for (WzCollapseHeader *header : std::as_const(headers))
        settings.setValue(sectionKey(header->title()), header->isOpen());
}

QString WzPropsPanel::sectionKey(const QString &title)
{
    return QStringLiteral("mainwindow/savedPropsPanelOpen/")
           + QString(title).replace(QLatin1Char(' '), QLatin1Char('_'));
}

void WzPropsPanel::addHeader(WzCollapseHeader *header, bool defaultOpen)
{
    // Restored before the connections below, so this cannot reach slotPropertiesHeaderToggled and
    // close other sections.
    header->setOpen(QSettings().value(sectionKey(header->title()), defaultOpen).toBool(), true);
    header->setSoloMode(soloMode);
    headers.append(header);
    connect(this, &WzPropsPanel::signalToggleSoloMode, header, &WzCollapseHeader::setSoloMode);
    connect(header, &WzCollapseHeader::toggled, this, &WzPropsPanel::slotPropertiesHeaderToggled);
    connect(header, &WzCollapseHeader::toggleSoloMode, this, &WzPropsPanel::slotPropertiesHeaderSoloMode);
}

void WzPropsPanel::setSoloMode(bool v)
{
    for (WzCollapseHeader *header : std::as_const(headers))
        header->setSoloMode(v);
    soloMode = v;
}

void WzPropsPanel::openOnly(WzCollapseHeader *h)
{
    for (WzCollapseHeader *header : std::as_const(headers))
        header->setOpen(header == h, true);
}

void WzPropsPanel::slotPropertiesHeaderToggled(bool value)
{
    auto *header = qobject_cast<WzCollapseHeader *>(sender());
    if (value && soloMode && header)
        openOnly(header);
}

void WzPropsPanel::slotPropertiesHeaderSoloMode(bool value)
{
    soloMode = value;
    emit signalToggleSoloMode(value);
}

void WzPropsPanel::openPropertiesHeader(WzCollapseHeader *h)
{
    if (!h)
        return;
    h->setOpen(true, true);
    if (soloMode)
        openOnly(h);
}
