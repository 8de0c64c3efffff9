/*
 * Runs the form scripts of HTML templates through HtmlTemplate::runForm and checks the widgets,
 * values, output formats and error messages that result. Most tests pass script text to the local
 * helper, which returns the finished form, then read its inputs or its values() map; others load a
 * template from the resources or supply their own layout. Scripts that fail or exceed a bound are
 * expected to throw WzException, and the tests then check that no widget or layout row is left
 * behind. The last tests show the form on screen, since finding and clicking a link needs a label
 * that has been laid out. URL handlers are process-wide state, so they are registered before a
 * click and removed afterwards.
 */
#include "base/wzchosenfiles.h"
#include "image/wzexception.h"
#include "output/template/form/htmltemplateform.h"
#include "output/template/htmltemplate.h"
#include "support/filedialogchoice.h"
#include "support/modalanswerer.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <memory>

namespace {

// Overrides projectInfo() to leave the JSON object as it was, which is enough to create a project
// that the form code can be run with.
class EmptyProject : public WzProject
{
public:
    void projectInfo(QJsonObject &) const override {}
};

// Output and configuration stand-ins: scripts read their properties.
class FakeOutput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int windowWidth MEMBER windowWidth)
public:
    // MEMBER lets a script read this field by name, so config.windowWidth evaluates to 640 when
    // the object is passed as the configuration.
    int windowWidth = 640;
};

// Passing no layout makes the form build its own, reachable through formWidget()->layout(). The
// template and the output object are locals that die on return, so the form can be used afterwards
// only for what does not need them. The configuration belongs to the caller; left null, the name
// config is undefined in the script. The raw pointer from HtmlTemplate::runForm is owned by the
// returned unique_ptr.
std::unique_ptr<HtmlTemplateForm> runForm(const QString &code, const WzProjectSPtr &project, QObject *config = nullptr)
{
    HtmlTemplate htmlTemplate;
    htmlTemplate.formCode = code;
    FakeOutput output;
    return std::unique_ptr<HtmlTemplateForm>(HtmlTemplate::runForm(htmlTemplate, nullptr, project, config, &output));
}

} // namespace

// Qt Test runs each private slot as a test of its own, and runs one with a matching _data slot
// once for each row of that table.
class TestHtmlTemplateForm : public QObject
{
    Q_OBJECT

private slots:
    void outputFormatsOnly();
    void inputs();
    void valuesRoundTrip();
    void withoutProject();
    void pickedFileIsTheUsers();
    void scriptErrors_data();
    void scriptErrors();
    void givenLayout();
    void formBeyondItsBoundsIsRefused_data();
    void formBeyondItsBoundsIsRefused();
    void refusedFormLeavesTheGivenLayout();
    void builtInForms();
    void packageFormShowsItsMarkup();
    void formTextLoadsNothingItNames();
};

