#pragma once

#include "base/wzchosenfiles.h"
#include "widgets/fields/wzfilelabel.h"

#include <QPointer>

class QPushButton;

// A file label with an "Open..." button, a context menu, an edit dialog and file drops.
// Paths inside the base folder are kept relative to it. The owner sets the public
// settings, lays out the button and reads the path back on editingFinished or fileDropped.
// What the user picks in the dialog or drops counts as chosen (WzChosenFiles): a received
// document may then name it wherever it lies.
class WzFileLabelEdit : public WzFileLabel
{
    Q_OBJECT
public:
    explicit WzFileLabelEdit(const QString &text = QString(), QWidget *parent = nullptr, Qt::WindowFlags flags = {},
                             bool clickable = false);
    ~WzFileLabelEdit() override;

    // Stores and shows a path or URL by the base folder's rules; emits nothing.
    void setFile(const QString &path);
    // The stored file as an absolute path, joined to the base folder when relative.
    QString absoluteFileName() const;
    // Shows a text that is no file ("-" for none); the stored file is cleared.
    virtual void setDisplayText(const QString &text);

    QString baseFolder;
    QString dialogCaption;
    QString fileFilter;
    bool selectFolder = false;
    bool openExisting = true;
    bool clearable = true;
    bool editable = true;
    bool absolutePaths = false;
    // What a pick counts as: the file or folder chosen for reading, or, for Write, the folder
    // (or the chosen file's folder) chosen for outputs.
    WzChosenFiles::Use chosenFor = WzChosenFiles::Use::Read;
    QPushButton *openButton;

signals:
    void editingFinished();
    void fileDropped();

public slots:
    void clearFile();
    void editFile();
    void openInFinder() override;
    void clear();
    void openFileDialog();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rememberChoice(const QString &path) const;

    // The button has no parent until the owner lays it out; it goes with the label.
    QPointer<QPushButton> m_ownedButton;
};
