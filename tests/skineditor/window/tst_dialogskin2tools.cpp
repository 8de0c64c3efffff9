// The companion windows that the skin editor window opens: the live preview with its sizes and
// mobile mode, and the output generation that brings the editor back.

#include "base/wzwebenginesandbox.h"
#include "config/vocabulary/skinvocabulary.h"
#include "scriptedprompts.h"
#include "skineditor/preview/skinpreview.h"
#include "skineditor/window/dialogskin2.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>

class TestDialogSkin2Tools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }

    // "Preview as mobile" without a preview only changes its check; a size entry opens the
    // preview in that mode at exactly the entry's size, and reuses it afterwards.
    void previewSizes()
    {
        ScriptedPrompts prompts;
        DialogSkin2 window(nullptr, {}, false, false, {}, &prompts);
        window.show();
        QMenu *sizes = window.findChild<QToolButton *>(QStringLiteral("livePreviewToolButton"))->menu();
        QAction *mobile = sizes->actions().at(0);
        mobile->trigger();
        QVERIFY(mobile->isChecked());
        QVERIFY(!window.livePreview());

        QAction *portrait = sizes->actions().at(2);
        QCOMPARE(portrait->text(), QStringLiteral("310x352 - iPhone Portrait (320px)"));
        emit sizes->triggered(portrait);
        SkinPreview *preview = window.livePreview();
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->size(), QSize(310, 352));
        QVERIFY2(preview->windowTitle().contains(QLatin1String("Mobile")), qPrintable(preview->windowTitle()));

        emit sizes->triggered(sizes->actions().at(3));
        QCOMPARE(window.livePreview(), preview);
        QCOMPARE(preview->size(), QSize(468, 202));
        preview->close();
        QTRY_VERIFY(!window.livePreview());
    }

    // Where the web engine would find no sandbox it would end the whole program: the preview
    // says why and stays closed, from the button and from a size entry alike, and the editor
    // goes on. Switched off by whoever runs the program, the sandbox is not asked for, also as
    // root. Whoever runs the test, as root or not, the facts are the test's own.
    void previewWithoutSandboxSaysWhyAndStaysClosed_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("switchedOff");
        QTest::addColumn<bool>("userNamespaces");
        QTest::addColumn<QString>("reason"); // empty: the preview opens
        QTest::newRow("root") << true << false << true << "runs as root";
        QTest::newRow("no user namespaces") << false << false << false << "user namespaces";
        QTest::newRow("root, sandbox switched off") << true << true << true << QString();
    }

    void previewWithoutSandboxSaysWhyAndStaysClosed()
    {
        QFETCH(bool, root);
        QFETCH(bool, switchedOff);
        QFETCH(bool, userNamespaces);
        QFETCH(QString, reason);
        WzWebEngineSandbox::setFactsSource([=] {
            return WzWebEngineSandbox::Facts{root, switchedOff, userNamespaces};
        });
        const auto restore = qScopeGuard([] { WzWebEngineSandbox::setFactsSource({}); });
        ScriptedPrompts prompts;
        DialogSkin2 window(nullptr, {}, false, false, {}, &prompts);
        window.show();
        window.action("SkinEditor_LivePreview")->trigger();
        if (reason.isEmpty()) {
            QVERIFY(window.livePreview());
            QVERIFY(prompts.messages.isEmpty());
            return;
        }
        QMenu *sizes = window.findChild<QToolButton *>(QStringLiteral("livePreviewToolButton"))->menu();
        emit sizes->triggered(sizes->actions().at(2));
        QVERIFY(!window.livePreview());
        QCOMPARE(prompts.messages.size(), 2);
        for (const auto &[kind, title, text] : std::as_const(prompts.messages)) {
            QCOMPARE(title, QStringLiteral("Live Preview"));
            QVERIFY2(text.contains(reason), qPrintable(text));
        }
        QVERIFY(window.isVisible());
    }

    // The preview's title names the skin's file after New, Save As and Open.
    void previewTitleFollowsTheFile()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        DialogSkin2 window(nullptr, {}, false, false, {}, &prompts);
        window.show();
        window.action("SkinEditor_LivePreview")->trigger();
        SkinPreview *preview = window.livePreview();
        QVERIFY(preview);
        const auto titleNames = [&](const QString &name) {
            return preview->windowTitle().endsWith(QStringLiteral("Live Preview - ") + name);
        };
        prompts.saveNames << dir.filePath(QStringLiteral("first.wzsk")) << dir.filePath(QStringLiteral("second.wzsk"));
        window.action("SkinEditor_SaveAsFile")->trigger();
        QVERIFY2(titleNames(QStringLiteral("first.wzsk")), qPrintable(preview->windowTitle()));
        window.action("SkinEditor_SaveAsFile")->trigger();
        QVERIFY2(titleNames(QStringLiteral("second.wzsk")), qPrintable(preview->windowTitle()));
        window.action("SkinEditor_NewFile")->trigger();
        QVERIFY2(preview->windowTitle().endsWith(QStringLiteral("Live Preview")), qPrintable(preview->windowTitle()));
        prompts.openNames << dir.filePath(QStringLiteral("first.wzsk"));
        window.action("SkinEditor_OpenFile")->trigger();
        QVERIFY2(titleNames(QStringLiteral("first.wzsk")), qPrintable(preview->windowTitle()));
    }

    // File > New starts a skin as empty as the editor's first: nothing skin-wide of the skin
    // open before (its notes, size, margins, grid, language) stays.
    void newSkinStartsEmpty()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        DialogSkin2 window(nullptr, {}, false, false, {}, &prompts);
        const SkinModel2SPtr fresh = SkinModel2::create();
        const SkinModel2SPtr model = window.model();
        auto skinWide = [](const SkinModel2 &skin) {
            return QStringList{skin.skinNotes,
                               skin.language(),
                               skin.embeddedStylesheet,
                               QString::number(skin.width),
                               QString::number(skin.height),
                               QString::number(skin.grid),
                               QString::number(skin.marginLeft),
                               QString::number(skin.marginTop),
                               QString::number(skin.marginRight),
                               QString::number(skin.marginBottom)};
        };
        QCOMPARE(skinWide(*model), skinWide(*fresh));

        model->skinNotes = QStringLiteral("Made for the shoe shop");
        model->setLanguage(QStringLiteral("de"));
        model->embeddedStylesheet = QStringLiteral(".shop { color: red; }");
        model->setSize(800, 600);
        model->grid = 8;
        model->marginLeft = model->marginTop = model->marginRight = model->marginBottom = 12;
        const QString file = dir.filePath(QStringLiteral("shop.wzsk"));
        prompts.saveNames << file;
        window.action("SkinEditor_SaveAsFile")->trigger();
        window.action("SkinEditor_NewFile")->trigger();
        prompts.openNames << file;
        window.action("SkinEditor_OpenFile")->trigger();
        QCOMPARE(model->skinNotes, QStringLiteral("Made for the shoe shop"));
        QCOMPARE(model->marginBottom, 12);

        window.action("SkinEditor_NewFile")->trigger();
        QVERIFY(window.fileName().isEmpty());
        QCOMPARE(skinWide(*model), skinWide(*fresh));
    }

    // "Generate Output" first saves what the editor holds and names the file it generates
    // from; a cancelled save generates nothing.
    void generateOutput()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        DialogSkin2 window(nullptr, {}, true, false, {}, &prompts);
        QSignalSpy generate(&window, &DialogSkin2::generateOutput);
        QVERIFY(window.action("SkinEditor_GenerateOutput")->isEnabled());
        window.action("SkinEditor_GenerateOutput")->trigger();
        QCOMPARE(generate.count(), 0);

        const QString file = dir.filePath(QStringLiteral("made.wzsk"));
        prompts.saveNames << file;
        window.action("SkinEditor_GenerateOutput")->trigger();
        QCOMPARE(generate.count(), 1);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(window.currentSkinFile(), file);

        // An edit is saved into the file before the signal.
        window.undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QFile::remove(file);
        window.action("SkinEditor_GenerateOutput")->trigger();
        QCOMPARE(generate.count(), 2);
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!window.isWindowModified());
    }
};

QTEST_MAIN(TestDialogSkin2Tools)
#include "tst_dialogskin2tools.moc"
