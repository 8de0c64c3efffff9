#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

// One column of a row table: its current width, its share of the width available to
// columns and its title.
struct WzEditTableColumn
{
    int width = 0;
    float weight = 0.0f;
    QString title;
};

// Base of the program's editable lists: a self-painted table with a header, one row per
// record with a drag handle and a delete button, and an add row below the last record.
// The subclass owns the records and answers the virtual operations; the table gives itself
// a fixed height and is meant to sit inside a scroll area, which it scrolls while a row is
// dragged past its edge.
class WzEditTable : public QWidget
{
    Q_OBJECT

public:
    explicit WzEditTable(QWidget *parent = nullptr);
    ~WzEditTable() override;

    void addColumn(const QString &title, int width);
    void relayout();
    void updateHeight();
    // Single or multiple selection, and the width of the rows' drag handles (1 for none).
    void setSelectionMode(bool multi, int handles);

    const QList<int> &selection() const { return selectedRows; }
    int columnWidth(int column) const { return columns.value(column).width; }
    // The room a column gives the text of its cells (a cell without a picture).
    int columnTextWidth(int column) const { return columnWidth(column) - 2 * cellMargin; }
    QStringList columnTitles() const;
    // The font of the titles in the header.
    static QFont headerFont();

signals:
    void selectionChanged();

public slots:
    virtual void showContextMenu(QPoint pos);

protected slots:
    void scrollParent();

protected:
    virtual QString cellText(int row, int column) = 0;
    virtual QPixmap *cellPixmap(int row, int column, int &placement, QString &toolTip);
    virtual int cellCheckState(int row, int column);
    virtual bool isCellCheckable(int row, int column);
    virtual void insertRow(int row) = 0;
    virtual void insertRowAbove(int row);
    virtual void deleteRow(int row) = 0;
    virtual void moveRow(int from, int to);
    virtual void cellClicked(int row, int column);
    virtual void cellPixmapClicked(int row, int column);

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The width each column's cells need to be shown whole (margins and pictures included; 0 for
    // none): a column gets what it needs, and at least its title, before the rest is shared by
    // weight. Where the table is narrower, the columns that need least are served first.
    // Without needs, the columns share by weight.
    void setColumnNeeds(const QList<int> &needs);
    // Sets each column's need to what its widest cell needs (cellNeed), so that no cell is cut
    // short where the table has room.
    void fitColumnsToCells();
    // The width a cell needs to be shown whole: its text and margins, and its check box.
    virtual int cellNeed(int row, int column);
    // What each column needs at least: its title, and its cells' needs.
    QList<int> leastColumnWidths() const;
    // Left edge of a column, counted from x = 0.
    int columnStart(int column) const;
    // Index of the column whose right edge lies right of x (the last one when none does).
    int columnAt(int x) const;
    // Column whose right border (but the last column's) lies within 3 pixels of x, or -1.
    int borderAt(int x) const;
    int cellPixmapOffset(int row, int column);
    // Runs a context menu at the pointer, keeping the selection while it is open.
    QAction *runContextMenu(QMenu &menu);

    QString rowName;
    int rowCount = 0;
    int rowHeight = 24;
    int handleWidth = 12;
    int buttonWidth = 16;
    int cellMargin = 5;
    bool multiSelection = false;
    bool showAddRow = true;
    bool contextMenuEnabled = false;
    bool showDeleteButtons = true;
    bool showRowHandles = true;
    bool reserveEmptyRow = false;
    bool keepSelectionOnFocusOut = false;
    // The table is never narrower than its columns' needs (setColumnNeeds()): a table in a
    // scroll area scrolls rather than cut its cells short.
    bool keepCellsWhole = false;

    int tableWidth = 0;
    int columnCount = 0;
    QList<WzEditTableColumn> columns;
    QList<int> selectedRows;
    int anchorRow = -1;
    int hoverRow = -1;
    int actionRow = -1;
    bool buttonHover = false;

private:
    // Gives the columns their widths in the table's width.
    void layoutColumns();
    void paintCells(QPainter &painter, int row, int y, const QColor &color, qreal opacity);
    void callInsert(int row);
    bool isRecordRow(int row) const { return row >= 0 && row < rowCount; }

    bool m_dragging = false;
    int m_dragSource = -1;
    int m_dragPressY = 0;
    int m_dragCurrentY = 0;

    bool m_resizing = false;
    int m_resizeColumn = -1;
    int m_resizePressX = 0;
    int m_resizeStartWidth = 0;
    int m_resizeLastStartWidth = 0;

    bool m_menuOpen = false;
    QList<int> m_columnNeeds;
    // The cell last clicked for editing (row, column): what the cell editors show.
    QPoint m_clickedCell{-1, -1};

    QPointer<QWidget> m_scrollTarget;
    QTimer m_scrollTimer;
    bool m_scrollUp = false;
    bool m_scrollDown = false;
    int m_scrollDistance = 0;

    QPixmap m_handle;
    QPixmap m_handleFaded;
    QPixmap m_deleteInactive;
    QPixmap m_deleteInactiveFaded;
    QPixmap m_deleteActive;
    QPixmap m_addInactive;
    QPixmap m_addActive;
};

// Cell editors a subclass places over a clicked cell; each hides itself when editing ends.
class EditTableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit EditTableComboBox(WzEditTable *table);

signals:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

class EditTableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit EditTableLineEdit(WzEditTable *table);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_returnPending = false;
    bool m_menuPending = false;
};

class EditTableSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit EditTableSpinBox(WzEditTable *table);

signals:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

class EditTableDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit EditTableDoubleSpinBox(WzEditTable *table);

    // The edit entries of the number's text (undo, cut, copy, paste, ...), for a custom menu.
    QMenu *createStandardContextMenu();

signals:
    void editingFinished();
    void signalShowing();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
