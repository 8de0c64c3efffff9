/*
 * Checks how the Qt properties of the skin configuration classes map onto XML child elements: the
 * key, the value type, the default and the exact text that a write leaves behind. The expectations
 * live in one table, built by skinClasses(), which pairs a class with a factory and a row per
 * property. properties() runs once per row and goes through Qt's meta-object system, while
 * everyPropertyListed() runs once per class and holds the table against the declared properties.
 * The remaining tests use HlxConfigSkinElement directly for inputs and setter calls that a row
 * cannot express. The tests share only the constant table and build their own QDomDocument, so
 * none depends on another having run.
 */
#include "config/hlxconfigskin.h"
#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/hlxconfigskinelementmodifier.h"
#include "config/hlxconfigskinexternalfile.h"
#include "config/hlxconfigskinexternalizedcolor.h"
#include "config/hlxconfigskinexternalizedsubcolor.h"
#include "config/hlxconfigskinlocalfile.h"
#include "config/hlxconfigskinsound.h"
#include "config/hlxconfigskinvariable.h"

#include <QDomDocument>
#include <QMetaProperty>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One Qt property: where it is declared (-1 where the order is free), its key, what an
// empty element reads, a value to write and the XML that writing it leaves behind.
struct PropertyRow
{
    // Counts from the first property the class declares itself, leaving out inherited ones. Even
    // where this is -1 the rows must stand in declaration order, because everyPropertyListed()
    // compares the two name lists entry by entry.
    int index;
    // The declared property name, case included, since it goes unchanged to indexOfProperty() and
    // setProperty().
    const char *name;
    // The tag name of the child element, which cannot be derived from the property name:
    // imageNormal is stored under image, clonerTableContent under clonertitles and innerWidth
    // under innerwidthv7.
    const char *key;
    // The C++ type of the literal counts as well as its value, because properties() compares the
    // meta types. 1.0f declares a float property such as alpha and 1.0 a double such as
    // lottieSpeed, so dropping the f makes the row fail.
    QVariant defaultValue;
    // Differs from the default, so a setter that does nothing cannot pass the row.
    QVariant written;
    // Only the XML added by the write, without the enclosing element. Booleans are stored as 1 or
    // 0, and a colour gets its alpha after a comma when it is not opaque: QColor(0, 0, 255) gives
    // #0000ff, while QColor(255, 0, 0, 128) gives #ff0000,128.
    const char *stored;
};

using NodeFactory = std::function<std::unique_ptr<WzConfigNode>(const QDomElement &)>;

// Ties a class name to a way of building an instance and to its expected properties. The test data
// carries only the name as text, and the tests use it to find the entry again.
struct SkinClass
{
    // Has to be unique in the table: the tests look an entry up by this name and take the first
    // match, so a second entry with the same name would never be reached.
    const char *name;
    // Builds a node on the given element and hands ownership to the caller as a base class
    // pointer, so one test body can serve all the classes.
    NodeFactory make;
    // Must hold a row for each property the class declares itself, in the same order, or
    // everyPropertyListed() fails.
    QList<PropertyRow> properties;
};

// Wraps the constructor of T in a std::function. T must derive from WzConfigNode and be
// constructible from a QDomElement, as the unique_ptr<T> made here is converted to
// unique_ptr<WzConfigNode> on return. A QDomElement is a handle to shared data, so passing it by
// reference or copying it still leads to the same XML node, and that is how the tests see what a
// node writes.
template <typename T>
NodeFactory factory()
{
    return [](const QDomElement &element) { return std::make_unique<T>(element); };
}

// Compared character by character with what HlxConfigSkin reads from an empty element. Line
// breaks, indentation and the double space before h2 are part of the value, so tidying this text
// breaks the embeddedStylesheet row.
const QString defaultStylesheet =
    QStringLiteral(".wzskin {\n  font-family: Verdana, Arial, Helvetica, sans-serif;\n  font-size: 14px;\n"
                   "  line-height: normal;\n}\n.wzmarkdown p,.wzmarkdown h1,.wzmarkdown  h2,.wzmarkdown h3,"
                   ".wzmarkdown h4 {\n  margin-top: 0px\n}\n.wzmarkdown {\n  white-space:normal\n}");

