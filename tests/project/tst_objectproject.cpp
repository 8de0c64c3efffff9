/*
 * Checks a project as an in-memory grid of images, together with the elements, outputs and names
 * that hang on it. The grid tests number the images, change the grid and compare the resulting
 * list of names, so a wrong shift or a lost image shows up as plain text. Insertion, point lists
 * and project names are table-driven: a _data method fills the rows that the method of the same
 * name fetches column by column. Tests that need a project build their own; what they share is the
 * setup done once before them.
 */
#include "support/projecttestsupport.h"

#include "config/rtvconfigobject.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Names the images of a grid "0".."n-1" in list order ("" for a gap given as -1).
void nameImages(WzObjectProject &project, const QList<int> &names)
{
    // The list must not be longer than the grid, because imageAt() gives null past the end and the
    // result is dereferenced here. A shorter list leaves the remaining images as they are.
    for (qsizetype i = 0; i < names.size(); ++i)
        project.imageAt(int(i))->setFileName(names[i] < 0 ? QString() : QString::number(names[i]));
}

QStringList imageNames(const WzObjectProject &project)
{
    QStringList names;
    // The "-" keeps an empty cell visible, so a joined list shows where a gap lies and not just
    // that a name is gone.
    for (const WzObjectImageSPtr &image : project.imageList())
        names.append(image->fileName().isEmpty() ? QStringLiteral("-") : image->fileName());
    return names;
}

} // namespace

// The image grid, selection and current view, elements by name and the point-list text.
class TestObjectProject : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test function.
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void dimensions();
    void insertImage_data();
    void insertImage();
    void removeImage();
    void positions();
    void currentViewAndSelection();
    void activeElementAndOutput();
    void uniqueElementName();
    void masksForImage();
    void pointList_data();
    void pointList();
    void projectName_data();
    void projectName();
    void projectInfoAndCloudIds();

private:
    // A member, so that the list whose address goes to setUpProjectTables() lives as long as the
    // test object.
    QStringList m_warnings;
};

