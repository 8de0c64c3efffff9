// The script lines of skin actions (element, value, media and player actions), the
// filter test around them, and the code of skin variables.

#include "skinscript/skinscripttestutil.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinactions.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/skinelementlogicblock.h"

#include <QTest>

using namespace SkinScriptTest;

namespace {

// The operations of neighbouring code leave a marker, so that the tables show only
// what the action code itself writes.
class MarkingGenerator : public JavaScriptSkinBase
{
public:
    using JavaScriptSkinBase::JavaScriptSkinBase;
    // The marker carries the target's script name and the duration that reached this call, so a
    // row shows both that the operation was asked for and with which time. The number is formatted
    // without trailing zeros: 200.0 appears as "<position me._sa 200>" and an unset time as -1.
    QStringList updatePositionCode(const QString &name, double duration) override
    {
        return {QStringLiteral("<position %1 %2>").arg(name).arg(duration)};
    }
    // Rows with both a transition time and a delay show that the size operation is given their
    // sum: changescale with 200 and 100 expects "<size me._sa 300>", while the position marker in
    // the same row keeps 200.
    QStringList updateSizeCode(const QString &name, double duration) override
    {
        return {QStringLiteral("<size %1 %2>").arg(name).arg(duration)};
    }
    // The element argument is dropped and just the opacity and script name are kept. That is
    // enough to tell the two branches of togglealpha apart, where 0.5 is the box's own alpha and
    // 0.3 the value of the action.
    QStringList opacityVisibilityCode(const SkinElementSPtr &, double opacity, const QString &name) override
    {
        return {QStringLiteral("<opacity %1 %2>").arg(name).arg(opacity)};
    }
    // The two truth values are written as 0 or 1, visible first and toggle second. Hide therefore
    // gives "0 0", show gives "1 0" and togglevisible gives "1 1".
    QStringList mediaVisibilityCode(const SkinElementSPtr &, bool visible, bool toggle, const QString &name) override
    {
        return {QStringLiteral("<media %1 %2 %3>").arg(name).arg(int(visible)).arg(int(toggle))};
    }
};

// Swaps the marking generator in through createGenerator, so the rest of the script run goes
// through the ordinary JavaScriptSkin code. Tests that need the real neighbouring operations build
// a plain JavaScriptSkin instead.
class MarkingSkinScript : public JavaScriptSkin
{
public:
    using JavaScriptSkin::JavaScriptSkin;

protected:
    // The skin scope alone gets markers; other scopes fall through to the base class. The cloner
    // generator in unreachableTargets is therefore an ordinary one, and its expected text must not
    // contain marker lines.
    JavaScriptSkinBase *createGenerator(int scope, const SkinElementSPtr &element) override
    {
        if (scope == ScopeSkin)
            return new MarkingGenerator(this);
        return JavaScriptSkin::createGenerator(scope, element);
    }
};

// Joins code lines so that a whole block can be held in one QString column and compared in one go.
// An empty list becomes an empty string, which is why a row with "" as its expected text means
// that no code is written.
QString lines(const QStringList &list)
{
    return list.join(QLatin1Char('\n'));
}

// Script expression for the id of the hotspot in question: the scope's own hotspot first, then the
// player's current one, and an empty string when there is neither. The player action row for a
// hotspot property embeds it as an argument, so the text has to match to the character.
const QString hotspotId = QStringLiteral("me.hotspot ? me.hotspot.id : (player.hotspot ? player.hotspot.id : '')");

} // namespace

// Qt Test calls initTestCase first and then the slots in declaration order, feeding each function
// the rows of its _data partner. The element, player and filter tests share the skin and driver
// made at the start; the PDF and variable tests build their own drivers, because they depend on
// counters, declarations or event code that must start empty.
class tst_SkinActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void elementAction_data();
    void elementAction();
    void unreachableTargets();
    void pdfPagesPerRun();
    void playerAction_data();
    void playerAction();
    void filterTest();
    void variableDeclarations_data();
    void variableDeclarations();
    void variableLogic();
    void wholeSkinIsScript();

private:
    // The generator's own copy of the element with this id.
    SkinElementSPtr copied(const QString &id) const;

    // Keeps the source skin alive for the whole run; pdfPagesPerRun makes two more drivers from
    // it. It is declared before the driver, so on destruction the driver goes first and the skin
    // it was made from is still there.
    SkinSPtr m_skin;
    // Owns the shared driver. Its generators and its copy of the skin are what the tests work on,
    // so an element must be fetched through copied() and not from m_skin.
    QScopedPointer<MarkingSkinScript> m_driver;
};

// Builds one skin holding an element for each target the rows name, then runs the driver far
// enough to have a main generator. A failed check here stops Qt Test from running the test
// functions, which would otherwise use a null generator.
void tst_SkinActions::initTestCase()
{
    fillSkinVocabulary();
    m_skin = Skin::create();
    const SkinElementSPtr root = m_skin->root();
    addElement(root, 9, QStringLiteral("btn"));
    addElement(root, 16, QStringLiteral("plain")); // a node marker has no size of its own
    // The values of this box are picked to show how numbers are written. Its position has decimals
    // that are cut off (10.7 and 20.2 become 10 and 20), while the angle 45.5, the factors 0.25
    // and 4 and the alpha 0.5 are kept as they are. Changing one of them changes the rows that
    // copy from the box or toggle back to it.
    const SkinElementSPtr box = addElement(root, 7, QStringLiteral("box"));
    box->setX(10.7f);
    box->setY(20.2f);
    box->angle = 45.5f;
    box->scaleX = 0.25f;
    box->scaleY = 4.0f;
    box->alpha = 0.5f;
    // One text sizes itself and the next one, txtpx, does not. The size actions write to a
    // different node in the two cases, so both are needed. The cast has to succeed, since its
    // result is used at once without a null test.
    auto text = addElement(root, 8, QStringLiteral("txt")).dynamicCast<SkinElementText>();
    text->autoSize = true;
    addElement(root, 8, QStringLiteral("txtpx"));
    addElement(root, 15, QStringLiteral("ext"));
    // The inner box sits inside the cloner, not beside it. unreachableTargets uses it both as a
    // target that the skin's code cannot name and as the place from which an action reaches
    // outwards.
    addElement(addElement(root, 17, QStringLiteral("clo")), 7, QStringLiteral("inclone"));
    addElement(root, 11, QStringLiteral("tim"));
    addElement(root, 18, QStringLiteral("vid"));
    addElement(root, 19, QStringLiteral("bar"));
    addElement(root, 20, QStringLiteral("pdf"));
    addElement(root, 21, QStringLiteral("lot"));
    // A second animation that differs just in its direction, for the row where stopping must go to
    // the last frame and not to the first.
    addElement(root, 21, QStringLiteral("lotb")).dynamicCast<SkinElementLottie>()->lottieBackwards = true;
    addElement(root, 10, QStringLiteral("sa"));
    // Anchor, offset and border are set so that a resize has to rewrite the position as well. The
    // border of 2 counts on both sides and shows up as 4px, the x offset of 5 is appended as "+
    // 5px", and the y offset of 0 leaves no term at all.
    auto mid = addElement(root, 7, QStringLiteral("mid")).dynamicCast<SkinElementRectangle>();
    mid->setAnchor(4);
    mid->setX(5);
    mid->setY(0);
    mid->setBorderWidth(2);
    // One variable for each kind the set action treats differently: a number, a text, a truth
    // value, a hotspot, and a number that is stored as a property of hotspots. The rows refer to
    // them by these names.
    addVariable(m_skin, QStringLiteral("count"), SkinVariableNumber, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("title"), SkinVariableText, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("flag"), SkinVariableBoolean, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("picked"), SkinVariableHotspot, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("hprop"), SkinVariableNumber, SkinVariablePropertyHotspot);

    m_driver.reset(new MarkingSkinScript(m_skin, QStringLiteral("images"), true));
    // The generators are used after this call in the tests that read mainGenerator, so it has to
    // come before the check below and before any request for action code.
    m_driver->collectTemplates();
    QVERIFY(m_driver->mainGenerator);
}

// Looks the element up in the driver's copy of the skin. The driver is asked through
// toStrongRef(), so the skin is held just for the length of the lookup, while the returned pointer
// keeps the element itself. Despite the plural in the called method's name, one element comes
// back.
SkinElementSPtr tst_SkinActions::copied(const QString &id) const
{
    return m_driver->skin.toStrongRef()->root()->findElementsById(id, false);
}

