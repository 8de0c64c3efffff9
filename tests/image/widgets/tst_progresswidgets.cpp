/*
 * Drives the progress dialog, the widget, the status bar and the dialog of asynchronous handles as
 * a job would, and compares what the user then sees. Calls on a level reach its label and bar at
 * limited intervals, measured by a clock the tests move by hand; updateLevels(), updateUI() and
 * pollHandles() bring the display up to date without waiting. Queued zero timers tell whether a
 * call let events run, and they close message boxes that would otherwise block. Cancelling goes
 * the other way, from button, key or window to the level that the job asks.
 */
#include "image/widgets/wzasyncprogressdialog.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogressstatusbar.h"
#include "image/widgets/wzprogresswidget.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A clock the test moves by hand.
struct ManualClock
{
    // In milliseconds.
    qint64 now = 1000;
    WzProgressClock function()
    {
        // Holds a pointer to this clock, so the tests declare the clock before the widget that
        // uses it, and it is destroyed after it.
        return [this] { return now; };
    }
};

// Runs once the event loop gets a turn: tells whether a progress call let events through.
struct EventProbe
{
    bool ran = false;
    void arm()
    {
        ran = false;
        // Due at once, but it fires when events are next processed. It writes through this, so the
        // probe must not go away while a shot is pending.
        QTimer::singleShot(0, qApp, [this] { ran = true; });
    }
};

// The label's text as the user reads it: as written, where the label takes it as plain text.
QString shownText(const QSharedPointer<WzProgressWidgetSub> &level)
{
    const QLabel *label = level->labelWidget();
    return label->textFormat() == Qt::PlainText ? label->text() : QStringLiteral("(read as markup)");
}

// Answers the next modal message box: its text and details, then closes it.
struct MessageBoxAnswer
{
    QString text;
    QString details;
    void arm()
    {
        // arm() has to come before the call that opens the box: that call blocks in the box's own
        // event loop, and this runs inside it. Without accept() the loop would go on and the test
        // would hang. If no message box is up, text and details keep their old values.
        QTimer::singleShot(0, qApp, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                details = box->detailedText();
                box->accept();
            }
        });
    }
};

} // namespace

class TestProgressWidgets : public QObject
{
    Q_OBJECT

private slots:
    void dialogLevels();
    void barShowsSteps();
    void labelText_data();
    void labelText();
    void throttledUpdates();
    void throttledEvents();
    void cancel();
    void closingTheDialogCancels_data();
    void closingTheDialogCancels();
    void keysForAnotherWindowDoNotCancel_data();
    void keysForAnotherWindowDoNotCancel();
    void finishHidesInnerLevels_data();
    void finishHidesInnerLevels();
    void collectedErrors();
    void asyncHandleOnWidget();
    void statusBar();
    void statusBarEvents();
    void asyncDialogRows();
};

void TestProgressWidgets::dialogLevels()
{
    WzProgressDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    const WzProgressSPtr outer = dialog.progress();
    QVERIFY(outer);
    QCOMPARE(outer.data(), dialog.widget()->level(0).data());
    // The flag belongs to one level: switched off for outer, it is still on for the level below.
    outer->setProcessEvents(false);
    const WzProgressSPtr inner = outer->subProgress();
    QCOMPARE(inner.data(), dialog.widget()->level(1).data());
    QVERIFY(inner->processEvents());
    // Level 4 has none below it, so a job that nests deeper gets a null pointer.
    QVERIFY(!dialog.widget()->level(4)->subProgress());
}

void TestProgressWidgets::barShowsSteps()
{
    WzProgressWidget widget(nullptr, true);
    const auto level = widget.level(0);
    level->setStepCount(3);
    level->setMaximum(100);
    level->setStep(2);
    level->setValue(50);
    widget.updateLevels();
    // All steps share one bar: its full length is 3 * 100 = 300, and step 2, counted from 0, at
    // value 50 gives 2 * 100 + 50 = 250.
    QCOMPARE(level->bar()->maximum(), 300);
    QCOMPARE(level->bar()->value(), 250);
}

void TestProgressWidgets::labelText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");

    QTest::newRow("label") << QString() << "Loading"
                           << "Loading";
    // On two lines: the output's page, then what is done of it.
    QTest::newRow("title and label") << "/home/user/object/output/index.html"
                                     << "Tile Images"
                                     << "/home/user/object/output/index.html\nTile Images";
    // Texts with markup characters (file names) are shown as they are, not as markup.
    QTest::newRow("escaped") << "<b>Job</b>"
                             << "a & b.jpg"
                             << "<b>Job</b>\na & b.jpg";
}