// Returns the table by reference to a function-local static, which is filled on the first call and
// lives until the program ends. The lookups rely on this: they take cbegin() and cend() from two
// separate calls and keep the iterator afterwards, which works because both calls refer to the
// same list.
const QList<SkinClass> &skinClasses()
{
    // When adding a property, put its row where the class declares it; in HlxConfigSkinElement the
    // index of the rows after it then moves up by one. A string list is stored as one element per
    // entry, and an empty entry keeps its place as an opening and closing tag with nothing
    // between: a, empty, b gives three elements. Map entries are expected in key order, because
    // QVariantMap sorts by key, so a map filled with b and then a is stored as a and then b.
    static const QList<SkinClass> classes = {
        {"HlxConfigSkin",
         factory<HlxConfigSkin>(),
         {
             {-1, "width", "width", 640, 800, "<width>800</width>"},
             {-1, "height", "height", 480, -3, "<height>-3</height>"},
             {-1, "marginLeft", "marginleft", 0, 5, "<marginleft>5</marginleft>"},
             {-1, "marginRight", "marginright", 0, 6, "<marginright>6</marginright>"},
             {-1, "marginTop", "margintop", 0, 7, "<margintop>7</margintop>"},
             {-1, "marginBottom", "marginbottom", 0, 8, "<marginbottom>8</marginbottom>"},
             {-1, "grid", "grid", 1, 10, "<grid>10</grid>"},
             {-1, "language", "language", QString(), QStringLiteral("de"), "<language>de</language>"},
             {-1, "embeddedStylesheet", "embeddedstylesheet", defaultStylesheet, QStringLiteral("a<b"),
              "<embeddedstylesheet>a&lt;b</embeddedstylesheet>"},
             {-1, "skinNotes", "skinnotes", QString(), QStringLiteral("notes"), "<skinnotes>notes</skinnotes>"},
             {-1, "version", "version", 0, 7, "<version>7</version>"},
         }},
        {"HlxConfigSkinElementAction",
         factory<HlxConfigSkinElementAction>(),
         {
             {-1, "actionValue", "actionvalue", QString(), QStringLiteral("1"), "<actionvalue>1</actionvalue>"},
             {-1, "actionValue2", "actionvalue2", QString(), QStringLiteral("2"), "<actionvalue2>2</actionvalue2>"},
             {-1, "actionTarget", "actiontarget", QString(), QStringLiteral("$self"),
              "<actiontarget>$self</actiontarget>"},
             {-1, "actionTransitionTime", "actiontransitiontime", -1, 500,
              "<actiontransitiontime>500</actiontransitiontime>"},
             {-1, "actionTransitionDelay", "actiontransitiondelay", 0, 20,
              "<actiontransitiondelay>20</actiontransitiondelay>"},
             {-1, "actionVariableName", "actionvariablename", QString(), QStringLiteral("v"),
              "<actionvariablename>v</actionvariablename>"},
         }},
        {"HlxConfigSkinElementLogic",
         factory<HlxConfigSkinElementLogic>(),
         {
             {-1, "transitionEnabled", "transitionenabled", false, true, "<transitionenabled>1</transitionenabled>"},
             {-1, "transitionTime", "transitiontime", 1000, 250, "<transitiontime>250</transitiontime>"},
             {-1, "transitionDelay", "transitiondelay", 0, 30, "<transitiondelay>30</transitiondelay>"},
             {-1, "additiveMode", "additivemode", false, true, "<additivemode>1</additivemode>"},
         }},
        {"HlxConfigSkinElementLogicExpression",
         factory<HlxConfigSkinElementLogicExpression>(),
         {
             {-1, "newValue", "newvalue", QString(), QStringLiteral("#ff0000"), "<newvalue>#ff0000</newvalue>"},
         }},
        {"HlxConfigSkinElementLogicCondition",
         factory<HlxConfigSkinElementLogicCondition>(),
         {
             {-1, "compareValue", "comparevalue", QString(), QStringLiteral("0"), "<comparevalue>0</comparevalue>"},
             {-1, "variableName", "variablename", QString(), QStringLiteral("v"), "<variablename>v</variablename>"},
             {-1, "placeholderName", "placeholdername", QString(), QStringLiteral("$(hs)"),
              "<placeholdername>$(hs)</placeholdername>"},
         }},
        {"HlxConfigSkinElementModifier",
         factory<HlxConfigSkinElementModifier>(),
         {
             {-1, "offset", "offset", 0.0f, -0.1f, "<offset>-0.1</offset>"},
             {-1, "factor", "factor", 1.0f, 2.5f, "<factor>2.5</factor>"},
         }},
        {"HlxConfigSkinVariable",
         factory<HlxConfigSkinVariable>(),
         {
             {-1, "name", "name", QString(), QStringLiteral("counter"), "<name>counter</name>"},
             {-1, "initValue", "initvalue", QString(), QStringLiteral("0"), "<initvalue>0</initvalue>"},
             {-1, "description", "description", QString(), QStringLiteral("d"), "<description>d</description>"},
             {-1, "expose", "expose", false, true, "<expose>1</expose>"},
         }},
        {"HlxConfigSkinSound",
         factory<HlxConfigSkinSound>(),
         {
             {-1, "id", "id", QString(), QStringLiteral("click"), "<id>click</id>"},
             {-1, "filename", "filename", QString(), QStringLiteral("c.mp3"), "<filename>c.mp3</filename>"},
             {-1, "loop", "loop", 1, 0, "<loop>0</loop>"},
             {-1, "frame", "frame", 3000, 10, "<frame>10</frame>"},
             {-1, "level", "level", 1.0, 1234.5, "<level>1234.5</level>"},
         }},
        {"HlxConfigSkinExternalFile",
         factory<HlxConfigSkinExternalFile>(),
         {
             {-1, "url", "url", QString(), QStringLiteral("https://example.org/a.js"),
              "<url>https://example.org/a.js</url>"},
         }},
        {"HlxConfigSkinLocalFile",
         factory<HlxConfigSkinLocalFile>(),
         {
             {-1, "fileName", "filename", QString(), QStringLiteral("a.css"), "<filename>a.css</filename>"},
             {-1, "binFileName", "binfilename", QString(), QStringLiteral("f0.bin"),
              "<binfilename>f0.bin</binfilename>"},
         }},
        {"HlxConfigSkinExternalizedColor",
         factory<HlxConfigSkinExternalizedColor>(),
         {
             {-1, "title", "title", QString(), QStringLiteral("Accent"), "<title>Accent</title>"},
             {-1, "withAlpha", "withalpha", false, true, "<withalpha>1</withalpha>"},
         }},
        {"HlxConfigSkinExternalizedSubColor",
         factory<HlxConfigSkinExternalizedSubColor>(),
         {
             {-1, "color", "color", QColor(255, 255, 255), QColor(0, 0, 255), "<color>#0000ff</color>"},
             {-1, "skinElements", "skinelements", QStringList(), QStringList{QStringLiteral("a"), QStringLiteral("b")},
              "<skinelements>a</skinelements><skinelements>b</skinelements>"},
         }},
        {"HlxConfigSkinElement",
         factory<HlxConfigSkinElement>(),
         {
             {0, "id", "id", QString(), QStringLiteral("id text"), "<id>id text</id>"},
             {1, "x", "x", 0.0f, 12.5f, "<x>12.5</x>"},
             {2, "y", "y", 0.0f, 12.5f, "<y>12.5</y>"},
             {3, "xPosCSS", "xposcss", QString(), QStringLiteral("xPosCSS text"), "<xposcss>xPosCSS text</xposcss>"},
             {4, "yPosCSS", "yposcss", QString(), QStringLiteral("yPosCSS text"), "<yposcss>yPosCSS text</yposcss>"},
             {5, "useXPosCSS", "usexposcss", false, true, "<usexposcss>1</usexposcss>"},
             {6, "useYPosCSS", "useyposcss", false, true, "<useyposcss>1</useyposcss>"},
             {7, "width", "width", 0.0f, 12.5f, "<width>12.5</width>"},
             {8, "height", "height", 0.0f, 12.5f, "<height>12.5</height>"},
             {9, "widthCSS", "widthcss", QString(), QStringLiteral("widthCSS text"),
              "<widthcss>widthCSS text</widthcss>"},
             {10, "heightCSS", "heightcss", QString(), QStringLiteral("heightCSS text"),
              "<heightcss>heightCSS text</heightcss>"},
             {11, "useWidthCSS", "usewidthcss", false, true, "<usewidthcss>1</usewidthcss>"},
             {12, "useHeightCSS", "useheightcss", false, true, "<useheightcss>1</useheightcss>"},
             {13, "imageBorderRadius", "imageborderradius", 0, 42, "<imageborderradius>42</imageborderradius>"},
             {14, "splitImageBorderRadius", "splitimageborderradius", false, true,
              "<splitimageborderradius>1</splitimageborderradius>"},
             {15, "imageBorderRadiusSplitValues", "imageborderradiussplitvalues", QStringList(),
              QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")},
              "<imageborderradiussplitvalues>a</imageborderradiussplitvalues><imageborderradiussplitvalues></"
              "imageborderradiussplitvalues><imageborderradiussplitvalues>b</imageborderradiussplitvalues>"},
             {16, "anchor", "anchor", 0, 42, "<anchor>42</anchor>"},
             {17, "visible", "visible", true, false, "<visible>0</visible>"},
             {18, "alpha", "alpha", 1.0f, 12.5f, "<alpha>12.5</alpha>"},
             {19, "angle", "angle", 0.0f, 12.5f, "<angle>12.5</angle>"},
             {20, "scaleX", "scalex", 1.0f, 12.5f, "<scalex>12.5</scalex>"},
             {21, "scaleY", "scaley", 1.0f, 12.5f, "<scaley>12.5</scaley>"},
             {22, "center", "center", 4, 42, "<center>42</center>"},
             {23, "imageNormal", "image", QString(), QStringLiteral("imageNormal text"),
              "<image>imageNormal text</image>"},
             {24, "imageOver", "imageover", QString(), QStringLiteral("imageOver text"),
              "<imageover>imageOver text</imageover>"},
             {25, "imageActive", "imageactive", QString(), QStringLiteral("imageActive text"),
              "<imageactive>imageActive text</imageactive>"},
             {26, "imageNormalSourceFile", "imagenormalsource", QString(), QStringLiteral("imageNormalSourceFile text"),
              "<imagenormalsource>imageNormalSourceFile text</imagenormalsource>"},
             {27, "imageOverSourceFile", "imageoversource", QString(), QStringLiteral("imageOverSourceFile text"),
              "<imageoversource>imageOverSourceFile text</imageoversource>"},
             {28, "imageActiveSourceFile", "imageactivesource", QString(), QStringLiteral("imageActiveSourceFile text"),
              "<imageactivesource>imageActiveSourceFile text</imageactivesource>"},
             {29, "imageFormat", "imageformat", 0, 42, "<imageformat>42</imageformat>"},
             {30, "quality", "quality", 90, 42, "<quality>42</quality>"},
             {31, "altText", "alttext", QString(), QStringLiteral("altText text"), "<alttext>altText text</alttext>"},
             {32, "lazyLoading", "lazyloading", false, true, "<lazyloading>1</lazyloading>"},
             {33, "clonerInvert", "clonerinvert", false, true, "<clonerinvert>1</clonerinvert>"},
             {34, "clonerCenter", "clonercenter", false, true, "<clonercenter>1</clonercenter>"},
             {35, "clonerInvertOrder", "clonerinvertorder", false, true, "<clonerinvertorder>1</clonerinvertorder>"},
             {36, "clonerAutoSize", "clonerautosize", false, true, "<clonerautosize>1</clonerautosize>"},
             {37, "clonerTransition", "clonertransition", false, true, "<clonertransition>1</clonertransition>"},
             {38, "clonerTransitionTime", "clonertransitiontime", 1.0, 0.25,
              "<clonertransitiontime>0.25</clonertransitiontime>"},
             {39, "clonerRepeat", "clonerrepeat", 0.0f, 12.5f, "<clonerrepeat>12.5</clonerrepeat>"},
             {40, "clonerFilterTags", "clonerfiltertags", QString(), QStringLiteral("clonerFilterTags text"),
              "<clonerfiltertags>clonerFilterTags text</clonerfiltertags>"},
             {41, "clonerFilterHsSkinId", "clonerfilterhsskinid", QString(),
              QStringLiteral("clonerFilterHsSkinId text"),
              "<clonerfilterhsskinid>clonerFilterHsSkinId text</clonerfilterhsskinid>"},
             {42, "clonerScrollToView", "clonerscrolltoview", true, false,
              "<clonerscrolltoview>0</clonerscrolltoview>"},
             {43, "clonerTableContent", "clonertitles", QStringList(),
              QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")},
              "<clonertitles>a</clonertitles><clonertitles></clonertitles><clonertitles>b</clonertitles>"},
             {44, "clonerExpose", "clonerexpose", false, true, "<clonerexpose>1</clonerexpose>"},
             {45, "clonerExposeDescription", "clonerexposedescription", QString(),
              QStringLiteral("clonerExposeDescription text"),
              "<clonerexposedescription>clonerExposeDescription text</clonerexposedescription>"},
             {46, "clonerInheritTags", "clonerinherittags", true, false, "<clonerinherittags>0</clonerinherittags>"},
             {47, "clonerSkipEmpty", "clonerskipempty", true, false, "<clonerskipempty>0</clonerskipempty>"},
             {48, "text", "text", QString(), QStringLiteral("text text"), "<text>text text</text>"},
             {49, "textAlign", "textalign", 1, 42, "<textalign>42</textalign>"},
             {50, "textAlignVert", "textalignvert", 0, 42, "<textalignvert>42</textalignvert>"},
             {51, "borderWidth", "borderwidth", 1, 42, "<borderwidth>42</borderwidth>"},
             {52, "splitBorderWidth", "splitborderwidth", false, true, "<splitborderwidth>1</splitborderwidth>"},
             {53, "borderWidthSplitValues", "borderwidthsplitvalues", QStringList(),
              QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")},
              "<borderwidthsplitvalues>a</borderwidthsplitvalues><borderwidthsplitvalues></"
              "borderwidthsplitvalues><borderwidthsplitvalues>b</borderwidthsplitvalues>"},
             {54, "borderRadius", "borderradius", 0, 42, "<borderradius>42</borderradius>"},
             {55, "splitBorderRadius", "splitborderradius", false, true, "<splitborderradius>1</splitborderradius>"},
             {56, "borderRadiusSplitValues", "borderradiussplitvalues", QStringList(),
              QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")},
              "<borderradiussplitvalues>a</borderradiussplitvalues><borderradiussplitvalues></"
              "borderradiussplitvalues><borderradiussplitvalues>b</borderradiussplitvalues>"},
             {57, "borderColor", "bordercolor", QColor(0, 0, 0), QColor(255, 0, 0, 128),
              "<bordercolor>#ff0000,128</bordercolor>"},
             {58, "splitBorderColor", "splitbordercolor", false, true, "<splitbordercolor>1</splitbordercolor>"},
             {59, "borderColorSplitValues", "bordercolorsplitvalues", QStringList(),
              QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")},
              "<bordercolorsplitvalues>a</bordercolorsplitvalues><bordercolorsplitvalues></"
              "bordercolorsplitvalues><bordercolorsplitvalues>b</bordercolorsplitvalues>"},
             {60, "innerWidthLegacy", "innerwidth", 0, 42, "<innerwidth>42</innerwidth>"},
             {61, "innerHeightLegacy", "innerheight", 0, 42, "<innerheight>42</innerheight>"},
             {62, "innerSizeAuto", "innersizeauto", true, false, "<innersizeauto>0</innersizeauto>"},
             {63, "innerWidth", "innerwidthv7", 0.0f, 12.5f, "<innerwidthv7>12.5</innerwidthv7>"},
             {64, "innerHeight", "innerheightv7", 0.0f, 12.5f, "<innerheightv7>12.5</innerheightv7>"},
             {65, "innerWidthCss", "innerwidthcss", QString(), QStringLiteral("innerWidthCss text"),
              "<innerwidthcss>innerWidthCss text</innerwidthcss>"},
             {66, "innerHeightCss", "innerheightcss", QString(), QStringLiteral("innerHeightCss text"),
              "<innerheightcss>innerHeightCss text</innerheightcss>"},
             {67, "alignment", "alignment", 0, 42, "<alignment>42</alignment>"},
             {68, "useSafeArea", "usesafearea", false, true, "<usesafearea>1</usesafearea>"},
             {69, "scrollbarForeground", "scrollbarforeground", QColor(192, 192, 192), QColor(255, 0, 0, 128),
              "<scrollbarforeground>#ff0000,128</scrollbarforeground>"},
             {70, "scrollbarBackground", "scrollbarbackground", QColor(128, 128, 128), QColor(255, 0, 0, 128),
              "<scrollbarbackground>#ff0000,128</scrollbarbackground>"},
             {71, "scrollbarsCorner", "scrollbarscorner", QColor(255, 255, 255), QColor(255, 0, 0, 128),
              "<scrollbarscorner>#ff0000,128</scrollbarscorner>"},
             {72, "scrollbarsWidth", "scrollbarswidth", 15, 42, "<scrollbarswidth>42</scrollbarswidth>"},
             {73, "distort", "distort", false, true, "<distort>1</distort>"},
             {74, "distortDistance", "distortdistance", 500.0f, 12.5f, "<distortdistance>12.5</distortdistance>"},
             {75, "backgroundEnabled", "backgroundenabled", true, false, "<backgroundenabled>0</backgroundenabled>"},
             {76, "backgroundColor", "backgroundcolor", QColor(255, 255, 255), QColor(255, 0, 0, 128),
              "<backgroundcolor>#ff0000,128</backgroundcolor>"},
             {77, "textColor", "textcolor", QColor(0, 0, 0), QColor(255, 0, 0, 128),
              "<textcolor>#ff0000,128</textcolor>"},
             {78, "defaultFont", "defaultfont", true, false, "<defaultfont>0</defaultfont>"},
             {79, "fontSize", "fontsize", 14, 42, "<fontsize>42</fontsize>"},
             {80, "autoSize", "autosize", false, true, "<autosize>1</autosize>"},
             {81, "wordWrap", "wordwrap", false, true, "<wordwrap>1</wordwrap>"},
             {82, "scrollBar", "scrollbar", false, true, "<scrollbar>1</scrollbar>"},
             {83, "elide", "elide", false, true, "<elide>1</elide>"},
             {84, "paddingTB", "paddingtb", 0, 42, "<paddingtb>42</paddingtb>"},
             {85, "paddingLR", "paddinglr", 1, 42, "<paddinglr>42</paddinglr>"},
             {86, "padding", "padding", 0, 42, "<padding>42</padding>"},
             {87, "splitPadding", "splitpadding", false, true, "<splitpadding>1</splitpadding>"},
             {88, "paddingSplitValues", "paddingsplitvalues", QStringList(),
              QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")},
              "<paddingsplitvalues>a</paddingsplitvalues><paddingsplitvalues></"
              "paddingsplitvalues><paddingsplitvalues>b</paddingsplitvalues>"},
             {89, "firstFrame", "firstframe", false, true, "<firstframe>1</firstframe>"},
             {90, "zIndex", "zindex", -10000, 42, "<zindex>42</zindex>"},
             {91, "permeable", "permeable", false, true, "<permeable>1</permeable>"},
             {92, "hotspotProxy", "hotspotproxy", QString(), QStringLiteral("hotspotProxy text"),
              "<hotspotproxy>hotspotProxy text</hotspotproxy>"},
             {93, "handCursor", "handcursor", false, true, "<handcursor>1</handcursor>"},
             {94, "unloadOnHide", "unloadonhide", true, false, "<unloadonhide>0</unloadonhide>"},
             {95, "mask", "mask", false, true, "<mask>1</mask>"},
             {96, "url", "url", QString(), QStringLiteral("url text"), "<url>url text</url>"},
             {97, "externalEnlarge", "externalenlarge", false, true, "<externalenlarge>1</externalenlarge>"},
             {98, "externalClip", "externalclip", false, true, "<externalclip>1</externalclip>"},
             {99, "externalScrollbars", "externalscrollbars", false, true,
              "<externalscrollbars>1</externalscrollbars>"},
             {100, "externalAlignment", "externalalignment", 0, 42, "<externalalignment>42</externalalignment>"},
             {101, "normalCloneId", "normalcloneid", QString(), QStringLiteral("normalCloneId text"),
              "<normalcloneid>normalCloneId text</normalcloneid>"},
             {102, "activeCloneId", "activecloneid", QString(), QStringLiteral("activeCloneId text"),
              "<activecloneid>activeCloneId text</activecloneid>"},
             {103, "mapMarkerCloneId", "mapmarkercloneid", QString(), QStringLiteral("mapMarkerCloneId text"),
              "<mapmarkercloneid>mapMarkerCloneId text</mapmarkercloneid>"},
             {104, "nodeId", "nodeid", QString(), QStringLiteral("nodeId text"), "<nodeid>nodeId text</nodeid>"},
             {105, "notInHTML5", "notinhtml5", false, true, "<notinhtml5>1</notinhtml5>"},
             {106, "cssClasses", "cssclasses", QString(), QStringLiteral("cssClasses text"),
              "<cssclasses>cssClasses text</cssclasses>"},
             {107, "cssStyles", "cssstyles", QString(), QStringLiteral("cssStyles text"),
              "<cssstyles>cssStyles text</cssstyles>"},
             {108, "cssStylesInner", "cssstylesinner", QString(), QStringLiteral("cssStylesInner text"),
              "<cssstylesinner>cssStylesInner text</cssstylesinner>"},
             {109, "keyCode", "keycode", -1, 42, "<keycode>42</keycode>"},
             {110, "keyText", "keytext", QString(), QStringLiteral("keyText text"), "<keytext>keyText text</keytext>"},
             {111, "noTranslation", "notranslation", false, true, "<notranslation>1</notranslation>"},
             {112, "tabIndex", "tabindex", -1, 42, "<tabindex>42</tabindex>"},
             {113, "ariaLabel", "arialabel", QString(), QStringLiteral("ariaLabel text"),
              "<arialabel>ariaLabel text</arialabel>"},
             {114, "ariaDescription", "ariadescription", QString(), QStringLiteral("ariaDescription text"),
              "<ariadescription>ariaDescription text</ariadescription>"},
             {115, "ariaDetails", "ariadetails", QString(), QStringLiteral("ariaDetails text"),
              "<ariadetails>ariaDetails text</ariadetails>"},
             {116, "ariaRole", "ariarole", QString(), QStringLiteral("ariaRole text"),
              "<ariarole>ariaRole text</ariarole>"},
             {117, "ariaHidden", "ariahidden", false, true, "<ariahidden>1</ariahidden>"},
             {118, "notes", "notes", QString(), QStringLiteral("notes text"), "<notes>notes text</notes>"},
             {119, "timeout", "timeout", 5000, 42, "<timeout>42</timeout>"},
             {120, "fileOrUrl", "fileorurl", QString(), QStringLiteral("fileOrUrl text"),
              "<fileorurl>fileOrUrl text</fileorurl>"},
             {121, "videoId", "videoid", QString(), QStringLiteral("videoId text"), "<videoid>videoId text</videoid>"},
             {122, "posterFile", "posterfile", QString(), QStringLiteral("posterFile text"),
              "<posterfile>posterFile text</posterfile>"},
             {123, "autoplay", "autoplay", true, false, "<autoplay>0</autoplay>"},
             {124, "videoControls", "videoControls", false, true, "<videoControls>1</videoControls>"},
             {125, "loop", "loop", false, true, "<loop>1</loop>"},
             {126, "muted", "muted", false, true, "<muted>1</muted>"},
             {127, "downloadProgressColor", "downloadprogresscolor", QColor(0, 0, 0), QColor(255, 0, 0, 128),
              "<downloadprogresscolor>#ff0000,128</downloadprogresscolor>"},
             {128, "playbackProgressColor", "playbackprogresscolor", QColor(15, 15, 15), QColor(255, 0, 0, 128),
              "<playbackprogresscolor>#ff0000,128</playbackprogresscolor>"},
             {129, "playheadEnabled", "playheadenabled", true, false, "<playheadenabled>0</playheadenabled>"},
             {130, "playheadColor", "playheadcolor", QColor(0, 0, 0), QColor(255, 0, 0, 128),
              "<playheadcolor>#ff0000,128</playheadcolor>"},
             {131, "playheadSize", "playheadsize", 0, 42, "<playheadsize>42</playheadsize>"},
             {132, "mediaElement", "mediaelement", QString(), QStringLiteral("mediaElement text"),
              "<mediaelement>mediaElement text</mediaelement>"},
             {133, "pdfFile", "pdffile", QString(), QStringLiteral("pdfFile text"), "<pdffile>pdfFile text</pdffile>"},
             {134, "pdfToolbar", "pdftoolbar", true, false, "<pdftoolbar>0</pdftoolbar>"},
             {135, "pdfSidebar", "pdfsidebar", true, false, "<pdfsidebar>0</pdfsidebar>"},
             {136, "pdfTextSearch", "pdftextsearch", true, false, "<pdftextsearch>0</pdftextsearch>"},
             {137, "pdfAllowFullscreen", "pdfallowfullscreen", true, false,
              "<pdfallowfullscreen>0</pdfallowfullscreen>"},
             {138, "pdfAllowPrinting", "pdfallowprinting", true, false, "<pdfallowprinting>0</pdfallowprinting>"},
             {139, "pdfAllowDownload", "pdfallowdownload", false, true, "<pdfallowdownload>1</pdfallowdownload>"},
             {140, "pdfTools", "pdftools", true, false, "<pdftools>0</pdftools>"},
             {141, "pdfEnableLinks", "pdfenablelinks", true, false, "<pdfenablelinks>0</pdfenablelinks>"},
             {142, "pdfStartPage", "pdfstartpage", 1, 42, "<pdfstartpage>42</pdfstartpage>"},
             {143, "lottieFile", "lottiefile", QString(), QStringLiteral("lottieFile text"),
              "<lottiefile>lottieFile text</lottiefile>"},
             {144, "lottieSourceFile", "lottiesourcefile", QString(), QStringLiteral("lottieSourceFile text"),
              "<lottiesourcefile>lottieSourceFile text</lottiesourcefile>"},
             {145, "lottieAutoPlay", "lottieautoplay", true, false, "<lottieautoplay>0</lottieautoplay>"},
             {146, "lottieLoop", "lottieloop", 1, 42, "<lottieloop>42</lottieloop>"},
             {147, "lottieBackground", "lottiebackground", QColor(0, 0, 0, 0), QColor(255, 0, 0, 128),
              "<lottiebackground>#ff0000,128</lottiebackground>"},
             {148, "lottieBackwards", "lottiebackwards", false, true, "<lottiebackwards>1</lottiebackwards>"},
             {149, "lottieSpeed", "lottiespeed", 1.0, 0.25, "<lottiespeed>0.25</lottiespeed>"},
             {150, "lottieAlignment", "lottiealignment", 0, 42, "<lottiealignment>42</lottiealignment>"},
             {151, "code", "code", QString(), QStringLiteral("code text"), "<code>code text</code>"},
             {152, "codeFile", "codefile", QString(), QStringLiteral("codeFile text"),
              "<codefile>codeFile text</codefile>"},
             {153, "codeFromFile", "codefromfile", false, true, "<codefromfile>1</codefromfile>"},
             {154, "codeProps", "codeprops", QVariantMap(),
              QVariantMap{{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}},
              "<codeprops><value id=\"a\">1</value><value id=\"b\">2</value></codeprops>"},
             {155, "codePropsTypes", "codepropstypes", QVariantMap(),
              QVariantMap{{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}},
              "<codepropstypes><value id=\"a\">1</value><value id=\"b\">2</value></codepropstypes>"},
             {156, "codePropsDefaults", "codepropsdefaults", QVariantMap(),
              QVariantMap{{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}},
              "<codepropsdefaults><value id=\"a\">1</value><value id=\"b\">2</value></codepropsdefaults>"},
             {157, "guiHide", "guihide", false, true, "<guihide>1</guihide>"},
             {158, "guiTreeClose", "guitreeclose", false, true, "<guitreeclose>1</guitreeclose>"},
             {159, "guiLock", "guilock", false, true, "<guilock>1</guilock>"},
             {160, "highlightColor", "highlightcolor", QColor(), QColor(255, 0, 0, 128),
              "<highlightcolor>#ff0000,128</highlightcolor>"},
         }},
    };
    return classes;
}

