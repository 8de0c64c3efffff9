#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/writers/jsskinelement.h"
#include "skin/skin.h"
#include "skin/vocabulary/skinvocabulary.h"

#include <QTest>

#include <memory>
#include <typeinfo>

namespace {

// A skin whose root holds the elements the tests add.
struct Fixture
{
    Fixture()
        : skin(Skin::create())
    {
    }

    template <typename Kind>
    QSharedPointer<Kind> add(const QString &jsId, const SkinElementSPtr &parent = {})
    {
        auto e = QSharedPointer<Kind>::create(skin);
        e->setSharedThis(e);
        (parent ? parent : skin->root())->appendChild(e);
        e->setJsId(jsId);
        e->setId(jsId);
        return e;
    }

    std::unique_ptr<JsSkinElement> writer(const SkinElementSPtr &e, bool preview = false)
    {
        return std::unique_ptr<JsSkinElement>(createJsSkinElement(nullptr, e, preview));
    }

    SkinSPtr skin;
};

} // namespace

class tst_SkinWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }
    void factory_data();
    void factory();
    void rectangleLines();
    void containerLines();
};

void tst_SkinWriters::factory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("writer");
    const QStringList rows{"image JsSkinElementImage",         "button JsSkinElementButton",
                           "rectangle JsSkinElementRectangle", "text JsSkinElementText",
                           "container JsSkinElementContainer", "scrollarea JsSkinElementScrollarea",
                           "timer JsSkinElementTimer",         "hotspot JsSkinElementHotspot",
                           "svg JsSkinElementSvg",             "external JsSkinElementExternal",
                           "mark JsSkinElementMarker",         "cloner JsSkinElementCloner",
                           "video JsSkinElementVideo",         "seekbar JsSkinElementSeekbar",
                           "pdf JsSkinElementPdf",             "lottie JsSkinElementLottie",
                           "code JsSkinElementCode",           "root JsSkinElement"};
    for (const QString &row : rows) {
        const QStringList parts = row.split(' ');
        QTest::newRow(qPrintable(parts[0])) << parts[0] << parts[1];
    }
}

void tst_SkinWriters::factory()
{
    QFETCH(QString, kind);
    QFETCH(QString, writer);
    Fixture f;
    SkinElementSPtr e;
    const QMap<QString, std::function<SkinElementSPtr()>> makers{
        {"image", [&] { return f.add<SkinElementImage>("e"); }},
        {"button", [&] { return f.add<SkinElementButton>("e"); }},
        {"rectangle", [&] { return f.add<SkinElementRectangle>("e"); }},
        {"text", [&] { return f.add<SkinElementText>("e"); }},
        {"container", [&] { return f.add<SkinElementContainer>("e"); }},
        {"scrollarea", [&] { return f.add<SkinElementScrollarea>("e"); }},
        {"timer", [&] { return f.add<SkinElementTimer>("e"); }},
        {"hotspot", [&] { return f.add<SkinElementHotspot>("e"); }},
        {"svg", [&] { return f.add<SkinElementSvg>("e"); }},
        {"external", [&] { return f.add<SkinElementExternal>("e"); }},
        {"mark", [&] { return f.add<SkinElementMarker>("e"); }},
        {"cloner", [&] { return f.add<SkinElementCloner>("e"); }},
        {"video", [&] { return f.add<SkinElementVideo>("e"); }},
        {"seekbar", [&] { return f.add<SkinElementSeekbar>("e"); }},
        {"pdf", [&] { return f.add<SkinElementPdf>("e"); }},
        {"lottie", [&] { return f.add<SkinElementLottie>("e"); }},
        {"code", [&] { return f.add<SkinElementCode>("e"); }},
        {"root", [&] { return f.skin->root(); }},
    };
    e = makers.value(kind)();
    const auto w = f.writer(e);
    QVERIFY(w);
    QCOMPARE(QString::fromLatin1(typeid(*w).name()).remove(QRegularExpression("^[0-9]+")), writer);
    QCOMPARE(w->element, e);
    if (kind != "root")
        QCOMPARE(w->typeKey(), kind);
}

void tst_SkinWriters::rectangleLines()
{
    Fixture f;
    auto r = f.add<SkinElementRectangle>("rect1");
    r->setId("Rect \"1\"");
    r->setX(10);
    r->setY(20);
    r->setWidth(100, true);
    r->setHeight(50, true);
    r->setBorderWidth(2);
    r->borderColor = QColor(255, 0, 0);
    r->borderRadius = 4;
    const QStringList expected{
        "el=me._rect1=document.createElement('div');",
        "el.wzId=\"Rect \\\"1\\\"\";",
        "el.wzParameter={ rx:0,ry:0,a:0,sx:1,sy:1,def:'' };",
        "el.wzVisible=true;",
        "el.className=\"wzskin wzskin_rectangle \";",
        "el.wzType='rectangle';",
        "hs ='';",
        "hs+='background : #ffffff;';",
        "hs+='border : 2px solid #ff0000;';",
        "hs+='border-radius : 4px;';",
        "hs+='height : 50px;';",
        "hs+='left : 10px;';",
        "hs+='position : absolute;';",
        "hs+='top : 20px;';",
        "hs+='visibility : inherit;';",
        "hs+='width : 100px;';",
        "hs+='pointer-events:auto;';",
        "el.setAttribute('style',hs);",
        "el.style.transformOrigin='50% 50%';",
    };
    QCOMPARE(f.writer(r)->propertiesCode(), expected);
}

void tst_SkinWriters::containerLines()
{
    Fixture f;
    auto c = f.add<SkinElementContainer>("box");
    c->setAnchor(4);
    c->setX(-10);
    c->setY(5);
    c->setWidth(30, true);
    c->widthUnit = 1;
    c->setHeight(40, true);
    c->permeable = false;
    c->alpha = 0.5f;
    c->cursor = 2;
    c->zIndex = 0;
    c->cssClasses = "a, b,c";
    c->ariaDetails = "Det'ails";
    const QStringList expected{
        "el=me._box=document.createElement('div');",
        "el.wzUpdateAria = function() {",
        "\tme._box.setAttribute('aria-details', player._('Det\\'ails'));",
        "}",
        "el.wzPermeable=false;",
        "el.wzId=\"box\";",
        "el.wzDx=-10;",
        "el.wzDy=5;",
        "el.wzParameter={ rx:0,ry:0,a:0,sx:1,sy:1,def:'' };",
        "el.wzVisible=true;",
        "el.className=\"wzskin wzskin_container a b c\";",
        "el.wzType='container';",
        "hs ='';",
        "hs+='z-index: 0;';",
        "hs+='cursor : pointer;';",
        "hs+='height : 40px;';",
        "hs+='left : calc(50% - ((30% + 0px) / 2) - 10px);';",
        "hs+='opacity : 0.5;';",
        "hs+='position : absolute;';",
        "hs+='top : calc(50% - ((40px + 0px) / 2) + 5px);';",
        "hs+='visibility : inherit;';",
        "hs+='width : 30%;';",
        "hs+='pointer-events:auto;';",
        "el.setAttribute('style',hs);",
        "el.wzUpdateAria();",
        "el.style.transformOrigin='50% 50%';",
    };
    const QStringList actual = f.writer(c)->propertiesCode();
    if (actual != expected)
        qDebug().noquote() << actual.join("\n");
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(tst_SkinWriters)
#include "tst_skinwriters.moc"
