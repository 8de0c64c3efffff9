#pragma once

#include <QLineEdit>
#include <QPointer>

class QPushButton;

// A line edit holding a file or folder path, shown with the system's separators, with an
// "Open..." button and file drops. Paths inside the base folder are kept relative to it.
class WzFileLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    WzFileLineEdit();
    ~WzFileLineEdit() override;

    // Shows the path, relative to the base folder where the rules allow; emits nothing.
    void setFile(const QString &path);

    QString baseFolder;
    QString dialogCaption;
    QString fileFilter;
    bool selectFolder = false;
    bool openExisting = true;
    bool absolutePaths = false;
    QPushButton *openButton;

signals:
    void fileDropped();

public slots:
    void openFileDialog();
    void updateToolTip();
    void openInFinder();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The text as a path with "/" separators, joined to the base folder when relative.
    QString absolutePath() const;

    QPointer<QPushButton> m_ownedButton;
};
