// The translation template of a project and of a skin: which texts become messages, with which
// comments and in which order; placeholders; includes confined to the project or skin folder;
// the user messages of the failure paths; a template that the gettext tools accept.
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinvariable.h"
#include "support/exportfixture.h"
#include "support/filesizelimit.h"
#include "support/skindemo.h"
#include "translations/pofile.h"
#include "translations/wztranslationsgenerator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <optional>

using namespace ExportFixture;

namespace {

// A generator that keeps what it would tell the user.
class RecordingGenerator : public WzTranslationsGenerator
{
public:
    // Each message is appended in call order with the prefix "W " or "I ", so a test can compare
    // the whole list. Nothing here empties it: a test that runs the generator twice with messages
    // must clear it in between.
    QStringList messages;
    // Stays a null string until the generator reports a written template, so comparing it with
    // QString() proves that no success was reported.
    QString createdTemplate;

protected:
    void showMessage(MessageKind kind, const QString &title, const QString &text) override
    {
        // A warning titled "Warning" with the text "x" is kept as "W Warning: x". Every kind other
        // than Warning gets the prefix "I ".
        messages << (kind == MessageKind::Warning ? QStringLiteral("W ") : QStringLiteral("I ")) + title
                        + QStringLiteral(": ") + text;
    }
    void showTemplateCreated(const QString &path) override { createdTemplate = path; }
};

// A file that is missing or cannot be opened reads as empty, the same as an empty file. A test
// that must tell the two apart has to check the file's existence itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The template's entries as "message <- comment | comment", header left out. Templates hold
// each message on one line, after its "#. " comment lines.
QStringList templateEntries(const QString &path)
{
    // Works as a small state machine: comment lines collect in a list until a msgid line closes
    // the entry and takes them along.
    QStringList result;
    QStringList comments;
    const QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("#. "))) {
            comments << line.mid(3);
        } else if (line.startsWith(QLatin1String("msgid \"")) && line.endsWith(QLatin1Char('"'))) {
            // The prefix msgid, blank and quote is 7 characters long, and the closing quote is one
            // more. For msgid "Handle", 14 characters long, this takes 6 characters from position
            // 7, which is Handle. The escapes are undone only after the cut, so an escaped quote
            // inside the message does not disturb the positions.
            const QString message = unescapePoString(line.mid(7, line.size() - 8));
            // The header is the entry with the empty msgid, so this test is what leaves it out.
            if (!message.isEmpty())
                result << message + QStringLiteral(" <- ") + comments.join(QStringLiteral(" | "));
            // Cleared for the header too, otherwise its comments would be counted with the first
            // real message.
            comments.clear();
        }
    }
    return result;
}

// The gettext tools accept the template, make a German translation of it in UTF-8, and accept
// that translation with a letter beyond ASCII in it.
void checkWithGettextTools(const QString &templatePath)
{
    // findExecutable searches the PATH and returns an empty string if the tool is not there. That
    // fails the test instead of skipping the check.
    const QString msgfmt = QStandardPaths::findExecutable(QStringLiteral("msgfmt"));
    const QString msginit = QStandardPaths::findExecutable(QStringLiteral("msginit"));
    QVERIFY2(!msgfmt.isEmpty() && !msginit.isEmpty(), "scripts/install-deps.sh installs gettext");
    // Starts a tool and waits for it with QProcess's default timeout. A tool that does not start,
    // runs too long, crashes or returns a code other than 0 counts as failed, and its error output
    // goes to the test log, since the calling QVERIFY shows only the expression. The checks run in
    // this order because the exit status and code mean something only after the process has
    // finished.
    const auto succeeds = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        const bool done =
            process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!done)
            qWarning().noquote() << program << arguments << process.readAllStandardError();
        return done;
    };
    // The compiled catalogue is thrown away; only the verdict of --check counts.
    QVERIFY(
        succeeds(msgfmt, {QStringLiteral("--check"), QStringLiteral("-o"), QStringLiteral("/dev/null"), templatePath}));
    // The translation goes beside the template, so it is in the generator's own output folder
    // until it is removed at the end.
    const QString translation = QFileInfo(templatePath).dir().filePath(QStringLiteral("de.po"));
    // With --no-translator msginit does not ask for a translator's address, which would stall an
    // unattended run.
    QVERIFY(
        succeeds(msginit, {QStringLiteral("--no-translator"), QStringLiteral("--locale=de_DE.UTF-8"),
                           QStringLiteral("--input=") + templatePath, QStringLiteral("--output-file=") + translation}));
    QString text = QString::fromUtf8(readAll(translation));
    // msginit takes the charset over from the template's header. Without UTF-8 there, the letter
    // put in below would not be valid in the file.
    QVERIFY2(text.contains(QLatin1String("charset=UTF-8")), qPrintable(text));
    // The first message after the header gets a translation beyond ASCII.
    const qsizetype header = text.indexOf(QLatin1String("msgstr \"\""));
    // The first empty msgstr is the header's, whose fields follow on the next lines. Searching
    // from one character later finds the first real message. If there is none, the result is -1
    // and the comparison with the header's position fails the test before the replacement.
    const qsizetype first = text.indexOf(QLatin1String("msgstr \"\""), header + 1);
    QVERIFY(header >= 0 && first > header);
    // The 9 replaced characters are exactly msgstr, the blank and the two quotes.
    text.replace(first, 9, QStringLiteral("msgstr \"schön\""));
    QFile file(translation);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0);
    // QFile buffers what is written, so the file must be closed before another process reads it.
    file.close();
    QVERIFY(
        succeeds(msgfmt, {QStringLiteral("--check"), QStringLiteral("-o"), QStringLiteral("/dev/null"), translation}));
    QFile::remove(translation);
}