// Joins the XML of the direct children, descendants included, and leaves out the tag of the node
// itself, so the expected strings need no wrapper. A node without children gives an empty string.
QString serialisedChildren(const QDomNode &node)
{
    QString text;
    // The stream appends straight to the string, so the text is complete at the return without a
    // flush.
    QTextStream stream(&text);
    // Visits nodes of any kind and not just elements, so stray text or a comment among the
    // children would show up in a comparison too. An indent of -1 makes save() add no line breaks
    // or spaces, which lets the tests compare against one unbroken string.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        child.save(stream, -1);
    return text;
}

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot whose
// name ends in _data is not a test itself: it runs before the function of the same name and
// supplies its rows, and that function is then called once per row. No setup or cleanup slots are
// needed, since the class has no member data.
class tst_SkinConfigProperties : public QObject
{
    Q_OBJECT

private slots:
    // The part before _data has to match the test function exactly. Renaming only one of the pair
    // leaves the test without rows, and its QFETCH calls then fail.
    void properties_data();
    void properties();
    void everyPropertyListed_data();
    void everyPropertyListed();
    void legacyAndMixedCaseKeys_data();
    void legacyAndMixedCaseKeys();
    // This test and the next have no _data slot, so they run once with their input written in the
    // body.
    void mapsAreSeparateElements();
    void positionSetterTakesDouble();
};

