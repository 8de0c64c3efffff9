// What the user sees of the template generator: message boxes for warnings and notices, and the
// dialog that names the written template and passes its links on.
#include "app/modalanswerer.h"
#include "translations/widgets/wztranslationsgeneratordialogs.h"
#include "skin/elements/skinelementtext.h"
#include "support/skindemo.h"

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
        QCOMPARE(answerer.texts, QStringList{"You have to save the skin first."});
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
    QCOMPARE(generator.links, (QStringList{path, "project-setup|translation"}));
    QVERIFY(QFile::exists(path));
}

QTEST_MAIN(TestTranslationsDialogs)
#include "tst_translationsdialogs.moc"