// Each row streams its values in the order of the columns: type, target, value, second value,
// time, delay, expected text. The types must match the columns, so times stay plain ints. A time
// of -1 stands for none given and picks a default in the written transition, 1000ms for position,
// rotation and size and 500ms for scale and opacity; 0 is a real time and gives 0ms.
void tst_SkinActions::elementAction_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("expected");

    // Actions that take effect at once first switch the transition off, because an earlier timed
    // action may have left one on the element and the change would then be animated. The text is
    // fixed to the box; rows with other targets spell the line out.
    const QString immediate = QStringLiteral("me._box.style.transition='none';");
    // The transform is rebuilt from the whole wzParameter object, so this line has to follow the
    // assignments to it. Moving, turning and scaling one element can then be combined without one
    // overwriting another.
    const QString transform = QStringLiteral("me._box.style.transform=parameterToTransform(me._box.wzParameter);");
    // Expected lines of a timed action: no transition when the player has transitions disabled,
    // otherwise one with the given duration. The delay is fixed at 0ms, so rows with a delay write
    // these five lines out themselves.
    const auto block = [](const QString &name, const QString &duration) {
        return QStringList{QStringLiteral("if (player.transitionsDisabled) {"),
                           QStringLiteral("\t%1.style.transition='none';").arg(name), QStringLiteral("} else {"),
                           QStringLiteral("\t%1.style.transition='all %2 ease-out 0ms';").arg(name, duration),
                           QStringLiteral("}")};
    };

    // Geometry
    QTest::newRow("setposition, two parts")
        << 16 << "box"
        << "10/20"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.rx=10;me._box.wzParameter.ry=20;"), transform});
    // A value without a slash can be the id of an element whose place is taken over. The box
    // stands at 10.7 and 20.2, the decimals are cut off, and the result is the same text as for
    // "10/20".
    QTest::newRow("setposition, another element's place")
        << 16 << "box"
        << "box"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.rx=10;me._box.wzParameter.ry=20;"), transform});
    // A single part that is neither a pair nor the id of an element leaves no position to set, so
    // the whole action is dropped, including the line that would switch the transition off.
    QTest::newRow("setposition, one part naming nothing") << 16 << "box"
                                                          << "nothing"
                                                          << "" << -1 << 0 << "";
    // The script prefix is removed first and the rest is still split at the slash. "x/5" is thus
    // not a division: x becomes the horizontal part and 5 the vertical one, both written without
    // quotes.
    QTest::newRow("setposition, script part")
        << 16 << "box"
        << "javascript:x/5"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.rx=x;me._box.wzParameter.ry=5;"), transform});
    QTest::newRow("changeposition, default time")
        << 17 << "box"
        << "10/20"
        << "" << -1 << 0
        << lines(block(QStringLiteral("me._box"), QStringLiteral("1000ms"))
                 + QStringList{QStringLiteral("me._box.wzParameter.rx=10;me._box.wzParameter.ry=20;"), transform});
    // Guards the difference between no time and a time of 0. If 0 were taken as unset, this row
    // would show 1000ms.
    QTest::newRow("changeposition, time 0")
        << 17 << "box"
        << "10/20"
        << "" << 0 << 0
        << lines(block(QStringLiteral("me._box"), QStringLiteral("0ms"))
                 + QStringList{QStringLiteral("me._box.wzParameter.rx=10;me._box.wzParameter.ry=20;"), transform});
    // The flag holds the state before the click. On the first click the property is undefined, so
    // the else branch moves the element by 10 and 20 and the last line stores true; the next click
    // takes the first branch and goes back to 0 and 0. The tab in front of the transform line is
    // part of the expected text, although the line stands outside the braces.
    QTest::newRow("toggleposition")
        << 18 << "box"
        << "10/20"
        << "" << -1 << 0
        << lines(QStringList{QStringLiteral("var flag=me._box.wzPositonActive;")}
                 + block(QStringLiteral("me._box"), QStringLiteral("1000ms"))
                 + QStringList{
                     QStringLiteral("if (flag) {"),
                     QStringLiteral("\tme._box.wzParameter.rx=0;me._box.wzParameter.ry=0;"), QStringLiteral("} else {"),
                     QStringLiteral("\tme._box.wzParameter.rx=10;me._box.wzParameter.ry=20;"), QStringLiteral("}"),
                     QStringLiteral("\t") + transform, QStringLiteral("me._box.wzPositonActive=!flag;")});
    // Limits are used when both are there. With three parts the 100 has no partner, so the row
    // expects the same additions as for two parts and no limit test.
    QTest::newRow("setrelativeposition, no limits")
        << 19 << "box"
        << "10/20/100"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.rx+=10;me._box.wzParameter.ry+=20;"), transform});
    // The direction of the move decides which side a limit guards. Moving by a positive amount
    // caps the value: from 95, adding 10 gives 105, which is brought back to 100. A negative
    // amount would take the else branch and stop the value from falling below the limit. The
    // comparison 10>0 is left for the script to evaluate.
    QTest::newRow("changerelativeposition, limits")
        << 20 << "box"
        << "10/20/100/50"
        << "" << -1 << 0
        << lines(block(QStringLiteral("me._box"), QStringLiteral("1000ms"))
                 + QStringList{QStringLiteral("me._box.wzParameter.rx+=10;me._box.wzParameter.ry+=20;"),
                               QStringLiteral("if (10>0) {"),
                               QStringLiteral("\tif (me._box.wzParameter.rx>100) me._box.wzParameter.rx=100;"),
                               QStringLiteral("} else {"),
                               QStringLiteral("\tif (me._box.wzParameter.rx<100) me._box.wzParameter.rx=100;"),
                               QStringLiteral("}"), QStringLiteral("if (20>0) {"),
                               QStringLiteral("\tif (me._box.wzParameter.ry>50) me._box.wzParameter.ry=50;"),
                               QStringLiteral("} else {"),
                               QStringLiteral("\tif (me._box.wzParameter.ry<50) me._box.wzParameter.ry=50;"),
                               QStringLiteral("}"), transform});
    // Climbs from the element until an ancestor offers wzScrollIntoView, adding up offsets on the
    // way. The test comes before the addition, so the scrolling ancestor's own offset is left out:
    // an element at 10 inside a container at 30 is reported at 40. The break hands the job to the
    // nearest such ancestor, and without one nothing happens.
    QTest::newRow("scrollintoview")
        << 21 << "box"
        << ""
        << "" << -1 << 0
        << lines(
               {QStringLiteral("var scrollOffX = me._box.offsetLeft;"),
                QStringLiteral("var scrollOffY = me._box.offsetTop;"),
                QStringLiteral("var domRect = me._box.getBoundingClientRect();"),
                QStringLiteral("var parentEl = me._box.parentElement;"), QStringLiteral("while (parentEl) {"),
                QStringLiteral("\tif (parentEl.wzScrollIntoView) {"),
                QStringLiteral("\t\tparentEl.wzScrollIntoView(scrollOffX, scrollOffY, domRect.width, domRect.height);"),
                QStringLiteral("\t\tbreak;"), QStringLiteral("\t}"),
                QStringLiteral("\tscrollOffX += parentEl.offsetLeft;"),
                QStringLiteral("\tscrollOffY += parentEl.offsetTop;"),
                QStringLiteral("\tparentEl = parentEl.parentElement;"), QStringLiteral("}")});
    // The angle of the action is written as a quoted string, whereas an element's own angle in the
    // toggle row below is written as a bare number. Both forms are compared as text, so the quotes
    // matter.
    QTest::newRow("setrotation") << 22 << "box"
                                 << "90"
                                 << "" << -1 << 0
                                 << lines({immediate, QStringLiteral("me._box.wzParameter.a=\"90\";"), transform});
    // Turning back restores the box's own 45.5 with its decimals, unlike positions taken from an
    // element, which lose theirs. The property behind the flag is separate from the ones for
    // position and scale, so the toggles of one element do not disturb each other.
    QTest::newRow("togglerotation, own angle with decimals")
        << 24 << "box"
        << "90"
        << "" << -1 << 0
        << lines(QStringList{QStringLiteral("var flag=me._box.wzAngleActive;")}
                 + block(QStringLiteral("me._box"), QStringLiteral("1000ms"))
                 + QStringList{QStringLiteral("if (flag) {"), QStringLiteral("\tme._box.wzParameter.a=45.5;"),
                               QStringLiteral("} else {"), QStringLiteral("\tme._box.wzParameter.a=\"90\";"),
                               QStringLiteral("}"), QStringLiteral("\t") + transform,
                               QStringLiteral("me._box.wzAngleActive=!flag;")});
    // A single factor applies to both axes, so 1.5 is written for sx and sy. The next row gives
    // two parts, which are assigned one by one.
    QTest::newRow("setscale, one part")
        << 28 << "box"
        << "1.5"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.sx=1.5;me._box.wzParameter.sy=1.5;"), transform});
    QTest::newRow("setscale, two parts")
        << 28 << "box"
        << "1.5/2"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.sx=1.5;me._box.wzParameter.sy=2;"), transform});
    // As with positions, an id in place of numbers copies the factors of that element. The
    // vertical factor 4.0 is written as 4 and the horizontal one keeps its decimals as 0.25.
    QTest::newRow("setscale, another element's factors")
        << 28 << "box"
        << "box"
        << "" << -1 << 0
        << lines({immediate, QStringLiteral("me._box.wzParameter.sx=0.25;me._box.wzParameter.sy=4;"), transform});
    // A scroll area has to lay itself out again after scaling, so two calls follow the transform:
    // its own position update, guarded because the function may not exist, and then the size
    // update. No marker appears, since this action writes the calls itself instead of asking the
    // neighbouring operations.
    QTest::newRow("setscale, scroll area")
        << 28 << "sa"
        << "2"
        << "" << -1 << 0
        << lines({QStringLiteral("me._sa.style.transition='none';"),
                  QStringLiteral("me._sa.wzParameter.sx=2;me._sa.wzParameter.sy=2;"),
                  QStringLiteral("me._sa.style.transform=parameterToTransform(me._sa.wzParameter);"),
                  QStringLiteral("if (me._sa.wzUpdatePosition) me._sa.wzUpdatePosition();"),
                  QStringLiteral("skin.updateSize(me._sa);")});
    // The missing time becomes 500ms in the transition text, but the size operation is still
    // handed the raw -1. The default therefore has to be applied where the transition is written
    // and must not replace the action's own value.
    QTest::newRow("changescale, no time given")
        << 29 << "box"
        << "2"
        << "" << -1 << 0
        << lines(block(QStringLiteral("me._box"), QStringLiteral("500ms"))
                 + QStringList{QStringLiteral("me._box.wzParameter.sx=2;me._box.wzParameter.sy=2;"), transform,
                               QStringLiteral("<size me._box -1>")});
    // A timed scale of a scroll area needs both operations. The position update gets the
    // transition time of 200, the size update gets 200 + 100 = 300, so that it covers the delay as
    // well.
    QTest::newRow("changescale, scroll area")
        << 29 << "sa"
        << "2"
        << "" << 200 << 100
        << lines(QStringList{QStringLiteral("if (player.transitionsDisabled) {"),
                             QStringLiteral("\tme._sa.style.transition='none';"), QStringLiteral("} else {"),
                             QStringLiteral("\tme._sa.style.transition='all 200ms ease-out 100ms';"),
                             QStringLiteral("}"), QStringLiteral("me._sa.wzParameter.sx=2;me._sa.wzParameter.sy=2;"),
                             QStringLiteral("me._sa.style.transform=parameterToTransform(me._sa.wzParameter);"),
                             QStringLiteral("<position me._sa 200>"), QStringLiteral("<size me._sa 300>")});
    // Here the new state is stored before the transform line, while the position and rotation
    // toggles store it after. The order makes no difference to the script, because flag was read
    // at the top, but the comparison is exact and the order must be kept.
    QTest::newRow("togglescale") << 30 << "box"
                                 << "2"
                                 << "" << -1 << 0
                                 << lines(QStringList{QStringLiteral("var flag=me._box.wzScaleActive;")}
                                          + block(QStringLiteral("me._box"), QStringLiteral("500ms"))
                                          + QStringList{
                                              QStringLiteral("if (flag) {"),
                                              QStringLiteral("\tme._box.wzParameter.sx=0.25;me._box.wzParameter.sy=4;"),
                                              QStringLiteral("} else {"),
                                              QStringLiteral("\tme._box.wzParameter.sx=2;me._box.wzParameter.sy=2;"),
                                              QStringLiteral("}"), QStringLiteral("me._box.wzScaleActive=!flag;"),
                                              QStringLiteral("\t") + transform, QStringLiteral("<size me._box -1>")});

    // Appearance
    QTest::newRow("setalpha") << 31 << "box"
                              << "0,3"
                              << "" << -1 << 0 << lines({immediate, QStringLiteral("<opacity me._box 0.3>")});
    // The timed form differs from setalpha just in the transition block; the opacity itself goes
    // through the shared operation in both cases. With no time given the block shows 500ms.
    QTest::newRow("changealpha") << 32 << "box"
                                 << "0.3"
                                 << "" << -1 << 0
                                 << lines(block(QStringLiteral("me._box"), QStringLiteral("500ms"))
                                          + QStringList{QStringLiteral("<opacity me._box 0.3>")});
    // The branch for switching back uses the alpha the element has in the skin, 0.5 for the box,
    // and not a fixed full opacity. The marker lines are indented, which shows that the result of
    // the shared operation is placed inside the branches.
    QTest::newRow("togglealpha") << 33 << "box"
                                 << "0.3"
                                 << "" << -1 << 0
                                 << lines(QStringList{QStringLiteral("var flag=me._box.wzOpacitiyActive;")}
                                          + block(QStringLiteral("me._box"), QStringLiteral("500ms"))
                                          + QStringList{
                                              QStringLiteral("if (flag) {"), QStringLiteral("\t<opacity me._box 0.5>"),
                                              QStringLiteral("} else {"), QStringLiteral("\t<opacity me._box 0.3>"),
                                              QStringLiteral("}"), QStringLiteral("me._box.wzOpacitiyActive=!flag;")});
    // Media are dealt with before the element is hidden. The state is then kept twice, in the
    // style for the browser and in wzVisible for other code that asks whether the element is meant
    // to be shown.
    QTest::newRow("hide") << 34 << "box"
                          << ""
                          << "" << -1 << 0
                          << lines({QStringLiteral("<media me._box 0 0>"), immediate,
                                    QStringLiteral("me._box.style.visibility='hidden';"),
                                    QStringLiteral("me._box.wzVisible=false;")});
    // Showing sets 'inherit', so a hidden parent still hides the element. An opacity of 0 keeps it
    // hidden; an empty opacity string counts as visible and needs its own test, because Number('')
    // is 0. The last line loads the content again from the remembered text.
    QTest::newRow("show, external unloaded when hidden")
        << 35 << "ext"
        << ""
        << "" << -1 << 0
        << lines({QStringLiteral("<media me._ext 1 0>"), QStringLiteral("me._ext.style.transition='none';"),
                  QStringLiteral(
                      "me._ext.style.visibility=(Number(me._ext.style.opacity)>0||!me._ext.style.opacity)?'inherit':'"
                      "hidden';"),
                  QStringLiteral("me._ext.wzVisible=true;"),
                  QStringLiteral("me._ext.wzSubElement.src=me._ext.wzText;")});
    // Unlike the other toggles, this one flips the property first, so flag holds the new state.
    // The element is shown when flag is true and the opacity is not 0; if the opacity is 0 it
    // stays hidden even though wzVisible is now true.
    QTest::newRow("togglevisible")
        << 43 << "box"
        << ""
        << "" << -1 << 0
        << lines({QStringLiteral("me._box.wzVisible = !me._box.wzVisible;"),
                  QStringLiteral("var flag=me._box.wzVisible;"), QStringLiteral("<media me._box 1 1>"), immediate,
                  QStringLiteral("me._box.style.visibility=((flag)&&(Number(me._box.style.opacity)>0||!me._"
                                 "box.style.opacity))?'inherit':'hidden';")});
    // The handler is run through call() with the element as its receiver, so that "this" inside it
    // is the element, as it is for a real click.
    QTest::newRow("triggerclick") << 44 << "box"
                                  << ""
                                  << "" << -1 << 0 << "me._box.onclick.call(me._box);";
    // Both scroll functions are tested before either is used, so an element that lacks one of them
    // is left alone and does not stop the rest of the handler. A negative part is passed on with
    // its sign.
    QTest::newRow("scrollby") << 77 << "sa"
                              << "5/-5"
                              << "" << -1 << 0
                              << lines({QStringLiteral("if (me._sa.wzScrollByX && me._sa.wzScrollByY) {"),
                                        QStringLiteral("\tme._sa.wzScrollByXSmooth(5);"),
                                        QStringLiteral("\tme._sa.wzScrollByYSmooth(-5);"), QStringLiteral("}")});
    // After the element is taken out of the layout, the loop goes all the way up to the skin's
    // root and does not stop at the first match. Nested cloners and scroll areas on the way are
    // each told to arrange themselves again; the checks for the update functions cover those that
    // have none.
    QTest::newRow("remove")
        << 82 << "box"
        << ""
        << "" << -1 << 0
        << lines({QStringLiteral("me._box.style['display']='none';"), QStringLiteral("var p = me._box.parentElement;"),
                  QStringLiteral("while (p != null && p!==this.divSkin) {"),
                  QStringLiteral("\tif (p.wzType && p.wzType == 'cloner') {"),
                  QStringLiteral("\t\tif (p.wzAutoPosition) {"), QStringLiteral("\t\t\tp.wzAutoPosition(false);"),
                  QStringLiteral("\t\t}"), QStringLiteral("\t}"),
                  QStringLiteral("\tif (p.wzType && p.wzType == 'scrollarea') {"),
                  QStringLiteral("\t\tif (p.wzUpdatePosition) {"), QStringLiteral("\t\t\tp.wzUpdatePosition();"),
                  QStringLiteral("\t\t}"), QStringLiteral("\t}"), QStringLiteral("\tp = p.parentElement;"),
                  QStringLiteral("}")});
    // For a text that sizes itself the new size goes to the inner text node, and the outer element
    // follows through wzUpdatePosition. That call must come after both style lines, since it has
    // the new size to work with.
    QTest::newRow("setsize, auto-sized text")
        << 83 << "txt"
        << "100/50"
        << "" << -1 << 0
        << lines({QStringLiteral("me._txt.style.transition='none';"),
                  QStringLiteral("me._txt__text.style.width = '100px';"),
                  QStringLiteral("me._txt__text.style.height = '50px';"), QStringLiteral("me._txt.wzUpdatePosition();"),
                  QStringLiteral("skin.updateSize(me._txt);")});
    // For a text with a fixed size the width and height go to the outer element. Together with the
    // row above, this separates the two branches that autoSize selects.
    QTest::newRow("changesize, text in pixels")
        << 84 << "txtpx"
        << "100/50"
        << "" << -1 << 0
        << lines(block(QStringLiteral("me._txtpx__text"), QStringLiteral("1000ms"))
                 + QStringList{QStringLiteral("me._txtpx.style.width = '100px';"),
                               QStringLiteral("me._txtpx.style.height = '50px';"),
                               QStringLiteral("me._txtpx.wzUpdatePosition();"),
                               QStringLiteral("skin.updateSize(me._txtpx);")});
    // A centred element has to be placed anew when its size changes. With a width of 100, left
    // becomes 50% minus half of 100px, plus half of the two borders (2 + 2 = 4px), plus the offset
    // 5px. The height is a script value, so it is spliced in at run time: h = 60 gives "(60px /
    // 2)". The position operation gets 300, the size operation 300 + 20 = 320.
    QTest::newRow("changesize, centred, script height, timed")
        << 84 << "mid"
        << "100/javascript:h"
        << "" << 300 << 20
        << lines(QStringList{QStringLiteral("if (player.transitionsDisabled) {"),
                             QStringLiteral("\tme._mid.style.transition='none';"), QStringLiteral("} else {"),
                             QStringLiteral("\tme._mid.style.transition='all 300ms ease-out 20ms';"),
                             QStringLiteral("}"), QStringLiteral("me._mid.style.width = '100px';"),
                             QStringLiteral("me._mid.style.left = 'calc(50% - (100px / 2) + (4px / 2) + 5px)';"),
                             QStringLiteral("me._mid.style.height = '' + h + 'px';"),
                             QStringLiteral("me._mid.style.top = 'calc(50% - (' + h + 'px / 2) + (4px / 2))';"),
                             QStringLiteral("<position me._mid 300>"), QStringLiteral("<size me._mid 320>")});
    // Elements of a kind without a size produce nothing, not even the transition line, so a size
    // action aimed at them has no side effect.
    QTest::newRow("setsize, element without a size") << 83 << "plain"
                                                     << "100/50"
                                                     << "" << -1 << 0 << "";
    QTest::newRow("setzindex") << 87 << "box"
                               << "5"
                               << "" << -1 << 0 << "me._box.style.zIndex = \"5\";";

    // Element lists
    QTest::newRow("list of ids") << 31 << "%box"
                                 << "0.3"
                                 << "" << -1 << 0
                                 << lines({QStringLiteral("var list=me.findElements(\"box\",false);"),
                                           QStringLiteral("list.forEach((e) => {"),
                                           QStringLiteral("\te.style.transition='none';"),
                                           QStringLiteral("\t<opacity e 0.3>"), QStringLiteral("});")});
    // The # prefix makes the rest a pattern, which is passed on with true; the % prefix of the row
    // above passes an id with false. The flag is declared inside the callback, so each found
    // element has its own and they can toggle independently.
    QTest::newRow("list by pattern")
        << 43 << "#bo."
        << ""
        << "" << -1 << 0
        << lines(
               {QStringLiteral("var list=me.findElements(\"bo.\",true);"), QStringLiteral("list.forEach((e) => {"),
                QStringLiteral("\te.wzVisible = !e.wzVisible;"), QStringLiteral("\tvar flag=e.wzVisible;"),
                QStringLiteral("\t<media e 1 1>"), QStringLiteral("\te.style.transition='none';"),
                QStringLiteral(
                    "\te.style.visibility=((flag)&&(Number(e.style.opacity)>0||!e.style.opacity))?'inherit':'hidden';"),
                QStringLiteral("});")});
    // Inside the loop the inner text node cannot be written as a fixed script name, because the
    // element is known just as e. It is reached through the element's wzTextDiv property instead
    // of me._txt__text as in the single target row.
    QTest::newRow("list, auto-sized text")
        << 83 << "%txt"
        << "10/20"
        << "" << -1 << 0
        << lines({QStringLiteral("var list=me.findElements(\"txt\",false);"), QStringLiteral("list.forEach((e) => {"),
                  QStringLiteral("\te.style.transition='none';"), QStringLiteral("\te.wzTextDiv.style.width = '10px';"),
                  QStringLiteral("\te.wzTextDiv.style.height = '20px';"), QStringLiteral("\te.wzUpdatePosition();"),
                  QStringLiteral("\tskin.updateSize(e);"), QStringLiteral("});")});
    // The root is not an element that actions can name, so reaching it through _parent gives no
    // code. The button lies directly under the root, which is what makes its parent the root here.
    QTest::newRow("target is the skin's root") << 44 << "_parent"
                                               << ""
                                               << "" << -1 << 0 << "";
    QTest::newRow("no target") << 44 << ""
                               << ""
                               << "" << -1 << 0 << "";

    // Values
    QTest::newRow("settext, external alt text")
        << 45 << "ext"
        << "Alt"
        << "1" << -1 << 0
        << lines({QStringLiteral("me._ext.wzAltText = \"Alt\";"), QStringLiteral("me._ext.wzUpdateText();")});
    // A relative path has basePath put in front at run time. The three rows after this one cover
    // the paths that must stay as they are: one starting with a slash, one starting with a dot,
    // and a full URL. Slashes are escaped in the written string, which does not change its value
    // in script.
    QTest::newRow("settext, external relative path")
        << 45 << "ext"
        << "img/a.png"
        << "" << -1 << 0 << "me._ext.wzSetImage(basePath + \"img\\/a.png\");";
    QTest::newRow("settext, external rooted path") << 45 << "ext"
                                                   << "/img/a.png"
                                                   << "" << -1 << 0 << "me._ext.wzSetImage(\"\\/img\\/a.png\");";
    QTest::newRow("settext, external dot path") << 45 << "ext"
                                                << "./a.png"
                                                << "" << -1 << 0 << "me._ext.wzSetImage(\".\\/a.png\");";
    QTest::newRow("settext, external url") << 45 << "ext"
                                           << "https://x.org/a.png"
                                           << "" << -1 << 0 << "me._ext.wzSetImage(\"https:\\/\\/x.org\\/a.png\");";
    // A script value goes in without quotes and without basePath, since what it yields is known
    // just at run time.
    QTest::newRow("settext, external script") << 45 << "ext"
                                              << "javascript:pic"
                                              << "" << -1 << 0 << "me._ext.wzSetImage(pic);";
    // The value is known to be empty when the code is written, so the cloner is given an empty
    // list directly and no run time test is needed. The size update covers the whole skin, because
    // the number of copies can change the layout around the cloner.
    QTest::newRow("settext, cloner emptied")
        << 45 << "clo"
        << ""
        << "" << -1 << 0
        << lines({QStringLiteral("me._clo.wzText=\"\";"), QStringLiteral("me._clo.wzUpdate([]);"),
                  QStringLiteral("skin.updateSize(skin.divSkin);")});
    // The test for an empty text matters because ''.split(',') gives a list with one empty entry,
    // not an empty list, and the cloner would then show one blank copy. The value here, "a,b", is
    // split into two entries.
    QTest::newRow("settext, cloner") << 45 << "clo"
                                     << "a,b"
                                     << "" << -1 << 0
                                     << lines({QStringLiteral("me._clo.wzText=\"a,b\";"),
                                               QStringLiteral("if (me._clo.wzText=='') {"),
                                               QStringLiteral("\tme._clo.wzUpdate([]);"), QStringLiteral("} else {"),
                                               QStringLiteral("\tme._clo.wzUpdate(me._clo.wzText.split(','));"),
                                               QStringLiteral("}"), QStringLiteral("skin.updateSize(skin.divSkin);")});
    // The value is in seconds and the timer counts in milliseconds, so "2" becomes 2000. Setting
    // the timestamp to the current time makes the new period start now, and not when the old one
    // began.
    QTest::newRow("settext, timer") << 45 << "tim"
                                    << "2"
                                    << "" << -1 << 0
                                    << lines({QStringLiteral("me._tim.wzTimeout=Number(\"2\") * 1000.0;"),
                                              QStringLiteral("me._tim.wzTimestamp=skin.wzCurrentTime;")});
    QTest::newRow("settext, video") << 45 << "vid"
                                    << "v.mp4"
                                    << "" << -1 << 0 << "me._vid.wzInitMedia(\"v.mp4\");";
    // The id has to be stored before the bar connects, because connecting takes no argument and
    // works from what is on the element. The display is refreshed last, once the new medium is
    // attached.
    QTest::newRow("settext, seek bar") << 45 << "bar"
                                       << "vid"
                                       << "" << -1 << 0
                                       << lines({QStringLiteral("me._bar.wzMediaId = \"vid\";"),
                                                 QStringLiteral("me._bar.wzConnectToMediaEl();"),
                                                 QStringLiteral("me._bar.updatePlayback();")});
    // The second value picks what the first one means for a PDF: with "0" it is a document to
    // open, and with "1", as in pdfPagesPerRun, it is a page number.
    QTest::newRow("settext, pdf document") << 45 << "pdf"
                                           << "a.pdf"
                                           << "0" << -1 << 0 << "me._pdf.wzInitPdf(\"a.pdf\");";
    // The action replaces the element's update function, so later updates keep showing the new
    // text. The function translates the string and touches the page just when the result differs
    // from the current text. Quotes in the value are escaped to keep the literal whole, and the
    // final line scrolls back to the top, as the old position has no meaning for new text.
    QTest::newRow("settext, text")
        << 45 << "txt"
        << "Hi \"you\""
        << "" << -1 << 0
        << lines({QStringLiteral("\tme._txt.wzUpdateText=function() {"), QStringLiteral("\t\tvar params = [];"),
                  QStringLiteral("\t\tvar hs = player._(\"Hi \\\"you\\\"\", params);"),
                  QStringLiteral("\t\tif (hs!=this.wzText) {"), QStringLiteral("\t\t\tthis.wzText=hs;"),
                  QStringLiteral("\t\t\tplayer.setSanitizedHtml(this.wzTextDiv,hs);"),
                  QStringLiteral("\t\t\tif (this.wzUpdatePosition) this.wzUpdatePosition();"), QStringLiteral("\t\t}"),
                  QStringLiteral("\t}"), QStringLiteral("me._txt.wzUpdateText();"),
                  QStringLiteral("me._txt.wzTextDiv.scrollTop = 0;")});
    // A rectangle has nothing that a text value could set, so the action is dropped without code.
    QTest::newRow("settext, element without a value") << 45 << "box"
                                                      << "x"
                                                      << "" << -1 << 0 << "";

    // Media
    QTest::newRow("seeksound back, medium id")
        << 51 << "snd"
        << "-5"
        << "" << -1 << 0 << "\tplayer.soundSetTime(\"snd\", player.soundGetTime(\"snd\") - 5);";
    // A value of 0 takes the same path as a negative one and is written as a subtraction. The row
    // fixes which side of the sign test 0 falls on.
    QTest::newRow("seeksound 0") << 51 << "snd"
                                 << "0"
                                 << "" << -1 << 0
                                 << "\tplayer.soundSetTime(\"snd\", player.soundGetTime(\"snd\") - 0);";
    QTest::newRow("mediaspeed, medium id") << 53 << "snd"
                                           << "1.5"
                                           << "" << -1 << 0 << "\tplayer.soundSetPlaybackRate(\"snd\", 1.5);";
    QTest::newRow("playsound, medium id") << 46 << "snd"
                                          << "0"
                                          << "" << -1 << 0 << "\tplayer.playSound(\"snd\",\"0\");";
    // A list that matches no element of the skin is not an error: the target is handed to the
    // player as the id of a medium, with the percent sign still in it. An id the skin does not
    // know, such as "snd" above, goes the same way.
    QTest::newRow("playsound, list of nothing") << 46 << "%nothing"
                                                << "0"
                                                << "" << -1 << 0 << "\tplayer.playSound(\"%nothing\",\"0\");";
    QTest::newRow("activatesound") << 50 << "snd"
                                   << "2"
                                   << "" << -1 << 0 << "player.activateSound(\"snd\",\"2\");";
    QTest::newRow("mediavisibility") << 52 << "snd"
                                     << "1"
                                     << "" << -1 << 0 << "player.setMediaVisibility(\"snd\",\"1\",-1);";
    // The sign and the amount are split, since the animation takes its direction and its speed
    // through separate calls: -2 becomes direction -1 and speed 2.
    QTest::newRow("mediaspeed backwards, Lottie") << 53 << "lot"
                                                  << "-2"
                                                  << "" << -1 << 0
                                                  << lines({QStringLiteral("me._lot.wzLottie.setDirection(-1);"),
                                                            QStringLiteral("me._lot.wzLottie.setSpeed(2);")});
    // The loop property counts repeats after the first pass, so playing 3 times is written as 3 -
    // 1 = 2. An empty value in the next row means endless and is written as true.
    QTest::newRow("playsound 3 times, Lottie")
        << 46 << "lot"
        << "3"
        << "" << -1 << 0
        << lines({QStringLiteral("me._lot.wzLottie.loop = 2;"), QStringLiteral("me._lot.wzLottie.play();")});
    QTest::newRow("playsound endless, Lottie")
        << 46 << "lot"
        << ""
        << "" << -1 << 0
        << lines({QStringLiteral("me._lot.wzLottie.loop = true;"), QStringLiteral("me._lot.wzLottie.play();")});
    // An animation that runs backwards begins at its end, so stopping must leave it on the last
    // frame and not on frame 0. The first true asks for the duration in frames, the second says
    // that the value passed is a frame and not a time.
    QTest::newRow("stopsound, Lottie backwards")
        << 47 << "lotb"
        << ""
        << "" << -1 << 0 << "me._lotb.wzLottie.goToAndStop(me._lotb.wzLottie.getDuration(true), true);";
    // The state is read from the animation itself at the moment of the click, so the action stays
    // right even when something else has started or stopped it.
    QTest::newRow("playstopsound, Lottie")
        << 63 << "lot"
        << ""
        << "" << -1 << 0
        << lines({QStringLiteral("if (me._lot.wzLottie.isPaused) {"), QStringLiteral("\tme._lot.wzLottie.play();"),
                  QStringLiteral("} else {"), QStringLiteral("\tme._lot.wzLottie.stop();"), QStringLiteral("}")});
    // The step is given in seconds and turned into frames: at 30 frames a second, 1.5 adds 45. The
    // result is held between 0 and the last frame, totalFrames - 1, and the animation goes on
    // playing or stays paused as before. The outer braces limit the let variable, so that two
    // seeks in one handler do not declare it twice in the same scope.
    QTest::newRow("seeksound, Lottie")
        << 51 << "lot"
        << "1.5"
        << "" << -1 << 0
        << lines({QStringLiteral("{"),
                  QStringLiteral(
                      "\tlet seekPosition = me._lot.wzLottie.currentFrame + (me._lot.wzLottie.frameRate * 1.5);"),
                  QStringLiteral("\tseekPosition = Math.max(seekPosition, 0);"),
                  QStringLiteral("\tseekPosition = Math.min(seekPosition, me._lot.wzLottie.totalFrames - 1);"),
                  QStringLiteral("\tif (me._lot.wzLottie.isPaused) {"),
                  QStringLiteral("\t\tme._lot.wzLottie.goToAndStop(seekPosition, true);"), QStringLiteral("\t} else {"),
                  QStringLiteral("\t\tme._lot.wzLottie.goToAndPlay(seekPosition, true);"), QStringLiteral("\t}"),
                  QStringLiteral("}")});
    // A video can sit in an embedded player with its own interface or be an ordinary medium of the
    // skin, which is decided at run time. The YouTube player may not be ready yet, so the command
    // is kept in a function and tried every 100 ms until it is, after which the interval is
    // cleared. Vimeo is called directly, and the outer else covers the ordinary medium.
    QTest::newRow("pausesound, video") << 48 << "vid"
                                       << ""
                                       << "" << -1 << 0
                                       << lines({QStringLiteral("if (me._vid.wzApiPlayer) {"),
                                                 QStringLiteral("\tif (me._vid.wzApiPlayerType == 'youtube') {"),
                                                 QStringLiteral("\t\tlet youtubeMediaFunction = function() {"),
                                                 QStringLiteral("\t\t\tme._vid.wzApiPlayer.pauseVideo();"),
                                                 QStringLiteral("\t\t};"),
                                                 QStringLiteral("\t\tif (me._vid.wzApiPlayerReady) {"),
                                                 QStringLiteral("\t\t\tyoutubeMediaFunction();"),
                                                 QStringLiteral("\t\t} else {"),
                                                 QStringLiteral(
                                                     "\t\t\tlet youtubeApiInterval = setInterval(function() {"),
                                                 QStringLiteral("\t\t\t\tif (me._vid.wzApiPlayerReady) {"),
                                                 QStringLiteral("\t\t\t\t\tclearInterval(youtubeApiInterval);"),
                                                 QStringLiteral("\t\t\t\t\tyoutubeMediaFunction();"),
                                                 QStringLiteral("\t\t\t\t}"),
                                                 QStringLiteral("\t\t\t}, 100);"),
                                                 QStringLiteral("\t\t}"),
                                                 QStringLiteral("\t} else if (me._vid.wzApiPlayerType == 'vimeo') {"),
                                                 QStringLiteral("\t\tme._vid.wzApiPlayer.pause();"),
                                                 QStringLiteral("\t}"),
                                                 QStringLiteral("} else {"),
                                                 QStringLiteral("\tplayer.pauseSound(\"vid\");"),
                                                 QStringLiteral("}")});
}

