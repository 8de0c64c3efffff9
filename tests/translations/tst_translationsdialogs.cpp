// What the user sees of the template generator: message boxes for warnings and notices, and the
// dialog that names the written template and passes its links on.
#include "skin/elements/skinelementtext.h"
#include "support/modalanswerer.h"
#include "support/skindemo.h"
#include "translations/widgets/wztranslationsgeneratordialogs.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

class LinkRecorder : public WzTranslationsGeneratorDialogs
{
public:
    QStringList links;
    void openTranslationsLinks(const QString &link) override { links << link; }
};

// Where the links of the dialog lead, instead of leading there.
class LinkFollower : public WzTranslationsGenerator
{
public:
    QStringList followed;

protected:
    void openWebPage(const QUrl &url) override
    {
        followed << QStringLiteral("web ") + QString::fromLatin1(url.toEncoded());
    }
    void revealFile(const QString &path) override { followed << QStringLiteral("file ") + path; }
    void openHelpPage(const QString &topic, const QString &anchor) override
    {
        followed << QStringLiteral("help %1#%2").arg(topic, anchor);
    }
};

// The first link of a label's rich text, as the label hands it on.
QString firstLink(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                return it.fragment().charFormat().anchorHref();
    return {};
}

} // namespace

class TestTranslationsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }
    void messagesAndDialog();
    void linksLeadWhereTheyName_data();
    void linksLeadWhereTheyName();
};

void TestTranslationsDialogs::messagesAndDialog()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    add<SkinElementText>(skin, QStringLiteral("t"), {0, 0, 10, 10})->setText(QStringLiteral("Hello"));
    LinkRecorder generator;
    {
        ModalAnswerer answerer;
        generator.createSkinTemplate(skin);
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("You have to save the skin first.")});
    }

    // A folder name with an apostrophe, an ampersand and a percent sign survives the link.
    const QString folder = dir.filePath(QStringLiteral("Tom's & Ann's 100%"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(skin->save(folder + QStringLiteral("/plain.wzsk"), true), 0);
    const QString path = folder + QStringLiteral("/plain_translations/plain.pot");
    QStringList labels;
    ModalAnswerer answerer(QMessageBox::Ok, [&](QDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            labels << label->text();
            QVERIFY(label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        }
        // The first label's link is the template path.
        const QList<QLabel *> found = dialog->findChildren<QLabel *>();
        emit found.value(0)->linkActivated(firstLink(found.value(0)->text()));
        emit found.value(2)->linkActivated(firstLink(found.value(2)->text()));
        dialog->accept();
    });
    generator.createSkinTemplate(skin);
    QCOMPARE(answerer.dialogs, 1);
    QCOMPARE(answerer.texts, QStringList());
    QCOMPARE(labels.size(), 3);
    QVERIFY(labels.at(1).contains(QLatin1String("Poedit")));
    QCOMPARE(generator.links, (QStringList{path, QStringLiteral("project-setup|translation")}));
    QVERIFY(QFile::exists(path));
}

void TestTranslationsDialogs::linksLeadWhereTheyName_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("followed");
    QTest::newRow("web page") << "https://example.org/po editor"
                              << "web https://example.org/po%20editor";
    QTest::newRow("template") << "/tmp/a b/shoe.pot"
                              << "file /tmp/a b/shoe.pot";
    QTest::newRow("manual page") << "project-setup|translation"
                                 << "help project-setup#translation";
    QTest::newRow("manual topic alone") << "project-setup|"
                                        << "help project-setup#";
    QTest::newRow("three parts") << "a|b|c"
                                 << "";
    // Only a link that begins with "http" is a web address.
    QTest::newRow("other scheme") << "file:///etc/passwd"
                                  << "file file:///etc/passwd";
}

void TestTranslationsDialogs::linksLeadWhereTheyName()
{
    QFETCH(QString, link);
    QFETCH(QString, followed);
    LinkFollower generator;
    generator.openTranslationsLinks(link);
    QCOMPARE(generator.followed, followed.isEmpty() ? QStringList() : QStringList{followed});
}

QTEST_MAIN(TestTranslationsDialogs)
#include "tst_translationsdialogs.moc"
