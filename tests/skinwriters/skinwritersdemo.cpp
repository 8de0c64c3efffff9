// Writes a small skin's player output (skin.js and its files) into the folder given as
// the first argument, for the browser test of the element writers.
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/wzskinimage.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"
#include "support/skindemo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// A single colour compresses to a tiny PNG, the opposite case to noise().
QImage filled(QColor colour, int size = 8)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Noise does not compress: its PNG is well above the embedding limit.
QImage noise(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run. The masks leave 18 random bits per pixel,
    // so 100 x 100 pixels carry about 22,500 bytes that no compression can remove; red and blue
    // stay in 0x80 to 0xbf, green in 0xc0 to 0xff.
    QRandomGenerator random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, 0xff000000 | (random.generate() & 0x3f3f3f) | 0x80c080);
    return image;
}

// The padding goes into an XML comment, so it changes the length of the file but not the picture.
QByteArray circleSvg(const QString &fill, int padding)
{
    QByteArray svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                       "<circle cx=\"50\" cy=\"50\" r=\"45\" fill=\"%1\"/>")
            .arg(fill)
            .toUtf8();
    if (padding > 0)
        svg += "<!--" + QByteArray(padding, 'x') + "-->";
    return svg + "</svg>";
}

} // namespace

// The callback fills the skin it is given. Parents are created before their children, because
// add() takes the parent element as its last argument.
int main(int argc, char **argv)
{
    return runSkinDemo(argc, argv, [](const SkinSPtr &skin, const QString &folder) {
        auto panel = add<SkinElementRectangle>(skin, QStringLiteral("panel"), {20, 20, 200, 100});
        panel->backgroundColor = QColor(40, 60, 200);
        panel->setBorderWidth(2);
        panel->borderColor = QColor(255, 255, 255, 128);
        panel->borderRadius = 8;

        auto title = add<SkinElementText>(skin, QStringLiteral("title"), {10, 10, 180, 30}, panel);
        title->setText(QStringLiteral("Hello <b>skin</b>"));
        title->textColor = Qt::white;
        title->backgroundEnabled = false;
        title->setBorderWidth(0);
        title->defaultFont = false;
        title->fontSize = 18;

        auto logo = add<SkinElementImage>(skin, QStringLiteral("logo"), {300, 20, 64, 64});
        logo->images = {WzSkinImageSPtr::create()};
        logo->images[0]->setImage(filled(Qt::red));

        // Same kind of element as the logo, but with an image above the embedding limit, so both
        // ways of writing an image are covered.
        auto photo = add<SkinElementImage>(skin, QStringLiteral("photo"), {300, 100, 100, 100});
        photo->images = {WzSkinImageSPtr::create()};
        photo->images[0]->setImage(noise(100));

        auto button = add<SkinElementButton>(skin, QStringLiteral("btn"), {420, 20, 60, 40});
        // Only the first two of the three images get a picture; the third stays empty.
        button->images = {WzSkinImageSPtr::create(), WzSkinImageSPtr::create(), WzSkinImageSPtr::create()};
        button->images[0]->setImage(filled(Qt::green));
        button->images[1]->setImage(filled(Qt::yellow));

        auto vector = add<SkinElementSvg>(skin, QStringLiteral("vec"), {500, 20, 80, 80});
        vector->normalData = circleSvg(QStringLiteral("orange"), 0);
        auto bigVector = add<SkinElementSvg>(skin, QStringLiteral("bigsvg"), {600, 20, 80, 80});
        // With 12000 characters of padding in each state, this covers long SVG data, where "vec"
        // covers short data.
        bigVector->normalData = circleSvg(QStringLiteral("purple"), 12000);
        bigVector->overData = circleSvg(QStringLiteral("cyan"), 12000);

        auto external = add<SkinElementExternal>(skin, QStringLiteral("ext"), {20, 200, 100, 100});
        external->setUrl(QStringLiteral("pics/ext.png"));
        external->externalScaling = 5; // fill
        external->externalEnlarge = false;
        external->backgroundEnabled = false;
        external->setBorderWidth(0);
        // QImage::save() does not create folders, so this has to come first. The file lands where
        // the relative address set above points, seen from the output folder.
        QDir().mkpath(folder + QStringLiteral("/pics"));
        filled(Qt::magenta, 16).save(folder + QStringLiteral("/pics/ext.png"));

        auto code = add<SkinElementCode>(skin, QStringLiteral("code1"), {0, 0, 10, 10});
        // Copies the property into a global variable, where a script in the page can read it:
        // window.codeAnswer becomes 42 if the properties arrive.
        code->code = QStringLiteral("/*! demo */\nwindow.codeAnswer = el.wzproperties.answer");
        code->codeProps = {{QStringLiteral("answer"), 42}};
        // The key has to match the one in codeProps, since the type is stored apart from the
        // value.
        code->codePropsTypes = {{QStringLiteral("answer"), QStringLiteral("spinbox")}};

        auto corner = add<SkinElementContainer>(skin, QStringLiteral("corner"), {10, 10, 50, 50});
        corner->setAnchor(8);
        // Set again after the anchor, so the final offsets are 10 and 10 whatever the change of
        // anchor does to them.
        corner->setX(10);
        corner->setY(10);
        // Covers the whole 50 x 50 container, so the place where the anchor puts it can be seen.
        auto cornerFill = add<SkinElementRectangle>(skin, QStringLiteral("cornerfill"), {0, 0, 50, 50}, corner);
        cornerFill->backgroundColor = QColor(0, 160, 0);
        cornerFill->setBorderWidth(0);
    });
}
