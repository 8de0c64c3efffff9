// The translations of an output: which files of a translation folder count, how their texts are
// restricted to the template, and the JSON documents of the project and of the output's skin.
#include "base/wzreaderkinds.h"
#include "support/exportfixture.h"
#include "translations/wztranslationsprocessor.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ExportFixture;

namespace {

// Writes "name|content" entries into folder.
void writeFiles(const QString &folder, const QByteArrayList &files)
{
    // Every entry the tests pass has a bar in it. The split is at the first one, so "de.po|msgid
    // ..." becomes the file de.po and a later bar would stay part of the content.
    for (const QByteArray &file : files) {
        const qsizetype bar = file.indexOf('|');
        writeFile(QDir(folder).filePath(QString::fromUtf8(file.left(bar))), file.mid(bar + 1));
    }
}

// The header of a PO file is the entry with the empty msgid. An empty language leaves its Language
// line out, which lets a test make the processor fall back to the file name.
QByteArray po(const QByteArray &language, const QByteArray &entries)
{
    QByteArray text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    if (!language.isEmpty())
        text += "\"Language: " + language + "\\n\"\n";
    // The blank line ends the header entry; what follows is written exactly as given, so a test
    // can pass entries with other line ends or none at all.
    return text + '\n' + entries;
}

// The texts go in unescaped, so callers pass none with a quote or a backslash. An empty
// translation gives msgstr "", which is how the templates here are written too.
QByteArray entry(const QByteArray &message, const QByteArray &translation)
{
    return "msgid \"" + message + "\"\nmsgstr \"" + translation + "\"\n\n";
}

// A template or translation of count messages "m0", "m1", ..., each translated so.
QByteArray numberedEntries(int count, const QByteArray &translation)
{
    // A count of 3 gives m0, m1 and m2. No header is written, so a translation made this way gets
    // its language from its file name.
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += entry("m" + QByteArray::number(i), translation);
    return text;
}

// The project language is en and its translations are expected in the folder "lang" below the
// given one. The parameter enabled is raw XML, value elements whose id is a file name, and an
// empty one leaves the map empty; an empty skinFile means an output without a skin.
Project projectWith(const QString &folder, const QString &enabled, const QString &skinFile = {})
{
    return make(
        folder, 1, 1, QSize(20, 10),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><skinfile>%1</skinfile></htmlcss>").arg(skinFile),
        QStringLiteral("<projectsettings><language>en</language><translationspath>$d/lang</translationspath>"
                       "<translationsenabled>%1</translationsenabled></projectsettings>")
            .arg(enabled));
}

} // namespace

// Apart from the tables set up once, the tests share nothing: each builds its own temporary
// folder, project and processor. They call in the same order, loadTranslations first, then
// updateProjectJson, and then read the documents, the languages or the warnings.
class TestTranslationsProcessor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other test functions, so the tables are ready for all the
    // rows that follow.
    void initTestCase() { setUpProjectTables(&m_warnings); }
    void projectFolder_data();
    void projectFolder();
    void skinFolder();
    void noProjectFolder();
    void bounds_data();
    void bounds();
    void filesOfOneLanguage_data();
    void filesOfOneLanguage();

private:
    // A member and not a local of initTestCase, because its address is handed out there and has to
    // stay valid while the tests run.
    QStringList m_warnings;
};

