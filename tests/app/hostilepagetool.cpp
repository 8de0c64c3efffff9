// The helper of the browser test of received texts in the published page:
//   rtv_hostile_page project <folder> <texts.json>
//     writes a project into the folder whose every text a stranger writes holds one of the given
//     texts: each hotspot's text fields one text of "hotspots", the user data's text fields the
//     texts of "userdata" in turn; and a skin beside it ("hostile.wzsk") of a text element per text
//     of "skin", one showing every user data field through its placeholder, one the title through
//     a script expression, and a hotspot template whose text shows every hotspot field through its
//     placeholder. The fields are those the document's nodes declare, each given a text unless the
//     table below says what else it must hold; a field that may hold text and has no row ends the
//     program (exit 3), naming it. It writes the translation templates of the project and the skin
//     and prints "PROJECT <path>" and "SKIN <path>".
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjecthotspots.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementtext.h"
#include "support/exportfixture.h"
#include "support/skindemo.h"
#include "translations/wztranslationsgenerator.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QTextStream>

#include <functional>

namespace {

const QString TemplateId = QStringLiteral("ht_hostile");

// What a text field holds when it must hold something other than a received text for the project
// to export at all; every other text field gets a received text.
const QHash<QString, QString> &fixedFields()
{
    static const QHash<QString, QString> fields{
        // the hotspot template that shows the hotspot: the skin's own
        {QStringLiteral("RtvConfigObjectHotspotItem.skinId"), TemplateId},
        // a file of the project's folder, which the export copies
        {QStringLiteral("RtvConfigObjectHotspotItem.customImage"), QString()},
    };
    return fields;
}

// Types of fields that hold no text.
bool holdsNoText(int type)
{
    return type == QMetaType::Int || type == QMetaType::Bool || type == QMetaType::Double || type == QMetaType::Float
           || type == QMetaType::QColor;
}

// Gives each text field the node's class declares the text for it (or its fixed value); the
// fields without a way to fill them are added to unfilled.
void fillTextFields(QObject *node, const std::function<QString()> &text, QStringList &unfilled)
{
    const QMetaObject *meta = node->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name =
            QString::fromLatin1(meta->className()) + QLatin1Char('.') + QString::fromLatin1(property.name());
        if (const auto fixed = fixedFields().constFind(name); fixed != fixedFields().cend())
            property.write(node, *fixed);
        else if (property.metaType().id() == QMetaType::QString)
            property.write(node, text());
        else if (!holdsNoText(property.metaType().id()) && !property.isEnumType())
            unfilled << name;
    }
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

// The skin: a text element per text, the user data and the title shown by the page, and a hotspot
// template showing the hotspot's fields.
QString writeSkin(const QString &folder, const QStringList &texts)
{
    const SkinSPtr skin = Skin::create();
    skin->setLanguage(QStringLiteral("en"));
    const auto text = [&skin](const QString &id, const QString &content, QRect box, const SkinElementSPtr &parent) {
        auto element = add<SkinElementText>(skin, id, box, parent);
        element->setText(content);
        element->textColor = Qt::black;
    };
    for (int i = 0; i < texts.size(); ++i)
        text(QStringLiteral("received%1").arg(i), texts.at(i), {10 + 190 * (i % 4), 330 + 22 * (i / 4), 180, 20}, {});
    text(QStringLiteral("userdata"), QStringLiteral("$(ut) $(ud) $(ua) $(ue) $(uc) $(us) $(ui) $(uo)"),
         {10, 556, 600, 20}, {});
    text(QStringLiteral("scripted"), QStringLiteral("javascript:player.userdata.title"), {10, 578, 600, 20}, {});
    auto hotspot = add<SkinElementHotspot>(skin, TemplateId, {0, 0, 0, 0});
    text(QStringLiteral("hotspottext"), QStringLiteral("$(hs) $(hd) $(hu) $(ht) $(hid)"), {-20, -20, 40, 40}, hotspot);
    const QString path = QDir(folder).filePath(QStringLiteral("hostile.wzsk"));
    return skin->save(path, true) == 0 ? path : QString();
}

class Generator : public WzTranslationsGenerator
{
public:
    QString written;

protected:
    void showMessage(MessageKind, const QString &title, const QString &text) override
    {
        QTextStream(stderr) << title << ": " << text << '\n';
    }
    void showTemplateCreated(const QString &path) override { written = path; }
};

// The XML of the node as the project file holds it.
QString xmlOf(const WzConfigNode *node)
{
    QString xml;
    QTextStream stream(&xml);
    node->node().save(stream, -1);
    return xml;
}

int writeProject(const QString &folder, const QJsonObject &texts)
{
    const QString skinPath = writeSkin(folder, strings(texts.value(QLatin1String("skin"))));
    if (skinPath.isEmpty())
        return 1;
    const QString output =
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                       "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                       "<skinfile>%1</skinfile><html><filename>out/index.html</filename></html></htmlcss>")
            .arg(skinPath.toHtmlEscaped());
    const QString settings = QStringLiteral("<projectsettings><language>en</language></projectsettings>");
    // The nodes are filled in a first project, through the fields their classes declare; the
    // project file is then written with them, as a received one would hold them.
    const ExportFixture::Project draft = ExportFixture::make(folder, 2, 1, QSize(640, 480), output, settings);
    RtvConfigObject *config = draft.project->config();
    QStringList unfilled;
    const QStringList userdata = strings(texts.value(QLatin1String("userdata")));
    int next = 0;
    fillTextFields(
        config->userdata(), [&] { return userdata.value(next++ % std::max<qsizetype>(1, userdata.size())); }, unfilled);
    const QStringList hotspots = strings(texts.value(QLatin1String("hotspots")));
    for (int i = 0; i < hotspots.size(); ++i) {
        RtvConfigObjectHotspotItem *item = config->hotspots()->addHotspot();
        fillTextFields(
            item, [&] { return hotspots.at(i); }, unfilled);
        // every id its own: ids key the page's tables
        item->setId(hotspots.at(i) + QStringLiteral(" #%1").arg(i));
        item->setItemType(1);
        RtvConfigObjectHotspotPointItem *point = item->addPointItem();
        point->setXPos(40 + 70 * (i % 8));
        point->setYPos(40 + 45 * (i / 8));
    }
    unfilled.removeDuplicates();
    if (!unfilled.isEmpty()) {
        QTextStream(stderr) << "text fields without a generator: " << unfilled.join(QStringLiteral(", ")) << '\n';
        return 3;
    }
    const ExportFixture::Project fixture = ExportFixture::make(
        folder, 2, 1, QSize(640, 480), output, settings + xmlOf(config->userdata()) + xmlOf(config->hotspots()));
    if (fixture.project->config()->hotspots()->hotspots().size() != hotspots.size())
        return 1;

    const SkinSPtr skin = Skin::create();
    if (skin->load(skinPath, false) != 0)
        return 1;
    Generator projectTemplate;
    projectTemplate.createProjectTemplate(fixture.project);
    Generator skinTemplate;
    skinTemplate.createSkinTemplate(skin);
    if (projectTemplate.written.isEmpty() || skinTemplate.written.isEmpty())
        return 1;
    QTextStream(stdout) << "PROJECT " << projectTemplate.written << "\nSKIN " << skinTemplate.written << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("project")) {
        QFile file(args.at(2));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QStringList warnings;
        setUpProjectTables(&warnings);
        return writeProject(args.at(1), QJsonDocument::fromJson(file.readAll()).object());
    }
    QTextStream(stderr) << "usage: rtv_hostile_page project <folder> <texts.json>\n";
    return 2;
}