// Builds a new action for each row, so nothing carries over from one row to the next. The action
// belongs to the button of the driver's copy, since targets such as _parent are resolved from its
// place in that tree.
void tst_SkinActions::elementAction()
{
    QFETCH(int, type);
    QFETCH(QString, target);
    QFETCH(QString, value);
    QFETCH(QString, value2);
    QFETCH(int, time);
    QFETCH(int, delay);
    QFETCH(QString, expected);

    const SkinElementSPtr button = copied(QStringLiteral("btn"));
    auto action = SkinElementActionSPtr::create(button);
    action->type = type;
    action->actionTarget = target;
    action->actionValue = value;
    action->actionValue2 = value2;
    action->actionTransitionTime = time;
    action->actionTransitionDelay = delay;
    JavaScriptSkinBase *generator = m_driver->mainGenerator;
    // The types of this table must be unknown to the player action code. If both methods answered
    // for one type, a handler made from both would carry out the action twice.
    QCOMPARE(generator->playerActionCode(action), QStringList());
    // The last argument is the element in whose scope the target is looked for, here the root of
    // the copied skin. In unreachableTargets the cloner is passed instead, and names are then
    // formed differently.
    const QString written = lines(generator->elementActionCode(action, button, button->skin()->root()));
    QCOMPARE(written, expected);
}

