/*
 * Builds the summary as a two-column grid: the picture, if there is one, across both columns, then
 * a caption and value per entry of toolTipRows. The frame is sized last, when its contents are
 * known.
 */
#include "docks/hotspotsummary.h"

#include "project/wzobjectelement.h"
#include "widgets/controls/wzwidgethelpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

QWidget *createHotspotSummary(const WzObjectElementHotspot &hotspot, const WzObjectProject *project)
{
    auto *frame = new QFrame(nullptr, Qt::ToolTip);
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    applyToolTipLook(frame);
    auto *grid = new QGridLayout(frame);
    int row = 0;
    const QImage picture = hotspot.toolTipImage(project);
    if (!picture.isNull()) {
        auto *image = new QLabel(frame);
        image->setPixmap(QPixmap::fromImage(picture));
        grid->addWidget(image, row++, 0, 1, 2, Qt::AlignHCenter);
    }
    const auto rows = hotspot.toolTipRows();
    for (const auto &[caption, value] : rows) {
        grid->addWidget(new QLabel(caption, frame), row, 0, Qt::AlignRight | Qt::AlignTop);
        auto *text = new QLabel(value, frame);
        // A QLabel would otherwise guess the format, and text that looks like markup would be
        // rendered instead of shown as typed.
        text->setTextFormat(Qt::PlainText);
        grid->addWidget(text, row++, 1);
    }
    frame->adjustSize();
    return frame;
}