namespace {

// Records the addresses the desktop is asked to open, instead of a browser.
class OpenedAddresses : public QObject
{
    Q_OBJECT
public:
    // The handler is found by the name "open", so that method has to remain a slot taking a QUrl.
    // While it is registered, https addresses opened through QDesktopServices land in the list.
    OpenedAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Without this, QDesktopServices would still be set to call an object that no longer exists.
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The first point of the label over a link of its text, or (-1, -1).
QPoint linkPoint(const WzDocumentLabel &label)
{
    // Tests every second pixel in both directions, starting at 1, which takes a quarter of the
    // lookups and still meets a link whose text is at least two pixels wide and high. The label
    // must already have its final size, so callers show the form first.
    for (int y = 1; y < label.height(); y += 2) {
        for (int x = 1; x < label.width(); x += 2) {
            if (!label.linkAt(QPoint(x, y)).isEmpty())
                return {x, y};
        }
    }
    return {-1, -1};
}

} // namespace

void TestHtmlTemplateForm::outputFormatsOnly()
{
    auto form =
        runForm(QStringLiteral("form.addOutputFormat('HTML (.html)', 'html');\nform.addOutputFormat('PHP', 'php');"),
                WzProjectSPtr(new EmptyProject));
    // Output formats are kept in their own list and do not count as inputs.
    QVERIFY(form->inputs.isEmpty());
    QCOMPARE(form->outputFormats.size(), 2);
    QCOMPARE(form->outputFormats.at(0).text, QStringLiteral("HTML (.html)"));
    QCOMPARE(form->outputFormats.at(1).ext, QStringLiteral("php"));
}

void TestHtmlTemplateForm::inputs()
{
    FakeOutput config;
    // The arguments left out matter as much as those given: they exercise the default range, the
    // default length and an unknown default key. The script runs once, so config.windowWidth is
    // read at that moment.
    auto form = runForm(QStringLiteral("form.addSpinBox('plain', 'Plain');\n"
                                       "form.addSpinBox('clamped', 'Clamped', 150);\n"
                                       "form.addComboBox('combo', 'Combo', {b: 'Second', a: 'First'}, 'b');\n"
                                       "form.addComboBox('nodef', 'No default', {b: 'Second', a: 'First'}, 'z');\n"
                                       "form.addLineEdit('free', 'Free');\n"
                                       "form.addLineEdit('short', 'Short', 8, 'abc');\n"
                                       "form.addCheckBox('full', 'Full screen <a href=\"x\">?</a>', true);\n"
                                       "form.addColorButton('bg', 'Background', '#336699');\n"
                                       "form.addLine(); form.addText('Only text');\n"
                                       "form.addSpinBox('width', 'Width', config.windowWidth, 0, 5000);"),
                        WzProjectSPtr(new EmptyProject), &config);
    auto *plain = qobject_cast<QSpinBox *>(form->inputs.value(QStringLiteral("plain")));
    QVERIFY(plain);
    QCOMPARE(plain->minimum(), 0);
    QCOMPARE(plain->maximum(), 100);
    QCOMPARE(plain->value(), 0);
    // The script asks for 150, and the default range of 0 to 100 brings it down to 100.
    QCOMPARE(qobject_cast<QSpinBox *>(form->inputs.value(QStringLiteral("clamped")))->value(), 100);
    auto *combo = qobject_cast<QComboBox *>(form->inputs.value(QStringLiteral("combo")));
    // The script names key b before a, yet First is expected on top. The default 'b' therefore
    // sits at index 1.
    QCOMPARE(combo->itemText(0), QStringLiteral("First"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Second"));
    QCOMPARE(combo->currentIndex(), 1);
    // The default 'z' matches no key, so the first item stays selected.
    QCOMPARE(qobject_cast<QComboBox *>(form->inputs.value(QStringLiteral("nodef")))->currentIndex(), 0);
    // 32767 is QLineEdit's own default, which shows that a field added without a length is left
    // unrestricted.
    QCOMPARE(qobject_cast<QLineEdit *>(form->inputs.value(QStringLiteral("free")))->maxLength(), 32767);
    QCOMPARE(qobject_cast<QLineEdit *>(form->inputs.value(QStringLiteral("short")))->maxLength(), 8);

    const QVariantMap values = form->values();
    // A combo box reports the key of the chosen item, not the text it displays.
    QCOMPARE(values.value(QStringLiteral("combo")), QVariant(QStringLiteral("b")));
    QCOMPARE(values.value(QStringLiteral("full")), QVariant(true));
    QCOMPARE(values.value(QStringLiteral("short")), QVariant(QStringLiteral("abc")));
    QCOMPARE(values.value(QStringLiteral("bg")).value<QColor>(), QColor(0x33, 0x66, 0x99));
    QCOMPARE(values.value(QStringLiteral("width")), QVariant(640));

    // Rows: labels with a colon in column 0, spanning rows for the line and the text, stretch below.
    auto *grid = qobject_cast<QGridLayout *>(form->formWidget()->layout());
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->text(), QStringLiteral("Plain:"));
    QCOMPARE(qobject_cast<WzDocumentLabel *>(grid->itemAtPosition(9, 0)->widget())->document().toPlainText(),
             QStringLiteral("Only text"));
    // The ten fields and separators before 'width' fill rows 0 to 9 and 'width' takes row 10, so
    // the stretch belongs to row 11, the first one after the content.
    QCOMPARE(grid->rowStretch(11), 1);
}

void TestHtmlTemplateForm::valuesRoundTrip()
{
    // The id 't' is used twice on purpose. The second field has a length of 0 and the text
    // 'later', which must come back whole, so 0 does not act as a limit.
    auto form = runForm(QStringLiteral("form.addCheckBox('fullscreen', 'Full', true);\n"
                                       "form.addSpinBox('n', 'N', 1);\n"
                                       "form.addComboBox('c', 'C', {x: 'X', y: 'Y'});\n"
                                       "form.addColorButton('bg', 'Background', '#000000');\n"
                                       "form.addLineEdit('t', 'First');\nform.addLineEdit('t', 'Second', 0, 'later');"),
                        WzProjectSPtr(new EmptyProject));
    // Saved values come back as text; an unknown id and an unknown combo key change nothing.
    form->setValues({{QStringLiteral("fullscreen"), QStringLiteral("false")},
                     {QStringLiteral("n"), QStringLiteral("5")},
                     {QStringLiteral("c"), QStringLiteral("y")},
                     {QStringLiteral("bg"), QStringLiteral("#ffffff")},
                     {QStringLiteral("unknown"), 1}});
    QVariantMap values = form->values();
    // The box starts out checked, so this result can only come from reading the text "false" as a
    // boolean.
    QCOMPARE(values.value(QStringLiteral("fullscreen")), QVariant(false));
    QCOMPARE(values.value(QStringLiteral("n")), QVariant(5));
    QCOMPARE(values.value(QStringLiteral("c")), QVariant(QStringLiteral("y")));
    QCOMPARE(values.value(QStringLiteral("bg")).value<QColor>(), QColor(Qt::white));
    // Of two fields sharing an id, the later one supplies the value.
    QCOMPARE(values.value(QStringLiteral("t")), QVariant(QStringLiteral("later")));
    QVERIFY(!values.contains(QStringLiteral("unknown")));
    // 'Y' is the text of the item whose key is 'y'. Texts are not accepted as keys and case
    // counts, so the selection stays on 'y' and does not fall back to the first item, 'x'.
    form->setValues({{QStringLiteral("c"), QStringLiteral("Y")}});
    QCOMPARE(form->values().value(QStringLiteral("c")), QVariant(QStringLiteral("y")));
}

void TestHtmlTemplateForm::withoutProject()
{
    auto form = runForm(QStringLiteral("form.addFileNameInput('f', 'File', 'Pick', '');\nform.addCheckBox('c', 'C');"),
                        WzProjectSPtr());
    // With a null project the file input is left out without an error, and the script goes on to
    // add the check box.
    QCOMPARE(form->inputs.keys(), QStringList{QStringLiteral("c")});
    QVERIFY(form->fileInputs.isEmpty());

    auto withProject = runForm(QStringLiteral("form.addFileNameInput('f', 'File', 'Pick', '', 'a.png');"),
                               WzProjectSPtr(new EmptyProject));
    QCOMPARE(withProject->fileInputs.size(), 1);
    // The empty filter argument is replaced by this default, while the fifth argument becomes the
    // initial value.
    QCOMPARE(withProject->fileInputs.first().filter, QStringLiteral("Any File (*.*)"));
    QCOMPARE(withProject->values().value(QStringLiteral("f")), QVariant(QStringLiteral("a.png")));
}

// A file picked in a file input of the form is the user's once the form is confirmed: the
// template may copy it from wherever it lies, also after a restart. A pick put back is none.
void TestHtmlTemplateForm::pickedFileIsTheUsers()
{
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral(".brand/logo.png"));
    // QTemporaryDir creates only its own directory, so the subfolder has to be made before the
    // file can be opened.
    QVERIFY(QDir().mkpath(QFileInfo(logo).path()));
    QFile file(logo);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("logo") == 4);
    file.close();
    const WzProjectSPtr project(new EmptyProject);
    auto form = runForm(QStringLiteral("form.addFileNameInput('f', 'File', 'Pick', '');"), project);
    QCOMPARE(form->fileInputs.size(), 1);
    // The answerer has to exist before the click, because the file dialog opens and is answered
    // while click() is still running. accept() is protected in QFileDialog, hence the call by name
    // through the meta-object.
    const auto pick = [&] {
        ModalAnswerer answerer(QMessageBox::Ok, [logo](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            chooseInFileDialog(files, logo);
            QMetaObject::invokeMethod(files, "accept");
        });
        form->fileInputs.keys().first()->click();
        QCOMPARE(answerer.dialogs, 1);
    };
    // Kept so that the first pick can be undone by setting the field back to its earlier value.
    const QVariantMap before = form->values();
    pick();
    // Picking alone registers nothing with the project; that waits for choosePickedFiles().
    QVERIFY(!project->choices().contains(logo));
    // The old value goes back before the confirmation, so the field no longer holds the picked
    // path and nothing may be registered.
    form->setValues(before);
    form->choosePickedFiles();
    QVERIFY(!project->choices().contains(logo));
    pick();
    form->choosePickedFiles();
    QVERIFY(project->choices().contains(logo));
}