// Covers targets on the other side of a scope border, once from the skin into a cloner and once
// from a cloner out to the skin. The first gives no code and a debug message, the second gives
// names that go through the skin object.
void tst_SkinActions::unreachableTargets()
{
    // A target inside a cloner of the scope cannot be named from the scope's code.
    const SkinElementSPtr button = copied(QStringLiteral("btn"));
    auto action = SkinElementActionSPtr::create(button);
    action->type = 34;
    action->actionTarget = QStringLiteral("inclone");
    // Has to stand before the call that writes the message, and the text must match it exactly.
    // Besides keeping the output quiet it is a check of its own: Qt Test fails the function if the
    // message does not come.
    QTest::ignoreMessage(QtDebugMsg, "Target is in a cloner/hotspot so it cannot be directly accessible!!!!");
    QCOMPARE(m_driver->mainGenerator->elementActionCode(action, button, button->skin()->root()), QStringList());

    // From a cloner's instances, an element beside the cloner is the enclosing scope's.
    const SkinElementSPtr cloner = copied(QStringLiteral("clo"));
    JavaScriptSkinBase *instances = m_driver->generatorForElement(cloner);
    QVERIFY(instances);
    // The scope is set by hand, because the instance code is asked for here directly, outside a
    // full run. It makes the generator treat "me" as the copy inside the cloner. The setting stays
    // on this generator, and the tests that follow use the main one.
    instances->scopeKind = ScopeClonerInstance;
    const SkinElementSPtr inner = copied(QStringLiteral("inclone"));
    auto fromInside = SkinElementActionSPtr::create(inner);
    fromInside->type = 44;
    fromInside->actionTarget = QStringLiteral("box");
    // The box lies outside the cloner, so it is named through skin instead of me, both for the
    // handler and for its receiver. With me the name would be looked up on the cloned instance,
    // which has no such element.
    QCOMPARE(instances->elementActionCode(fromInside, inner, cloner),
             QStringList{QStringLiteral("skin._box.onclick.call(skin._box);")});
    // A list target from a class: the skin object finds the elements.
    fromInside->actionTarget = QStringLiteral("%box");
    // Just the first line is compared, as the rest of the loop is covered by the list rows. Using
    // value(0) yields an empty string if no code came back, so the test then fails cleanly instead
    // of reading past the end.
    QCOMPARE(instances->elementActionCode(fromInside, inner, cloner).value(0),
             QStringLiteral("var list=skin.findElements(\"box\",false);"));
}