// Flattens the nested table into one test row per property, so a failure names the exact property
// and the others are still checked.
void tst_SkinConfigProperties::properties_data()
{
    // The column order must follow the order of the << chain below, and each column type must be
    // the one that properties() gives to QFETCH.
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("key");
    // The column type is QVariant itself, so one column can carry integers, floats, colours, lists
    // and maps with their own types intact.
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("stored");

    for (const SkinClass &skinClass : skinClasses()) {
        for (const PropertyRow &row : skinClass.properties) {
            // The class name is part of the row tag because property names repeat between classes:
            // width belongs to both HlxConfigSkin and HlxConfigSkinElement. The name is wrapped in
            // a QByteArray on purpose, as a bare const char pointer would be stored as a QString
            // and not match the column type.
            QTest::addRow("%s::%s", skinClass.name, row.name)
                << QString::fromLatin1(skinClass.name) << row.index << QByteArray(row.name)
                << QString::fromLatin1(row.key) << row.defaultValue << row.written << QString::fromUtf8(row.stored);
        }
    }
}

// Reads the default from an empty element, writes one value and checks the exact XML.
void tst_SkinConfigProperties::properties()
{
    // The names given to QFETCH are both the local variables and the column names looked up at run
    // time, so a misspelt one is found only when the test runs.
    QFETCH(QString, className);
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QString, key);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, written);
    QFETCH(QString, stored);

    QDomDocument document;
    // The tag name of the parent plays no part in the comparisons, because only its children are
    // serialised.
    QDomElement element = document.createElement(QStringLiteral("node"));
    document.appendChild(element);
    // The result is used without comparing it to cend(), which holds because properties_data()
    // takes its class names from this same table.
    const auto skinClass = std::find_if(skinClasses().cbegin(), skinClasses().cend(),
                                        [&](const SkinClass &c) { return className == QLatin1String(c.name); });
    // The node works on the data behind element, so later changes made through the node are
    // visible in element without fetching it again.
    const std::unique_ptr<WzConfigNode> node = skinClass->make(element);
    // A deep copy taken after construction, so that children the constructor may add count as the
    // starting state and not as a result of the write. Plain assignment would only give a second
    // handle to the same XML node, and the comparison after reading could then never fail.
    const QDomElement clean = element.cloneNode(true).toElement();

    const QMetaObject *meta = node->metaObject();
    // Searches inherited properties as well and returns an index counted over the whole class
    // hierarchy, or -1 when the name is unknown.
    const int propertyIndex = meta->indexOfProperty(name);
    // QVERIFY leaves the function on failure, so the lines below never look up a property at index
    // -1.
    QVERIFY(propertyIndex >= 0);
    // Checked apart from the value because QVariant compares numbers across types: an int 0 equals
    // a float 0, so the value comparison alone would not notice a property that changed from float
    // to int.
    QCOMPARE(meta->property(propertyIndex).metaType(), defaultValue.metaType());
    // Subtracting the offset turns the hierarchy-wide index into one within the class. For x in
    // HlxConfigSkinElement the result must be 1, right after id at 0, however many properties the
    // base classes declare.
    if (index >= 0)
        QCOMPARE(propertyIndex - meta->propertyOffset(), index);

    // No child element for this key has been written by the test yet, so the getter has to supply
    // the default itself.
    QCOMPARE(node->property(name), defaultValue);
    // Reading must leave the XML alone. A getter that stored its default on first use would pass
    // the check above and fail here.
    QCOMPARE(serialisedChildren(element), serialisedChildren(clean));

    // setProperty() returns false when the value cannot be converted to the property's type, so a
    // rejected write stops the test here and is not mistaken for a wrong result below.
    QVERIFY(node->setProperty(name, written));
    // Takes the starting text out of the current one so that just the addition is left. For width
    // in HlxConfigSkin, writing 800 must leave exactly the width element holding 800. Starting
    // children that the write changed would no longer match as a block and would stay in the
    // result, so side effects on them show up as well.
    QCOMPARE(serialisedChildren(element).remove(serialisedChildren(clean)), stored);
    // New elements belong at the end of the parent. For a list this looks at the element of the
    // last entry, which has the same key as the others.
    QCOMPARE(element.lastChildElement().tagName(), key);
    // Reads back through the getter, which closes the round trip: the stored text must turn into
    // the same value again, for example #ff0000,128 into a red with alpha 128.
    QCOMPARE(node->property(name), written);
}