void TestProgressWidgets::labelText()
{
    QFETCH(QString, title);
    QFETCH(QString, label);
    QFETCH(QString, shown);

    WzProgressWidget widget(nullptr, true);
    const auto level = widget.level(0);
    // Wide enough for the whole text, in which case the tooltip stays empty.
    level->labelWidget()->setFixedWidth(2000);
    level->setTitle(title);
    level->setLabel(label);
    widget.updateLevels();
    QCOMPARE(shownText(level), shown);
    QCOMPARE(level->labelWidget()->toolTip(), QString());

    // Too long for the label: shortened at the right, the whole text in the tooltip.
    level->labelWidget()->setFixedWidth(40);
    level->setLabel(label + QString(200, QLatin1Char('x')));
    widget.updateLevels();
    QVERIFY(shownText(level).endsWith(QChar(0x2026)));
    QVERIFY(level->labelWidget()->toolTip().endsWith(QString(200, QLatin1Char('x'))));
}

void TestProgressWidgets::throttledUpdates()
{
    ManualClock clock;
    WzProgressWidget widget(nullptr, true);
    widget.setClock(clock.function());
    const auto level = widget.level(0);
    // With event processing off, the calls give the widget's own timer no turn, so the hand-moved
    // clock alone decides what is shown.
    level->setProcessEvents(false);
    level->setLabel(QStringLiteral("first")); // the first update happens at once
    QCOMPARE(shownText(level), QStringLiteral("first"));
    level->setValue(10);
    QCOMPARE(level->bar()->value(), 0);
    clock.now += 50;
    level->setValue(20);
    QCOMPARE(level->bar()->value(), 0);
    // The first update was at 1000. The calls at 1000 and 1050 came too early, this one at 1101 is
    // late enough, and the bar goes straight to 30 without showing 10 or 20.
    clock.now += 51; // more than 100 ms since the last update
    level->setValue(30);
    QCOMPARE(level->bar()->value(), 30);
    clock.now += 10;
    level->setLabel(QStringLiteral("later"));
    QCOMPARE(shownText(level), QStringLiteral("first"));
    widget.updateLevels(); // the widget's own timer shows what is left
    QCOMPARE(shownText(level), QStringLiteral("later"));
}

void TestProgressWidgets::throttledEvents()
{
    ManualClock clock;
    WzProgressWidget widget(nullptr, true);
    widget.setClock(clock.function());
    const auto level = widget.level(0);
    EventProbe probe;
    probe.arm();
    level->start();
    QVERIFY(probe.ran);
    probe.arm();
    // start() let events through at 1000. A call at 1100 is still held back and one at 1101 is
    // not: the 100 ms have to be exceeded, not just reached.
    clock.now += 100;
    level->setValue(1);
    QVERIFY(!probe.ran);
    clock.now += 1;
    level->setValue(2);
    QVERIFY(probe.ran);
    probe.arm();
    level->setProcessEvents(false);
    clock.now += 500;
    level->setValue(3);
    QVERIFY(!probe.ran);
    // The probe's last timer is still queued. It has to fire here, while the probe it writes to
    // exists.
    QCoreApplication::processEvents();
}

void TestProgressWidgets::cancel()
{
    WzProgressSPtr inner;
    {
        WzProgressWidget widget(nullptr, true);
        // Kept beyond the widget's block: the shared pointer holds the level itself, not the
        // widget it reports to.
        inner = widget.level(2);
        QVERIFY(!inner->isCanceled());
        QPushButton *button = widget.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
        button->click();
        for (int i = 0; i < WzProgressWidget::kLevelCount; ++i)
            QVERIFY(widget.level(i)->isCanceled());
        // The job may take a while to stop and take back what it wrote: the press shows at once.
        QCOMPARE(button->text(), QStringLiteral("Canceling…"));
        QVERIFY(!button->isEnabled());
        // The mark is common to all levels: one click set it for each, and clearing it on the
        // widget clears it for inner as well.
        widget.setCanceled(false);
        QVERIFY(!inner->isCanceled());
    }
    // The widget is gone: the job's level stops the job instead of reporting into nothing.
    QVERIFY(inner->isCanceled());
    // A job may make a few more calls before it looks at isCanceled(), so they must do no harm
    // once the widget is gone.
    inner->setValue(5);
    inner->reportError(QStringLiteral("nobody listens"));
    QVERIFY(!inner->subProgress());
}

// The window manager's close and Escape stop the job as Cancel does; the job's own close() closes.
void TestProgressWidgets::closingTheDialogCancels_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("window closed") << false;
    QTest::newRow("escape") << true;
}

