/*
 * Checks a list of output files in which each file is filed under a category. Files come back in
 * the order they were added, categories come back sorted, and copying one list into another
 * regroups the files by that sorted order. The last test adds to one list from several threads at
 * once and reads it after they have ended. The tests share no state, so they can run in any order.
 */
#include "base/wzoutputfilelist.h"

#include <QTest>

#include <thread>
#include <vector>

class TestOutputFileList : public QObject
{
    Q_OBJECT
private slots:
    void addKeepsOrderAndDuplicates();
    void emptyCategorySortsFirst();
    void clear();
    void copyFromGroupsByCategory();
    void copyFromItself();
    void concurrentWriters();
};

void TestOutputFileList::addKeepsOrderAndDuplicates()
{
    WzOutputFileList list;
    list.addFile(QStringLiteral("/out/a.jpg"), QStringLiteral("tiles_lobj"));
    // The second a.jpg must stay: the list is no set, and a repeat takes its own place after
    // b.jpg.
    list.addFiles({QStringLiteral("/out/b.jpg"), QStringLiteral("/out/a.jpg")}, QStringLiteral("tiles_lobj"));
    list.addFile(QStringLiteral("/out/skin.png"), QStringLiteral("skin"));

    const QStringList expectedFiles{QStringLiteral("/out/a.jpg"), QStringLiteral("/out/b.jpg"),
                                    QStringLiteral("/out/a.jpg"), QStringLiteral("/out/skin.png")};
    QCOMPARE(list.files(), expectedFiles);
    QCOMPARE(list.categoryFiles(QStringLiteral("tiles_lobj")), expectedFiles.first(3));
    QCOMPARE(list.categoryFiles(QStringLiteral("skin")), QStringList{QStringLiteral("/out/skin.png")});
    // Asking for a category no file was added under gives an empty list.
    QVERIFY(list.categoryFiles(QStringLiteral("never used")).isEmpty());
}

void TestOutputFileList::emptyCategorySortsFirst()
{
    WzOutputFileList list;
    list.addFile(QStringLiteral("tile.jpg"), QStringLiteral("tiles_lobj"));
    list.addFile(QStringLiteral("lib.js"), QStringLiteral("3rdparty"));
    list.addFile(QStringLiteral("index.html"), QString());
    list.addFile(QStringLiteral("Upper.png"), QStringLiteral("Skin"));

    // The order is by character code, not by insertion or alphabet without case: empty, then '3',
    // then 'S', then 't'.
    const QStringList expected{QString(), QStringLiteral("3rdparty"), QStringLiteral("Skin"),
                               QStringLiteral("tiles_lobj")};
    QCOMPARE(list.categories(), expected);
    QCOMPARE(list.categoryFiles(QString()), QStringList{QStringLiteral("index.html")});
}

void TestOutputFileList::clear()
{
    WzOutputFileList list;
    list.addFile(QStringLiteral("a"), QStringLiteral("x"));
    list.clear();
    QVERIFY(list.files().isEmpty());
    QVERIFY(list.categories().isEmpty());
    QVERIFY(list.categoryFiles(QStringLiteral("x")).isEmpty());
}

void TestOutputFileList::copyFromGroupsByCategory()
{
    WzOutputFileList source;
    source.addFile(QStringLiteral("a"), QStringLiteral("T"));
    source.addFile(QStringLiteral("b"), QString());
    source.addFile(QStringLiteral("c"), QStringLiteral("T"));

    WzOutputFileList copy;
    copy.addFile(QStringLiteral("stale"), QStringLiteral("old"));
    copy.copyFrom(source);

    // The empty category sorts before T, so b moves ahead of a and c, which keep their order
    // within T. The earlier content of the copy is gone.
    QCOMPARE(copy.files(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(copy.categories(), (QStringList{QString(), QStringLiteral("T")}));
    QCOMPARE(copy.categoryFiles(QStringLiteral("T")), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(source.files(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

void TestOutputFileList::copyFromItself()
{
    WzOutputFileList list;
    list.addFile(QStringLiteral("a"), QStringLiteral("T"));
    list.addFile(QStringLiteral("b"), QString());
    // The source must not be emptied before it is read, or nothing would be left. The list is
    // still regrouped, from a, b to b, a.
    list.copyFrom(list);
    QCOMPARE(list.files(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

void TestOutputFileList::concurrentWriters()
{
    constexpr int writers = 8;
    constexpr int filesPerWriter = 2000;
    WzOutputFileList list;
    {
        // Leaving this block destroys the threads, and a jthread joins on destruction, so no
        // writer is left when the list is read below.
        std::vector<std::jthread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&list, w] {
                // Even writers share tiles_0 and odd ones tiles_1, so four threads compete for
                // each category.
                const QString category = QStringLiteral("tiles_%1").arg(w % 2);
                for (int i = 0; i < filesPerWriter; ++i)
                    list.addFile(QStringLiteral("%1/%2").arg(w).arg(i), category);
            });
        }
    }
    QCOMPARE(list.files().size(), writers * filesPerWriter);
    QCOMPARE(list.categoryFiles(QStringLiteral("tiles_0")).size(), writers / 2 * filesPerWriter);

    // Each writer's own files keep their order inside the category.
    QList<int> nextIndex(writers, 0);
    // Writers may interleave, but "3/17" must be the eighteenth file met of writer 3.
    for (const QString &file : list.categoryFiles(QStringLiteral("tiles_1"))) {
        const int writer = file.section(u'/', 0, 0).toInt();
        QCOMPARE(file.section(u'/', 1).toInt(), nextIndex[writer]++);
    }
}

QTEST_GUILESS_MAIN(TestOutputFileList)
#include "tst_outputfilelist.moc"
