// Random received projects whose texts say what strangers have made texts say
// (tests/fixtures/hostile-text): every text of the project document as the program writes it, and
// of a translation table beside it, takes a vector in one of the kept runs. The window opens the
// project with every dock and every panel, for every element and output, and a tool tip is asked of
// every widget; nothing a vector names is opened (a pipe stands where it names a file, and sees
// every opening).
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/dockwidgetproperties.h"
#include "image/wzprogress.h"
#include "mainwindowfixture.h"
#include "project/wzobjectelement.h"
#include "project/wzobjectproject.h"
#include "support/hostileprojects.h"
#include "support/hostiletext.h"
#include "support/seedrows.h"

#include <QDomDocument>
#include <QPointer>
#include <QRandomGenerator>

namespace {

// Every text of the document that holds no element: the places a received project puts a text.
QList<QDomElement> textPlaces(const QDomElement &element)
{
    QList<QDomElement> places;
    if (element.firstChildElement().isNull())
        return {element};
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        places += textPlaces(child);
    return places;
}

// A received project with something in each kind of text field: user data and its custom
// properties, a hotspot's and its custom property's, an output, as the program writes them.
QString writeReceivedProject(const QString &folder)
{
    Hostile::Project received(folder);
    received.hotspots << Hostile::pointHotspot(QStringLiteral("Point01"), QStringLiteral("url"),
                                               QStringLiteral("https://example.org/handle"));
    received.settings = QStringLiteral("<translationspath>translations</translationspath>");
    if (!received.write())
        return {};
    const QString file = received.path(QStringLiteral("object.rtvx"));
    WzObjectProject project;
    if (project.load(file, WzProgressSPtr(new WzProgress)) != 0)
        return {};
    RtvConfigObject *config = project.config();
    config->addCustomProperty(QStringLiteral("note"), SkinVariableText, QStringLiteral("Note"),
                              SkinVariablePropertyUserData, QStringLiteral("A note"));
    config->addCustomProperty(QStringLiteral("spot"), SkinVariableText, QStringLiteral("Spot"),
                              SkinVariablePropertyHotspot, QStringLiteral("A spot"));
    config->userdata()->setTitle(QStringLiteral("Vase"));
    config->userdata()->setDescription(QStringLiteral("A vase"));
    for (const WzObjectElementSPtr &element : project.elements()) {
        if (const auto hotspot = element.dynamicCast<WzObjectElementHotspot>()) {
            hotspot->description = QStringLiteral("The handle");
            hotspot->addCustomPropertyValue(QStringLiteral("spot"), QStringLiteral("Here"));
        }
    }
    project.writeElementsToConfig();
    return project.writeProjectFile(file) == 0 ? file : QString();
}

// A translation table as a translator sends it, each text a vector.
QByteArray translationTable(const std::function<QString()> &text)
{
    const auto quoted = [](const QString &value) {
        return QString(value).replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).toUtf8();
    };
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + quoted(text()) + "\\n\"\n\"Language-Team: " + quoted(text())
           + "\\n\"\n\"Last-Translator: " + quoted(text()) + "\\n\"\n\n#. " + quoted(text()) + "\nmsgctxt \""
           + quoted(text()) + "\"\nmsgid \"Vase\"\nmsgstr \"" + quoted(text()) + "\"\n";
}

} // namespace

class TestHostileTextWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void receivedTextsOpenNothing_data();
    void receivedTextsOpenNothing();

private:
    QTemporaryDir m_base;
    QString m_project;
    int m_places = 0;
};

// The runs share the places: each run gives a vector to its share of them, the others keep what
// the program wrote, so that the element around a text survives to be shown.
constexpr int runsPerPlace = 4;

void TestHostileTextWindow::initTestCase()
{
    installRecordingHost();
    m_project = writeReceivedProject(m_base.filePath(QStringLiteral("received")));
    QVERIFY(!m_project.isEmpty());
    QDomDocument document;
    QVERIFY(document.setContent(Hostile::readFile(m_project)));
    m_places = int(textPlaces(document.documentElement()).size());
    QVERIFY(m_places > 0);
    QVERIFY(!HostileText::vectors().isEmpty());
}

void TestHostileTextWindow::receivedTextsOpenNothing_data()
{
    addSeedRows({1, 2, 3, 4, 5, 6, 7, 8}, "RTV_HOSTILE_TEXT_SEEDS");
}

void TestHostileTextWindow::receivedTextsOpenNothing()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QList<HostileText::Vector> vectors = HostileText::vectors();
    QTemporaryDir dir;
    HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
    QVERIFY(canary.isValid());
    QStringList given;
    const auto vector = [&] {
        const QString text = HostileText::filled(vectors.at(random.bounded(int(vectors.size()))).text, canary.path());
        given << text;
        return text;
    };

    // The received folder: its project with this run's share of texts replaced, its photographs and
    // its translation table.
    const QString folder = dir.filePath(QStringLiteral("received"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/translations")));
    for (const QString &name : QDir(QFileInfo(m_project).path()).entryList({QStringLiteral("*.png")}, QDir::Files))
        QVERIFY(QFile::copy(QFileInfo(m_project).dir().filePath(name), QDir(folder).filePath(name)));
    QDomDocument document;
    QVERIFY(document.setContent(Hostile::readFile(m_project)));
    const QList<QDomElement> places = textPlaces(document.documentElement());
    for (int index = int(seed % runsPerPlace); index < places.size(); index += runsPerPlace) {
        QDomElement place = places.at(index);
        while (place.hasChildNodes())
            place.removeChild(place.firstChild());
        place.appendChild(document.createTextNode(vector()));
    }
    const QString file = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    QVERIFY(Hostile::writeFile(file, document.toByteArray()));
    QVERIFY(Hostile::writeFile(folder + QStringLiteral("/translations/de.po"), translationTable(vector)));
    const auto failure = [&](const QString &what) {
        return QStringLiteral("seed %1: %2\ngiven: %3").arg(seed).arg(what, given.join(u'\n')).toLocal8Bit();
    };

    DlgObjectMainWindow window;
    window.show();
    window.openProjectFile(file, false);
    for (int which = 0; which < DlgObjectMainWindow::DockCount; ++which) {
        const auto dock = DlgObjectMainWindow::Dock(which);
        if (DlgObjectMainWindow::dockAvailable(dock) && window.dock(dock))
            window.dock(dock)->show();
    }
    window.openProperties();
    auto *properties = qobject_cast<DockWidgetProperties *>(window.dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    for (int panel = PanelGeneral; panel <= PanelCapture; ++panel) {
        properties->setActivePanel(PropertiesPanel(panel));
        HostileText::askEveryToolTip();
    }
    if (const WzObjectProjectSPtr project = window.project()) {
        for (const WzObjectElementSPtr &element : project->elements()) {
            properties->activeObjectElementChanged(element);
            HostileText::askEveryToolTip();
        }
        for (RtvConfigObjectOutputPlayer *output : project->config()->output()->outputs()) {
            properties->activeOutputChanged(output, true);
            HostileText::askEveryToolTip();
        }
    }
    QCoreApplication::processEvents();
    window.grab();
    HostileText::askEveryToolTip();
    QVERIFY2(!canary.opened(), failure(QStringLiteral("a text opened what it names")).constData());
    window.close();
}

RTV_MAINWINDOW_TEST_MAIN(TestHostileTextWindow)

#include "tst_hostiletextwindow.moc"
