#pragma once

#include "skineditor/logic/tables/celleditortable.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QWeakPointer>

class SkinExternalFile;
class SkinLocalFile;
class WzSkinController;

using SkinExternalFileList = QList<QSharedPointer<SkinExternalFile>>;
using SkinLocalFileList = QList<QSharedPointer<SkinLocalFile>>;

// The style sheets and scripts a skin or a code element loads by address. The table never
// changes its list: each edit is a signal naming the list, for the skin controller.
class ExternalFilesTable : public CellEditorTable
{
    Q_OBJECT

public:
    explicit ExternalFilesTable(SkinExternalFileList *list, QWidget *parent = nullptr);

    void setList(SkinExternalFileList *list) { m_list = list; }
    EditTableLineEdit *urlEditor() const { return m_urlEditor; }

signals:
    void signalAddExternalFile(const QSharedPointer<SkinExternalFile> &file, SkinExternalFileList *list);
    void signalModifyExternalFile(int index, const QSharedPointer<SkinExternalFile> &file, SkinExternalFileList *list);
    void signalRemoveExternalFile(const QSharedPointer<SkinExternalFile> &file, SkinExternalFileList *list);
    void signalRearrangeExternalFile(int oldIndex, int newIndex, SkinExternalFileList *list);

public slots:
    void slotUpdateEditTable();
    void slotFileTypeEdited();
    void slotUrlEdited();

protected:
    QString cellText(int row, int column) override;
    void insertRow(int row) override;
    void deleteRow(int row) override;
    void moveRow(int from, int to) override;
    void cellClicked(int row, int column) override;

private:
    QSharedPointer<SkinExternalFile> entryAt(int row) const;

    SkinExternalFileList *m_list;
    EditTableComboBox *m_typeEditor;
    EditTableLineEdit *m_urlEditor;
};

// The files whose content a code element carries. Names are bare and unique: each becomes a
// file next to the player.
class LocalFilesTable : public CellEditorTable
{
    Q_OBJECT

public:
    LocalFilesTable(const QSharedPointer<WzSkinController> &controller, SkinLocalFileList *list,
                    QWidget *parent = nullptr);

    void setList(SkinLocalFileList *list) { m_list = list; }
    EditTableLineEdit *nameEditor() const { return m_nameEditor; }

signals:
    void signalAddLocalFile(const QSharedPointer<SkinLocalFile> &file, SkinLocalFileList *list);
    void signalModifyLocalFile(int index, const QSharedPointer<SkinLocalFile> &file, SkinLocalFileList *list);
    void signalRemoveLocalFile(const QSharedPointer<SkinLocalFile> &file, SkinLocalFileList *list);
    void signalBeginUndoMacro(const QString &text);
    void signalEndUndoMacro();

public slots:
    void slotUpdateEditTable();
    void slotFileEdited();

protected:
    // The files the user picks; a seam for tests.
    virtual QStringList chooseFiles();
    QString cellText(int row, int column) override;
    void insertRow(int row) override;
    void deleteRow(int row) override;
    void cellClicked(int row, int column) override;

private:
    QSharedPointer<SkinLocalFile> entryAt(int row) const;

    QWeakPointer<WzSkinController> m_controller;
    SkinLocalFileList *m_list;
    EditTableLineEdit *m_nameEditor;
};
