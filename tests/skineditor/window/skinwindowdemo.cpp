// Builds a skin the way a user does in the skin editor window – a text drawn with the text
// tool, a button placed with the button tool from a picture, a click action on the button
// that hides the text – saves it with "Save as...", chooses it for a project's output and
// exports the project with "rotavista -x" into the folder given as the first argument. The
// browser test then plays the output. "ids.json" in that folder names the two elements.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/skinelementaction.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditorfiles.h"
#include "skineditor/window/skineditorprompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

constexpr int ClickSource = 3;
constexpr int HideElementAction = 34;
constexpr int ExportTimeoutMs = 120000;

// The user of this run: the button's picture for the file dialog, the skin's name for Save as.
class DemoPrompts : public SkinEditorPrompts
{
public:
    QStringList pictures;
    QString skinFile;

    bool askReviewWarnings() override { return false; }
    SaveAnswer askSaveChanges(const QString &) override { return SaveAnswer::Discard; }
    BuiltInAnswer askReplaceBuiltInSkin(const QString &) override { return BuiltInAnswer::SaveAs; }
    WzChangedFileAnswer askOverwriteChangedFile(const QString &) override { return WzChangedFileAnswer::Cancel; }
    bool askLoadChangedFile(const QString &) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return pictures; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return skinFile; }
    QColor chooseColor(const QColor &, const QString &) override { return {}; }
    void message(Skin::MessageKind, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool askRenameVariables(const QString &) override { return false; }
    bool askRemoveLinks(bool) override { return false; }
    bool askDiscardRefusedValue(const QString &, const QString &) override { return false; }
};

// Chooses a tool and clicks the canvas where the element goes.
SkinElementSPtr placeWithTool(DialogSkin2 &editor, const char *tool, QPoint at)
{
    editor.action(tool)->trigger();
    QTest::mouseClick(editor.canvas(), Qt::LeftButton, Qt::NoModifier, at);
    return editor.model()->activeElement();
}

bool writeProject(const QString &folder, const QString &skinFile)
{
    QString images;
    for (int column = 0; column < 3; ++column) {
        const QString name = QStringLiteral("img_%1.png").arg(column);
        QImage photo(240, 160, QImage::Format_RGB32);
        photo.fill(QColor(60 * column, 120, 90));
        if (!photo.save(QDir(folder).filePath(name)))
            return false;
        images +=
            QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>%2</filename></image>").arg(column).arg(name);
    }
    QFile project(QDir(folder).filePath(QStringLiteral("object.rtvx")));
    return project.open(QIODevice::WriteOnly)
           && project.write(
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\">"
                                 "<object><input><images>%1</images><columns>3</columns><rows>1</rows>"
                                 "<states>1</states><animations>1</animations></input><output><htmlcss>"
                                 "<filename>output/object.xml</filename><leveltileenabled>0</leveltileenabled>"
                                 "<skinfile>%2</skinfile><html><filename>output/index.html</filename></html>"
                                 "</htmlcss></output></object></rotavistaconfig>\n")
                      .arg(images, skinFile.toHtmlEscaped())
                      .toUtf8())
                  > 0;
}

int fail(const char *what)
{
    std::fprintf(stderr, "skinwindow demo: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return fail("usage: skinwindow_demo <output folder>");
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("project")))
        return fail("cannot make the output folder");
    fillSkinVocabulary();

    DemoPrompts prompts;
    QImage picture(80, 40, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    prompts.pictures << out.filePath(QStringLiteral("button.png"));
    if (!picture.save(prompts.pictures.first()))
        return fail("cannot write the button picture");
    // Saved beside the project, whose folder it may read from: a choice the editor makes for the
    // skin is no choice of the project's.
    prompts.skinFile = out.filePath(QStringLiteral("project/editorskin.wzsk"));

    DialogSkin2 editor(nullptr, {}, false, false, {}, &prompts);
    editor.show();
    const SkinElementSPtr text = placeWithTool(editor, "SkinEditor_ElementText", QPoint(20, 20));
    const SkinElementSPtr button = placeWithTool(editor, "SkinEditor_ElementButton", QPoint(20, 120));
    if (!text || !button || text == button)
        return fail("the tools made no elements");
    auto action = SkinElementActionSPtr::create(button);
    action->source = ClickSource;
    action->type = HideElementAction;
    action->actionTarget = text->id();
    editor.controller()->slotCreateAction(button, action);
    editor.action("SkinEditor_SaveAsFile")->trigger();
    if (editor.fileName() != prompts.skinFile || editor.files()->hasUnsavedChanges())
        return fail("the skin was not saved");

    const QString projectFolder = out.filePath(QStringLiteral("project"));
    if (!writeProject(projectFolder, prompts.skinFile))
        return fail("cannot write the project");
    QProcess exporter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    exporter.setProcessEnvironment(environment);
    exporter.setProcessChannelMode(QProcess::ForwardedChannels);
    exporter.start(QStringLiteral(RTV_EXECUTABLE),
                   {QStringLiteral("-x"), QDir(projectFolder).filePath(QStringLiteral("object.rtvx"))});
    if (!exporter.waitForFinished(ExportTimeoutMs) || exporter.exitStatus() != QProcess::NormalExit
        || exporter.exitCode() != 0)
        return fail("the export failed");

    QFile ids(out.filePath(QStringLiteral("ids.json")));
    if (!ids.open(QIODevice::WriteOnly))
        return fail("cannot write ids.json");
    ids.write(QJsonDocument(QJsonObject{{QStringLiteral("text"), text->id()}, {QStringLiteral("button"), button->id()}})
                  .toJson());
    return 0;
}