// Setting a PDF page declares an interval variable with let, so its name needs a number that is
// unique within one script. The counter has to belong to the driver: shared between runs, it would
// make the same skin give different text each time.
void tst_SkinActions::pdfPagesPerRun()
{
    // The element is looked up in the driver that is passed in, because each driver has its own
    // copy of the skin. The second value "1" selects the page number instead of a document.
    const auto pageLines = [this](JavaScriptSkin &driver) {
        const SkinElementSPtr button =
            driver.skin.toStrongRef()->root()->findElementsById(QStringLiteral("btn"), false);
        auto action = SkinElementActionSPtr::create(button);
        action->type = 45;
        action->actionTarget = QStringLiteral("pdf");
        action->actionValue = QStringLiteral("3");
        action->actionValue2 = QStringLiteral("1");
        return driver.mainGenerator->elementActionCode(action, button, button->skin()->root());
    };
    JavaScriptSkin first(m_skin, QStringLiteral("images"), true);
    first.collectTemplates();
    const QStringList one = pageLines(first);
    // The page cannot be set until the viewer is initialized, the document is downloaded and the
    // page views are ready, so the code asks every 50 ms. It clears its own interval after setting
    // the page, hence the same number in all the places where the name appears.
    QCOMPARE(one,
             QStringList({
                 QStringLiteral("let pdfInterval_1 = setInterval(() => {"),
                 QStringLiteral("\tif (me._pdf__pdf.contentWindow.PDFViewerApplication && "
                                "me._pdf__pdf.contentWindow.PDFViewerApplication.initialized"
                                " && me._pdf__pdf.contentWindow.PDFViewerApplication.downloadComplete"
                                " && me._pdf__pdf.contentWindow.PDFViewerApplication.pdfViewer._pageViewsReady) {"),
                 QStringLiteral("\t\tme._pdf.wzSetCurrentPage(Number(\"3\"));"),
                 QStringLiteral("\t\tclearInterval(pdfInterval_1);"),
                 QStringLiteral("\t}"),
                 QStringLiteral("}, 50);"),
             }));
    // The same driver moves on to 2, so a handler with two page actions does not declare one name
    // twice.
    QCOMPARE(pageLines(first).value(0), QStringLiteral("let pdfInterval_2 = setInterval(() => {"));
    // A new run numbers from the start again.
    JavaScriptSkin second(m_skin, QStringLiteral("images"), true);
    second.collectTemplates();
    QCOMPARE(pageLines(second).value(0), QStringLiteral("let pdfInterval_1 = setInterval(() => {"));
}