// An expected document lists the language codes once, and a message's texts stand at the positions
// of their languages in that list. The comparison is of whole strings, so order of keys and
// spacing count as well.
void TestTranslationsProcessor::projectFolder_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("json");

    // The template most rows share: three messages without translations. It decides which messages
    // may appear in a document.
    const QByteArray pot = "fixture.pot|" + entry("Front", "") + entry("Back", "") + entry("Top", "");
    // Without a template no message is wanted, so the translated "Front" does not help: the
    // expected string is empty, which means no document and not one without translations.
    QTest::newRow("no template") << QByteArrayList{"de.po|" + po("de", entry("Front", "Vorne"))} << QString()
                                 << QString();
    // "Back" is in the file but empty, "Top" is not in the file, and "Side" is not in the
    // template. The three leave no trace, and "Front" alone remains.
    QTest::newRow("only the template's translated messages; empty and missing translations alike")
        << QByteArrayList{pot,
                          "de.po|" + po("de", entry("Front", "Vorne") + entry("Back", "") + entry("Side", "Seite"))}
        << QString() << R"({"languages":["de"],"projectLanguage":"en","translations":{"Front":["Vorne"]}})";
    // The header's de_AT beats the name x.po, and pt_BR.po without a language in its header counts
    // by its name; both underscores become hyphens. "Topo" belongs to the second language, so an
    // empty text holds the first place, while "Front" ends after "Vorne" because trailing empty
    // texts are dropped.
    QTest::newRow("code from the header, else the file name")
        << QByteArrayList{pot, "x.po|" + po("de_AT", entry("Front", "Vorne")),
                          "pt_BR.po|" + po("", entry("Top", "Topo"))}
        << QString()
        << R"({"languages":["de-AT","pt-BR"],"projectLanguage":"en","translations":{"Front":["Vorne"],"Top":["","Topo"]}})";
    // The file de.po has no value and es.po has "yes", so both count. "FALSE" shows that case is
    // ignored, and an empty value switches nl.po off although a missing one would not.
    QTest::newRow("enabled unless empty, 0 or false")
        << QByteArrayList{pot,
                          "de.po|" + po("de", entry("Front", "Vorne")),
                          "fr.po|" + po("fr", entry("Front", "Avant")),
                          "it.po|" + po("it", entry("Front", "Davanti")),
                          "es.po|" + po("es", entry("Front", "Delante")),
                          "nl.po|" + po("nl", entry("Front", "Voorkant"))}
        << R"(<value id="fr.po">FALSE</value><value id="it.po">0</value><value id="es.po">yes</value><value id="nl.po"></value>)"
        << R"({"languages":["de","es"],"projectLanguage":"en","translations":{"Front":["Vorne","Delante"]}})";
    // Ignoring case, a.po comes before B.po, so B.po is the later one and its "Vorderseite" is
    // used. A comparison by character code would put B.po first and end with "Vorne".
    QTest::newRow("same code: the later file by name, ignoring case, wins")
        << QByteArrayList{pot, "B.po|" + po("de", entry("Front", "Vorderseite")),
                          "a.po|" + po("de", entry("Front", "Vorne"))}
        << QString() << R"({"languages":["de"],"projectLanguage":"en","translations":{"Front":["Vorderseite"]}})";
    // A.pot is the template, so "Back" is the one message wanted; "Front" is translated but stands
    // only in b.pot, which is not consulted.
    QTest::newRow("first template by name, ignoring case")
        << QByteArrayList{"b.pot|" + entry("Front", ""), "A.pot|" + entry("Back", ""),
                          "de.po|" + po("de", entry("Front", "Vorne") + entry("Back", "Hinten"))}
        << QString() << R"({"languages":["de"],"projectLanguage":"en","translations":{"Back":["Hinten"]}})";
    // The three bytes of the mark come before the header and must not spoil it. The msgstr is
    // empty on its own line and goes on in two strings, "Vor" and "ne", which are joined to
    // "Vorne".
    QTest::newRow("byte order mark, Windows line ends, continued strings")
        << QByteArrayList{pot, QByteArray("de.po|\xef\xbb\xbf")
                                   + po("de", "msgid \"Front\"\r\nmsgstr \"\"\r\n\"Vor\"\r\n\"ne\"\r\n")}
        << QString() << R"({"languages":["de"],"projectLanguage":"en","translations":{"Front":["Vorne"]}})";
    // The bytes ff and fe never occur in UTF-8, so fr.po cannot be decoded. It is missing from the
    // languages altogether and does not appear there with empty texts.
    QTest::newRow("a damaged file is left out")
        << QByteArrayList{pot, "de.po|" + po("de", entry("Front", "Vorne")),
                          QByteArray("fr.po|msgid \"Front\"\nmsgstr \"A\xff\xfe\"\n")}
        << QString() << R"({"languages":["de"],"projectLanguage":"en","translations":{"Front":["Vorne"]}})";
    // The page looks the texts up by these codes: a header or a file name that is no language code
    // (a member of every script object, markup) brings nothing.
    QTest::newRow("a file whose language is no language code is left out")
        << QByteArrayList{pot,
                          "de.po|" + po("de", entry("Front", "Vorne")),
                          "toString.po|" + po("", entry("Front", "A")),
                          "x.po|" + po("__proto__", entry("Back", "B")),
                          "y.po|" + po("<img src=x onerror=alert(1)>", entry("Top", "C")),
                          "z.po|" + po("d", entry("Top", "D"))}
        << QString() << R"({"languages":["de"],"projectLanguage":"en","translations":{"Front":["Vorne"]}})";
    // Both files are readable and have a language, so both are listed although they translate
    // nothing. The document then has an empty translations object, unlike the row without a
    // template, where there is no document.
    QTest::newRow("no translated message at all")
        << QByteArrayList{pot, "de.po|" + po("de", entry("Front", "")), "fr.po|" + po("fr", "")} << QString()
        << R"({"languages":["de","fr"],"projectLanguage":"en","translations":{}})";
}

