/*
 * Shows storage usage as a bar with a text value, and stays hidden until setStorage gets a limit
 * above zero. The constructor builds the row once; setStorage then refreshes range, value, text,
 * colour and visibility together.
 */
#include "cloud/dialogs/cloudstorageprogress.h"

#include "base/wztextutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int barWidth = 180;
constexpr qint64 bytesPerBarStep = 1000000;
constexpr double nearlyFull = 0.9;
constexpr double filling = 0.8;

const QString barStyle = QStringLiteral("QProgressBar { border: none; border-radius: 5px; text-align: center; }");
QString chunkStyle(const char *colour)
{
    return QStringLiteral("QProgressBar::chunk {background: %1; border-radius: 4px; }").arg(QLatin1String(colour));
}
} // namespace

CloudStorageProgress::CloudStorageProgress(bool showLabel, QWidget *parent)
    : QWidget(parent)
    , m_caption(new QLabel(tr("Storage:")))
    , m_bar(new QProgressBar)
    , m_value(new QLabel)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (showLabel)
        layout->addWidget(m_caption);
    m_bar->setFixedWidth(barWidth);
    layout->addWidget(m_bar);
    layout->addWidget(m_value);
    hide();
}

void CloudStorageProgress::setStorage(qint64 usage, qint64 limit)
{
    // The bar counts in steps of 1,000,000 bytes, so that byte counts fit QProgressBar's int
    // range. With 850,000,000 of 1,000,000,000 used, it stands at 850 of 1000.
    m_bar->setRange(0, int(limit / bytesPerBarStep));
    m_bar->setValue(int(qMin(usage, limit) / bytesPerBarStep));
    // Used first, then the limit.
    m_value->setText(tr("%1 / %2").arg(formatByteSize(usage), formatByteSize(limit)));
    // The added 0.001 avoids dividing by zero when the limit is 0. A share of 0.85 takes the
    // middle colour.
    const double share = double(usage) / (double(limit) + 0.001);
    const char *colour = share > nearlyFull ? "#b8382c" : share > filling ? "#efb31c" : "#5892e4";
    m_bar->setStyleSheet(barStyle + chunkStyle(colour));
    setVisible(limit > 0);
}
