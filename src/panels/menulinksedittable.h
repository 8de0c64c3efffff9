#pragma once

#include "widgets/table/wzedittable.h"

class RtvConfigObjectOutputItem;
class RtvConfigObjectOutputPlayer;

// The links of the player's context menu, one row per link with its text and URL; rows can be
// dragged into another order. Like the level table, every change is made on a copy of the
// output and handed out with signalAddOrModifyMenuLink.
class MenuLinksEditTable : public WzEditTable
{
    Q_OBJECT

public:
    explicit MenuLinksEditTable(QWidget *parent = nullptr);

    void setOutputItem(RtvConfigObjectOutputItem *outputItem);
    EditTableLineEdit *textEditor() const { return m_textEditor; }
    EditTableLineEdit *urlEditor() const { return m_urlEditor; }
    int rows() const { return rowCount; }

signals:
    // Current output, changed copy (the receiver owns it), undo text.
    void signalAddOrModifyMenuLink(RtvConfigObjectOutputItem *outputConfig,
                                   RtvConfigObjectOutputItem *modifiedOutputConfig, QString text);

public slots:
    void linkEdited();

protected:
    QString cellText(int row, int column) override;
    void insertRow(int row) override;
    void deleteRow(int row) override;
    void moveRow(int from, int to) override;
    void cellClicked(int row, int column) override;

    void resizeEvent(QResizeEvent *event) override;

private:
    RtvConfigObjectOutputPlayer *player() const;
    void placeEditors();

    RtvConfigObjectOutputItem *m_outputItem = nullptr;
    EditTableLineEdit *m_textEditor;
    EditTableLineEdit *m_urlEditor;
    int m_editingRow = -1;
    int m_editingColumn = 0;
};