void TestObjectProject::dimensions()
{
    WzObjectProject project;
    QCOMPARE(project.imageList().size(), 1);
    QSignalSpy changed(&project, &WzObjectProject::dimensionsChanged);
    // Counts below one are raised to one, so the grid keeps its single image.
    project.setDimensions(0, -3, 1, 1);
    QCOMPARE(project.imageList().size(), 1);
    QCOMPARE(project.columns(), 1);
    QCOMPARE(project.rows(), 1);

    project.setDimensions(12, 1, 1, 1);
    nameImages(project, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // Holding the shared pointer keeps the image alive after the grid has dropped it, which the
    // checks at the end rely on.
    const WzObjectImageSPtr seventh = project.imageAt(7);
    project.setDimensions(6, 2, 1, 1);
    // The same list read with the new counts.
    QCOMPARE(project.image(1, 1, 0, 0), seventh);
    // Index 7 in a grid six columns wide is 1 + 6 * 1, hence column 1 in row 1. In the
    // twelve-column grid the same image stood in column 7 of row 0.
    QCOMPARE(seventh->column(), 1);
    QCOMPARE(seventh->row(), 1);
    QCOMPARE(project.thumbnailList(), project.imageList());
    // Six cells remain, so the list loses its tail: images 0 to 5 stay in place and 6 to 11 leave
    // the grid.
    project.setDimensions(6, 1, 1, 1);
    QCOMPARE(imageNames(project), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                               QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    QCOMPARE(seventh->column(), -1);
    // Four calls of setDimensions() give four signals. The first one counts too, although it left
    // the grid at one by one.
    QCOMPARE(changed.count(), 4);

    // Positions outside the grid give a null pointer and do not wrap into a neighbouring row:
    // column 6 is one past the last, and list index 6 is one past the end.
    QVERIFY(!project.image(6, 0, 0, 0));
    QVERIFY(!project.image(-1, 0, 0, 0));
    QVERIFY(!project.imageAt(6));
    QCOMPARE(project.imageIndex(seventh), -1);
}

void TestObjectProject::insertImage_data()
{
    QTest::addColumn<QList<int>>("grid");   // columns, rows
    QTest::addColumn<QList<int>>("before"); // names in list order, -1 for none
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<bool>("inserted");
    QTest::addColumn<QString>("after"); // "N" is the new image, "-" an empty cell
    const QList<int> grid4x2{4, 2};
    // With a gap at the index itself nothing has to shift, so overflow plays no part although it
    // is allowed.
    QTest::newRow("empty cell is replaced")
        << grid4x2 << QList<int>{0, -1, 2, 3, -1, -1, -1, -1} << 1 << true << true << "0 N 2 3 - - - -";
    QTest::newRow("row shifts into its empty end")
        << grid4x2 << QList<int>{0, 1, 2, -1, 4, 5, 6, 7} << 1 << false << true << "0 N 1 2 4 5 6 7";
    // Image 3 is pushed out of the first row and goes to the front of the second, where 4, 5 and 6
    // move up into the gap at the end.
    QTest::newRow("overflow cascades into the next row")
        << grid4x2 << QList<int>{0, 1, 2, 3, 4, 5, 6, -1} << 1 << true << true << "0 N 1 2 3 4 5 6";
    // An index of -1 names no cell. The image goes to the first gap in list order, here cell 2,
    // and nothing shifts.
    QTest::newRow("last index fills the first empty cell")
        << grid4x2 << QList<int>{0, 1, -1, 3, 4, 5, 6, 7} << -1 << false << true << "0 1 N 3 4 5 6 7";
    QTest::newRow("index past the end in a full grid")
        << grid4x2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 8 << true << false << "0 1 2 3 4 5 6 7";
    // A named image at the row's end that cannot move on is kept: the row's empty cell takes
    // up the shift, else the grid's first empty cell takes the image, else nothing changes.
    QTest::newRow("without overflow a gap in the row takes the shift")
        << grid4x2 << QList<int>{0, -1, 2, 3, 4, 5, 6, 7} << 0 << false << true << "N 0 2 3 4 5 6 7";
    // Image 3 drops off the end of its row and, with overflow off, may not push the second row
    // along. It lands in the free cell 6 between 5 and 7.
    QTest::newRow("without overflow the row's end moves to a free cell")
        << grid4x2 << QList<int>{0, 1, 2, 3, 4, 5, -1, 7} << 1 << false << true << "0 N 1 2 4 5 3 7";
    // The shift runs through both rows and pushes 7 off the end of the grid. The only free cell
    // lies before the index, so 7 ends up in cell 0.
    QTest::newRow("cascade ends in the last row with a free cell")
        << grid4x2 << QList<int>{-1, 1, 2, 3, 4, 5, 6, 7} << 1 << true << true << "7 N 1 2 3 4 5 6";
    QTest::newRow("full grid refuses with overflow")
        << grid4x2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 1 << true << false << "0 1 2 3 4 5 6 7";
    QTest::newRow("full grid refuses without overflow")
        << grid4x2 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 1 << false << false << "0 1 2 3 4 5 6 7";
    // The last cell has no neighbour to shift into, so image 3 itself is what must move. The first
    // free cell is 4, at the start of the next row.
    QTest::newRow("insert at the row's last cell keeps its image")
        << grid4x2 << QList<int>{0, 1, 2, 3, -1, 5, 6, 7} << 3 << false << true << "0 1 2 N 3 5 6 7";
    QTest::newRow("states are not crossed") << QList<int>{2, 1} << QList<int>{0, 1} << 0 << true << false << "0 1";
}

void TestObjectProject::insertImage()
{
    QFETCH(QList<int>, grid);
    QFETCH(QList<int>, before);
    QFETCH(int, index);
    QFETCH(bool, overflow);
    QFETCH(bool, inserted);
    QFETCH(QString, after);
    WzObjectProject project;
    // The state count follows from the number of names: eight names in a 4 by 2 grid make 8 / (4 *
    // 2) = 1 state. The names therefore have to fill whole states.
    project.setDimensions(grid[0], grid[1], before.size() / (grid[0] * grid[1]), 1);
    nameImages(project, before);
    // The new image starts out in another project, so the test can tell whether ownership moved.
    // An accepted image reports the grid's project, and a refused one must still report this one.
    WzObjectProject other;
    const auto image = WzObjectImageSPtr::create(&other);
    image->setFileName(QStringLiteral("N"));
    QCOMPARE(project.insertImage(image, index, overflow), inserted);
    QCOMPARE(imageNames(project).join(u' '), after);
    QCOMPARE(project.thumbnailList(), project.imageList());
    QCOMPARE(image->project(), inserted ? &project : &other);
    // A null image is refused. The call comes last, so it cannot disturb the comparisons above.
    QVERIFY(!project.insertImage(WzObjectImageSPtr(), 0, true));
}

void TestObjectProject::removeImage()
{
    WzObjectProject project;
    project.setDimensions(4, 2, 1, 1);
    nameImages(project, {0, 1, 2, 3, 4, 5, 6, 7});
    const WzObjectImageSPtr removed = project.imageAt(1);
    // Removal closes the gap within the row only: 2 and 3 move left, the row's last cell becomes
    // empty, and the second row stays as it was.
    project.removeImage(removed);
    QCOMPARE(imageNames(project).join(u' '), QStringLiteral("0 2 3 - 4 5 6 7"));
    // The removed image outlives its place in the grid, as the test still holds it. It must have
    // let go of the project, and without one it has neither a column nor an absolute path.
    QVERIFY(!removed->project());
    QCOMPARE(removed->column(), -1);
    QCOMPARE(removed->absoluteFileName(), QString());
    project.removeImage(removed); // no longer in the grid: nothing moves
    QCOMPARE(imageNames(project).join(u' '), QStringLiteral("0 2 3 - 4 5 6 7"));
}

void TestObjectProject::positions()
{
    WzObjectProject project;
    project.setDimensions(3, 2, 2, 2);
    const WzObjectImageSPtr image = project.image(2, 1, 1, 1);
    // The column runs fastest, then the row, then the state, then the fourth index. That gives 2 +
    // 3 * (1 + 2 * 3) = 23, the last of the 24 images.
    QCOMPARE(project.imageIndex(image), 2 + 3 * (1 + 2 * (1 + 2 * 1)));
    QCOMPARE(image->column(), 2);
    QCOMPARE(image->row(), 1);
    QCOMPARE(image->state(), 1);
    // The row is counted inside its own state and not through the whole list, where 23 / 3 would
    // give 7.
    QCOMPARE(project.imageRow(image), 1);
    // Emptiness depends on file names and not on cells: 24 unnamed images still make an empty
    // project, and a single name ends that.
    QVERIFY(project.isEmpty());
    image->setFileName(QStringLiteral("a.jpg"));
    QVERIFY(!project.isEmpty());
}

void TestObjectProject::currentViewAndSelection()
{
    WzObjectProject project;
    project.setDimensions(4, 2, 1, 2);
    project.setAllImagesSelected(true);
    QCOMPARE(project.selectedImages().size(), 16);
    QSignalSpy changed(&project, &WzObjectProject::currentViewChanged);
    // Changing the view replaces the selection: of the 16 selected images only the one at the new
    // position stays selected.
    project.setCurrentView(1, 1, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(project.selectedImages(), (WzObjectImages{project.image(1, 1, 0, 0)}));
    QVERIFY(project.isCurrentImage(project.image(1, 1, 0, 0)));
    // The same column, row and state are not enough; the image with fourth index 1 is not the
    // current one.
    QVERIFY(!project.isCurrentImage(project.image(1, 1, 0, 1)));
    // Column 9 does not exist in a grid of four, so the view points at no image and the selection
    // becomes empty instead of keeping the old one.
    project.setCurrentView(9, 0, 0);
    QVERIFY(project.selectedImages().isEmpty());
    QVERIFY(!project.isCurrentImage(project.image(1, 0, 0, 0)));
}

void TestObjectProject::activeElementAndOutput()
{
    QTemporaryDir dir;
    // The project is loaded from a file with two outputs, because the test needs a second one to
    // switch to.
    writeFile(dir.filePath(QStringLiteral("two.rtvx")),
              "<rotavistaconfig><object><output><htmlcss/><htmlcss/></output></object></rotavistaconfig>");
    const auto project = WzObjectProjectSPtr::create();
    QCOMPARE(project->load(dir.filePath(QStringLiteral("two.rtvx")), WzProgressSPtr()), 0);
    QSignalSpy elementChanged(project.data(), &WzObjectProject::activeObjectElementChanged);
    QSignalSpy outputChanged(project.data(), &WzObjectProject::activeOutputChanged);
    const auto hotspot = QSharedPointer<WzObjectElementPointHotspot>::create();
    project->setActiveObjectElement(hotspot);
    // Setting the same element again must not signal, which is why the count below is 1 after two
    // calls.
    project->setActiveObjectElement(hotspot);
    QCOMPARE(elementChanged.count(), 1);

    QCOMPARE(project->config()->output()->outputs().size(), 2);
    RtvConfigObjectOutputItem *first = project->config()->output()->outputs().at(0);
    RtvConfigObjectOutputItem *second = project->config()->output()->outputs().at(1);
    project->setActiveOutput(first, true);
    QCOMPARE(project->activeElement(), hotspot); // there was no active output before
    project->setActiveOutput(first, false);
    QCOMPARE(outputChanged.count(), 2); // also when the output did not change
    QCOMPARE(outputChanged.last().at(1).toBool(), false);
    // Going from one output to another drops the active element and reports that, bringing the
    // element signals to two. The earlier calls with the first output left the element alone.
    project->setActiveOutput(second, true);
    QVERIFY(!project->activeElement());
    QCOMPARE(elementChanged.count(), 2);
}

void TestObjectProject::uniqueElementName()
{
    WzObjectProject project;
    const auto point = QSharedPointer<WzObjectElementPointHotspot>::create();
    point->id = QStringLiteral("Point01");
    const auto poly = QSharedPointer<WzObjectElementPolyHotspot>::create();
    poly->id = QStringLiteral("Poly02");
    const auto mask = QSharedPointer<WzObjectElementMaskPoly>::create();
    mask->id = QStringLiteral("Mask01");
    project.elements() = {point, poly, mask};
    // The number picks the prefix, and the name takes the lowest free number: Point01 is taken and
    // gives Point02, while Poly02 leaves Poly01 free. A number without a prefix, such as 0, gives
    // an empty name.
    QCOMPARE(project.uniqueElementName(1), QStringLiteral("Point02"));
    QCOMPARE(project.uniqueElementName(2), QStringLiteral("Poly01"));
    QCOMPARE(project.uniqueElementName(3), QStringLiteral("Mask02"));
    QCOMPARE(project.uniqueElementName(0), QString());
    for (int i = 2; i <= 99; ++i) {
        // Poly hotspots carry the Point names on purpose: a name counts as taken whatever the
        // class of the element that has it.
        const auto taken = QSharedPointer<WzObjectElementPolyHotspot>::create();
        taken->id = QStringLiteral("Point%1").arg(i, 2, 10, QLatin1Char('0'));
        project.elements().append(taken);
    }
    // Two digits are a minimum width. With Point01 to Point99 taken, counting goes on with three.
    QCOMPARE(project.uniqueElementName(1), QStringLiteral("Point100"));
}

void TestObjectProject::masksForImage()
{
    WzObjectProject project;
    auto mask = [](int column, int row, int state, bool reuseColumn) {
        auto m = QSharedPointer<WzObjectElementMaskPoly>::create();
        m->column = column;
        m->row = row;
        m->state = state;
        m->reuseColumn = reuseColumn;
        return m;
    };
    const auto here = mask(2, 0, 0, false);
    // With reuseColumn set, the mask's own column 5 no longer matters, but row and state still
    // have to match.
    const auto everyColumn = mask(5, 0, 0, true);
    const auto otherRow = mask(2, 1, 0, false);
    project.elements() = {QSharedPointer<WzObjectElementPointHotspot>::create(), here, everyColumn, otherRow};
    // The list starts with a mask that does not fit, to show that masksForImage() replaces the
    // content and does not append to it.
    QList<QSharedPointer<WzObjectElementMaskPoly>> masks{otherRow};
    project.masksForImage(masks, 2, 0, 0);
    QCOMPARE(masks, (QList<QSharedPointer<WzObjectElementMaskPoly>>{here, everyColumn}));
    project.masksForImage(masks, 7, 0, 0);
    QCOMPARE(masks, (QList<QSharedPointer<WzObjectElementMaskPoly>>{everyColumn}));
}

void TestObjectProject::pointList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<bool>("roundTrip");
    QTest::newRow("two points") << "(1,2)(30,40)" << QList<QPoint>{{1, 2}, {30, 40}} << true;
    QTest::newRow("triangle") << "(10,20)(200,20)(200,150)" << QList<QPoint>{{10, 20}, {200, 20}, {200, 150}} << true;
    QTest::newRow("negative coordinates")
        << "(-5,3)(4,-12)(-1,-1)" << QList<QPoint>{{-5, 3}, {4, -12}, {-1, -1}} << true;
    QTest::newRow("empty") << "" << QList<QPoint>{} << true;
    // The parser skips what stands between the points, but formatting writes none of it back, so
    // this text cannot make the round trip.
    QTest::newRow("text around points") << " (1,2) x (3,4)" << QList<QPoint>{{1, 2}, {3, 4}} << false;
    // Only whole numbers form a point: 1.5 drops its whole pair and is not rounded.
    QTest::newRow("not numbers") << "(a,b)(1.5,2)" << QList<QPoint>{} << false;
}

void TestObjectProject::pointList()
{
    QFETCH(QString, text);
    QFETCH(QList<QPoint>, points);
    QFETCH(bool, roundTrip);
    // Parsing appends to the list, so a point that is already there has to stay in front.
    QList<QPoint> parsed{{9, 9}};
    parsePolygonPointList(text, parsed);
    QCOMPARE(parsed, (QList<QPoint>{{9, 9}} + points));
    if (roundTrip)
        QCOMPARE(formatPointList(points), text);
}

void TestObjectProject::projectName_data()
{
    QTest::addColumn<QString>("projectFile"); // below the temporary folder, empty when unsaved
    QTest::addColumn<QString>("firstImage");
    QTest::addColumn<QString>("name");
    // A saved project is named after its file and ignores the image folder. The name ends at the
    // first dot, so "vase.v2.rtvx" gives "vase" and not "vase.v2".
    QTest::newRow("project file") << "work/vase.v2.rtvx"
                                  << "img/a.jpg"
                                  << "vase";
    QTest::newRow("folder longer than three characters") << ""
                                                         << "photos/a.jpg"
                                                         << "photos";
    // "img" has just three characters, so the folder is passed over and the image's own name
    // without suffix is used.
    QTest::newRow("short folder gives the image's name") << ""
                                                         << "img/shot_01.tif"
                                                         << "shot_01";
}

void TestObjectProject::projectName()
{
    QFETCH(QString, projectFile);
    QFETCH(QString, firstImage);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    project->imageAt(0)->setFileName(dir.filePath(firstImage));
    if (!projectFile.isEmpty()) {
        // The "work" folder does not exist in the fresh temporary folder and has to be made before
        // saving.
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(projectFile).path()));
        QCOMPARE(project->save(dir.filePath(projectFile), WzProgressSPtr()), 0);
    }
    QCOMPARE(project->projectName(false), name);
    // The long form puts the project file's folder in front. Without a project file there is none,
    // and both forms are the same.
    QCOMPARE(project->projectName(true),
             projectFile.isEmpty() ? name : QFileInfo(dir.filePath(projectFile)).path() + u'/' + name);
    QCOMPARE(WzObjectProject().projectName(false), QString());
}

void TestObjectProject::projectInfoAndCloudIds()
{
    const WzObjectProjectSPtr project = newProject();
    QJsonObject info;
    project->projectInfo(info);
    QCOMPARE(info.value(QStringLiteral("name")).toString(), QStringLiteral("<new>"));
    QCOMPARE(info.value(QStringLiteral("published")).toBool(), true);
    QCOMPARE(info.value(QStringLiteral("projectType")).toString(), QStringLiteral("rotavista"));
    project->config()->userdata()->setTitle(QStringLiteral("Vase"));
    // The same object is filled a second time, so the title has to overwrite the "<new>"
    // placeholder from the first call.
    project->projectInfo(info);
    QCOMPARE(info.value(QStringLiteral("name")).toString(), QStringLiteral("Vase"));

    QSignalSpy changed(project.data(), &WzProject::nimbraIdChanged);
    // Both ids are set by one call and reported by one signal.
    project->setNimbraId(QStringLiteral("c-17"), QStringLiteral("acc"));
    QCOMPARE(project->nimbraId(), QStringLiteral("c-17"));
    QCOMPARE(project->nimbraAccountId(), QStringLiteral("acc"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(project->isModified());
}

// The test runs without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestObjectProject)
#include "tst_objectproject.moc"