// The second value comes before the target here, the other way round from the element table, and
// there is no delay column. Rows moved from one table to the other must be reordered; the compiler
// does not notice, since those columns have the same type. An expected text with line breaks
// stands for several code lines.
void tst_SkinActions::playerAction_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("expected");

    // The step falls back to 1 for 0, for an empty value and for text that is no number, as this
    // row and the next two show. A pan of 0 would otherwise give a button that does nothing.
    QTest::newRow("panleft 0") << 1 << "0"
                               << ""
                               << "" << -1 << "player.changePanLog(1,true);";
    QTest::newRow("panleft empty") << 1 << ""
                                   << ""
                                   << "" << -1 << "player.changePanLog(1,true);";
    QTest::newRow("panleft abc") << 1 << "abc"
                                 << ""
                                 << "" << -1 << "player.changePanLog(1,true);";
    // A decimal comma is accepted and written as a point. Left as it is, the comma would split the
    // number into two arguments of the script call.
    QTest::newRow("panleft 2,5") << 1 << "2,5"
                                 << ""
                                 << "" << -1 << "player.changePanLog(2.5,true);";
    // Opposite directions share one player call and differ in sign. Panning right, tilting down
    // and zooming in take the negative step, so 3 becomes -3 here.
    QTest::newRow("panright 3") << 2 << "3"
                                << ""
                                << "" << -1 << "player.changePanLog(-3,true);";
    QTest::newRow("tiltdown 2") << 4 << "2"
                                << ""
                                << "" << -1 << "player.changeTiltLog(-2,true);";
    QTest::newRow("zoomin 2") << 5 << "2"
                              << ""
                              << "" << -1 << "player.changeFovLog(-2,true);";
    // The script prefix is recognized in this mixed spelling as well as in lower case. What
    // follows is written as it is, with no call around it and no semicolon added.
    QTest::newRow("gotourl script") << 7 << "JavaScript:go()"
                                    << ""
                                    << "" << -1 << "go()";
    QTest::newRow("gotourl") << 7 << "http://x.org/"
                             << "_blank"
                             << "" << -1 << "player.openUrl(\"http:\\/\\/x.org\\/\",\"_blank\");";
    // This one placeholder means going back and not a node to open, so it has its own call, which
    // keeps just the second value. Other targets in braces, like {node2} in the next row, are
    // passed on as text for the player to resolve.
    QTest::newRow("gotonext back") << 8 << "{$(goback)}"
                                   << "t"
                                   << "" << -1 << "player.goBack(\"t\");";
    QTest::newRow("gotonext") << 8 << "{node2}"
                              << ""
                              << "" << -1 << "player.openNext(\"{node2}\",\"\");";
    QTest::newRow("home") << 9 << ""
                          << ""
                          << "" << -1 << "player.setDefaultView();";
    QTest::newRow("movehome, empty curve") << 10 << "2"
                                           << ""
                                           << "" << -1 << "player.moveToDefaultView(2,0);";
    QTest::newRow("movehome, curve") << 10 << "2"
                                     << "3"
                                     << "" << -1 << "player.moveToDefaultView(2,3);";
    QTest::newRow("setview") << 11 << "10/20/70"
                             << ""
                             << "" << -1 << "player.setPanTiltFov(10,20,70);";
    QTest::newRow("setview, decimal comma") << 11 << "1,5/2/3"
                                            << ""
                                            << "" << -1 << "player.setPanTiltFov(1.5,2,3);";
    // Parts that are numbers are written bare, and a part that is not becomes a quoted string. The
    // bracket in "a)b" then stays inside the literal and cannot end the call early.
    QTest::newRow("setview, text part stays a literal") << 11 << "10/a)b/70"
                                                        << ""
                                                        << "" << -1 << "player.setPanTiltFov(10,\"a)b\",70);";
    // With three parts the whole call is made of strings, with the second value as the speed. From
    // four parts on, as in the next two rows, numbers are written and the speed comes from the
    // value itself.
    QTest::newRow("moveto, three parts") << 12 << "1/2/3"
                                         << "5"
                                         << "" << -1 << "player.moveTo(\"1\",\"2\",\"3\",\"5\");";
    // The call is repeated with more arguments as more parts are present: one with three
    // arguments, then one with the fourth added. Six parts add a third call with the remaining
    // two, so the fullest call comes last.
    QTest::newRow("moveto, four parts") << 12 << "1/2/50/10"
                                        << ""
                                        << "" << -1 << "player.moveTo(1, 2, 50);\nplayer.moveTo(1, 2, 50, 10);";
    QTest::newRow("moveto, six parts") << 12 << "1/2/50/10/0.5/2"
                                       << ""
                                       << "" << -1
                                       << "player.moveTo(1, 2, 50);\nplayer.moveTo(1, 2, 50, 10);\n"
                                          "player.moveTo(1, 2, 50, 10, 0.5, 2);";
    QTest::newRow("togglefullscreen") << 13 << ""
                                      << ""
                                      << "" << -1 << "player.toggleFullscreen();";
    QTest::newRow("startautorotate") << 25 << "0.5/3"
                                     << ""
                                     << "" << -1 << "player.startAutorotate(0.5,3);";
    // A script part with nothing after the prefix would leave a gap in the argument list and break
    // the script, so false is written in its place.
    QTest::newRow("startautorotate, empty part") << 25 << "0.5/javascript:"
                                                 << ""
                                                 << "" << -1 << "player.startAutorotate(0.5,false);";
    // An empty value stands for 15 seconds. Forward and rewind share the call and differ in the
    // sign between the current time and the step.
    QTest::newRow("forward, empty") << 39 << ""
                                    << ""
                                    << "" << -1 << "player.setVideoPanoTime(player.getVideoPanoTime()+15);";
    QTest::newRow("rewind 3") << 40 << "3"
                              << ""
                              << "" << -1 << "player.setVideoPanoTime(player.getVideoPanoTime()-3);";
    QTest::newRow("setvolume") << 54 << "0.5"
                               << ""
                               << "_all" << -1 << "player.setVolume(\"_all\",0.5);";
    QTest::newRow("togglemuted") << 58 << ""
                                 << ""
                                 << "clip" << -1 << "player.toggleMuted(\"clip\");";
    QTest::newRow("changeviewstate") << 59 << "2"
                                     << "50"
                                     << "" << -1 << "player.changeViewState(\"2\",50);";
    QTest::newRow("changeviewermode") << 60 << "2"
                                      << ""
                                      << "" << -1 << "player.changeViewMode(2);";
    // Mode 4 shows a single polygon, which needs the id in the second value and a call of its own.
    // The other modes go through changePolygonMode, with one argument or two depending on the
    // parts given.
    QTest::newRow("changepolygonmode, one shown") << 61 << "4"
                                                  << "p1"
                                                  << "" << -1 << "player.showOnePolyHotspot(\"p1\");";
    QTest::newRow("changepolygonmode, two parts") << 61 << "1/2"
                                                  << ""
                                                  << "" << -1 << "player.changePolygonMode(1,2);";
    QTest::newRow("changepolygonmode, one part") << 61 << "3"
                                                 << ""
                                                 << "" << -1 << "player.changePolygonMode(3);";
    QTest::newRow("changeprojection") << 64 << "1"
                                      << "2.5"
                                      << "" << -1 << "player.changeProjectionEx(1,2.5);";
    // A colour with eight digits begins with its opacity: 80 is 128, and 128 / 255 gives 0.501961.
    // The remaining six digits become the number 0xff0000. The second colour has six digits and
    // therefore the full opacity 1.
    QTest::newRow("changepolygoncolor") << 67 << "p1"
                                        << "#80ff0000/#00ff00"
                                        << "" << -1
                                        << "player.changePolyHotspotColor(\"p1\", 0xff0000, 0.501961, 0x00ff00, 1);";
    // The call needs both the fill and the line colour, so one colour alone gives no code. The
    // same holds in the next row for a part that does not read as a colour, which matters because
    // colours are written into the script without quotes.
    QTest::newRow("changepolygoncolor, one colour") << 67 << "p1"
                                                    << "#80ff0000"
                                                    << "" << -1 << "";
    QTest::newRow("changepolygoncolor, not a colour") << 67 << "p1"
                                                      << "#0);x(/#00ff00"
                                                      << "" << -1 << "";
    // Type, before and after are the least the call can work with, so two parts give nothing. The
    // following rows add one optional part after another, and each must leave the earlier ones in
    // place.
    QTest::newRow("transition, two parts") << 75 << "1/2"
                                           << ""
                                           << "" << -1 << "";
    // Without a fourth part the transition time is written as 1.0; the next row replaces it with
    // the given 0.5.
    QTest::newRow("transition, three parts")
        << 75 << "1/2/3"
        << ""
        << "" << -1 << "player.setTransition({type:\"1\", before:2, after:3, transitiontime:1.0});";
    QTest::newRow("transition, four parts")
        << 75 << "1/2/3/0.5"
        << ""
        << "" << -1 << "player.setTransition({type:\"1\", before:2, after:3, transitiontime:0.5});";
    QTest::newRow("transition, five parts keep the time")
        << 75 << "1/2/3/0.5/true"
        << ""
        << "" << -1
        << "player.setTransition({type:\"1\", before:2, after:3, transitiontime:0.5, waitfortransition:true});";
    // The full list of parts. The colour is the one optional part that is quoted, while the truth
    // value and the numbers before it are written bare.
    QTest::newRow("transition, nine parts")
        << 75 << "1/2/3/2/false/70/1.5/4/0xff0000"
        << ""
        << "" << -1
        << "player.setTransition({type:\"1\", before:2, after:3, transitiontime:2, waitfortransition:false, "
           "zoomedfov:70, zoomspeed:1.5, softedge:4, dipcolor:\"0xff0000\"});";
    // The first part alone decides: 2 means toggle, and the 9 behind it has no effect on the
    // result. A first part outside the known range, like 7 in the next row, gives no code.
    QTest::newRow("gyro toggle") << 76 << "2/9"
                                 << ""
                                 << "" << -1 << "player.setUseGyro(!(player.getUseGyro()));";
    QTest::newRow("gyro out of range") << 76 << "7"
                                       << ""
                                       << "" << -1 << "";
    // The margin value is taken apart into number and unit, "10%" giving 10 and '%'. The side
    // becomes part of the variable name, and the braces keep that variable local, so that two
    // actions for the same side can stand in one handler.
    QTest::newRow("margin") << 94 << "top"
                            << "10%"
                            << "" << -1
                            << "{\n\tlet margins_top = {};\n\tmargins_top.top = {};\n\tmargins_top.top.value = 10;\n"
                               "\tmargins_top.top.unit = '%';\n\tplayer.setMargins(margins_top);\n}";
    // Spaces around the number and the unit are ignored. A time of 0 or more could be meant as a
    // transition, and here 300 adds the transition object; in the row above, with -1, it is
    // missing. The test sets no delay, and 0 is written for it.
    QTest::newRow("margin, timed")
        << 94 << "left"
        << " 20 px"
        << "" << 300
        << "{\n\tlet margins_left = {};\n\tmargins_left.left = {};\n\tmargins_left.left.value = 20;\n"
           "\tmargins_left.left.unit = 'px';\n\tmargins_left.transition = {};\n"
           "\tmargins_left.transition.duration = 300;\n\tmargins_left.transition.delay = 0;\n"
           "\tmargins_left.transition.timingfunction = 'ease-out';\n\tplayer.setMargins(margins_left);\n}";
    // The value is used as a variable name and as a property name, so it has to be an identifier.
    // "margins_a-b" would not be one and would make the whole script invalid, hence no code at
    // all.
    QTest::newRow("margin, name that is no identifier") << 94 << "a-b"
                                                        << "10"
                                                        << "" << -1 << "";
    QTest::newRow("setzoom") << 95 << "3"
                             << ""
                             << "" << -1 << "player.setZoom(3);";
    // The counterpart to the check in elementAction: a type that belongs to the element actions
    // must give nothing here, even with a valid target.
    QTest::newRow("element action") << 16 << "1/2"
                                    << ""
                                    << "box" << -1 << "";

    // Variables
    QTest::newRow("set number") << 62 << "0"
                                << "5"
                                << "count" << -1 << "player.setVariableValue('count', Number(\"5\"));";
    // Two kinds of quotes are in play: the name stands in single quotes, the value in double ones.
    // The apostrophe of the value is escaped as well, which is harmless in script and lets one
    // escaping serve both.
    QTest::newRow("set text") << 62 << "0"
                              << "x'y"
                              << "title" << -1 << "player.setVariableValue('title', \"x\\'y\");";
    QTest::newRow("set boolean true") << 62 << "0"
                                      << "true"
                                      << "flag" << -1 << "player.setVariableValue('flag', true);";
    QTest::newRow("set boolean 0") << 62 << "0"
                                   << "0"
                                   << "flag" << -1 << "player.setVariableValue('flag', Boolean(\"0\"));";
    // An operation that is no number counts as 0 and sets the value, whereas a number outside the
    // known range, such as 11 further down, gives no code.
    QTest::newRow("set, operation abc") << 62 << "abc"
                                        << "5"
                                        << "count" << -1 << "player.setVariableValue('count', Number(\"5\"));";
    // Hotspot variables cannot be changed by this action, so even the plain set operation is
    // dropped.
    QTest::newRow("set hotspot variable") << 62 << "0"
                                          << "h"
                                          << "picked" << -1 << "";
    QTest::newRow("add text") << 62 << "1"
                              << "x"
                              << "title" << -1
                              << "player.setVariableValue('title', player.getVariableValue('title') + \"x\");";
    // Subtracting from a text removes the given part. Script's replace() with a string pattern
    // takes out the first match alone, so "axbx" minus "x" leaves "abx". For a number, as in the
    // next row, the same operation is a real subtraction.
    QTest::newRow("subtract text")
        << 62 << "2"
        << "x"
        << "title" << -1 << "player.setVariableValue('title', player.getVariableValue('title').replace(\"x\", ''));";
    QTest::newRow("subtract number")
        << 62 << "2"
        << "1"
        << "count" << -1 << "player.setVariableValue('count', player.getVariableValue('count') - Number(\"1\"));";
    // The old value and the new one are compared at run time, so with 9 the variable can grow but
    // not shrink: 4 becomes 9, and 12 stays 12.
    QTest::newRow("maximum")
        << 62 << "6"
        << "9"
        << "count" << -1
        << "player.setVariableValue('count', Math.max(player.getVariableValue('count'), Number(\"9\")));";
    QTest::newRow("not") << 62 << "10"
                         << ""
                         << "flag" << -1 << "player.setVariableValue('flag', !player.getVariableValue('flag'));";
    QTest::newRow("unknown operation") << 62 << "11"
                                       << "1"
                                       << "count" << -1 << "";
    // A variable that is a hotspot property has one value per hotspot and node, so it is written
    // through a different call that names both. The hotspot is found with the fallback expression
    // defined at the top.
    QTest::newRow("hotspot property") << 62 << "0"
                                      << "2"
                                      << "hprop" << -1
                                      << QStringLiteral("player.setHotspotPropValue(player.getCurrentNode(), ")
                                             + hotspotId + QStringLiteral(", 'hprop', Number(\"2\"));");
    QTest::newRow("unknown variable") << 62 << "0"
                                      << "2"
                                      << "nothing" << -1 << "";
}