// Appends a variable to the skin and hands its name back, so a caller can look the variable up
// again later. The order of the calls is the order in the skin's list, which skinTemplate uses to
// show that the template has an order of its own.
QString skinVariable(const SkinSPtr &skin, const QString &name, int type, const QString &initValue)
{
    auto *variable = new SkinVariable;
    variable->name = name;
    variable->type = type;
    variable->initValue = initValue;
    skin->variables.append(variable);
    return name;
}

} // namespace

// Covers the generator from its static helpers up to whole templates on disk. The tables and the
// skin that initTestCase prepares are shared by the tests; beyond that, each test that writes
// files does so in its own temporary folder. Templates are compared through templateEntries, so a
// change in message order or comment wording fails here as surely as a lost text.
class TestTranslationsGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void numberPlaceholders_data();
    void numberPlaceholders();
    void hotspotMediaLabel_data();
    void hotspotMediaLabel();
    void addTextMergesComments();
    void projectTemplate_data();
    void projectTemplate();
    void projectTemplateFailures_data();
    void projectTemplateFailures();
    void skinTemplate();
    void skinTemplateFailures();

private:
    // The fixture's skin, saved in the user's skins folder: a text variable and a number one.
    void writeOutputSkin();
    // A member and not a local, so that the address given to setUpProjectTables stays valid after
    // initTestCase has returned.
    QStringList m_warnings;
};

void TestTranslationsGenerator::initTestCase()
{
    setUpProjectTables(&m_warnings);
    // The skin must be on disk before projectTemplate runs, because its project names it as the
    // skin file. If saving fails, initTestCase fails and Qt Test does not run the other tests.
    writeOutputSkin();
}

void TestTranslationsGenerator::writeOutputSkin()
{
    const SkinSPtr skin = Skin::create();
    // The two types decide what projectTemplate expects: the configured value of "caption" becomes
    // a message, that of "count" does not.
    skinVariable(skin, QStringLiteral("caption"), SkinVariableText, QStringLiteral("-"));
    skinVariable(skin, QStringLiteral("count"), SkinVariableNumber, QStringLiteral("1"));
    // The result is not looked at here; a folder that could not be made shows up as a failed save
    // on the next line.
    QDir().mkpath(skinDir(false).absolutePath());
    QCOMPARE(skin->save(skinDir(false).absoluteFilePath(QStringLiteral("captioned.wzsk")), true), 0);
}

