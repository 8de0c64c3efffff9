/*
 * Presents job errors in modal boxes and fits long texts into labels. Both box functions return
 * only once the user has answered, but exec runs an event loop, so timers of the calling dialog go
 * on firing meanwhile.
 */
#include "image/widgets/wzprogresserrors.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

void showProgressError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool showCollectedProgressErrors(QWidget *parent, const QStringList &errors)
{
    if (errors.isEmpty())
        return false;
    QMessageBox box(QMessageBox::Warning, QString(),
                    QCoreApplication::translate("WzProgressWidget", "%1 errors occurred.").arg(errors.size()),
                    QMessageBox::Ok, parent);
    box.setDetailedText(errors.join(QLatin1Char('\n')));
    box.setDefaultButton(QMessageBox::Ok);
    // The details are long lines: a spacer row keeps the box wide enough to read them.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // rowCount is one past the last row, so the spacer gets a row of its own across all
        // columns.
        grid->addItem(new QSpacerItem(500, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.setMinimumWidth(600);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize hint = box.sizeHint();
        const QRect area = screen->geometry();
        // Centres the box: a width of 600 on a screen of 1920 gives 960 - 300 = 660.
        box.move(area.width() / 2 - hint.width() / 2, area.height() / 2 - hint.height() / 2);
    }
    box.exec();
    return true;
}

void setElidedLabelText(QLabel *label, const QString &text)
{
    // Elided for the width the label has at this moment.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    // An empty tooltip clears the one left by an earlier, longer text.
    label->setToolTip(shown != text ? text : QString());
}
