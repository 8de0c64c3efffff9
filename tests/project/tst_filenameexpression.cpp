/*
 * Evaluates JavaScript file-name expressions for single grid cells and compares the names, or the
 * reasons for failure, with tables of expected texts. Qt Test calls a _data function first and
 * then runs the test of the same name once per row, so the fetched columns must match the added
 * ones in name and type. Three tests call evaluateFileNameExpression() directly; sequencePattern()
 * reaches the expressions through a saved and reloaded project, and watchdog() runs scripts in an
 * engine of its own under limits. Warnings land in m_warnings, which all tests share, so a test
 * that counts them clears the list first.
 */
#include "support/projecttestsupport.h"

#include "config/rtvconfigobject.h"
#include "project/wzfilenameexpression.h"
#include "project/wzscriptwatchdog.h"

#include <QJSEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// File-name expressions: the fill helpers, the cell variables, the user data, and what happens
// to an expression that throws or never ends.
class TestFileNameExpression : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void evaluate_data();
    void evaluate();
    void failures_data();
    void failures();
    void defaultExpression_data();
    void defaultExpression();
    void sequencePattern();
    void watchdog_data();
    void watchdog();

private:
    // Filled through the pointer handed over in initTestCase(), so it has to live as long as the
    // test object.
    QStringList m_warnings;
};

void TestFileNameExpression::evaluate_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QList<int>>("cell"); // column, row, state, anim
    QTest::addColumn<QString>("expected");
    const QList<int> origin{0, 0, 0, 0};
    QTest::newRow("fill pads on the left") << "fill(7,3,'0')" << origin << "007";
    QTest::newRow("rfill pads on the right") << "rfill('ab',4,'-')" << origin << "ab--";
    QTest::newRow("lfill never cuts") << "lfill('ab',1)" << origin << "ab";
    QTest::newRow("blank is the default pad") << "fill(5,3)" << origin << "  5";
    // The pad is repeated until the length is reached and never cut: "5" becomes "xy5" (3 of 4),
    // then "xyxy5", one longer than asked.
    QTest::newRow("long pad added whole") << "fill(5,4,'xy')" << origin << "xyxy5";
    // One character plus 2048 pads of two gives 4097. The requested length of 4096 is still
    // accepted although the result is longer; failures_data() has 4097 refused.
    QTest::newRow("as long as a path") << "rfill('a',4096,'bc').length" << origin << "4097";
    QTest::newRow("no length") << "fill('a')" << origin << "a";
    // The row comes before the column here, so the cell at column 11, row 1 becomes 1_11.
    QTest::newRow("default sequence pattern")
        << "'image_'+ (row) + '_' + (column) + '.jpg'" << QList<int>{11, 1, 0, 0} << "image_1_11.jpg";
    QTest::newRow("row column state") << "'v'+fill(state,2,'0')+'_r'+row+'_c'+fill(column,3,'0')+'.png'"
                                      << QList<int>{4, 2, 1, 0} << "v01_r2_c004.png";
    // The four counts are the fixed 24, 3, 2, 2 that evaluate() passes, not part of the cell; only
    // the trailing 1 comes from it.
    QTest::newRow("counts") << "columns+'x'+rows+'x'+states+'x'+anims+'@'+anim" << QList<int>{0, 0, 0, 1}
                            << "24x3x2x2@1";
    // The title is a variable only because evaluate() sets it in the user data and passes the
    // configuration.
    QTest::newRow("user data") << "title + '_' + column" << QList<int>{5, 0, 0, 0} << "Vase_5";
}

void TestFileNameExpression::evaluate()
{
    QFETCH(QString, expression);
    QFETCH(QList<int>, cell);
    QFETCH(QString, expected);
    const WzObjectProjectSPtr project = newProject();
    project->config()->userdata()->setTitle(QStringLiteral("Vase"));
    QCOMPARE(evaluateFileNameExpression(expression, cell[0], cell[1], cell[2], cell[3], 24, 3, 2, 2, project->config()),
             expected);
}