void TestProgressWidgets::closingTheDialogCancels()
{
    QFETCH(bool, escape);
    WzProgressDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const WzProgressSPtr job = dialog.progress();
    job->start();
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    // While the job runs, close() and Escape ask it to stop and leave the dialog on screen. After
    // finish() the same close() does hide it, so a caller has to finish the job first.
    QVERIFY(job->isCanceled());
    QVERIFY(dialog.isVisible());
    // The job has stopped: its caller closes the window.
    job->finish();
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

// A key that reaches the window while another one is active was typed for that one: it cancels
// nothing. Once the user turns to the window, its keys act again.
void TestProgressWidgets::keysForAnotherWindowDoNotCancel_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void TestProgressWidgets::keysForAnotherWindowDoNotCancel()
{
    QFETCH(int, key);
    WzProgressDialog dialog;
    // The dialog is application modal by default, which would keep input from the second window.
    dialog.setModal(false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const WzProgressSPtr job = dialog.progress();
    job->start();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!dialog.isActiveWindow());
    // Sent to the window and not to a chosen widget, so the window picks the receiver as it does
    // for typed keys. The same key is sent again once the dialog is active and then cancels, which
    // shows that the missing activation is what held it back.
    QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
    QVERIFY(!job->isCanceled());
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
    QVERIFY(job->isCanceled());
    job->finish();
}

void TestProgressWidgets::finishHidesInnerLevels_data()
{
    QTest::addColumn<int>("finished");
    QTest::newRow("level 1") << 1;
    QTest::newRow("level 0") << 0;
}

void TestProgressWidgets::finishHidesInnerLevels()
{
    QFETCH(int, finished);

    WzProgressWidget widget;
    widget.show();
    for (int i = 0; i < WzProgressWidget::kLevelCount; ++i)
        widget.level(i)->start();
    for (int i = 0; i < WzProgressWidget::kLevelCount; ++i)
        QVERIFY(widget.level(i)->bar()->isVisible());
    widget.level(finished)->finish();
    // Both rows expect the same picture: finishing level 1 hides it and the levels below it, while
    // finishing level 0 hides the levels below but keeps its own bar and label.
    QVERIFY(widget.level(0)->bar()->isVisible());
    QVERIFY(widget.level(0)->labelWidget()->isVisible());
    for (int i = 1; i < WzProgressWidget::kLevelCount; ++i) {
        QVERIFY(!widget.level(i)->bar()->isVisible());
        QVERIFY(!widget.level(i)->labelWidget()->isVisible());
    }
}

void TestProgressWidgets::collectedErrors()
{
    WzProgressDialog dialog;
    // With nothing collected no box opens, so the call returns without an armed answer.
    QVERIFY(!dialog.showErrors());
    dialog.setCollectErrors(true);
    QVERIFY(dialog.collectErrors());
    const WzProgressSPtr progress = dialog.progress();
    progress->reportError(QStringLiteral("first"));
    // Errors of an inner level go into the same list, in the order of reporting.
    progress->subProgress()->reportError(QStringLiteral("second"));
    progress->reportError(QStringLiteral("third"));
    MessageBoxAnswer answer;
    answer.arm();
    QVERIFY(dialog.showErrors());
    QCOMPARE(answer.text, QStringLiteral("3 errors occurred."));
    QCOMPARE(answer.details, QStringLiteral("first\nsecond\nthird"));
    // Showing the errors does not empty the list.
    QCOMPARE(dialog.widget()->errors().size(), 3);

    // Without collecting, each error is shown at once.
    dialog.setCollectErrors(false);
    answer.arm();
    progress->reportError(QStringLiteral("at once"));
    QCOMPARE(answer.text, QStringLiteral("at once"));
}

void TestProgressWidgets::asyncHandleOnWidget()
{
    // On the heap, because the widget is deleted after its handle finishes; a local object would
    // be destroyed a second time at the end of the function.
    auto *widget = new WzProgressWidget(nullptr, true);
    QPointer<WzProgressWidget> alive(widget);
    const WzAsyncProgressSPtr handle = WzAsyncProgress::create();
    handle->setLabel(QStringLiteral("Uploading"));
    handle->setMaximum(40);
    widget->showAsyncProgress(handle, true);
    QVERIFY(widget->isVisible());
    handle->setMaximum(80);
    handle->setValue(60);
    widget->updateLevels();
    QCOMPARE(widget->level(0)->bar()->maximum(), 80);
    QCOMPARE(widget->level(0)->bar()->value(), 60);
    handle->finish(true);
    QVERIFY(!widget->isVisible());
    // Hiding happens at once, but the deletion needs the event loop, which QTRY_VERIFY keeps
    // running until the QPointer turns null.
    QTRY_VERIFY(!alive);
}

void TestProgressWidgets::statusBar()
{
    WzProgressStatusBar progress;
    progress.setProcessEvents(false);
    progress.finish();
    // isHidden() tells the bar's own show or hide setting, whether or not a window around it is on
    // screen.
    QVERIFY(progress.bar()->isHidden());
    progress.start();
    QVERIFY(!progress.bar()->isHidden());
    QVERIFY(progress.startTime().isValid());
    progress.labelWidget()->setFixedWidth(2000);
    progress.setTitle(QStringLiteral("<i>Publish</i>"));
    progress.setLabel(QStringLiteral("Uploading"));
    progress.setStepCount(2);
    progress.setMaximum(10);
    progress.setStep(1);
    progress.setValue(4);
    progress.updateUI();
    QCOMPARE(progress.labelWidget()->text(), QStringLiteral("<i>Publish</i> - Uploading"));
    QCOMPARE(progress.labelWidget()->textFormat(), Qt::PlainText);
    // Steps count as in the widget: 2 * 10 = 20 in full, and 1 * 10 + 4 = 14 reached.
    QCOMPARE(progress.bar()->maximum(), 20);
    QCOMPARE(progress.bar()->value(), 14);
    progress.finish();
    QVERIFY(progress.bar()->isHidden());
    QVERIFY(!progress.processEvents());
    // Runs a job without showing the bar. The argument sets event processing, which was off until
    // here.
    progress.startHidden(true);
    QVERIFY(progress.isRunning());
    QVERIFY(progress.processEvents());
    QVERIFY(progress.bar()->isHidden());

    // An error of its job stays in the label, without a box, until the next job starts.
    progress.start();
    progress.reportError(QStringLiteral("The file ends before its image data (/p/a.jpg)"));
    QVERIFY(!QApplication::activeModalWidget());
    progress.finish();
    progress.updateUI();
    QVERIFY(!progress.labelWidget()->isHidden());
    QCOMPARE(progress.labelWidget()->text(), QStringLiteral("The file ends before its image data (/p/a.jpg)"));
    QCOMPARE(progress.lastError(), QStringLiteral("The file ends before its image data (/p/a.jpg)"));
    progress.start();
    progress.setLabel(QStringLiteral("Loading"));
    progress.updateUI();
    // The title outlives the job it was set for; the error text has made way. With no new error,
    // finish() then hides the label again.
    QCOMPARE(progress.labelWidget()->text(), QStringLiteral("<i>Publish</i> - Loading"));
    progress.finish();
    QVERIFY(progress.labelWidget()->isHidden());
}

void TestProgressWidgets::statusBarEvents()
{
    ManualClock clock;
    WzProgressStatusBar progress;
    progress.setClock(clock.function());
    EventProbe probe;
    probe.arm();
    clock.now += 20;
    // The status bar waits 20 ms where the widget waits 100: this call at 1020 lets nothing
    // through, the next at 1021 does. The wait counts from 1000 although start() was not called.
    progress.setValue(1);
    QVERIFY(!probe.ran);
    clock.now += 1;
    progress.setValue(2);
    QVERIFY(probe.ran);
}

void TestProgressWidgets::asyncDialogRows()
{
    WzAsyncProgressDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Progress"));
    dialog.setMaximum(10);
    QList<WzAsyncProgressSPtr> handles;
    for (int i = 0; i < 10; ++i) {
        handles << WzAsyncProgress::create();
        handles.last()->setLabel(QStringLiteral("request %1").arg(i));
        dialog.addProgress(handles.last());
    }
    handles[0]->setTitle(QStringLiteral("Upload"));
    // Ten handles share eight rows. The last two have no row yet, but cancelling must reach them
    // too.
    dialog.setCanceled(true);
    dialog.pollHandles();
    QCOMPARE(dialog.rows().size(), 8);
    for (const auto &handle : handles)
        QVERIFY(handle->isCanceled());
    dialog.rows().at(0)->labelWidget()->setFixedWidth(2000);
    QCOMPARE(dialog.rows().at(0)->label(), QStringLiteral("Upload: request 0"));

    handles[0]->finish(true);
    handles[5]->finish(false);
    // Requests 0 and 5 are done and give up their rows. The rest close up in order as 1, 2, 3, 4,
    // 6, 7, 8, 9, which fills the eight rows exactly.
    dialog.pollHandles();
    QCOMPARE(dialog.overallBar()->value(), 2);
    QCOMPARE(dialog.rows().at(0)->label(), QStringLiteral("request 1"));
    QCOMPARE(dialog.rows().at(7)->label(), QStringLiteral("request 9"));

    // The list holds the owning pointers, so reset() destroys the handle. Six go here, 1 to 4, 6
    // and 7, which makes 2 + 6 = 8 finished and leaves requests 8 and 9 for the first two rows.
    for (int i = 1; i < 8; ++i) {
        if (i != 5)
            handles[i].reset(); // destroyed handles count as finished too
    }
    dialog.pollHandles();
    QCOMPARE(dialog.overallBar()->value(), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(dialog.rows().at(i)->isRowVisible(), i < 2);
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TestProgressWidgets)
#include "tst_progresswidgets.moc"
