// libFuzzer target: the lines of the input are the numbers of a small skin (positions, sizes,
// angles, scales, opacities, times, modifier and action values of several element kinds), read
// as a received skin file gives them. The generated script must hold no number script cannot
// read ("nan", "inf"), and no conversion of such a number may overflow.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

// Every "%N" is a number the input gives; more numbers than lines repeat the lines.
const char SkinTemplate[] = R"xml(<skin><width>%1</width><height>%2</height><elements>
<element><type>container</type><id>box</id><x>%3</x><y>%4</y><width>%5</width><height>%6</height>
 <angle>%7</angle><scalex>%8</scalex><scaley>%9</scaley><alpha>%10</alpha>
 <modifier><type>movex</type><source>tilt</source><factor>%11</factor><offset>%12</offset></modifier>
 <action><type>toggleposition</type><actionvalue>%13</actionvalue><actionvalue2>%14</actionvalue2></action>
 <element><type>text</type><id>label</id><anchor>4</anchor><xunit>percent</xunit><x>%15</x><wunit>percent</wunit>
  <width>%16</width><height>%17</height><fontsize>%18</fontsize><borderradius>%19</borderradius></element>
</element>
<element><type>cloner</type><id>list</id><width>%20</width><height>%21</height><clonertransitiontime>%22</clonertransitiontime>
 <clonerrepeat>%23</clonerrepeat></element>
<element><type>scrollarea</type><id>area</id><width>%24</width><height>%25</height><innerwidthv7>%26</innerwidthv7>
 <innerheightv7>%27</innerheightv7></element>
<element><type>lottie</type><id>anim</id><lottiespeed>%28</lottiespeed><width>%29</width><height>%30</height></element>
<element><type>external</type><id>ext</id><x>%31</x><y>%32</y><distortdistance>%33</distortdistance></element>
<element><type>rectangle</type><id>rect</id><x>%34</x><y>%35</y><width>%36</width><height>%37</height></element>
</elements></skin>)xml";
constexpr int NumberCount = 37;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "fuzz_skinscriptnumbers";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
        fillSkinVocabulary();
        return true;
    }();
    Q_UNUSED(ready);
    const QStringList numbers = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                                    .toHtmlEscaped()
                                    .split(QLatin1Char('\n'));
    QString xml = QString::fromLatin1(SkinTemplate);
    // From the highest mark down, so that "%1" does not eat the start of "%12".
    for (int n = NumberCount; n >= 1; --n)
        xml.replace(QLatin1Char('%') + QString::number(n), numbers.at((n - 1) % numbers.size()));

    const SkinSPtr skin = Skin::create();
    if (skin->readXml(xml.toUtf8(), nullptr) != 0)
        return 0;
    JavaScriptSkin generator(skin, QStringLiteral("images"), false);
    generator.collectTemplates();
    const QString script = generator.generate().join(QLatin1Char('\n'));
    static const QRegularExpression notANumber(QStringLiteral("\\b(nan|inf|infinity)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (notANumber.match(script).hasMatch())
        abort();
    return 0;
}