// The message is compared as a prefix, so an empty one accepts whatever reason is given;
// failures() still insists that there is one.
void TestFileNameExpression::failures_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message"); // start of the reported reason
    QTest::newRow("syntax error") << "'image_ + column"
                                  << "SyntaxError";
    QTest::newRow("reference error") << "nosuchname + column"
                                     << "ReferenceError";
    // The same variable works in evaluate_data(). Here it is undefined because failures() passes a
    // null configuration.
    QTest::newRow("user data without configuration") << "title + column"
                                                     << "ReferenceError";
    QTest::newRow("throws an error") << "(function(){ throw new Error('no name'); })()"
                                     << "Error: no name";
    QTest::newRow("throws a text") << "(function(){ throw 'plain'; })()"
                                   << "plain";
    QTest::newRow("endless loop") << "while (true) {}"
                                  << "The file-name expression did not finish in time.";
    QTest::newRow("fill longer than a path")
        << "fill(column,2000000000,'x')"
        << "RangeError: fill: a length of 2000000000 is longer than a file name can be.";
    // Both helpers report under the name fill, and 4097 is the first length refused.
    QTest::newRow("rfill longer than a path") << "rfill('a',4097)"
                                              << "RangeError: fill: a length of 4097";
    // The text is built without the fill helpers, so their length check does not apply and the
    // finished name itself has to be measured.
    QTest::newRow("name longer than a path") << "'x'.repeat(5000)"
                                             << "The file-name expression gives a name longer than 4096 characters.";
    QTest::newRow("endless recursion in helpers") << "(function f(){ return fill(f(), 3); })()"
                                                  << "";
    // The one row that succeeds. failures() recognises it by its leading typeof and does not look
    // at the message.
    QTest::newRow("no host objects") << "typeof console + typeof Qt + typeof print"
                                     << "";
}

void TestFileNameExpression::failures()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    QString reason;
    const QString name = evaluateFileNameExpression(expression, 1, 0, 0, 0, 12, 1, 1, 1, nullptr, &reason);
    if (expression.startsWith(QLatin1String("typeof"))) {
        // A bare engine: nothing of the host is reachable.
        QCOMPARE(name, QStringLiteral("undefinedundefinedundefined"));
        QVERIFY(reason.isEmpty());
        return;
    }
    // A failure has two signs that go together: an empty name and a reason that is not empty.
    QVERIFY2(name.isEmpty(), qPrintable(name));
    QVERIFY(!reason.isEmpty());
    QVERIFY2(reason.startsWith(message), qPrintable(reason));
}

void TestFileNameExpression::defaultExpression_data()
{
    QTest::addColumn<QList<int>>("grid"); // columns, rows, states
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("names"); // first and last
    QTest::newRow("one row") << QList<int>{24, 1, 1} << ""
                             << QStringList{QStringLiteral("image_000.jpg"), QStringLiteral("image_023.jpg")};
    QTest::newRow("three rows") << QList<int>{
        24, 3, 1} << "" << QStringList{QStringLiteral("image_000_000.jpg"), QStringLiteral("image_023_002.jpg")};
    // The single row is left out and the state takes the second place: column 1 and state 1 of a 2
    // x 1 x 2 grid give 001_001.
    QTest::newRow("states") << QList<int>{2, 1, 2} << "png"
                            << QStringList{QStringLiteral("image_000_000.png"), QStringLiteral("image_001_001.png")};
}

void TestFileNameExpression::defaultExpression()
{
    QFETCH(QList<int>, grid);
    QFETCH(QString, format);
    QFETCH(QStringList, names);
    if (!format.isEmpty())
        QSettings().setValue(QStringLiteral("convert/defaultfileformat"), format);
    const WzObjectProjectSPtr project = newProject();
    // Three animation frames, yet no expected name has a number for them; the last cell below is
    // evaluated with frame 2 to show it.
    project->setDimensions(grid[0], grid[1], grid[2], 3);
    const QString expression = project->defaultFileNameExpression();
    // Removed before the comparisons, because a failing QCOMPARE leaves the function at once and
    // the setting would then reach the rows that follow.
    QSettings().remove(QStringLiteral("convert/defaultfileformat"));
    QCOMPARE(evaluateFileNameExpression(expression, 0, 0, 0, 0, grid[0], grid[1], grid[2], 3, nullptr), names[0]);
    // Indices start at 0, so the last of 24 columns is 23, as in image_023.jpg.
    QCOMPARE(evaluateFileNameExpression(expression, grid[0] - 1, grid[1] - 1, grid[2] - 1, 2, grid[0], grid[1], grid[2],
                                        3, nullptr),
             names[1]);
}