void TestTranslationsGenerator::numberPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<bool>("onlyPlaceholder");
    QTest::newRow("plain") << "A vase"
                           << "A vase" << false;
    QTest::newRow("one placeholder alone") << "$(hs)"
                                           << "%1" << true;
    // Numbers belong to names, not to positions: a gets 1 at its first use, b gets 2, and the
    // second a gets 1 again.
    QTest::newRow("first of two used twice") << "$(a) and $(b) or $(a)"
                                             << "%1 and %2 or %1" << false;
    QTest::newRow("between words") << "From $(ua) in $(ue)."
                                   << "From %1 in %2." << false;
    // Without the closing parenthesis the text stays as it is, and it still counts as text to
    // translate.
    QTest::newRow("unclosed") << "cost $(a"
                              << "cost $(a" << false;
    QTest::newRow("closed, then unclosed") << "$(a) $(b"
                                           << "%1 $(b" << false;
    // One blank beside the placeholder is enough to make the result false, so the text is not
    // trimmed before that decision.
    QTest::newRow("placeholder and a blank") << "$(a) "
                                             << "%1 " << false;
}

void TestTranslationsGenerator::numberPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QString, numbered);
    QFETCH(bool, onlyPlaceholder);
    // The call changes the text in place and returns whether it was nothing but a placeholder. It
    // therefore has to come before the comparison of the text.
    QCOMPARE(WzTranslationsGenerator::numberPlaceholders(text), onlyPlaceholder);
    QCOMPARE(text, numbered);
}

void TestTranslationsGenerator::hotspotMediaLabel_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("videoKind");
    QTest::addColumn<QString>("label");
    // The video kind 3 is there on purpose: for a link that is no video it must not change the
    // label.
    QTest::newRow("url") << 1 << 3 << "URL";
    QTest::newRow("image") << 2 << 0 << "Image File";
    // An empty label stands for a link whose address is not offered for translation, as also for
    // type 0 and for a video whose kind is 0.
    QTest::newRow("info") << 3 << 0 << "";
    QTest::newRow("video file") << 4 << 1 << "Video File";
    QTest::newRow("video url") << 4 << 2 << "Video URL";
    QTest::newRow("vimeo") << 4 << 3 << "Vimeo ID";
    // This label is the one that appears in projectTemplate, where hotspot A links to a video of
    // the subtype "videoyoutube" and its entry reads "Point Hotspot: A / YouTube ID".
    QTest::newRow("youtube") << 4 << 4 << "YouTube ID";
    QTest::newRow("video of no kind") << 4 << 0 << "";
    QTest::newRow("pdf") << 5 << 0 << "PDF File";
    QTest::newRow("none") << 0 << 0 << "";
}

void TestTranslationsGenerator::hotspotMediaLabel()
{
    QFETCH(int, linkType);
    QFETCH(int, videoKind);
    QFETCH(QString, label);
    QCOMPARE(WzTranslationsGenerator::hotspotMediaLabel(linkType, videoKind), label);
}

// Feeds texts in directly, without a project or skin, to pin down the merging rules. The same text
// from several places becomes one message that gathers the comments of all of them.
void TestTranslationsGenerator::addTextMergesComments()
{
    WzTranslationsGenerator generator;
    generator.addText(QStringLiteral("first"), QStringLiteral("Handle"));
    // Texts are compared with case, so this is a message of its own and not a second use of
    // "Handle".
    generator.addText(QStringLiteral("second"), QStringLiteral("handle"));
    generator.addText(QStringLiteral("third"), QStringLiteral("Handle"));
    // Both the text and the comment are known already, so nothing changes: the comment stays
    // "first|third" and does not become "first|third|first".
    generator.addText(QStringLiteral("first"), QStringLiteral("Handle"));
    // An empty text and the lone placeholder after it add neither a message nor a comment.
    generator.addText(QStringLiteral("empty"), QString());
    generator.addText(QStringLiteral("placeholder"), QStringLiteral("$(ut)"));
    generator.addText(QStringLiteral("numbered"), QStringLiteral("By $(ua)"));
    // Without a project, Markdown texts become HTML and a leading marker comment goes.
    generator.addText(QStringLiteral("markdown"), QStringLiteral("<!-- /md -->*big*"));
    generator.addText(QStringLiteral("marker"), QStringLiteral("<!-- /plain -->Shown"));
    // The texts keep the order in which they first came in. Nine calls leave five messages.
    QCOMPARE(generator.texts(),
             (QStringList{QStringLiteral("Handle"), QStringLiteral("handle"), QStringLiteral("By %1"),
                          QStringLiteral("<div class=\"wzmarkdown\"><p><em>big</em></p>\n</div>"),
                          QStringLiteral("Shown")}));
    // Runs parallel to the texts: entry i holds the comments of text i, joined by a bar. If a
    // dropped text left its comment behind, all later entries would shift.
    QCOMPARE(generator.comments(),
             (QStringList{QStringLiteral("first|third"), QStringLiteral("second"), QStringLiteral("numbered"),
                          QStringLiteral("markdown"), QStringLiteral("marker")}));
}