// One row per class, so a class with a missing property does not hide the result of the next one.
void tst_SkinConfigProperties::everyPropertyListed_data()
{
    QTest::addColumn<QString>("className");
    for (const SkinClass &skinClass : skinClasses())
        QTest::newRow(skinClass.name) << QString::fromLatin1(skinClass.name);
}

// A property declared but missing from the table above would go untested.
void tst_SkinConfigProperties::everyPropertyListed()
{
    QFETCH(QString, className);

    // As in properties(), the name comes from the table itself, so the search finds an entry.
    const auto skinClass = std::find_if(skinClasses().cbegin(), skinClasses().cend(),
                                        [&](const SkinClass &c) { return className == QLatin1String(c.name); });
    QDomDocument document;
    // The element is never attached to the document, which is enough here: the node is needed for
    // its meta-object, and no value is read or written.
    const std::unique_ptr<WzConfigNode> node = skinClass->make(document.createElement(QStringLiteral("node")));
    const QMetaObject *meta = node->metaObject();
    QStringList declared;
    // Starting at propertyOffset() skips what the base classes declare, such as objectName from
    // QObject. These properties have no rows, and including them would make the lists differ for
    // every class.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        declared << QString::fromLatin1(meta->property(i).name());
    QStringList listed;
    for (const PropertyRow &row : skinClass->properties)
        listed << QString::fromLatin1(row.name);
    // Compares content and order, so a missing row, a surplus row, a misspelt name and two swapped
    // rows all fail. This also fixes the order for the classes whose rows carry -1 as index.
    QCOMPARE(declared, listed);
}