// Sets the fields from the row and leaves the delay at its default. The result is joined before
// the comparison, so an action that needs several calls, such as moveto, is checked as a whole and
// in order.
void tst_SkinActions::playerAction()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, value2);
    QFETCH(QString, target);
    QFETCH(int, time);
    QFETCH(QString, expected);

    auto action = SkinElementActionSPtr::create(copied(QStringLiteral("btn")));
    action->type = type;
    action->actionValue = value;
    action->actionValue2 = value2;
    action->actionTarget = target;
    action->actionTransitionTime = time;
    QCOMPARE(lines(m_driver->mainGenerator->playerActionCode(action)), expected);
}

// The test around an action is written apart from the action, so invented lines such as a(); are
// enough as its content.
void tst_SkinActions::filterTest()
{
    auto action = SkinElementActionSPtr::create(copied(QStringLiteral("btn")));
    action->type = 9;
    JavaScriptSkinBase *generator = m_driver->mainGenerator;
    // Without filter expressions the lines come back unchanged, with no empty condition around
    // them and no extra tab.
    QCOMPARE(generator->conditionalActionCode(action, {QStringLiteral("a();")}), QStringList{QStringLiteral("a();")});

    // Makes an expression with a single condition on the pan. The comparison numbers show in the
    // expected text: 2 is written as > and 4 as <.
    const auto expression = [](int comparison, const QString &value) {
        auto e = SkinElementLogicExpressionSPtr::create();
        auto c = SkinElementLogicConditionSPtr::create();
        c->logicTrigger = 7; // pan
        c->logicComparison = comparison;
        c->compareValue = value;
        e->conditions << c;
        return e;
    };
    // Separate expressions are alternatives and are joined with ||. With these two the action runs
    // at a pan of 95 or of 5, but not at 50.
    action->filterExpressions << expression(2, QStringLiteral("90")) << expression(4, QStringLiteral("10"));
    const QStringList expected = {QStringLiteral("if ("),
                                  QStringLiteral("\t("),
                                  QStringLiteral("\t\t((player.getPanN() > 90))"),
                                  QStringLiteral("\t)"),
                                  QStringLiteral("||"),
                                  QStringLiteral("\t("),
                                  QStringLiteral("\t\t((player.getPanN() < 10))"),
                                  QStringLiteral("\t)"),
                                  QStringLiteral(") {"),
                                  QStringLiteral("\ta();"),
                                  QStringLiteral("\tb();"),
                                  QStringLiteral("}")};
    // Both lines must end up indented inside the same braces, so the filter governs the whole
    // action and not just its first line.
    const QStringList written =
        generator->conditionalActionCode(action, {QStringLiteral("a();"), QStringLiteral("b();")});
    QCOMPARE(written, expected);
}

// The last string column before the expected text tells a missing project value from an empty one:
// QString() is null and means none, while "" would be a value. Types are given as plain numbers,
// which also appear in the written call.
void tst_SkinActions::variableDeclarations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("init");
    QTest::addColumn<int>("propertyType");
    QTest::addColumn<bool>("expose");
    QTest::addColumn<bool>("logic");
    QTest::addColumn<QString>("configured"); // null: none
    QTest::addColumn<QString>("expected");

    const int none = SkinVariablePropertyNone;
    QTest::newRow("number, empty") << "n" << 1 << "" << none << false << false << QString()
                                   << "player.addVariable('n', 1, 0, { ignoreInState: 0  });";
    // An empty start value becomes the neutral value of its type: 0 for a number, false here, and
    // an empty string for a text. Written out as nothing, it would leave a gap between two commas.
    QTest::newRow("boolean, empty") << "b" << 2 << "" << none << false << false << QString()
                                    << "player.addVariable('b', 2, false, { ignoreInState: 0  });";
    QTest::newRow("text escaped") << "t" << 0 << "say \"hi\"\n"
                                  << none << false << false << QString()
                                  << "player.addVariable('t', 0, \"say \\\"hi\\\"\\n\", { ignoreInState: 0  });";
    QTest::newRow("text, empty") << "t" << 0 << "" << none << false << false << QString()
                                 << "player.addVariable('t', 0, \"\", { ignoreInState: 0  });";
    // A variable that is exposed is marked with ignoreInState 1. The next row reaches the same
    // mark through a logic block, whose variable gets its value from its conditions.
    QTest::newRow("exposed") << "n" << 1 << "2.5" << none << true << false << QString()
                             << "player.addVariable('n', 1, 2.5, { ignoreInState: 1  });";
    QTest::newRow("with logic") << "n" << 1 << "2" << none << false << true << QString()
                                << "player.addVariable('n', 1, 2, { ignoreInState: 1  });";
    // The value from the project wins over the one in the skin, "yes" over "no". It is written in
    // both places, as the start value and as the default of the property, and the two must agree.
    QTest::newRow("custom property, project value")
        << "shop" << 0 << "no" << 1 << false << false << "yes"
        << "player.addVariable('shop', 0, \"yes\", { ignoreInState: 0 , customProperty: { variableType: 0, "
           "propertyType: 1, defaultValue: \"yes\" } });";
    QTest::newRow("hotspot id") << "h" << 3 << "spot1" << none << false << false << QString()
                                << "player.addVariable('h', 3, \"spot1\", { ignoreInState: 0  });";
    // A number variable whose start value is no number is written as a quoted string. The bracket
    // and semicolon in it thus remain text and do not end the declaration.
    QTest::newRow("number that is no number") << "n" << 1 << "1);alert(1" << none << false << false << QString()
                                              << "player.addVariable('n', 1, \"1);alert(1\", { ignoreInState: 0  });";
    QTest::newRow("name with a quote") << "it's" << 1 << "1" << none << false << false << QString()
                                       << "player.addVariable('it\\'s', 1, 1, { ignoreInState: 0  });";
}

// Uses a new skin and driver for each row, so the list of declarations holds just the one variable
// under test and can be compared as a whole.
void tst_SkinActions::variableDeclarations()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, init);
    QFETCH(int, propertyType);
    QFETCH(bool, expose);
    QFETCH(bool, logic);
    QFETCH(QString, configured);
    QFETCH(QString, expected);

    SkinSPtr skin = Skin::create();
    SkinVariable *variable = addVariable(skin, name, type, propertyType);
    variable->initValue = init;
    variable->expose = expose;
    if (logic)
        variable->logicBlock = SkinElementLogicBlockSPtr::create(variable);
    JavaScriptSkin driver(skin, QStringLiteral("images"), true);
    // The project values are keyed by variable name and have to be in place before the
    // declarations are written, since addVariablesCode reads them at that moment.
    if (!configured.isNull())
        driver.skinConfiguration.insert(name, configured);
    driver.addVariablesCode();
    QCOMPARE(driver.variableDeclarations, QStringList{expected});
    // The helper gives a null string when node is not installed, an empty one when the script is
    // valid, and the error text otherwise. The text comparison above has already run, so a missing
    // node just leaves out this additional check.
    if (const QString error = nodeCheck(expected + QStringLiteral("\n")); !error.isNull())
        QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Follows one logic block from its expressions to running code: first the written lines, then the
