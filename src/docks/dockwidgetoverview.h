#pragma once

#include "docks/wzobjectdockwidget.h"

#include <QtGlobal>

class QLabel;
class QMainWindow;
class WzFileLabel;

// The read-only "Overview" dock: the project file, the total pixel count of the input images
// (of those whose size is known yet; it follows as their thumbnails are made) and the default
// view at which the player starts.
class DockWidgetOverview : public WzObjectDockWidget
{
    Q_OBJECT

public:
    DockWidgetOverview(const WzObjectProjectControllerSPtr &controller, QMainWindow *parent = nullptr);

    // "1.23 Megapixels" and the like, in the user's locale.
    static QString pixelCountText(qint64 total);

    WzFileLabel *fileLabel() const { return m_fileLabel; }
    QLabel *pixelsValue() const { return m_pixelsValue; }
    QLabel *columnCaption() const { return m_columnCaption; }
    QLabel *rowCaption() const { return m_rowCaption; }
    QLabel *stateCaption() const { return m_stateCaption; }
    QLabel *columnValue() const { return m_columnValue; }
    QLabel *rowValue() const { return m_rowValue; }
    QLabel *stateValue() const { return m_stateValue; }

public slots:
    void updateValues();
    void slotVisibilityChanged(bool visible);

private:
    // Runs updateValues once from the event loop, however often it is asked for until then.
    void scheduleUpdate();

    bool m_updatePending = false;
    WzFileLabel *m_fileLabel = nullptr;
    QLabel *m_pixelsValue = nullptr;
    QLabel *m_columnCaption = nullptr;
    QLabel *m_rowCaption = nullptr;
    QLabel *m_stateCaption = nullptr;
    QLabel *m_columnValue = nullptr;
    QLabel *m_rowValue = nullptr;
    QLabel *m_stateValue = nullptr;
};