void TestTranslationsGenerator::projectTemplate_data()
{
    QTest::addColumn<bool>("translateMedia");
    QTest::addColumn<QStringList>("entries");
    // These messages come before any media address. "Handle" has three sources but stands once, at
    // the place of its first use, with the comments in the order in which the sources were
    // visited. The include of the file outside the project stays in the text as it was written.
    const QStringList before{
        QStringLiteral("A vase \u2013 \u00c4 <- User Data Title"),
        QStringLiteral("Made of %1 glass %1 by %2 <- User Data Description"),
        QStringLiteral("Fragile <- User Data Information"),
        QStringLiteral("<!-- @../outside.txt --> <- User Data Comment"),
        QStringLiteral("Handle <- Point Hotspot: A / Title | Point Hotspot: B / Title | Context Menu Link"),
    };
    // Hotspot C is a video link too, but as a polygon hotspot it adds only its title; its address
    // "xyz" is expected in neither row. Of the three configured skin values only the one for a
    // text variable is here.
    const QStringList after{
        QStringLiteral("Base <- Poly Hotspot: C / Title"),
        QStringLiteral("Look here <- Skin Variable: caption / Skin Configuration Value"),
        QStringLiteral("Enter Fullscreen <- Context Menu Default Entry"),
        QStringLiteral("Exit Fullscreen <- Context Menu Default Entry"),
    };
    // Hotspot B precedes A in the project's XML, yet A is expected first, so the order follows the
    // ids and not the file.
    QTest::newRow("with media") << true
                                << before
                                       + QStringList{QStringLiteral("abc123 <- Point Hotspot: A / YouTube ID"),
                                                     QStringLiteral("https://example.org/h <- Point Hotspot: B / URL")}
                                       + after;
    QTest::newRow("without media") << false << before + after;
}