void TestTranslationsProcessor::projectFolder()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, enabled);
    QFETCH(QString, json);
    QTemporaryDir dir;
    // The project just names the folder "lang"; it is created and filled afterwards, before
    // loadTranslations reads it.
    const Project fixture = projectWith(dir.path(), enabled);
    QDir().mkpath(dir.filePath(QStringLiteral("lang")));
    writeFiles(dir.filePath(QStringLiteral("lang")), files);
    // Folders and files of other kinds play no part.
    QDir().mkpath(dir.filePath(QStringLiteral("lang/zz.po")));
    writeFile(dir.filePath(QStringLiteral("lang/notes.txt")), "msgid \"Front\"\nmsgstr \"x\"\n");

    WzTranslationsProcessor processor(fixture.project);
    processor.loadTranslations(fixture.output());
    // Loading reads the files but builds no project document yet. That is the work of
    // updateProjectJson, so a caller that skips it gets an empty string.
    QCOMPARE(processor.projectJson(), QString());
    processor.updateProjectJson();
    QCOMPARE(processor.projectJson(), json);
    // The output names no skin.
    QCOMPARE(processor.skinJson(), QString());
}

// Both folders have files here. The two documents must share one list of languages, because texts
// are found by their position in it.
void TestTranslationsProcessor::skinFolder()
{
    QTemporaryDir dir;
    const QString skins = dir.filePath(QStringLiteral("skins"));
    // The map is keyed by bare file name, so one value for it.po switches off the file of that
    // name in the project's folder and in the skin's. The skin file is named bar.v2 to show that
    // what follows the dot is dropped when the folder name bar_translations is formed.
    const Project fixture = projectWith(dir.path(), QStringLiteral(R"(<value id="it.po">false</value>)"),
                                        skins + QStringLiteral("/bar.v2"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("lang"))));
    QVERIFY(QDir().mkpath(skins + QStringLiteral("/bar_translations")));
    writeFiles(dir.filePath(QStringLiteral("lang")),
               {"fixture.pot|" + entry("Front", ""), "fr.po|" + po("fr", entry("Front", "Avant")),
                "de.po|" + po("de", entry("Front", "Vorne")), "it.po|" + po("it", entry("Front", "Davanti"))});
    // The skin has a language the project lacks; its "it.po" is disabled by the project's map.
    writeFiles(skins + QStringLiteral("/bar_translations"),
               {"bar.pot|" + entry("Play", "") + entry("Stop", ""), "ja.po|" + po("ja", entry("Play", "\u518d\u751f")),
                "de.po|" + po("de", entry("Play", "Abspielen")), "it.po|" + po("it", entry("Play", "Riproduci"))});

    WzTranslationsProcessor processor(fixture.project);
    processor.loadTranslations(fixture.output());
    processor.updateProjectJson();
    // The union of both folders in order of code: de is in both, fr comes from the project and ja
    // from the skin. Italian is missing since both its files are disabled.
    QCOMPARE(processor.languages(), (QStringList{QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ja")}));
    // The skin has no French, so an empty text fills the second place and keeps the Japanese one
    // at the third, where ja stands in the list.
    QCOMPARE(processor.skinJson(),
             QString::fromUtf8(R"({"languages":["de","fr","ja"],"projectLanguage":"en","translations":)"
                               R"({"Play":["Abspielen","","再生"]}})"));
    // The project has no Japanese, which is the last language, so the texts of "Front" simply end
    // after the French one.
    QCOMPARE(
        processor.projectJson(),
        QStringLiteral(
            R"({"languages":["de","fr","ja"],"projectLanguage":"en","translations":{"Front":["Vorne","Avant"]}})"));
}

void TestTranslationsProcessor::noProjectFolder()
{
    // Without a project folder the languages are the skin's; the project gets no document.
    QTemporaryDir dir;
    const QString skins = dir.filePath(QStringLiteral("skins"));
    // The settings still name "lang" as the translations path, but this test does not create that
    // folder.
    const Project fixture = projectWith(dir.path(), QString(), skins + QStringLiteral("/bar.wzsk"));
    QVERIFY(QDir().mkpath(skins + QStringLiteral("/bar_translations")));
    writeFiles(skins + QStringLiteral("/bar_translations"),
               {"bar.pot|" + entry("Play", ""), "ja.po|" + po("ja", entry("Play", "x"))});
    WzTranslationsProcessor processor(fixture.project);
    processor.loadTranslations(fixture.output());
    processor.updateProjectJson();
    QCOMPARE(processor.projectJson(), QString());
    QCOMPARE(processor.skinJson(),
             QStringLiteral(R"({"languages":["ja"],"projectLanguage":"en","translations":{"Play":["x"]}})"));

    // A null output reads the project folder only.
    WzTranslationsProcessor projectOnly(fixture.project);
    // With no output there is no skin to look for, and "lang" does not exist, so neither documents
    // nor languages can come about.
    projectOnly.loadTranslations(nullptr);
    QCOMPARE(projectOnly.skinJson(), QString());
    QCOMPARE(projectOnly.languages(), QStringList());
}

// Each row goes past one limit and stays within the others, so the warning can name just that
// limit. The numbers in the expected texts are written out: whoever changes a constant has to
// change the text here as well.
void TestTranslationsProcessor::bounds_data()
{
    QTest::addColumn<QString>("folder"); // below the fixture
    QTest::addColumn<int>("emptyFiles");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("translatedFiles"); // each translating every message
    QTest::addColumn<qint64>("largeFile");    // bytes of a file of nothing but zeros; 0 for none
    QTest::addColumn<QString>("bound");

    const QString project = QStringLiteral("lang");
    const int files = WzTranslationsProcessor::maxFiles;
    const int messages = WzTranslationsProcessor::maxMessages;
    // One file more than allowed, e0.po to e200.po. They are empty, so neither texts nor bytes
    // come near their limits.
    QTest::newRow("more translation files") << project << files + 1 << 1 << 0 << qint64(0)
                                            << QStringLiteral("the folder holds more than 200 translation files.");
    QTest::newRow("more translation files beside the skin")
        << QStringLiteral("skins/bar_translations") << files + 1 << 1 << 0 << qint64(0)
        << QStringLiteral("the folder holds more than 200 translation files.");
    // The messages run from m0 to m100000, one more than the limit, and a single empty file stands
    // beside the template.
    QTest::newRow("more messages") << project << 1 << messages + 1 << 0 << qint64(0)
                                   << QStringLiteral("its template holds more than 100000 messages.");
    // With 500000 texts and 100000 messages this is 500000 / 100000 + 1 = 6 files, together 600000
    // texts. Five files would hold exactly 500000, which is not more than the limit.
    const int beyondTexts = int(WzTranslationsProcessor::maxTranslatedTexts / messages + 1);
    QTest::newRow("more translated texts") << project << 0 << messages << beyondTexts << qint64(0)
                                           << QStringLiteral("its files hold more than 500000 translated texts.");
    // The large file has maxBytes on its own, and the small template beside it takes the folder
    // past that.
    QTest::newRow("more bytes") << project << 0 << 1 << 0 << TranslationFolderBounds.maxBytes
                                << QStringLiteral("its files hold more than 64 MB.");
}

void TestTranslationsProcessor::bounds()
{
    QFETCH(QString, folder);
    QFETCH(int, emptyFiles);
    QFETCH(int, messages);
    QFETCH(int, translatedFiles);
    QFETCH(qint64, largeFile);
    QFETCH(QString, bound);
    QTemporaryDir dir;
    // The skin is set for all rows, so the row that fills skins/bar_translations is read through
    // the output. In the other rows that folder does not exist and adds nothing.
    const Project fixture = projectWith(dir.path(), QString(), dir.filePath(QStringLiteral("skins/bar.wzsk")));
    const QString path = dir.filePath(folder);
    QVERIFY(QDir().mkpath(path));
    // The template is there in every row, because a folder without one gives no document anyway
    // and the test could not tell a limit from that.
    writeFile(path + QStringLiteral("/t.pot"), numberedEntries(messages, ""));
    for (int i = 0; i < emptyFiles; ++i)
        writeFile(path + QStringLiteral("/e%1.po").arg(i), QByteArray());
    // named by languages ("ta", "tb", ...): a file of no language is left out before it counts
    for (int i = 0; i < translatedFiles; ++i)
        writeFile(path + QStringLiteral("/t%1.po").arg(QChar(u'a' + i)), numberedEntries(messages, "x"));
    if (largeFile > 0) {
        // The length is set by resize, so the test needs no buffer as large as the file.
        QFile large(path + QStringLiteral("/large.po"));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(largeFile));
    }

    WzTranslationsProcessor processor(fixture.project);
    processor.loadTranslations(fixture.output());
    processor.updateProjectJson();
    // A folder beyond a limit is left out as a whole and not cut down to the limit. As the other
    // folder is missing, both documents and the list of languages are empty.
    QCOMPARE(processor.projectJson(), QString());
    QCOMPARE(processor.skinJson(), QString());
    QCOMPARE(processor.languages(), QStringList());
    // Exactly one warning is expected. The path and the reason are put in by one call of arg, so a
    // percent sign in the path could not be taken for a placeholder.
    QCOMPARE(processor.warnings(),
             QStringList(QStringLiteral("The translations in '%1' were left out: %2").arg(path, bound)));
}

// Files of one language: the export uses the last by name, the same whatever order the folder lists
// them in, and tells which it uses and which it leaves out.
void TestTranslationsProcessor::filesOfOneLanguage_data()
{
    QTest::addColumn<QStringList>("names"); // each translating "Front" as its own name
    QTest::addColumn<QString>("used");
    QTest::addColumn<QStringList>("left");

    // The files are written with b.po first, so taking whichever was created last would pick A.po.
    // By name b.po is last.
    QTest::newRow("two") << QStringList{QStringLiteral("b.po"), QStringLiteral("A.po")} << QStringLiteral("b.po")
                         << QStringList{QStringLiteral("A.po")};
    // These names are equal when case is ignored, so the character codes decide: DE.po, De.po,
    // de.po. The last is used, and the warning lists the other two in that order.
    QTest::newRow("names that differ in case alone")
        << QStringList{QStringLiteral("de.po"), QStringLiteral("DE.po"), QStringLiteral("De.po")}
        << QStringLiteral("de.po") << QStringList{QStringLiteral("DE.po"), QStringLiteral("De.po")};
}

void TestTranslationsProcessor::filesOfOneLanguage()
{
    QFETCH(QStringList, names);
    QFETCH(QString, used);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const Project fixture = projectWith(dir.path(), QString());
    const QString folder = dir.filePath(QStringLiteral("lang"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/t.pot"), entry("Front", ""));
    // Every file translates "Front" as its own file name, so the text in the document tells which
    // file was used.
    for (const QString &name : std::as_const(names))
        writeFile(folder + QLatin1Char('/') + name, po("de", entry("Front", name.toUtf8())));

    WzTranslationsProcessor processor(fixture.project);
    processor.loadTranslations(fixture.output());
    processor.updateProjectJson();
    QCOMPARE(
        processor.projectJson(),
        QStringLiteral(R"({"languages":["de"],"projectLanguage":"en","translations":{"Front":["%1"]}})").arg(used));
    QStringList leftOut;
    for (const QString &name : std::as_const(left))
        leftOut << QLatin1Char('\'') + QDir(folder).filePath(name) + QLatin1Char('\'');
    // The names left out already have their quotes and are joined by commas, so %1 stands bare in
    // the pattern while %2 is quoted there. Both occur twice, and arg replaces every occurrence.
    QCOMPARE(processor.warnings(),
             QStringList(QStringLiteral("The translation files %1 and '%2' are of the same language 'de': outputs use "
                                        "'%2' (the last by name) and leave out %1.")
                             .arg(leftOut.join(QStringLiteral(", ")), QDir(folder).filePath(used))));
}

// The processor needs no widgets, so this main sets up an application object without a GUI. The
// moc file is included below it because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestTranslationsProcessor)
#include "tst_translationsprocessor.moc"
