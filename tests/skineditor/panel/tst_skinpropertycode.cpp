// The custom properties a code element declares: the editors the declaration gives, the
// three stored maps that edits and declaration changes keep in step, and the code files
// read again when a skin is loaded.

#include "skin/elements/skinelementcode.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wzcolorbutton.h"

#include "skinpanelfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One entry for each kind of editor, and one of a type that has none ("slider"). Some defaults do
// not fit their editor on purpose: 150 is above the spin box's end of 99, and 1.23456 has more
// decimals than are shown. Stored and displayed values can thus be told apart.
const QString declaration = QStringLiteral(R"(/*! "wzproperties": [
  {"id": "speed", "type": "spinbox", "label": "Speed", "default": 150},
  {"id": "on", "type": "checkbox", "label": "On", "default": true},
  {"id": "name", "type": "text", "label": "Name [x]", "default": "n"},
  {"id": "ratio", "type": "doublespinbox", "label": "Ratio", "default": 1.23456},
  {"id": "tint", "type": "color", "label": "Tint", "default": "#80ff0000"},
  {"id": "mode", "type": "combobox", "label": "Mode", "default": "b",
   "values": [{"label": "A", "value": "a"}, {"label": "B", "value": "b"}]},
  {"id": "odd", "type": "slider", "label": "Odd", "default": 1}
] */
run();)");

// Takes ids separated by single spaces and declares a spin box with default 5 for each, in the
// given order: "b a" declares b, then a. The digit 5 appears only as the default as long as no id
// contains it, and a test relies on this to swap the defaults.
QString codeWith(const QString &ids)
{
    QStringList entries;
    for (const QString &id : ids.split(QLatin1Char(' ')))
        entries << QStringLiteral(R"({"id": "%1", "type": "spinbox", "label": "%1", "default": 5})").arg(id);
    return QStringLiteral(R"(/*! "wzproperties": [%1] */)").arg(entries.join(QStringLiteral(", ")));
}

// Sets the code behind the panel's back. The property maps stay as they were until an edit in the
// panel stores them.
QSharedPointer<SkinElementCode> codeElement(PanelFixture &f, const QString &id, const QString &code)
{
    auto element = f.add<SkinElementCode>(id);
    element->code = code;
    return element;
}

// Types as the user does: the editor's text, then the end of the edit.
void typeCode(PanelFixture &f, const QString &code)
{
    // Setting the text is not the end of an edit, so the signal is sent by hand, as no focus
    // change happens here.
    f.panel->codeEdit->setPlainText(code);
    emit f.panel->codeEdit->editingFinished();
}

// Counts only steps that store property maps, since typing code can also push steps for the code
// text. Undone steps still on the stack would count too.
int propertyChanges(PanelFixture &f)
{
    int count = 0;
    for (int i = 0; i < f.stack().count(); ++i)
        count += f.stack().command(i)->id() == SkinPropertyIds::PropCodeProperties;
    return count;
}

} // namespace

// The three maps share the property ids as keys: codeProps holds the values, codePropsTypes the
// editor types and codePropsDefaults the declared defaults. The panel reads the declaration from
// the code, builds the editors from it and writes the maps back as undo steps.
class TestSkinPropertyCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    void init() { QSettings().clear(); }

    void declarationGivesEditors();
    void nothingDeclared_data();
    void nothingDeclared();
    void editsStoreTheThreeMaps();
    void declarationChangesFollow();
    void brokenDeclarationKeepsStoredMaps();
    void loadedSkinReadsItsCodeFiles();
};

void TestSkinPropertyCode::declarationGivesEditors()
{
    PanelFixture f;
    auto code = codeElement(f, QStringLiteral("c"), declaration);
    f.select({code});
    // Showing the element stores nothing; the next edit of its code stores the
    // declaration's defaults as they are declared.
    QCOMPARE(f.stack().count(), 0);
    // The text is the same as before, yet ending the edit stores the maps, because the element had
    // none.
    typeCode(f, declaration);
    QCOMPARE(propertyChanges(f), 1);
    QCOMPARE(code->codeProps.value(QStringLiteral("speed")).toInt(), 150);
    QCOMPARE(code->codePropsTypes.value(QStringLiteral("mode")).toString(), QStringLiteral("combobox"));
    // An entry of an unknown type is left out of the maps as well as the editors, without spoiling
    // the entries around it.
    QVERIFY(!code->codePropsTypes.contains(QStringLiteral("odd")));
    const auto &editors = f.panel->codePropEditors;
    // Keys come sorted, not in the order of the declaration: "mode" is declared sixth but stands
    // first.
    QCOMPARE(editors.keys(), (QStringList{QStringLiteral("mode"), QStringLiteral("name"), QStringLiteral("on"),
                                          QStringLiteral("ratio"), QStringLiteral("speed"), QStringLiteral("tint")}));
    // Values beyond an editor's range show at its end.
    QCOMPARE(qobject_cast<QSpinBox *>(editors.value(QStringLiteral("speed")))->value(), 99);
    // Four decimals are shown, so 1.23456 is rounded up to 1.2346.
    QCOMPARE(qobject_cast<QDoubleSpinBox *>(editors.value(QStringLiteral("ratio")))->value(), 1.2346);
    // The default names an entry's value, "b", and not its label, "B".
    QCOMPARE(qobject_cast<QComboBox *>(editors.value(QStringLiteral("mode")))->currentData().toString(),
             QStringLiteral("b"));
    // Eight digits put alpha first: 80 is an alpha of 128, then ff0000 is red.
    QCOMPARE(qobject_cast<WzColorButton *>(editors.value(QStringLiteral("tint")))->color(), QColor(255, 0, 0, 128));
    QVERIFY(qobject_cast<QCheckBox *>(editors.value(QStringLiteral("on")))->isChecked());
    QCOMPARE(qobject_cast<QLineEdit *>(editors.value(QStringLiteral("name")))->text(), QStringLiteral("n"));
    QVERIFY(!f.panel->codePropMessage);
}