// special cases of an additive block and a hotspot template, and finally the script executed with
// a stand-alone player object.
void tst_SkinActions::variableLogic()
{
    SkinSPtr skin = Skin::create();
    addVariable(skin, QStringLiteral("count"), SkinVariableNumber, SkinVariablePropertyNone);
    SkinVariable *level = addVariable(skin, QStringLiteral("level"), SkinVariableText, SkinVariablePropertyNone);
    level->initValue = QStringLiteral("low");
    level->logicBlock = SkinElementLogicBlockSPtr::create(level);
    const QStringList newValues = {QStringLiteral("high"), QStringLiteral("it's"), QStringLiteral("mid")};
    // The conditions become count > 10, count > 9 and count > 8, with the results high, it's and
    // mid. They overlap on purpose: a count of 20 satisfies all three, so the result shows whether
    // the first match wins. The second value also carries an apostrophe that has to be escaped.
    for (int i = 0; i < 3; ++i) {
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->newValue = newValues.at(i);
        auto condition = SkinElementLogicConditionSPtr::create();
        condition->logicTrigger = 18; // a skin variable
        condition->variableName = QStringLiteral("count");
        condition->logicComparison = 2;
        condition->compareValue = QString::number(10 - i);
        expression->conditions << condition;
        level->logicBlock->expressions << expression;
    }
    SkinVariable *sum = addVariable(skin, QStringLiteral("on"), SkinVariableBoolean, SkinVariablePropertyNone);
    sum->logicBlock = SkinElementLogicBlockSPtr::create(sum);
    // In additive mode the expressions that hold are collected instead of the first one being
    // picked. The expression is shared with the block above, since the list stores shared
    // pointers, so changing it later would affect both variables.
    sum->logicBlock->additiveMode = true;
    sum->logicBlock->expressions << level->logicBlock->expressions.first();

    JavaScriptSkin driver(skin, QStringLiteral("images"), true);
    driver.collectTemplates();
    // Has to run before the logic code is written: it makes the variables used in conditions
    // known, so that the block can be tied to the change event of count.
    driver.registerConditionVariables();
    const SkinSPtr copy = driver.skin.toStrongRef();
    JavaScriptSkinBase *generator = driver.mainGenerator;
    // The variable is taken from the driver's copy of the skin, not from the local level pointer,
    // because the generator works on the copy.
    generator->variableLogicCode(copy->variable(QStringLiteral("level")));
    // Code is collected by event name. The block is defined under _init, while the call that runs
    // it again is filed under the change event of the variable it reads.
    const QStringList init = generator->playerEventCode.value(QStringLiteral("_init"));
    QCOMPARE(init.mid(0, 4), QStringList({QStringLiteral("me._variable_level = {};"),
                                          QStringLiteral("me._variable_level.wzCurrentLogicState = -1;"),
                                          QStringLiteral("me._variable_level.logicBlock = function() {"),
                                          QStringLiteral("\tvar newLogicState_level;")}));
    // One chain of conditions: "if" for the first expression, "else if" for the others.
    QCOMPARE(init.count(QStringLiteral("\tif (")), 1);
    QCOMPARE(init.count(QStringLiteral("\telse if (")), 2);
    // Each expression is represented by its index, from 0 to 2, and the value is set in a second
    // step when the index has changed. This spares a new assignment each time count changes
    // without another expression being reached.
    for (int i = 0; i < 3; ++i)
        QVERIFY(init.contains(QStringLiteral("\t\tnewLogicState_level = %1;").arg(i)));
    QVERIFY(init.contains(QStringLiteral("\t\t\tplayer.setVariableValue('level', 'it\\'s');")));
    // When no expression holds, the variable returns to its start value, "low". This branch has to
    // come last, after the tests for the individual states.
    QCOMPARE(
        init.mid(init.size() - 5),
        QStringList({QStringLiteral("\t\telse {"), QStringLiteral("\t\t\tplayer.setVariableValue('level', 'low');"),
                     QStringLiteral("\t\t}"), QStringLiteral("\t}"), QStringLiteral("}")}));
    // The block runs again whenever the variable it reads changes.
    QCOMPARE(generator->playerEventCode.value(QStringLiteral("varchanged_count")),
             QStringList{QStringLiteral("me._variable_level.logicBlock();")});

    // An additive block of a truth value: selection and change test, no values.
    generator->playerEventCode.clear();
    generator->variableLogicCode(copy->variable(QStringLiteral("on")));
    const QStringList additive = generator->playerEventCode.value(QStringLiteral("_init"));
    QVERIFY(additive.contains(QStringLiteral("\tvar newConditionsTrue_on = [];")));
    QVERIFY(additive.filter(QStringLiteral("delta")).isEmpty());
    QVERIFY(additive.filter(QStringLiteral("setVariableValue")).isEmpty());
    // Two arrays compared directly in script are different objects even with the same content, so
    // the lists are turned into text first. Otherwise the block would see a change on each run.
    QVERIFY(additive.contains(QStringLiteral("\tif (JSON.stringify(me._variable_on.wzConditionsTrue) != "
                                             "JSON.stringify(newConditionsTrue_on)) {")));

    // In a hotspot template the first run always sets the value.
    generator->playerEventCode.clear();
    generator->scopeKind = ScopeHotspotTemplate;
    generator->variableLogicCode(copy->variable(QStringLiteral("level")));
    // The start state -100 is neither an index of an expression nor the -1 used in the skin's own
    // scope, so the first comparison is bound to find a difference and the value is written for
    // the new hotspot.
    QCOMPARE(generator->playerEventCode.value(QStringLiteral("_init")).value(1),
             QStringLiteral("me._variable_level.wzCurrentLogicState = -100;"));
    // The scope is put back, because the code generated next has to be that of the skin again,
    // with -1 as its start state.
    generator->scopeKind = ScopeSkin;

    // The code is script, and picks the first expression that holds.
    generator->playerEventCode.clear();
    generator->variableLogicCode(copy->variable(QStringLiteral("level")));
    // The small player object keeps the values and logs each assignment. At 9.5 the first test
    // fails (not above 10) and the second holds, giving "it's"; at 20 the first one wins, giving
    // "high"; at 0 nothing holds and "low" comes back. The joined log checks both the results and
    // that there was exactly one assignment per run.
    const QString program =
        QStringLiteral("var values = {count: 9.5, level: 'low'}; var log = [];\n"
                       "var player = {getVariableValue: function(n) { return values[n]; },\n"
                       "  setVariableValue: function(n, v) { values[n] = v; log.push(n + '=' + v); }};\n"
                       "var me = {};\n")
        + generator->playerEventCode.value(QStringLiteral("_init")).join(QLatin1Char('\n'))
        + QStringLiteral(
            "\nme._variable_level.logicBlock(); values.count = 20; me._variable_level.logicBlock();\n"
            "values.count = 0; me._variable_level.logicBlock();\n"
            "if (log.join(',') !== 'level=it\\'s,level=high,level=low') throw new Error(log.join(','));\n");
    const QString error = nodeRun(program);
    // Reached after the text checks, so on a machine without node those have already counted and
    // just the execution is skipped.
    if (error.isNull())
        QSKIP("node is not installed");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Puts a great many actions into one mouse handler and has the result parsed as a whole. Single
// rows can be right and still clash with each other in one scope, through repeated declarations or
// unbalanced braces, and this is where that would show.
void tst_SkinActions::wholeSkinIsScript()
{
    // One button with an action of every type, lists among the targets, and the
    // actions that declare locals twice in one handler.
    SkinSPtr skin = Skin::create();
    const SkinElementSPtr root = skin->root();
    const SkinElementSPtr button = addElement(root, 9, QStringLiteral("btn"));
    addElement(root, 7, QStringLiteral("box"));
    // The second box has the same id on purpose, so the list targets %box and #b.x have more than
    // one element to find and the naming has to cope with duplicates.
    addElement(root, 7, QStringLiteral("box"));
    addElement(root, 8, QStringLiteral("txt"));
    addElement(root, 10, QStringLiteral("sa"));
    addElement(root, 15, QStringLiteral("ext"));
    addElement(root, 17, QStringLiteral("clo"));
    addElement(root, 11, QStringLiteral("tim"));
    addElement(root, 18, QStringLiteral("vid"));
    addElement(root, 19, QStringLiteral("bar"));
    addElement(root, 20, QStringLiteral("pdf"));
    addElement(root, 21, QStringLiteral("lot"));
    addVariable(skin, QStringLiteral("count"), SkinVariableNumber, SkinVariablePropertyNone);
    // A quote in the name tests that the name is escaped wherever it is written, and the hotspot
    // property takes it through the longer form of the assignment.
    addVariable(skin, QStringLiteral("it's"), SkinVariableText, SkinVariablePropertyHotspot);

    const QStringList targets = {QStringLiteral("box"), QStringLiteral("%box"), QStringLiteral("#b.x"),
                                 QStringLiteral("txt"), QStringLiteral("sa"),   QStringLiteral("ext"),
                                 QStringLiteral("clo"), QStringLiteral("tim"),  QStringLiteral("vid"),
                                 QStringLiteral("bar"), QStringLiteral("pdf"),  QStringLiteral("lot")};
    // Types 1 to 95 are combined with 12 targets, 1140 actions in all. Many pairs make no sense
    // and may give no code; what matters is that none of them gives broken script.
    for (int type = 1; type <= 95; ++type) {
        for (const QString &target : targets) {
            SkinElementActionSPtr action = addAction(button, 3, type);
            action->actionTarget = target;
            // Nine parts are enough for the longest value, that of the transition action. Two
            // types need something else: for 62 the value is the operation, and for 94 it must be
            // the name of a side, or no code would be written.
            action->actionValue = type == 62   ? QStringLiteral("1")
                                  : type == 94 ? QStringLiteral("bottom")
                                               : QStringLiteral("1/2/3/4/5/6/7/8/9");
            action->actionValue2 = QStringLiteral("1");
            action->actionTransitionTime = 200;
        }
    }
    // In the loop above, type 62 was aimed at elements, which are no variables and so give no
    // assignment. These two actions reach the variable code itself. They leave the operation
    // empty.
    for (const QString &target : {QStringLiteral("count"), QStringLiteral("it's")}) {
        SkinElementActionSPtr set = addAction(button, 3, 62);
        set->actionTarget = target;
        set->actionValue2 = QStringLiteral("x");
    }
    // Seeking an animation and setting a margin both declare variables with let, and script
    // rejects a second let of the same name in one scope. Having each twice in the same handler
    // checks that their braces keep them apart.
    for (int i = 0; i < 2; ++i) {
        SkinElementActionSPtr seek = addAction(button, 3, 51);
        seek->actionTarget = QStringLiteral("lot");
        seek->actionValue = QStringLiteral("2");
        SkinElementActionSPtr margin = addAction(button, 3, 94);
        margin->actionValue = QStringLiteral("top");
        margin->actionValue2 = QStringLiteral("10px");
    }
    const QString script = generateScript(skin);
    // These checks make sure that the interesting parts are really in the script. Without them the
    // syntax check below could pass just because the actions had produced nothing.
    QVERIFY(script.contains(QStringLiteral("player.addVariable('it\\'s', 0")));
    QVERIFY(script.contains(QStringLiteral("list.forEach((e) => {")));
    QVERIFY(script.contains(QStringLiteral("let pdfInterval_1 ")));
    QVERIFY(script.contains(QStringLiteral("let margins_top")));
    QVERIFY(script.contains(QStringLiteral("let seekPosition")));
    // Parses the script without running it, so no player or page is needed. A null result means
    // that node is missing and the test is skipped; an empty one means that the syntax is valid.
    const QString error = nodeCheck(script);
    if (error.isNull())
        QSKIP("node is not installed");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs the tests without a graphical application object, so no display is needed. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_SkinActions)
#include "tst_skinactions.moc"
