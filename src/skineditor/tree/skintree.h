#pragma once

#include "skineditor/model/skinmodel2.h"

#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <QWeakPointer>
#include <QWidget>

#include <functional>

class QHelpEvent;
class QMenu;
class WzSkinController;

// The element tree of the skin editor: one row per element, indented by its depth, with
// the eye or lock, the fold triangle, a picture of the element, its ID and position,
// and below the elements a Sounds section with one row per sound.
//
// Rows list the children of an element from the last to the first, so that the
// topmost element on the canvas is the first row. The children of the shown root (the
// expanded element, or the skin root) always have rows; the subtree of a closed element
// has none.
//
// The tree keeps no copy of the skin: every event reads the model afresh. Selection and
// the editor-only flags (shown, locked, open) change on the model and the elements
// directly, without an undo step; renames, colour tags, deletions and moves go through
// the controller.
class SkinTree : public QWidget
{
    Q_OBJECT

public:
    // Where a row drag would drop the selection.
    enum DropPosition : int { DropAbove = 0, DropInto = 1, DropBelow = 2, DropAtEnd = 3 };

    static constexpr int NormalRowHeight = 36;
    static constexpr int CompactRowHeight = 24;
    static constexpr int NormalIconSize = 30;
    static constexpr int CompactIconSize = 20;
    // The gap below the last element row that drops at the end of the tree.
    static constexpr int EndZoneHeight = 5;

    SkinTree(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model, QWidget *window);
    ~SkinTree() override;

    // The element of the row that covers y, or null.
    SkinElementSPtr elementAt(int x, int y) const;
    // The centre y of the element's row; -1 when it has none.
    int rowCenter(const SkinElementSPtr &element) const;
    // The elements of every row that meets the closed range between y1 and y2, in row order.
    QList<SkinElementSPtr> collectElementsInRange(int y1, int y2) const;
    // The Sounds section's row at y: 0 the header, i + 1 sound i; -1 outside it.
    int soundRowAt(int y) const;
    // Makes the next (down) or the previous row the selection.
    void selectNeighbour(bool down);

    // The picture of the element's kind, size x size; empty for kinds without one.
    static QPixmap elementTypeIcon(const SkinElementSPtr &element, int size);
    // The anchor sign and the stored position: "  ⭨10,20" or "  ⬥50.00%,10".
    static QString positionText(const SkinElementSPtr &element);
    // What a row shows of an element at a tree depth: its ID, elided in the middle only when
    // the ID alone does not fit, and its position text when there is room for it after the ID.
    struct RowTexts
    {
        QString id;
        QString position;
    };
    RowTexts rowTexts(const SkinElementSPtr &element, int depth, bool warned) const;
    // The width at which the ID of every element, opened branches or not, shows whole.
    int widthShowingWholeIds() const;
    // The text of the level after a sound's ID.
    static QString soundLevelText(const SkinSound &sound);

    // The root element's name and its number of child nodes when the clipboard holds an
    // XML document (what a paste would insert); an empty name otherwise.
    static std::pair<QString, int> clipboardXmlRoot();

    // The menu for a right click at pos: the element menu on an element row (selecting
    // the row when it is not), the sound menu on a sound row; null elsewhere. The
    // caller owns it.
    QMenu *createContextMenu(const QPoint &pos);