// The first row differs from the second only by a leading space: a header counts only at the very
// start of the code. An empty list, or one whose entries are all skipped, gives the same message,
// while broken JSON gives the parser's error. The last brace in that error is not in the code, as
// the declaration is wrapped in braces before parsing.
void TestSkinPropertyCode::nothingDeclared_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("This code element does not have any custom properties.");
    QTest::newRow("no header") << " /*! \"wzproperties\": [] */" << none;
    QTest::newRow("empty list") << "/*! \"wzproperties\": [] */" << none;
    QTest::newRow("entries all skipped")
        << R"(/*! "wzproperties": [{"id": "a", "type": "x", "label": "A", "default": 1}] */)" << none;
    QTest::newRow("syntax error") << R"(/*! "wzproperties": [{"id": "a" "type"}] */)"
                                  << "The wzproperties JSON object could not be parsed: unterminated object "
                                     "(Error at: 'type\"}]}')";
}

void TestSkinPropertyCode::nothingDeclared()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    PanelFixture f;
    f.select({codeElement(f, QStringLiteral("c"), code)});
    // Checked first, because the next line would follow a null pointer if no message had been
    // made.
    QVERIFY(f.panel->codePropMessage);
    QCOMPARE(f.panel->codePropMessage->text(), message);
    QVERIFY(f.panel->codePropEditors.isEmpty());
}

void TestSkinPropertyCode::editsStoreTheThreeMaps()
{
    PanelFixture f;
    auto a = codeElement(f, QStringLiteral("a"), declaration);
    auto b = codeElement(f, QStringLiteral("b"), declaration);
    f.select({a, b});
    // Ending the edit with both elements selected stores the maps in both, so they start out
    // equal.
    typeCode(f, declaration);
    // Makes b differ from a in a property that is not edited below.
    b->codeProps.insert(QStringLiteral("name"), QStringLiteral("other"));
    f.select({a, b});
    const int before = f.stack().count();
    auto *on = qobject_cast<QCheckBox *>(f.panel->codePropEditors.value(QStringLiteral("on")));
    // The change of state alone triggers the store. Two elements change, but in one step.
    on->setChecked(false);
    QCOMPARE(f.stack().count(), before + 1);
    for (const auto &element : {a, b}) {
        QCOMPARE(element->codeProps.value(QStringLiteral("on")).toBool(), false);
        // The "other" of b is gone: an edit writes the values shown for the first element to all
        // selected ones, including properties the user did not touch.
        QCOMPARE(element->codeProps.value(QStringLiteral("name")).toString(), QStringLiteral("n"));
        // Untouched: kept as stored, not narrowed to the editor's range or colour form.
        QCOMPARE(element->codeProps.value(QStringLiteral("speed")).toInt(), 150);
        QCOMPARE(element->codePropsTypes.value(QStringLiteral("tint")).toString(), QStringLiteral("color"));
        QCOMPARE(element->codePropsDefaults.value(QStringLiteral("speed")).toInt(), 150);
    }
    // The edited colour drops its alpha.
    auto *tint = qobject_cast<WzColorButton *>(f.panel->codePropEditors.value(QStringLiteral("tint")));
    // The colour is set from code, so the signal a user's choice would send follows by hand. Of
    // the four parts, 0, 128 and 255 become 00, 80 and ff, and the alpha of 40 is not stored.
    tint->setColor(QColor(0, 128, 255, 40));
    emit tint->signalColorChanged(tint->color());
    QCOMPARE(a->codeProps.value(QStringLiteral("tint")).toString(), QStringLiteral("#0080ff"));
}

