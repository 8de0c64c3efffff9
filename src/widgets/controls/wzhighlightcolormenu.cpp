/*
 * Fills the menu with an entry for each tag colour key, which carries the key as its action's
 * data. The actions share one slot, which reads the key back from the action that sent the signal.
 * The theme is read once, at construction, for the swatches' outlines.
 */
#include "widgets/controls/wzhighlightcolormenu.h"

#include "config/vocabulary/skinvocabulary.h"
#include "widgets/controls/wzdarktheme.h"

#include <QPainter>
#include <QPixmap>
#include <QSettings>

WzHighlightColorMenu::WzHighlightColorMenu(QWidget *parent)
    : QMenu(parent)
{
    darkTheme = darkThemeEnabled();
    setTitle(tr("Assign Color"));
    const auto &keys = skinTagColorKeys.entries();
    bool first = true;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString &key = it.value();
        QAction *action =
            addAction(QIcon(swatch(QColor(skinTagColorValues.value(key)), darkTheme)), skinTagColorLabels.value(key));
        action->setData(key);
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, &WzHighlightColorMenu::emitColorSelected);
        if (first)
            addSeparator();
        first = false;
    }
}

QPixmap WzHighlightColorMenu::swatch(const QColor &color, bool dark)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(QColor(QStringLiteral("#00000000")));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(dark ? QColor(Qt::white) : QColor(Qt::darkGray), 8);
    // A fully transparent colour would leave the circle empty, so a dotted outline sets it apart.
    if (color.alpha() == 0)
        pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(color);
    // The pen is 8 wide and centred on the outline, so the inset of 4 keeps it within the 64
    // pixels.
    painter.drawEllipse(QRect(4, 4, 56, 56));
    return pixmap;
}

void WzHighlightColorMenu::emitColorSelected()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        emit colorSelected(action->data().toString());
}
