/*
 * Checks the translation between the two texts that an action stores and the fields of the
 * editor's widgets. The type number selects a form, and the form decides how the texts are split;
 * for variables the type of the variable counts too. load() gives fields only if the widgets can
 * hold the texts, and otherwise nothing, which means expert mode. write() goes the other way, and
 * readExpert() brings expert texts into fields that already have values.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skineditor/logic/actionvaluetexts.h"
#include "skineditor/logic/skinactioncatalogue.h"

#include <QtTest>

namespace Codec = ActionValueTextCodec;

// Lets a whole set of fields travel through a data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(ActionValueFields)

namespace {
// Marks a row without a variable, since the column is a plain int and cannot be empty.
constexpr int NoVariable = -1;

// Turns the marker into an empty optional and passes other numbers on. The second branch names its
// type because nullopt and a bare int have no common type in a conditional expression.
std::optional<int> variableTypeOf(int column)
{
    return column == NoVariable ? std::nullopt : std::optional<int>(column);
}
} // namespace

class tst_ActionValueTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }

    void storedOpensInWidgets_data();
    void storedOpensInWidgets();
    void storedValuesReachTheWidgets();
    void widgetsWriteTheirForm_data();
    void widgetsWriteTheirForm();
    void expertReadBack();
};

// Every stored action either opens in the widgets and is written back with the same values
// (a number perhaps in another form: 45 as 45.0000), or opens in expert mode with its texts
// untouched.
void tst_ActionValueTexts::storedOpensInWidgets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<int>("variableType");
    QTest::addColumn<bool>("inWidgets");

    // Copied into ints because the column is declared as int, and Qt Test insists that the
    // streamed type matches the column.
    const int text = SkinVariableText, number = SkinVariableNumber, boolean = SkinVariableBoolean;
    QTest::newRow("no values") << 34 << ""
                               << "" << NoVariable << true;
    // This type has no field for a value, so the x would be lost in the widgets and the action has
    // to open in expert mode.
    QTest::newRow("no values, stray text") << 34 << "x"
                                           << "" << NoVariable << false;
    QTest::newRow("pan speed") << 1 << "1.0000"
                               << "" << NoVariable << true;
    QTest::newRow("angle in another form") << 22 << "45"
                                           << "" << NoVariable << true;
    // Four decimals are kept. The fifth one here would be lost on writing, so the text is not
    // loaded.
    QTest::newRow("angle finer than kept") << 22 << "45.00005"
                                           << "" << NoVariable << false;
    QTest::newRow("alpha, one decimal") << 31 << "0.5"
                                        << "" << NoVariable << true;
    QTest::newRow("zoom, one decimal") << 95 << "1.5"
                                       << "" << NoVariable << true;
    // A number field cannot hold a placeholder, and the empty text two lines on is not taken for 0
    // either.
    QTest::newRow("angle as placeholder") << 22 << "$(*angle)"
                                          << "" << NoVariable << false;
    QTest::newRow("empty number") << 31 << ""
                                  << "" << NoVariable << false;
    QTest::newRow("url and frame") << 7 << "https://example.com/?a=1"
                                   << "_blank" << NoVariable << true;
    QTest::newRow("set view") << 11 << "2/3/150"
                              << "" << NoVariable << true;
    // All three parts are required; a missing one is not filled with a default.
    QTest::newRow("set view, two parts") << 11 << "2/3"
                                         << "" << NoVariable << false;
    QTest::newRow("move to view") << 12 << "2/3/150"
                                  << "1.5000" << NoVariable << true;
    QTest::newRow("zoom") << 95 << "1.50"
                          << "" << NoVariable << true;
    QTest::newRow("unparseable zoom") << 95 << "far"
                                      << "" << NoVariable << false;
    QTest::newRow("position") << 16 << "-10/20"
                              << "" << NoVariable << true;
    // This form takes whole numbers only, unlike the angle and zoom forms.
    QTest::newRow("position, decimals") << 16 << "1.5/20"
                                        << "" << NoVariable << false;
    // Blanks around the parts are enough to refuse the text, although both parts are whole
    // numbers.
    QTest::newRow("position, spaced") << 16 << " 10 / 20 "
                                      << "" << NoVariable << false;
    QTest::newRow("relative with limits") << 19 << "1/2/3/4"
                                          << "" << NoVariable << true;
    // Two parts are a position, four are a position with limits. Three fit neither.
    QTest::newRow("relative, three parts") << 19 << "1/2/3"
                                           << "" << NoVariable << false;
    QTest::newRow("z-index") << 87 << "12"
                             << "" << NoVariable << true;
    QTest::newRow("auto rotate, speed only") << 25 << "30"
                                             << "" << NoVariable << true;
    // The middle part holds the default and is written out only because the third part needs
    // something in front of it.
    QTest::newRow("auto rotate, return only") << 25 << "0.5/-0.01/5"
                                              << "" << NoVariable << true;
    // Two defaults at the end are left out on writing, so this text would come back as just 30. It
    // therefore stays in expert mode.
    QTest::newRow("auto rotate, default written out") << 25 << "30/-0.01/-0.01"
                                                      << "" << NoVariable << false;
    QTest::newRow("scale") << 28 << "0.5000/2.0000"
                           << "" << NoVariable << true;
    // A text field takes a placeholder as it is, in contrast to the number fields above.
    QTest::newRow("set value") << 45 << "Hello $(*name)"
                               << "3" << NoVariable << true;
    QTest::newRow("set value, empty parameter") << 45 << "Hello"
                                                << "" << NoVariable << false;
    QTest::newRow("play media loops") << 46 << "0"
                                      << "" << NoVariable << true;
    QTest::newRow("activate media mode") << 50 << "2"
                                         << "" << NoVariable << true;
    QTest::newRow("seek") << 51 << "-15.00"
                          << "" << NoVariable << true;
    QTest::newRow("volume") << 54 << "0.2500"
                            << "" << NoVariable << true;
    QTest::newRow("viewstate") << 59 << "2"
                               << "0.5000" << NoVariable << true;
    QTest::newRow("viewer mode") << 60 << "1"
                                 << "" << NoVariable << true;
    QTest::newRow("polygon mode disabled") << 61 << "-1"
                                           << "" << NoVariable << true;
    // The blanks at both ends belong to the text and must survive loading and writing.
    QTest::newRow("variable text") << 62 << "1"
                                   << " tail " << text << true;
    QTest::newRow("variable number") << 62 << "3"
                                     << "2.50" << number << true;
    // The type of the variable picks the field: a number variable gets a number field, which has
    // no room for an expression.
    QTest::newRow("variable number, expression") << 62 << "3"
                                                 << "$(*x)" << number << false;
    QTest::newRow("variable true") << 62 << "0"
                                   << "false" << boolean << true;
    // This operation needs no operand, so the empty second value is the right one here.
    QTest::newRow("variable not") << 62 << "10"
                                  << "" << boolean << true;
    QTest::newRow("variable boolean, other word") << 62 << "0"
                                                  << "yes" << boolean << false;
    // Without a known variable type no field can be chosen, so even a plain 1 stays as text.
    QTest::newRow("variable missing") << 62 << "0"
                                      << "1" << NoVariable << false;
    QTest::newRow("variable hotspot") << 62 << "0"
                                      << "1" << int(SkinVariableHotspot) << false;
    QTest::newRow("polygon colour") << 67 << "poly1"
                                    << "#400000ff/#ff0000ff" << NoVariable << true;
    // Colours are written with eight digits, alpha first. Six digits would come back in another
    // notation, so the texts are left alone.
    QTest::newRow("polygon colour, short notation") << 67 << "poly1"
                                                    << "#0000ff/#ff0000" << NoVariable << false;
    QTest::newRow("polygon colour, bad colour") << 67 << "poly1"
                                                << "blue/nothing" << NoVariable << false;
    QTest::newRow("language") << 85 << "de-CH"
                              << "" << NoVariable << true;
    QTest::newRow("margin") << 94 << "left"
                            << "12px" << NoVariable << true;
    QTest::newRow("margin percent") << 94 << "bottom"
                                    << "5%" << NoVariable << true;
    // Number and unit have to stand together: 12px opens in the widgets, 12 px does not.
    QTest::newRow("margin, spaced length") << 94 << "top"
                                           << "12 px" << NoVariable << false;
    QTest::newRow("margin, unknown edge") << 94 << "middle"
                                          << "12px" << NoVariable << false;
}

void tst_ActionValueTexts::storedOpensInWidgets()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, value2);
    QFETCH(int, variableType);
    QFETCH(bool, inWidgets);

    const ActionValueTexts stored{value, value2};
    const ActionValueForm form = actionValueForm(type);
    const auto fields = Codec::load(form, stored, ActionValueFields(), variableTypeOf(variableType));
    QCOMPARE(fields.has_value(), inWidgets);
    // Only texts that opened can be written back. sameValues() looks at the values and not at the
    // letters, since 45 returns as 45.0000 and a plain comparison would fail.
    if (fields)
        QVERIFY(Codec::sameValues(Codec::write(form, *fields, variableTypeOf(variableType)), stored));
}

void tst_ActionValueTexts::storedValuesReachTheWidgets()
{
    // Scales are stored as factors and shown in percent: 0.5 becomes 50 and 2.0 becomes 200.
    const auto scale = Codec::load(ActionValueForm::Scale, {QStringLiteral("0.5000/2.0000"), QStringLiteral("")}, {});
    QVERIFY(scale);
    QCOMPARE(scale->number1, 50.0);
    QCOMPARE(scale->number1b, 200.0);

    // The volume is a percentage in the widget too, so 0.25 becomes 25.
    const auto volume = Codec::load(ActionValueForm::Volume, {QStringLiteral("0.2500"), QStringLiteral("")}, {});
    QVERIFY(volume);
    QCOMPARE(volume->number1, 25.0);

    // Only the speed is stored, and the two missing parts are filled with AutoRotateDefault.
    const auto rotate = Codec::load(ActionValueForm::AutoRotate, {QStringLiteral("30"), QStringLiteral("")}, {});
    QVERIFY(rotate);
    QCOMPARE(rotate->number2, AutoRotateDefault);
    QCOMPARE(rotate->number3, AutoRotateDefault);

    // The length is split into its number and its unit: 5% gives 5 in number2 and the percent sign
    // in text2.
    const auto margin = Codec::load(ActionValueForm::Margin, {QStringLiteral("right"), QStringLiteral("5%")}, {});
    QVERIFY(margin);
    QCOMPARE(margin->choice1, QVariant(QStringLiteral("right")));
    QCOMPARE(margin->number2, 5.0);
    QCOMPARE(margin->text2, QStringLiteral("%"));

    // The stored text has alpha first, QColor takes it last: #400000ff is blue with alpha 0x40.
    // The second colour starts with ff, which is the full alpha that QColor assumes when none is
    // given.
    const auto colours =
        Codec::load(ActionValueForm::PolygonColor, {QStringLiteral("p"), QStringLiteral("#400000ff/#ff00ff00")}, {});
    QVERIFY(colours);
    QCOMPARE(colours->color2, QColor(0, 0, 0xff, 0x40));
    QCOMPARE(colours->color2b, QColor(0, 0xff, 0));

    const auto limits =
        Codec::load(ActionValueForm::RelativePosition, {QStringLiteral("1/2/3/4"), QStringLiteral("")}, {});
    QVERIFY(limits);
    // The presence of the third and fourth part is what switches the limits on; the fourth part
    // arrives in number2b.
    QVERIFY(limits->useLimits);
    QCOMPARE(limits->number2b, 4.0);
}

void tst_ActionValueTexts::widgetsWriteTheirForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<ActionValueFields>("fields");
    QTest::addColumn<int>("variableType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("value2");

    // A whole number still gets its four decimals, so 45 is written as 45.0000.
    ActionValueFields angle;
    angle.number1 = 45;
    QTest::newRow("angle") << 22 << angle << NoVariable << "45.0000"
                           << "";

    ActionValueFields rotate;
    rotate.number1 = 30;
    rotate.number2 = AutoRotateDefault;
    rotate.number3 = AutoRotateDefault;
    QTest::newRow("auto rotate, defaults") << 25 << rotate << NoVariable << "30"
                                           << "";
    // The row above holds its own copy, so the object can be changed and used again. Now the third
    // part is given, and the default in second place has to be written as -0.01 to keep the 5 in
    // its position.
    rotate.number3 = 5;
    QTest::newRow("auto rotate, return given") << 25 << rotate << NoVariable << "30/-0.01/5"
                                               << "";

    ActionValueFields relative;
    relative.number1 = 1;
    relative.number1b = 2;
    // useLimits is not switched on, so this 3 must not reach the text: only 1/2 is written.
    relative.number2 = 3;
    QTest::newRow("relative without limits") << 19 << relative << NoVariable << "1/2"
                                             << "";

    ActionValueFields notOperation;
    notOperation.choice1 = int(SkinVariableOperation::Not);
    // An operand left over from another operation. It is dropped on writing, and the second value
    // stays empty.
    notOperation.choice2 = QStringLiteral("true");
    QTest::newRow("boolean not") << 62 << notOperation << int(SkinVariableBoolean) << "10"
                                 << "";

    ActionValueFields volume;
    // The way back from percent to factor: 50 is written as 0.5000.
    volume.number1 = 50;
    QTest::newRow("volume half") << 54 << volume << NoVariable << "0.5000"
                                 << "";
}

void tst_ActionValueTexts::widgetsWriteTheirForm()
{
    QFETCH(int, type);
    QFETCH(ActionValueFields, fields);
    QFETCH(int, variableType);
    QFETCH(QString, value);
    QFETCH(QString, value2);
    // The exact form matters in this direction, so the texts are compared with == and not with
    // sameValues().
    QCOMPARE(Codec::write(actionValueForm(type), fields, variableTypeOf(variableType)),
             (ActionValueTexts{value, value2}));
}

void tst_ActionValueTexts::expertReadBack()
{
    // Neither 7 nor 8 can result from the texts below, so a field that was left alone can be told
    // from one that was written.
    ActionValueFields fields;
    fields.number1 = 7;
    fields.number1b = 8;
    // The wrong number of parts leaves the widgets as they are.
    Codec::readExpert(ActionValueForm::Scale, {QStringLiteral("0.5"), QStringLiteral("")}, fields);
    QCOMPARE(fields.number1, 7.0);
    QCOMPARE(fields.number1b, 8.0);
    // A part that is not a number reads as 0, the other one still arrives.
    Codec::readExpert(ActionValueForm::Scale, {QStringLiteral("0.5/$(*s)"), QStringLiteral("")}, fields);
    // The 0.5 goes through the same step to percent as in load() and gives 50, while the earlier 8
    // in the second field gives way to 0.
    QCOMPARE(fields.number1, 50.0);
    QCOMPARE(fields.number1b, 0.0);
}

QTEST_GUILESS_MAIN(tst_ActionValueTexts)
#include "tst_actionvaluetexts.moc"