void TestSkinPropertyCode::declarationChangesFollow()
{
    PanelFixture f;
    auto code = codeElement(f, QStringLiteral("c"), QString());
    f.select({code});
    typeCode(f, codeWith(QStringLiteral("b a")));
    QCOMPARE(code->codeProps.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Now b differs from its stored default of 5, which marks it as changed by the user, while a
    // still equals its default.
    code->codeProps.insert(QStringLiteral("b"), 6);
    f.select({code});
    // Declared out of order, so every parse compares; unchanged maps store nothing.
    typeCode(f, codeWith(QStringLiteral("b a")));
    // The one step is from the first typing, so storing again what is already there must not add
    // another.
    QCOMPARE(propertyChanges(f), 1);

    // A new default: the untouched value follows, the changed one stays.
    typeCode(f, codeWith(QStringLiteral("b a c")).replace(QStringLiteral("5"), QStringLiteral("7")));
    // The stored value of a was 5, equal to its old default, so it moves to 7. The 6 of b was not,
    // so it stays. As c is new, it starts at 7.
    QCOMPARE(code->codeProps.value(QStringLiteral("a")).toInt(), 7);
    QCOMPARE(code->codeProps.value(QStringLiteral("b")).toInt(), 6);
    QCOMPARE(code->codeProps.value(QStringLiteral("c")).toInt(), 7);
    QCOMPARE(code->codePropsDefaults.value(QStringLiteral("a")).toInt(), 5);

    // A removed id leaves all three maps.
    typeCode(f, codeWith(QStringLiteral("b c")));
    // All three maps must lose the id together, or a leftover type or default would belong to no
    // property.
    QVERIFY(!code->codeProps.contains(QStringLiteral("a")));
    QVERIFY(!code->codePropsTypes.contains(QStringLiteral("a")));
    QVERIFY(!code->codePropsDefaults.contains(QStringLiteral("a")));
}

void TestSkinPropertyCode::brokenDeclarationKeepsStoredMaps()
{
    PanelFixture f;
    auto code = codeElement(f, QStringLiteral("c"), QString());
    f.select({code});
    typeCode(f, codeWith(QStringLiteral("b a")));
    // A copy taken before the broken text is typed, to compare with afterwards.
    const QVariantMap values = code->codeProps;
    // Without this, two empty maps would compare equal below and the test would prove nothing.
    QVERIFY(!values.isEmpty());
    // Half typed: the list not closed, then invalid JSON; the stored maps stay.
    for (const QString &typing : {QStringLiteral(R"(/*! "wzproperties": [{"id": "b", )"),
                                  QStringLiteral(R"(/*! "wzproperties": [{"id": "b",}] */)")}) {
        // The first text lacks the closing of the comment, and the second has a comma with nothing
        // after it. Neither may be taken for a declaration without properties, which would remove
        // every stored value while the user is still typing.
        typeCode(f, typing);
        QCOMPARE(code->codeProps, values);
        QCOMPARE(code->codePropsTypes.keys(), values.keys());
        QCOMPARE(code->codePropsDefaults.keys(), values.keys());
    }
    // The code itself is stored even though its declaration cannot be read. Only the maps are held
    // back.
    QCOMPARE(code->code, QStringLiteral(R"(/*! "wzproperties": [{"id": "b",}] */)"));
}

void TestSkinPropertyCode::loadedSkinReadsItsCodeFiles()
{
    QTemporaryDir dir;
    PanelFixture f;
    // The skin's file name fixes the folder whose files may be read without asking. The skin file
    // itself is not written here.
    f.model->setFileName(dir.filePath(QStringLiteral("skin.wzsk")));
    const QString inside = dir.filePath(QStringLiteral("inside.js"));
    QFile file(inside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("fromFile();");
    // Closed before the panel reads it, as the bytes may still be in the buffer until then.
    file.close();
    auto fromFile = codeElement(f, QStringLiteral("a"), QStringLiteral("old();"));
    fromFile->codeFile = inside;
    fromFile->codeFromFile = true;
    auto typed = codeElement(f, QStringLiteral("b"), QStringLiteral("typed();"));
    // Has a file, but codeFromFile is not set, so the typed code must win over the readable file.
    typed->codeFile = inside;
    auto missing = codeElement(f, QStringLiteral("c"), QStringLiteral("kept();"));
    // Inside the skin's folder but never created: a failed read must keep the old code, not empty
    // it.
    missing->codeFile = dir.filePath(QStringLiteral("missing.js"));
    missing->codeFromFile = true;
    // A file outside the skin's folder is read only when the user agrees.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.js"));
    QFile outsideFile(outside);
    QVERIFY(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("secret();");
    outsideFile.close();
    auto foreign = codeElement(f, QStringLiteral("d"), QStringLiteral("own();"));
    foreign->codeFile = outside;
    foreign->codeFromFile = true;
    // Set before the slot runs, because the question is asked and answered within that call.
    f.host.answer = false;
    // Called directly, in place of the signal that a skin was loaded.
    f.panel->slotSkinChanged();
    QCOMPARE(fromFile->code, QStringLiteral("fromFile();"));
    QCOMPARE(typed->code, QStringLiteral("typed();"));
    QCOMPARE(missing->code, QStringLiteral("kept();"));
    QCOMPARE(foreign->code, QStringLiteral("own();"));
    // Of the four elements only the first gets new code, and that makes a single step.
    QCOMPARE(f.stack().count(), 1);
    // Only the file outside the folder is asked about. The missing file inside it raises no
    // question.
    QCOMPARE(f.host.questions.size(), 1);
    QVERIFY(f.host.questions.first().contains(QStringLiteral("outside.js")));
}

QTEST_MAIN(TestSkinPropertyCode)
#include "tst_skinpropertycode.moc"