// Holds fragments of existing XML and the value that one property of HlxConfigSkinElement must
// read from them. The table tests start from an empty element, so keys that look alike and special
// words in the text are covered here.
void tst_SkinConfigProperties::legacyAndMixedCaseKeys_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    // Keys are case-sensitive. The lower-case element is ignored, and videoControls keeps its
    // default of false although the text says 1.
    QTest::newRow("lower-case videocontrols is another key")
        << "<videocontrols>1</videocontrols>" << QByteArray("videoControls") << QVariant(false);
    QTest::newRow("videoControls") << "<videoControls>1</videoControls>" << QByteArray("videoControls")
                                   << QVariant(true);
    // innerWidth reads the key innerwidthv7, so the 300 stored under innerwidth must not reach it
    // and the default 0.0f remains. The row after this one reads the same XML through
    // innerWidthLegacy and gets the 300.
    QTest::newRow("legacy inner width is not the real one")
        << "<innerwidth>300</innerwidth>" << QByteArray("innerWidth") << QVariant(0.0f);
    QTest::newRow("legacy inner width") << "<innerwidth>300</innerwidth>" << QByteArray("innerWidthLegacy")
                                        << QVariant(300);
    // The counterpart for the current key: innerheightv7 feeds innerHeight and keeps its fraction,
    // which the integer property innerHeightLegacy could not hold.
    QTest::newRow("real inner height") << "<innerheightv7>2.5</innerheightv7>" << QByteArray("innerHeight")
                                       << QVariant(2.5f);
    // A present element that is not a number reads as 0, which is different from a missing
    // element, where zIndex falls back to -10000.
    QTest::newRow("z-index auto") << "<zindex>auto</zindex>" << QByteArray("zIndex") << QVariant(0);
    // The word none reads as an invalid QColor, the same value as for a missing element, and not
    // as black.
    QTest::newRow("highlight none") << "<highlightcolor>none</highlightcolor>" << QByteArray("highlightColor")
                                    << QVariant(QColor());
    // The entries of a list need not be neighbours. The id element between the two is skipped, and
    // the order of the document is kept.
    QTest::newRow("cloner titles") << "<clonertitles>a</clonertitles><id>x</id><clonertitles>b</clonertitles>"
                                   << QByteArray("clonerTableContent")
                                   << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    // The property name and the key differ here, so a lookup by the lower-cased property name
    // would find nothing.
    QTest::newRow("image is the normal image")
        << "<image>a.png</image>" << QByteArray("imageNormal") << QVariant(QStringLiteral("a.png"));
}