void TestHtmlTemplateForm::scriptErrors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // Only the end of the message is compared, namely the marker and the source line that failed.
    // This keeps the script engine's wording for a missing method out of the test.
    QTest::newRow("error on third line") << "form.addLine();\nform.addLine();\nform.nothing();"
                                         << "\n@\nform.nothing();";
    QTest::newRow("no configuration given")
        << "form.addSpinBox('w', 'W', config.windowWidth);"
        << "ReferenceError: config is not defined\n@\nform.addSpinBox('w', 'W', config.windowWidth);";
}

void TestHtmlTemplateForm::scriptErrors()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QString message;
    try {
        // The returned form is dropped at once. If nothing is thrown, message stays empty and the
        // prefix check below fails.
        runForm(code, WzProjectSPtr(new EmptyProject));
    } catch (const WzException &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Template script:\nException: ")), qPrintable(message));
    QVERIFY2(message.endsWith(expected), qPrintable(message));
}

void TestHtmlTemplateForm::givenLayout()
{
    // Declared before the form, the panel is destroyed after it, so the layout the form was given
    // is still alive when the form goes.
    QWidget panel;
    auto *layout = new QGridLayout(&panel);
    HtmlTemplate htmlTemplate;
    htmlTemplate.formCode = QStringLiteral("form.addCheckBox('c', 'C');");
    FakeOutput output;
    std::unique_ptr<HtmlTemplateForm> form(
        HtmlTemplate::runForm(htmlTemplate, layout, WzProjectSPtr(new EmptyProject), nullptr, &output));
    // One check box accounts for two layout items. They go into the layout passed in, and the
    // form's own layout stays empty.
    QCOMPARE(layout->count(), 2);
    QCOMPARE(form->formWidget()->layout()->count(), 0);
}