void TestTranslationsGenerator::projectTemplate()
{
    QFETCH(bool, translateMedia);
    QFETCH(QStringList, entries);
    QTemporaryDir dir;
    // The project gets a folder below the temporary one, so that outside.txt can lie outside the
    // project and still be deleted with the rest.
    const QString projectFolder = dir.filePath(QStringLiteral("project"));
    writeFile(dir.filePath(QStringLiteral("outside.txt")), "SECRET");
    writeFile(QDir(projectFolder).filePath(QStringLiteral("notes.txt")), "Fragile");
    // Builds the XML of one point hotspot. The values go in unescaped, so they must not contain
    // characters that mean something in XML. All of them are filled in by a single arg call, so a
    // percent sign in one value is not taken for a place marker.
    const auto point = [](const QString &id, const QString &title, const QString &description, const QString &linkType,
                          const QString &subType, const QString &url) {
        return QStringLiteral("<hotspot><id>%1</id><title>%2</title><description>%3</description>"
                              "<linktype>%4</linktype><linksubtype>%5</linksubtype><url>%6</url><type>point</type>"
                              "<pointitem><column>0</column></pointitem></hotspot>")
            .arg(id, title, description, linkType, subType, url);
    };
    // Besides the texts that are expected, the project holds some that must vanish: an author and
    // a description that are only placeholders, a menu link without text, a value for a number
    // variable and one for a variable the skin does not have. The include markers are escaped as
    // &lt; and &gt;, otherwise the XML reader would take them for comments and drop them.
    const Project fixture = make(
        projectFolder, 1, 1, QSize(40, 20),
        QStringLiteral(
            "<htmlcss><filename>out/object.xml</filename><skinfile>captioned</skinfile>"
            "<skinconfiguration><value id=\"caption\">Look here</value><value id=\"count\">5</value>"
            "<value id=\"missing\">Gone</value></skinconfiguration>"
            "<menulink><text>Handle</text><url>https://example.org</url></menulink><menulink><text></text></menulink>"
            "<fullscreencontext>1</fullscreencontext></htmlcss>"),
        QStringLiteral(
            "<projectsettings><language>en</language><translatehotspotmedia>%1</translatehotspotmedia>"
            "<translationspath>lang/po</translationspath></projectsettings>"
            "<userdata><title>A vase \u2013 \u00c4</title><description>Made of $(ut) glass $(ut) by $(ua)</description>"
            "<author>$(ut)</author><information>&lt;!-- @notes.txt --&gt;</information>"
            "<comment>&lt;!-- @../outside.txt --&gt;</comment></userdata><hotspots>")
                .arg(translateMedia ? 1 : 0)
            + point(QStringLiteral("B"), QStringLiteral("Handle"), QStringLiteral(""), QStringLiteral("url"),
                    QStringLiteral(""), QStringLiteral("https://example.org/h"))
            + point(QStringLiteral("A"), QStringLiteral("Handle"), QStringLiteral("$(hs)"), QStringLiteral("video"),
                    QStringLiteral("videoyoutube"), QStringLiteral("abc123"))
            + QStringLiteral("<hotspot><id>C</id><title>Base</title><linktype>video</linktype>"
                             "<linksubtype>videoyoutube</linksubtype><url>xyz</url><type>poly</type>"
                             "<polyitem><column>0</column><polygons>(0,0)(20,0)(20,10)</polygons></polyitem></hotspot>"
                             "</hotspots>"));
    // The context menu and skin configuration entries come from this output; without it the
    // comparison below would fail for a less obvious reason.
    QVERIFY(fixture.output());

    RecordingGenerator generator;
    // A spy records only what is emitted after it was made, so it has to exist before the first
    // run.
    QSignalSpy created(fixture.project.data(), &WzObjectProject::translationsFolderCreated);
    generator.createProjectTemplate(fixture.project);
    // The folder comes from the translationspath setting, taken relative to the project's folder,
    // and the file is named after the project.
    const QString path = QDir(projectFolder).filePath(QStringLiteral("lang/po/fixture.pot"));
    QCOMPARE(generator.messages, QStringList());
    QCOMPARE(generator.createdTemplate, path);
    QCOMPARE(created.count(), 1);
    // The signal carries the folder, not the path of the template.
    QCOMPARE(created.at(0).at(0).toString(), QDir(projectFolder).filePath(QStringLiteral("lang/po")));
    QCOMPARE(templateEntries(path), entries);
    QVERIFY(!readAll(path).contains("SECRET"));
    QCOMPARE(poFileLanguage(QString::fromUtf8(readAll(path)), QStringLiteral("fixture.pot")),
             QStringLiteral("fixture"));

    checkWithGettextTools(path);
    // A failed QVERIFY in a helper returns only from the helper. Without this check the test would
    // carry on after a rejected template.
    if (QTest::currentTestFailed())
        return;

    // A second run finds the folder and replaces the template.
    generator.createProjectTemplate(fixture.project);
    // The folder exists now, so no second signal may come; the count of 1 is still the one from
    // the first run.
    QCOMPARE(created.count(), 1);
    QCOMPARE(templateEntries(path), entries);
}