void tst_SkinConfigProperties::legacyAndMixedCaseKeys()
{
    QFETCH(QString, children);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    QDomDocument document;
    // The fragment is wrapped in a root element because XML allows only one, and the cloner titles
    // row has three elements side by side. A typo in a row makes the parsing fail here and not in
    // the comparison.
    QVERIFY(document.setContent(QStringLiteral("<element>%1</element>").arg(children)));
    HlxConfigSkinElement element(document.documentElement());
    QCOMPARE(element.property(name), value);
}

// codeProps, codePropsTypes and codePropsDefaults have the same inner layout of value elements
// with an id. Writing one must not change another, and reading one must not pick up the value
// elements of its neighbours.
void tst_SkinConfigProperties::mapsAreSeparateElements()
{
    QDomDocument document;
    // Both maps use the id a on purpose, with an unrelated element between them, so a search for
    // value elements that ignored the parent would mix the two up.
    QVERIFY(document.setContent(
        QStringLiteral("<element><codeprops><value id=\"a\">1</value></codeprops><id>x</id>"
                       "<codepropstypes><value id=\"a\">number</value></codepropstypes></element>")));
    HlxConfigSkinElement element(document.documentElement());

    // The setter replaces the whole map and does not merge: the old entry a disappears, and only b
    // is left. The old codeprops element goes away and the new one is added at the end, so it
    // moves from the first place to the last, while id and codepropstypes keep their order.
    element.setCodeProps({{QStringLiteral("b"), QStringLiteral("2")}});
    QCOMPARE(serialisedChildren(document.documentElement()),
             QStringLiteral("<id>x</id><codepropstypes><value id=\"a\">number</value></codepropstypes>"
                            "<codeprops><value id=\"b\">2</value></codeprops>"));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // the comma between key and value would otherwise split the macro argument.
    QCOMPARE(element.codePropsTypes(), (QVariantMap{{QStringLiteral("a"), QStringLiteral("number")}}));
    // A map without an element of its own reads as empty and does not fall back to codeprops,
    // which has an entry at this point.
    QVERIFY(element.codePropsDefaults().isEmpty());
}