void TestHtmlTemplateForm::formBeyondItsBoundsIsRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("bound");
    QTest::newRow("300,000 check boxes")
        << "for (var i = 0; i < 300000; ++i)\n    form.addCheckBox('c' + i, 'Option ' + i);"
        << "at most 1000 rows";
    // Separators and texts take rows too. Each turn adds two, so the 1000 rows are used up after
    // 500 turns.
    QTest::newRow("lines and texts")
        << "for (var i = 0; i < 300000; ++i) {\n    form.addLine();\n    form.addText('t');\n}"
        << "at most 1000 rows";
    // The list is a single row, so it is the separate bound on items that stops it.
    QTest::newRow("a list of 5,000 items")
        << "var items = {};\nfor (var i = 0; i < 5000; ++i) items['k' + i] = 'Item ' + i;\nform.addComboBox('l', 'L', "
           "items);"
        << "at most 1000 items";
    // Formats add no rows and are counted against a bound of their own.
    QTest::newRow("5,000 output formats")
        << "for (var i = 0; i < 5000; ++i)\n    form.addOutputFormat('F' + i, 'f' + i);"
        << "at most 100 formats";
    // The script swallows every exception and carries on, yet the form must still be refused with
    // the message of the bound, so a refusal cannot be undone by a catch in the script.
    QTest::newRow("a script that goes on after the refusal")
        << "for (var i = 0; i < 300000; ++i) {\n    try { form.addSpinBox('s' + i, 'S'); } catch (e) {}\n}\nform."
           "addCheckBox('last', 'Last');"
        << "at most 1000 rows";
}

