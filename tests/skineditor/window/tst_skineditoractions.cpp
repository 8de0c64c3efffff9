// The skin editor's action table: names, texts, keys from the shortcut table and the keys the
// window gives itself.

#include "skineditor/window/skineditoractions.h"

#include <QAction>
#include <QSet>
#include <QTest>
#include <QWidget>

// Builds the skin editor's actions on a throwaway widget and checks what comes out: names and
// parents, the shortcut an action ends up with, and clashes between shortcuts. Each test calls
// SkinEditorActions::create with its own window as parent, so the actions go away with it. The
// second argument is a lookup from action name to key; two tests pass an empty one and so see just
// the keys that need no table.
class TestSkinEditorActions : public QObject
{
    Q_OBJECT

private slots:
    void everyActionHasNameAndText()
    {
        QWidget window;
        const QList<QAction *> actions = SkinEditorActions::create(&window, {});
        QSet<QString> names;
        for (QAction *action : actions) {
            QVERIFY2(!action->text().isEmpty(), qPrintable(action->objectName()));
            // keys() reaches an action through findChild by this name, so a duplicate would leave
            // open which of the two it gets.
            QVERIFY2(!names.contains(action->objectName()), qPrintable(action->objectName()));
            names << action->objectName();
            // Without NoRole, Qt on macOS may move an action into the application menu because of
            // its text.
            QCOMPARE(action->menuRole(), QAction::NoRole);
            QCOMPARE(action->parent(), &window);
        }
    }

    void keys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("from the table") << "SkinEditor_SaveFile" << QKeySequence(QStringLiteral("Ctrl+S"));
        QTest::newRow("unknown to the table") << "SkinEditor_RevealTree" << QKeySequence();
        QTest::newRow("standard") << "actionCopy" << QKeySequence(QKeySequence::Copy);
        // The table in keys() offers Ctrl+H for this name, yet the platform's help key must win.
        QTest::newRow("help ignores the table") << "SkinEditor_Help" << QKeySequence(QKeySequence::HelpContents);
        QTest::newRow("deselect's own") << "actionDeselect" << QKeySequence(QStringLiteral("Ctrl+D"));
    }
    void keys()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, key);
        const QHash<QString, QKeySequence> table{
            {QStringLiteral("SkinEditor_SaveFile"), QKeySequence(QStringLiteral("Ctrl+S"))},
            {QStringLiteral("SkinEditor_Help"), QKeySequence(QStringLiteral("Ctrl+H"))},
            {QStringLiteral("SkinEditor_ShowActions"), QKeySequence(QStringLiteral("Ctrl+Shift+A"))},
        };
        QWidget window;
        // QHash::value gives an empty sequence for a name the table lacks, which is what the
        // "unknown to the table" row expects.
        SkinEditorActions::create(&window, [&](const QString &id) { return table.value(id); });
        QAction *action = window.findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), key);
    }

    // The keys the window sets itself never meet each other, nor "Show Actions".
    void ownKeysAreDistinct()
    {
        QWidget window;
        const QList<QAction *> actions = SkinEditorActions::create(&window, {});
        // Seeded with one foreign owner, so an action taking that key fails just like a clash
        // between two actions.
        QHash<QKeySequence, QString> owners{
            {QKeySequence(QStringLiteral("Ctrl+Shift+A")), QStringLiteral("Show Actions")}};
        for (QAction *action : actions) {
            // Actions without a key all have the same empty sequence and would count as clashes.
            if (action->shortcut().isEmpty())
                continue;
            QVERIFY2(!owners.contains(action->shortcut()),
                     qPrintable(action->objectName() + QLatin1String(" and ") + owners.value(action->shortcut())));
            owners.insert(action->shortcut(), action->objectName());
        }
    }
};

QTEST_MAIN(TestSkinEditorActions)
#include "tst_skineditoractions.moc"
