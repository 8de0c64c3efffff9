#pragma once

// What the tests of the skin editor opened from the output dock share: a window with a saved
// project of a row of photographs and its output dock, outputs added through the dock's menu, the
// editor that "Edit Skin" opens, and answers to the modal windows on the way.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/dockwidgetoutput.h"
#include "mainwindowfixture.h"
#include "screentesting.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/window/dialogskin2.h"
#include "support/capturefiles.h"
#include "support/filedialogchoice.h"
#include "widgets/skin/skincombobox.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <functional>

// Answers the questions and file dialogs that open, in order, one step each, and keeps the texts
// of the message boxes among them.
class ModalSteps : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;
    explicit ModalSteps(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // Questions and file dialogs; the progress of an export comes and goes by itself.
            const bool asks = qobject_cast<QMessageBox *>(modal) || qobject_cast<QFileDialog *>(modal);
            if (!asks || modal == m_last || !modal->isVisible() || m_steps.isEmpty())
                return;
            m_last = modal;
            const auto *box = qobject_cast<QMessageBox *>(modal);
            texts << (box ? box->text() : QString());
            m_steps.takeFirst()(modal);
        });
        m_poll.start(10);
    }
    bool done() const { return m_steps.isEmpty(); }
    QStringList texts;

private:
    QList<Step> m_steps;
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

inline ModalSteps::Step chooseFile(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        chooseInFileDialog(dialog, path);
        QMetaObject::invokeMethod(dialog, "accept"); // as its Open or Save button does
    };
}

inline ModalSteps::Step pressButton(const QString &text)
{
    return [text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button \"%1\"").arg(text)));
    };
}

inline QList<DialogSkin2 *> shownEditors()
{
    QList<DialogSkin2 *> editors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<DialogSkin2 *>(widget); editor && editor->isVisible())
            editors << editor;
    }
    return editors;
}

// The dock's "Edit Skin"; the one editor shown then.
inline DialogSkin2 *clickEditSkin(DockWidgetOutput *dock)
{
    for (QPushButton *button : dock->findChildren<QPushButton *>()) {
        if (button->toolTip() == QStringLiteral("Edit Skin"))
            button->click();
    }
    const QList<DialogSkin2 *> editors = shownEditors();
    return editors.size() == 1 ? editors.first() : nullptr;
}

// A skin of one text element, saved at path.
inline void writeSkin(const QString &path, const QString &text)
{
    const SkinModel2SPtr skin = SkinModel2::create();
    auto element = QSharedPointer<SkinElementText>::create(skin);
    element->setSharedThis(element);
    skin->root()->appendChild(element);
    element->setId(QStringLiteral("caption"));
    element->setText(text);
    QCOMPARE(skin->save(path, false), 0);
}

// A main window with a row of photographs in folder/images, as many as a new project has
// columns, and its output dock; the project is saved as folder/object.rtvx when asked.
struct OutputSkinWindow
{
    explicit OutputSkinWindow(const QString &projectFolder)
        : folder(projectFolder)
    {
    }
    ~OutputSkinWindow()
    {
        deleteSkinEditors();
        delete window.data();
    }

    void open(bool saved)
    {
        window = new DlgObjectMainWindow;
        window->show();
        addImages();
        if (saved)
            saveProject();
        window->openOutput();
        dock = qobject_cast<DockWidgetOutput *>(window->dock(DlgObjectMainWindow::DockOutput));
    }
    // File > New in the open window, and a row of photographs in newFolder/images; the project
    // is saved in newFolder when asked.
    void newProject(const QString &newFolder)
    {
        action(*window, "Main_NewProject")->trigger();
        QVERIFY(window->project()->fileName().isEmpty());
        folder.setPath(newFolder);
        addImages();
    }
    void addImages()
    {
        const int columns = window->project()->columns();
        window->loadDroppedImages(writeImages(folder.filePath(QStringLiteral("images")), columns), -1);
        window->project()->waitForThumbnailJobs();
    }
    // File > Save; a project without a file asks for its name.
    void saveProject()
    {
        const QString name = folder.filePath(QStringLiteral("object.rtvx"));
        installRecordingHost()->saveNames = QStringList{name};
        action(*window, "Main_SaveProject")->trigger();
        QCOMPARE(window->project()->fileName(), name);
    }
    // A new Web output through the dock's menu, with the skin typed into its skin field.
    void addOutput(const QString &skin)
    {
        dock->webAction()->trigger();
        QLineEdit *field = skinField()->lineEdit();
        field->setText(skin);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The output's skin field (not a class of its own to qobject_cast).
    SkinComboBox *skinField() const
    {
        for (QComboBox *combo : dock->findChildren<QComboBox *>()) {
            if (auto *skins = dynamic_cast<SkinComboBox *>(combo))
                return skins;
        }
        return nullptr;
    }
    RtvConfigObjectOutputHtmlCss *output(int index) const
    {
        return qobject_cast<RtvConfigObjectOutputHtmlCss *>(
            window->project()->config()->output()->outputs().value(index));
    }
    // The skin script of an output, in its folder.
    QString skinScript(int index) const
    {
        const QFileInfo player(window->project()->expandFilename(output(index)->filename(), true));
        return player.dir().filePath(QStringLiteral("skin.js"));
    }
    void generate(int index)
    {
        dock->outputsList()->setCurrentIndex(index);
        dock->generateButton()->click();
    }
    DialogSkin2 *editSkin() const { return clickEditSkin(dock); }

    QDir folder;
    QPointer<DlgObjectMainWindow> window;
    DockWidgetOutput *dock = nullptr;
};

inline void closeEditor(DialogSkin2 *editor)
{
    for (QPushButton *button : editor->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Close"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

// The editor's "Save as..." into path.
inline void saveSkinAs(DialogSkin2 *editor, const QString &path)
{
    ModalSteps steps({chooseFile(path)});
    editor->action("SkinEditor_SaveAsFile")->trigger();
    QVERIFY(steps.done());
    QCOMPARE(editor->fileName(), path);
}

// Adds a text element through the canvas and gives it words, as one undo step.
inline void typeText(DialogSkin2 *editor, const QString &words)
{
    editor->action("SkinEditor_ElementText")->trigger();
    QTest::mouseClick(editor->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    const auto text = editor->model()->activeElement().dynamicCast<SkinElementText>();
    QVERIFY(text);
    text->setText(words);
    editor->undoStack()->push(new QUndoCommand(QStringLiteral("Edit Text")));
}