// A template's form code adds widgets, list items and formats within bounds: beyond them the
// form is refused at once, naming the bound, and what it had added goes with it.
void TestHtmlTemplateForm::formBeyondItsBoundsIsRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, bound);
    // Taken before the run, so that any widget surviving the refusal shows up as a difference in
    // the count.
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    QString message;
    try {
        runForm(code, WzProjectSPtr(new EmptyProject));
    } catch (const WzException &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(bound), qPrintable(message));
    // No event loop runs between the throw and this count, so widgets merely scheduled with
    // deleteLater() would still be included. They have to be destroyed directly.
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
}

// Refused, the form takes its rows back from the layout it was given.
void TestHtmlTemplateForm::refusedFormLeavesTheGivenLayout()
{
    QWidget panel;
    auto *layout = new QGridLayout(&panel);
    HtmlTemplate htmlTemplate;
    // The first two calls succeed and the third throws, so there are rows in the layout to take
    // back.
    htmlTemplate.formCode = QStringLiteral("form.addCheckBox('c', 'C');\nform.addLine();\nform.nothing();");
    FakeOutput output;
    QVERIFY_THROWS_EXCEPTION(
        WzException, HtmlTemplate::runForm(htmlTemplate, layout, WzProjectSPtr(new EmptyProject), nullptr, &output));
    QCOMPARE(layout->count(), 0);
    // Emptying the layout is not enough: widgets placed in it are children of the panel and would
    // stay there unless they are deleted as well.
    QVERIFY(panel.findChildren<QCheckBox *>().isEmpty());
}