// Calls the setters directly because setProperty() would first convert the value to the property's
// own type, which is float for x and y, and lose the digits this test is about.
void tst_SkinConfigProperties::positionSetterTakesDouble()
{
    QDomDocument document;
    // The element has to be attached, since documentElement() on the next line returns a null
    // element for an empty document.
    document.appendChild(document.createElement(QStringLiteral("element")));
    HlxConfigSkinElement element(document.documentElement());

    // 0.3000005 is written as 0.300001 from a double, but as 0.3 after a float round trip.
    element.setX(0.3000005);
    // Numbers are stored with six significant digits, so 1234567 becomes 1.23457, and the value
    // moves to exponent form because it has seven digits before the decimal point. The sign is
    // kept.
    element.setY(-1234567.0);
    // Checks the text and not the getters, because a float read back could not show whether the
    // extra digits had reached the XML. The elements appear in the order of the setter calls.
    QCOMPARE(serialisedChildren(document.documentElement()), QStringLiteral("<x>0.300001</x><y>-1.23457e+06</y>"));
}

// Starts the tests with a QCoreApplication, so no display is needed; QColor works without a GUI
// application. The moc output is included after this because the class with Q_OBJECT is defined in
// a source file and not in a header, and its generated code needs the full class definition above
// it.
QTEST_GUILESS_MAIN(tst_SkinConfigProperties)
#include "tst_skinconfigproperties.moc"