    // The editor window, whose actions fill the context menu.
    QWidget *editorWindow = nullptr;
    SkinSoundSPtr selectedSound;
    int treeHeight = 0;
    int treeWidth = 0;
    int rowHeight = NormalRowHeight;
    bool moving = false;
    int dropPosition = DropAbove;
    SkinElementSPtr dropTarget;
    SkinElementSPtr pressedElement;
    SkinElementSPtr firstRowElement;
    SkinElementSPtr lastRowElement;
    bool soundsOpen = true;
    int iconSize = NormalIconSize;
    int warningIconSize = 14;
    int rightMargin = 8;
    bool compactMode = false;
    QPoint pressPos;
    QPoint anchorPos;
    bool ignoreNextRelease = false;
    bool keepScrollOnce = false;
    QColor lineColour;
    QLineEdit *idEditor = nullptr;
    SkinElementSPtr renamedElement;
    SkinSoundSPtr renamedSound;
    int endZoneTop = -100;
    int scrollPosition = 0;
    bool autoScrollUp = true;
    int visibleHeight = 0;
    QTimer autoScrollTimer;
    bool updatesSuspended = false;

public slots:
    // The rows, the height and what follows the active element.
    void slotUpdateTree();
    // Only what follows the active element (the tree scrolled to it) and a repaint: for
    // changes that alter no row, as moves and size changes.
    void followActiveElement();
    void slotDeselectSounds();
    void setCompactMode(bool v);
    void showContextMenu(const QPoint &pos);
    // Opens every ancestor of the element and scrolls its row into view.
    void revealElement(const SkinElementSPtr &e);
    void setScrollPosition(int pos) { scrollPosition = pos; }
    void slotIdEdited();
    void slotScrollTimer();
    void slotElementColorSelected(const QString &color);

signals:
    void signalSelectionChanged();
    void signalDeselect();
    void signalScrollToYPos(int y);
    void signalFocusCanvas();
    // A component, icon or Lottie animation of the toolbox dropped on the row of parent;
    // x, y is the parent's place on the canvas.
    void signalAddDragDropWidget(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y);
    void signalAddDragDropIcon(const SkinElementSPtr &parent, const QString &iconFile, int x, int y);
    void signalAddDragDropLottie(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Icons
    {
        QPixmap visible, hidden, locked, visibleFaded, hiddenFaded, lockedFaded, triangleClosed, triangleOpen, warning;
    };

    // Walks the rows from the shown root; visit(element, row) returns false to stop.
    void walkRows(const SkinModel2 &model, const std::function<bool(const SkinElementSPtr &, int)> &visit) const;
    int elementRows(const SkinModel2 &model) const;
    bool hasEndZone(const SkinModel2 &model) const;
    int soundsTop(const SkinModel2 &model) const;
    int computedHeight(const SkinModel2 &model) const;
    static bool inFoldZone(const SkinElement &element, int x);

    // Painting and tool tips.
    void loadIcons(bool darkTheme);
    void paintElementRow(QPainter &painter, const SkinModel2 &model, const SkinElementSPtr &e, int &y, int depth,
                         bool parentsShown, bool parentsLocked);
    void paintElementPicture(QPainter &painter, const SkinElementSPtr &e, int x, int y);
    // The area and the selection of the paint pass under way.
    QRect m_paintRect;
    QSet<const SkinElement *> m_paintSelection;
    void paintSounds(QPainter &painter, const SkinModel2 &model, int &y);
    bool showToolTip(const QHelpEvent &help);

    // Clicks.
    void toggleFlags(SkinModel2 &model, const SkinElementSPtr &e, int x, Qt::KeyboardModifiers modifiers);
    void selectByClick(SkinModel2 &model, const SkinElementSPtr &e, QPoint pos, Qt::KeyboardModifiers modifiers);
    void clickSounds(SkinModel2 &model, QPoint pos);
    void selectSound(SkinModel2 &model, const SkinSoundSPtr &sound);
    void openIdEditor(int x, int center, const QString &text);

    // Row dragging and the menus.
    void dragRows(const SkinModel2 &model, QPoint pos);
    void startSoundDrag(SkinModel2 &model, int soundRow, QPoint pos);
    void dropRows(const SkinModel2 &model);
    QMenu *createElementMenu(SkinModel2 &model, const SkinElementSPtr &e);
    QAction *windowAction(const char *name) const;

    QWeakPointer<WzSkinController> m_controller;
    QWeakPointer<SkinModel2> m_model;
    Icons m_icons;
};