// Each row has its own reason why no template results. The rows fix the exact message and also
// what becomes of a template from an earlier run, which holds "old" at the start.
void TestTranslationsGenerator::projectTemplateFailures_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("userdata");
    QTest::addColumn<bool>("saved");
    // An @ in the message stands for the temporary folder, whose name is known only once the test
    // runs.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("templateText");
    QTest::addColumn<int>("fileLimit"); // the bytes the disk takes of a file; 0 for all

    // Both write failures share this beginning; the system's own reason follows on a second line.
    const QString failure = QStringLiteral("W Warning: Error writing to project translations template file.\n");
    QTest::newRow("never saved") << ""
                                 << "<title>A</title>" << false << "W Warning: You have to save the project first."
                                 << QByteArray("old") << 0;
    QTest::newRow("no folder")
        << "<translationspath></translationspath>"
        << "<title>A</title>" << true
        << "W Warning: You have to specify a folder to store the project translation files first." << QByteArray("old")
        << 0;
    // The project is searched before the template is touched for good: with no text left, the
    // outcome is a notice and not a warning, and the old content is gone.
    QTest::newRow("only placeholders")
        << ""
        << "<title>$(ua)</title><author>$(hs)</author>" << true
        << "I Information: The project does not contain any translatable texts, therefore no "
           "translation template was created."
        << QByteArray() << 0;
    // The project file itself serves as the parent of the folder, so creating it fails with
    // ENOTDIR. The expected reason is taken from strerror, so it need not be spelled out here.
    QTest::newRow("folder is a file") << "<translationspath>fixture.rtvx/po</translationspath>"
                                      << "<title>A</title>" << true
                                      << failure + QStringLiteral("'@/fixture.rtvx': ")
                                             + QString::fromLocal8Bit(std::strerror(ENOTDIR))
                                      << QByteArray("old") << 0;
    // The template is longer than 16 bytes, so writing breaks off with EFBIG. The old template
    // must come through this whole, neither cut short nor emptied.
    QTest::newRow("disk full") << ""
                               << "<title>A</title>" << true << failure + QString::fromLocal8Bit(std::strerror(EFBIG))
                               << QByteArray("old") << 16;
}

void TestTranslationsGenerator::projectTemplateFailures()
{
    QFETCH(QString, settings);
    QFETCH(QString, userdata);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    QFETCH(QByteArray, templateText);
    QFETCH(int, fileLimit);
    QTemporaryDir dir;
    const Project fixture =
        make(dir.path(), 1, 1, QSize(40, 20), QString(),
             QStringLiteral("<projectsettings>%1</projectsettings><userdata>%2</userdata>").arg(settings, userdata));
    // The rows without a translationspath setting use this folder, so "translations" is the
    // default. In the other rows the file merely has to stay untouched.
    const QString path = dir.filePath(QStringLiteral("translations/fixture.pot"));
    writeFile(path, "old");
    // An empty file name is what makes the project count as not saved, although its file is on
    // disk.
    if (!saved)
        fixture.project->setFileName(QString());
    RecordingGenerator generator;
    {
        // The limit lives only for this block. It must be lifted before anything else is written,
        // and it starts after the old template was put in place.
        std::optional<FileSizeLimit> limit;
        if (fileLimit > 0)
            QVERIFY(limit.emplace(fileLimit).active());
        generator.createProjectTemplate(fixture.project);
    }
    // The replacement changes the fetched copy, so the row's data stays as it is.
    QCOMPARE(generator.messages, QStringList{message.replace(u'@', dir.path())});
    QCOMPARE(generator.createdTemplate, QString());
    QCOMPARE(readAll(path), templateText);
}

