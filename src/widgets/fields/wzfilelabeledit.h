#pragma once

#include "base/wzchosenfiles.h"
#include "widgets/fields/wzfilelabel.h"

#include <QPointer>

#include <functional>

class QPushButton;

// A file label with an "Open..." button, a context menu, an edit dialog and file drops.
// Paths inside the base folder are kept relative to it. The owner sets the public
// settings, lays out the button and reads the path back on editingFinished or fileDropped.
// What the user picks in the dialog or drops, and the owner keeps, counts as chosen for the
// owner's document (WzChosenFiles): the document may then name it wherever it lies.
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
    // chosen for outputs or the file chosen to write (nothing beside it).
    WzChosenFiles::Use chosenFor = WzChosenFiles::Use::Read;
    // The choices of the document the field edits. A pick is chosen for it once the owner kept
    // it: the field still shows it after editingFinished or fileDropped (an owner that asked and
    // heard No has put the former value back). Unset: nothing is chosen.
    std::function<WzChosenFiles()> documentChoices;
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
    // Emits finished, then chooses path for the document when the field still holds it.
    void finishPick(const QString &path, void (WzFileLabelEdit::*finished)());

    // The button has no parent until the owner lays it out; it goes with the label.
    QPointer<QPushButton> m_ownedButton;
};