void TestHtmlTemplateForm::builtInForms()
{
    HtmlTemplate page;
    QCOMPARE(page.load(QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/normal.wzt"), WzFileGate()), 0);
    FakeOutput output;
    std::unique_ptr<HtmlTemplateForm> form(
        HtmlTemplate::runForm(page, nullptr, WzProjectSPtr(new EmptyProject), &output, &output));
    const QVariantMap values = form->values();
    // QVariantMap sorts its keys, so this list is alphabetical and says nothing about the order of
    // the fields in the form.
    QCOMPARE(values.keys(),
             (QStringList{QStringLiteral("bgcolor"), QStringLiteral("cachebust"), QStringLiteral("fitcover"),
                          QStringLiteral("fullscreen"), QStringLiteral("jsxml")}));
    QCOMPARE(values.value(QStringLiteral("bgcolor")).value<QColor>(), QColor(Qt::white));
    QCOMPARE(values.value(QStringLiteral("fullscreen")), QVariant(true));
    QCOMPARE(values.value(QStringLiteral("cachebust")), QVariant(true));
    QCOMPARE(values.value(QStringLiteral("jsxml")), QVariant(false));
    QCOMPARE(form->outputFormats.size(), 2);
    QCOMPARE(form->outputFormats.at(1).ext, QStringLiteral("htm"));

    HtmlTemplate package;
    QCOMPARE(package.load(QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/wzpkg.wzt"), WzFileGate()), 0);
    // The new form is built before reset() deletes the previous one, so both exist for a moment.
    form.reset(HtmlTemplate::runForm(package, nullptr, WzProjectSPtr(new EmptyProject), &output, &output));
    QVERIFY(form->inputs.isEmpty());
    QCOMPARE(form->outputFormats.size(), 1);
    QCOMPARE(form->outputFormats.at(0).ext, QStringLiteral("wzpkg"));
}

// The built-in package template's form as a user sees it: a bold title and a sentence whose link
// opens the viewer's page, not their tags.
void TestHtmlTemplateForm::packageFormShowsItsMarkup()
{
    HtmlTemplate package;
    QCOMPARE(package.load(QStringLiteral(":/resources/Rotavista/HtmlTemplates/html5/wzpkg.wzt"), WzFileGate()), 0);
    FakeOutput output;
    std::unique_ptr<HtmlTemplateForm> form(
        HtmlTemplate::runForm(package, nullptr, WzProjectSPtr(new EmptyProject), &output, &output));
    QWidget *shown = form->formWidget();
    // Size and exposure give the labels their layout, which both the link search and the mouse
    // click depend on.
    shown->resize(480, 200);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QList<WzDocumentLabel *> texts = shown->findChildren<WzDocumentLabel *>();
    // findChildren() returns children in the order they were added to their parent, which is why
    // the title is expected at index 0 and the sentence at index 1.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0)->document().toPlainText(), QStringLiteral("Tallowmere Package"));
    // Looks at the first run of characters in the first text block, which carries the formatting
    // of the title.
    QCOMPARE(texts.at(0)->document().begin().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    const QString sentence = texts.at(1)->document().toPlainText();
    QVERIFY2(sentence.contains(QStringLiteral("for the Rotavista package viewer.")) && !sentence.contains(u'<'),
             qPrintable(sentence));

    // Must be in place before the click, otherwise the address would go to the real browser.
    OpenedAddresses addresses;
    const QPoint link = linkPoint(*texts.at(1));
    QVERIFY(link.x() >= 0);
    QTest::mouseClick(texts.at(1), Qt::LeftButton, Qt::NoModifier, link);
    QCOMPARE(addresses.opened, QList<QUrl>{QUrl(QStringLiteral("https://tallowmere.example/rotavista/package"))});
}

// A template's text is its own markup drawn as a document: a picture it names from the disk is
// not read, and a link to anything but a web or mail address opens nothing.
void TestHtmlTemplateForm::formTextLoadsNothingItNames()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("secret.png"));
    // A single solid colour stored losslessly as PNG allows an exact comparison of pixels later
    // on.
    QImage secret(40, 40, QImage::Format_RGB32);
    secret.fill(Qt::red);
    QVERIFY(secret.save(picture));
    auto form = runForm(
        QStringLiteral("form.addText('<img src=\"%1\"><a href=\"file:///etc/passwd\">local</a>');").arg(picture),
        WzProjectSPtr(new EmptyProject));
    QWidget *shown = form->formWidget();
    shown->resize(480, 200);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    auto *text = shown->findChild<WzDocumentLabel *>();
    QVERIFY(text);
    // Renders the label as it would appear on screen, so the picture would show up here if it had
    // been loaded.
    const QImage drawn = text->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            QVERIFY2(drawn.pixelColor(x, y) != QColor(Qt::red), "the picture named was read");
    }
    OpenedAddresses addresses;
    // OpenedAddresses registers itself for https only. Adding the file scheme means that an
    // attempt to open the local link would be recorded and not passed to the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &addresses, "open");
    const QPoint link = linkPoint(*text);
    // Proves that the link is present and the click lands on it, so an empty list afterwards means
    // it was refused and not missed.
    QVERIFY(link.x() >= 0);
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, link);
    // The destructor of OpenedAddresses removes only the https handler, so this one is removed by
    // hand while the object still exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(addresses.opened.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT classes are defined in a source file and not in a header.
QTEST_MAIN(TestHtmlTemplateForm)
#include "tst_htmltemplateform.moc"
