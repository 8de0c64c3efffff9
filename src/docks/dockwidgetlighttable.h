#pragma once

#include "docks/wzobjectdockwidget.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QSlider;
class ImagesThumbnailScrollArea;
class ImagesThumbnailView;

// The "Light Table" dock: all input images of the project as a grid of thumbnails, with the
// state selector and the thumbnail size slider in its title bar. It turns the grid's requests
// into undoable controller calls, removes the selected images on Delete and reports files
// dropped on the grid with the list index they were dropped on.
class DockWidgetLightTable : public WzObjectDockWidget
{
    Q_OBJECT

public:
    DockWidgetLightTable(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    ~DockWidgetLightTable() override;

    ImagesThumbnailView *view() const { return m_view; }
    ImagesThumbnailScrollArea *scrollArea() const { return m_scrollArea; }
    QComboBox *stateSelector() const { return m_stateSelector; }
    QLabel *stateLabel() const { return m_stateLabel; }
    QSlider *sizeSlider() const { return m_sizeSlider; }
    QWidget *sizeTools() const { return m_sizeTools; }
    QWidget *modelPanel() const { return m_modelPanel; }

signals:
    void signalSetCurrentView(int column, int row, int state);
    void signalImagesDropped(QStringList filenames, int dropIndex);

public slots:
    void slotVisibilityChanged(bool visible);
    void slotSelectAll();
    void slotDeselect();
    void projectChanged();
    void setShowStates();
    void updateLightTable();
    void imagesDropped(QStringList filenames, int x, int y);
    void viewStateSelected(int index);
    void emitSignalSwapImages(QString text, WzObjectImageSPtr img1, WzObjectImageSPtr img2);
    void emitSignalMoveImages(QString text, WzObjectImages images, int index);
    void emitSignalSetCurrentView(int column, int row, int state);
    void emitSignalBeginUndoMacro(QString text);
    void emitSignalEndUndoMacro();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ImagesThumbnailView *m_view = nullptr;
    QLabel *m_stateLabel = nullptr;
    QComboBox *m_stateSelector = nullptr;
    QSlider *m_sizeSlider = nullptr;
    QWidget *m_sizeTools = nullptr;
    ImagesThumbnailScrollArea *m_scrollArea = nullptr;
    QWidget *m_modelPanel = nullptr;
};
