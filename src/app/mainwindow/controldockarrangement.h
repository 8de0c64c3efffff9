#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QDockWidget;
class QWidget;

// Where the floating control docks of the capture devices stand: in a column at the right of an
// area (the viewer's picture, below its navigation bar with the shot and live-view buttons) and
// down to the screen's bottom, each below the one before, and in a further column to the left
// when one is full, never over each other. The docks that stand where they were put move along as docks come, go or
// grow; one that the user has moved stays where it is.
class ControlDockArrangement : public QObject
{
public:
    explicit ControlDockArrangement(QObject *parent = nullptr);

    void setArea(QWidget *area) { m_area = area; }
    // Arranges the dock with the others from now on, from the next pass of the event loop.
    void add(QDockWidget *dock);
    void arrange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Once per pass of the event loop, after the docks have taken their sizes.
    void arrangeLater();
    // Whether the dock stands where the arrangement last put it.
    bool standsWherePut(const QDockWidget *dock) const;

    QPointer<QWidget> m_area;
    QList<QPointer<QDockWidget>> m_docks;
    QHash<const QDockWidget *, QPoint> m_places;
    bool m_pending = false;
};