void TestTranslationsGenerator::skinTemplate()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    // "zeta" is added before "greeting" but expected after it, which shows that variables are
    // taken by name.
    skinVariable(skin, QStringLiteral("zeta"), SkinVariableText, QStringLiteral("Last"));
    const QString greeting = skinVariable(skin, QStringLiteral("greeting"), SkinVariableText, QStringLiteral("Hello"));
    skinVariable(skin, QStringLiteral("count"), SkinVariableNumber, QStringLiteral("5"));
    // An empty initial value adds no message, just as the number variable before it adds none.
    skinVariable(skin, QStringLiteral("blank"), SkinVariableText, QString());
    SkinVariable *withLogic = skin->variable(greeting);
    withLogic->logicBlock = SkinElementLogicBlockSPtr::create(withLogic);
    // The empty value is dropped. "Hello" equals the initial value, so it adds a second comment to
    // that message, while "Good morning" becomes a message of its own.
    for (const QString &value : {QStringLiteral("Good morning"), QString(), QStringLiteral("Hello")}) {
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->newValue = value;
        withLogic->logicBlock->addExpression(expression);
    }

    // The script prefix is recognised in any case, so this text gives no entry. The element
    // matters again below as the target of an action.
    add<SkinElementText>(skin, QStringLiteral("t_js"), {0, 0, 10, 10})->setText(QStringLiteral("JavaScript:alert(1)"));
    auto scripted = add<SkinElementText>(skin, QStringLiteral("t_js_aria"), {0, 0, 10, 10});
    scripted->setText(QStringLiteral("javascript:run()"));
    // The label makes the element worth listing, and then its text is listed as well, although it
    // is a script: both "Run" and "javascript:run()" are expected.
    scripted->ariaLabel = QStringLiteral("Run");
    add<SkinElementText>(skin, QStringLiteral("t_inc"), {0, 0, 10, 10})
        ->setText(QStringLiteral("<!-- @inc.txt --> and <!-- @../outside.txt -->"));
    auto hidden = add<SkinElementContainer>(skin, QStringLiteral("hidden"), {0, 0, 10, 10});
    // The flag silences the container's own label but not its children, so "Hidden" is missing
    // from the result and "Inside" is there.
    hidden->noTranslation = true;
    hidden->ariaLabel = QStringLiteral("Hidden");
    add<SkinElementText>(skin, QStringLiteral("inner"), {0, 0, 10, 10}, hidden)->setText(QStringLiteral("Inside"));
    add<SkinElementButton>(skin, QStringLiteral("btn"), {0, 0, 10, 10})->altText = QStringLiteral("Press");
    auto list = add<SkinElementCloner>(skin, QStringLiteral("list"), {0, 0, 10, 10});
    list->clonerSource = 1;
    // The first field is left out, the second is one message, and everything after the second bar
    // is another, further bars included: "Title one" and "Desc one|more". The empty fields of the
    // second title add nothing.
    list->setClonerTitles({QStringLiteral("t1|Title one|Desc one|more"), QStringLiteral("t2||")});
    auto hotspotList = add<SkinElementCloner>(skin, QStringLiteral("nodes"), {0, 0, 10, 10});
    // With this source the titles are not used, so "Unused" must not turn up.
    hotspotList->clonerSource = 3;
    hotspotList->setClonerTitles({QStringLiteral("t|Unused|Unused")});
    auto actor = add<SkinElementRectangle>(skin, QStringLiteral("r"), {0, 0, 10, 10});
    // Appends an action to the rectangle. Which of the two values holds a text depends on the
    // type, so the calls below pass both.
    const auto action = [&actor](int type, const QString &target, const QString &value, const QString &value2) {
        auto a = SkinElementActionSPtr::create(actor);
        a->type = type;
        a->actionTarget = target;
        a->actionValue = value;
        a->actionValue2 = value2;
        actor->actions.append(a);
    };
    // For type 62 the second value is the text, so "Bye" is expected and "x" is not. The next call
    // differs only in its target, a number variable, and yields nothing.
    action(62, QStringLiteral("greeting"), QStringLiteral("x"), QStringLiteral("Bye"));
    action(62, QStringLiteral("count"), QStringLiteral("x"), QStringLiteral("Not a text"));
    // For type 45 the first value is the text, but only if the target is a text element. "New
    // text" is therefore expected, while the same action aimed at the button is passed over.
    action(45, QStringLiteral("t_js"), QStringLiteral("New text"), QString());
    action(45, QStringLiteral("btn"), QStringLiteral("Not a text element"), QString());
    // Only actions select an element of no other interest; actions on other targets do not.
    auto idle = add<SkinElementRectangle>(skin, QStringLiteral("idle"), {0, 0, 10, 10});
    auto idleAction = SkinElementActionSPtr::create(idle);
    idleAction->type = 45;
    idleAction->actionTarget = QStringLiteral("btn");
    idleAction->actionValue = QStringLiteral("Ignored");
    idle->actions.append(idleAction);

    // The skin has a folder of its own, so that outside.txt can lie next to that folder, out of
    // reach of the includes.
    const QString skinFolder = dir.filePath(QStringLiteral("skins"));
    QVERIFY(QDir().mkpath(skinFolder));
    writeFile(dir.filePath(QStringLiteral("skins/inc.txt")), "Included");
    writeFile(dir.filePath(QStringLiteral("outside.txt")), "SECRET");
    // The name has two dots on purpose: the template's folder and file are named after the part
    // before the first one, "demo".
    QCOMPARE(skin->save(dir.filePath(QStringLiteral("skins/demo.v2.wzsk")), true), 0);

    // Variables come first, then the elements by id, whatever their depth or the order in which
    // they were added: "inner" stands between "btn" and "list" although it is a child of "hidden".
    // Within an element the ARIA label precedes the text.
    const QStringList entries{
        QStringLiteral(
            "Hello <- Skin Variable: greeting / Initial Value | Skin Variable: greeting / Logic Block Value"),
        QStringLiteral("Good morning <- Skin Variable: greeting / Logic Block Value"),
        QStringLiteral("Last <- Skin Variable: zeta / Initial Value"),
        QStringLiteral("Press <- Skin Element Button: btn / Alternate Text"),
        QStringLiteral("Inside <- Skin Element Text: inner / Text"),
        QStringLiteral("Title one <- Skin Element Cloner: list / Skin Configuration Table Entry"),
        QStringLiteral("Desc one|more <- Skin Element Cloner: list / Skin Configuration Table Entry"),
        QStringLiteral("Bye <- Skin Element: r / Set Variable Value Action (Variable Name: greeting) / Text"),
        QStringLiteral("New text <- Skin Element: r / Set Value Action (Target Element: t_js) / Text"),
        QStringLiteral("Included and <!-- @../outside.txt --> <- Skin Element Text: t_inc / Text"),
        QStringLiteral("Run <- Skin Element: t_js_aria / ARIA Label"),
        QStringLiteral("javascript:run() <- Skin Element Text: t_js_aria / Text"),
    };
    const QString path = dir.filePath(QStringLiteral("skins/demo_translations/demo.pot"));
    RecordingGenerator generator;
    generator.createSkinTemplate(skin);
    QCOMPARE(generator.messages, QStringList());
    QCOMPARE(generator.createdTemplate, path);
    QCOMPARE(templateEntries(path), entries);
    // Without a language the header still says the charset, so a translation keeps its letters.
    QVERIFY(readAll(path).startsWith(
        "#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"));
    checkWithGettextTools(path);
    if (QTest::currentTestFailed())
        return;

    // The language is set on the skin in memory and not saved. It may change the header but not
    // the entries.
    skin->setLanguage(QStringLiteral("de"));
    generator.createSkinTemplate(skin);
    QCOMPARE(templateEntries(path), entries);
    QVERIFY(readAll(path).startsWith("#, fuzzy\nmsgid \"\"\n"));
}