void TestFileNameExpression::sequencePattern()
{
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    RtvConfigObjectInput *input = project->config()->input();
    input->setInputType(3);
    project->setDimensions(12, 2, 1, 1);
    QCOMPARE(project->save(dir.filePath(QStringLiteral("seq.rtvx")), WzProgressSPtr()), 0);
    // Sequence input keeps no image list in the file.
    QVERIFY(input->inputImages()->images().isEmpty());

    // A second project shows what the file alone restores. The names must come from the pattern,
    // placed in the project's folder, without marking the project as changed.
    const WzObjectProjectSPtr loaded = WzObjectProjectSPtr::create();
    QCOMPARE(loaded->load(dir.filePath(QStringLiteral("seq.rtvx")), WzProgressSPtr()), 0);
    QVERIFY(!loaded->isModified());
    QCOMPARE(loaded->image(0, 0, 0, 0)->fileName(), dir.filePath(QStringLiteral("image_0_0.jpg")));
    QCOMPARE(loaded->image(11, 1, 0, 0)->fileName(), dir.filePath(QStringLiteral("image_1_11.jpg")));

    // A pattern that fails names no image with its error text, and an endless one stops the
    // whole pass at the first cell instead of stalling once per cell; the user hears why, once.
    for (const QString &pattern : {QStringLiteral("nosuchname"), QStringLiteral("while(true){}")}) {
        // Cleared per pattern, so the count of 1 below stands for one pass over all 24 cells.
        m_warnings.clear();
        loaded->config()->input()->setSequencePattern(pattern);
        loaded->applySequencePattern();
        for (const WzObjectImageSPtr &image : loaded->imageList())
            QCOMPARE(image->fileName(), QString());
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().contains(QStringLiteral("The sequence pattern gives no file names: ")),
                 qPrintable(m_warnings.first()));
    }
}

void TestFileNameExpression::watchdog_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("cpuMs");
    QTest::addColumn<int>("memoryMB");
    QTest::addColumn<int>("verdict");
    QTest::newRow("finishes") << "1 + 1" << 60000 << 64 << int(WzScriptWatchdog::Verdict::Finished);
    // A memory limit of 0 must not stop the script: the expected verdict is the time limit of 50
    // ms.
    QTest::newRow("endless loop") << "while (true) {}" << 50 << 0 << int(WzScriptWatchdog::Verdict::TooLong);
    // Grows without end; the time limit is far away.
    QTest::newRow("endless growth") << "var a = []; while (true) a.push(new Array(10000).fill(a.length));" << 600000
                                    << 64 << int(WzScriptWatchdog::Verdict::TooMuchMemory);
}

void TestFileNameExpression::watchdog()
{
    QFETCH(QString, script);
    QFETCH(int, cpuMs);
    QFETCH(int, memoryMB);
    QFETCH(int, verdict);
    QJSEngine engine;
    // The watchdog must exist before evaluate() and is asked for its verdict after it. The
    // megabytes are widened before the shift, since 2048 << 20 would no longer fit an int.
    // Declared after the engine, it is also destroyed before it.
    WzScriptWatchdog watchdog(engine, {cpuMs, qint64(memoryMB) << 20});
    const QJSValue result = engine.evaluate(script);
    QCOMPARE(int(watchdog.finish()), verdict);
    // A stopped script has to surface as an error value, and a finished one must not.
    QCOMPARE(result.isError(), verdict != int(WzScriptWatchdog::Verdict::Finished));
}

QTEST_GUILESS_MAIN(TestFileNameExpression)
#include "tst_filenameexpression.moc"