// The steps build on each other: the same skin is first unsaved, then saved without a translatable
// text, and at last has a text but no place to write it to.
void TestTranslationsGenerator::skinTemplateFailures()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    RecordingGenerator generator;
    generator.createSkinTemplate(skin);
    QCOMPARE(generator.messages, QStringList{QStringLiteral("W Warning: You have to save the skin first.")});

    // Only texts that are no text: the template is emptied.
    add<SkinElementText>(skin, QStringLiteral("t"), {0, 0, 10, 10})->setText(QStringLiteral("$(ut)"));
    QCOMPARE(skin->save(dir.filePath(QStringLiteral("plain.wzsk")), true), 0);
    const QString path = dir.filePath(QStringLiteral("plain_translations/plain.pot"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The old content makes it visible that the template is emptied and not just left alone.
    writeFile(path, "old");
    generator.messages.clear();
    generator.createSkinTemplate(skin);
    QCOMPARE(generator.messages,
             QStringList{QStringLiteral("I Information: The skin does not contain any translatable texts, therefore no "
                                        "translation template was created.")});
    QCOMPARE(readAll(path), QByteArray());

    // The template cannot be written where a folder of its name stands.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    // The skin needs a real text now, otherwise the run would end with the notice about missing
    // texts again. The cast is not checked at run time; it holds because the text element is the
    // only one added to this skin.
    skin->root()->children.first().staticCast<SkinElementText>()->setText(QStringLiteral("Text"));
    generator.messages.clear();
    generator.createSkinTemplate(skin);
    QCOMPARE(generator.messages, QStringList{QStringLiteral("W Warning: Error writing to skin translations template "
                                                            "file.\nFilename refers to a directory")});
    QCOMPARE(generator.createdTemplate, QString());
}

// Runs with a QCoreApplication, so no widget may be created here. RecordingGenerator catches the
// messages instead of showing them.
QTEST_GUILESS_MAIN(TestTranslationsGenerator)
#include "tst_translationsgenerator.moc"
