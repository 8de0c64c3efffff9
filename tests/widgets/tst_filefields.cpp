/*
 * Checks the widgets that hold a file or folder path: how they store it relative to a base folder,
 * show it, accept it by drag and drop, and let the user change it through dialogs and menus. A
 * typical test sets the public base, filter and mode members, hands over a path and compares the
 * stored form with the visible one. Where a menu or dialog blocks the call that opens it, the
 * answer is registered before the event is sent. The tests that write application settings clear
 * them again at their end.
 */
#include "support/filedialogchoice.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzfilelineedit.h"
#include "widgets/fields/wzfilepaths.h"
#include "widgets/wzdialog.h"
#include "widgettesthelpers.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Plain data object for the binding test. MEMBER lets the property system read and write the field
// by name, so no accessors are needed.
class Record : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path MEMBER path)
public:
    QString path;
};
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test of its own: it
// fills the table for its namesake, which then runs once per row.
class TestFileFields : public QObject
{
    Q_OBJECT
private slots:
    void labelEditSetFile_data();
    void labelEditSetFile();
    void lineEditSetFile_data();
    void lineEditSetFile();
    void absoluteFileName_data();
    void absoluteFileName();
    void drops_data();
    void drops();
    void labelContextMenus_data();
    void labelContextMenus();
    void lineEditContextMenu();
    void clickableLabelReportsClicks();
    void narrowLabelKeepsTheFileName_data();
    void narrowLabelKeepsTheFileName();
    void editDialog_data();
    void editDialog();
    void folderDialogStoresTheBaseAsDot();
    void cancelledDialogChangesNothing();
    void urlsOpenOnlyForWebAndMail();
    void showInExplorerWithoutAFileManagerShowsThePath();
    void dialogBindsFileLineEdits_data();
    void dialogBindsFileLineEdits();
};

void TestFileFields::labelEditSetFile_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("selectFolder");
    QTest::addColumn<bool>("absolutePaths");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("inside the base") << "/p/base" << false << false << "/p/base/img/a.jpg"
                                     << "img/a.jpg"
                                     << "img/a.jpg";
    // One step up is still stored as a relative path.
    QTest::newRow("one level above") << "/p/base" << false << false << "/p/other/a.jpg"
                                     << "../other/a.jpg"
                                     << "../other/a.jpg";
    // From /p/base this file would need ../../q/a.jpg. Two steps up are too many, so the path
    // stays absolute.
    QTest::newRow("two levels above") << "/p/base" << false << false << "/q/a.jpg"
                                      << "/q/a.jpg"
                                      << "/q/a.jpg";
    // The base relative to itself becomes a dot and not an empty string, which keeps it apart from
    // "no file".
    QTest::newRow("base folder itself") << "/p/base" << true << false << "/p/base"
                                        << "."
                                        << ".";
    // Here the conversion runs the other way: img/a.jpg is joined to the base. The base ends in a
    // slash, which must not show up doubled in the result.
    QTest::newRow("absolute paths") << "/p/base/" << false << true << "img/a.jpg"
                                    << "/p/base/img/a.jpg"
                                    << "/p/base/img/a.jpg";
    // Paths in Qt's resource system stay whole even when they lie below the base.
    QTest::newRow("resource base") << ":/skins" << false << false << ":/skins/a.wzsk"
                                   << ":/skins/a.wzsk"
                                   << ":/skins/a.wzsk";
    // A base that is itself relative does not shorten anything: the result is not a.jpg.
    QTest::newRow("relative base") << "rel/base" << false << false << "rel/base/a.jpg"
                                   << "rel/base/a.jpg"
                                   << "rel/base/a.jpg";
    // Absolute paths are asked for, but with no base there is nothing to join, so the name passes
    // through unchanged.
    QTest::newRow("no base") << "" << false << true << "a.jpg"
                             << "a.jpg"
                             << "a.jpg";
    // The URL contains the text of the base folder, yet it must not be cut there.
    QTest::newRow("url") << "/p/base" << false << false << "https://example.org/p/base/a.jpg"
                         << "https://example.org/p/base/a.jpg"
                         << "https://example.org/p/base/a.jpg";
    // The only row where the stored and the shown value differ: an empty path is displayed as a
    // dash.
    QTest::newRow("empty") << "/p/base" << false << false << ""
                           << ""
                           << "-";
}

void TestFileFields::labelEditSetFile()
{
    QFETCH(QString, base);
    QFETCH(bool, selectFolder);
    QFETCH(bool, absolutePaths);
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    WzFileLabelEdit label;
    label.baseFolder = base;
    label.selectFolder = selectFolder;
    label.absolutePaths = absolutePaths;
    // The spy is in place before setFile, so the zero below proves that a path set by code does
    // not count as a finished edit.
    QSignalSpy finished(&label, &WzFileLabelEdit::editingFinished);
    label.setFile(path);
    QCOMPARE(label.storedFile(), stored);
    QCOMPARE(label.nativeFileName(), QDir::toNativeSeparators(stored));
    // The visible text keeps forward slashes, while the tool tip and nativeFileName use the
    // platform's separators. On Windows img/a.jpg would read img\a.jpg in those two.
    QCOMPARE(label.text(), shown);
    QCOMPARE(label.toolTip(), QDir::toNativeSeparators(stored));
    QCOMPARE(finished.size(), 0);
}

void TestFileFields::lineEditSetFile_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("absolutePaths");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");

    QTest::newRow("inside the base") << "/p/base" << false << "/p/base/a.mp3"
                                     << "a.mp3";
    QTest::newRow("base folder itself") << "/p/base" << false << "/p/base"
                                        << ".";
    // The same limit as for the label: two steps up leave the path absolute.
    QTest::newRow("two levels above") << "/p/base" << false << "/q/a.mp3"
                                      << "/q/a.mp3";
    QTest::newRow("absolute paths") << "/p/base" << true << "sub/a.mp3"
                                    << "/p/base/sub/a.mp3";
}

void TestFileFields::lineEditSetFile()
{
    QFETCH(QString, base);
    QFETCH(bool, absolutePaths);
    QFETCH(QString, path);
    QFETCH(QString, text);

    WzFileLineEdit edit;
    edit.baseFolder = base;
    edit.absolutePaths = absolutePaths;
    edit.setFile(path);
    // Unlike the label, the line edit shows native separators in its text as well, so text and
    // tool tip are the same string.
    QCOMPARE(edit.text(), QDir::toNativeSeparators(text));
    QCOMPARE(edit.toolTip(), edit.text());
}

void TestFileFields::absoluteFileName_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("file");    // given to setFile
    QTest::addColumn<QString>("display"); // or shown as text only
    QTest::addColumn<QString>("absolute");

    QTest::newRow("relative file") << "/p/base"
                                   << "/p/base/a.jpg"
                                   << ""
                                   << "/p/base/a.jpg";
    // A trailing slash on the base must make no difference to the result, such as a doubled
    // separator.
    QTest::newRow("base with slash") << "/p/base/"
                                     << "/p/base/a.jpg"
                                     << ""
                                     << "/p/base/a.jpg";
    QTest::newRow("outside") << "/p/base"
                             << "/q/r/a.jpg"
                             << ""
                             << "/q/r/a.jpg";
    // With neither a file nor a text, the answer is the base folder itself, without a slash at its
    // end.
    QTest::newRow("nothing gives the base") << "/p/base"
                                            << ""
                                            << ""
                                            << "/p/base";
    // Nothing goes through setFile here. The visible text alone is taken as the path and joined to
    // the base.
    QTest::newRow("text only") << "/p/base"
                               << ""
                               << "typed/b.jpg"
                               << "/p/base/typed/b.jpg";
}

void TestFileFields::absoluteFileName()
{
    QFETCH(QString, base);
    QFETCH(QString, file);
    QFETCH(QString, display);
    QFETCH(QString, absolute);

    WzFileLabelEdit label;
    label.baseFolder = base;
    // A row fills at most one of the two columns. The row with both empty goes through setFile
    // with an empty path.
    if (display.isEmpty())
        label.setFile(file);
    else
        label.setDisplayText(display);
    QCOMPARE(label.absoluteFileName(), absolute);
}

void TestFileFields::drops_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accepted");

    // Suffixes match without regard to case: *.jpg takes photo.JPG.
    QTest::newRow("upper-case suffix") << "Images (*.jpg *.png)"
                                       << "/tmp/photo.JPG" << true;
    // Filter groups are separated by two semicolons, and a match in a later group is enough.
    QTest::newRow("second filter") << "Skins (*.wzsk);;Images (*.jpg *.png)"
                                   << "/tmp/a.png" << true;
    // Patterns also work without a description and parentheses around them.
    QTest::newRow("bare patterns") << "*.mp3 *.ogg"
                                   << "/tmp/a.ogg" << true;
    QTest::newRow("other suffix") << "Images (*.jpg *.png)"
                                  << "/tmp/a.tif" << false;
    // An empty filter accepts nothing, rather than everything.
    QTest::newRow("empty filter") << ""
                                  << "/tmp/photo.jpg" << false;
    // The pattern has to match the whole name: .jpg in the middle of a.jpg.bak is not enough.
    QTest::newRow("partial name") << "Images (*.jpg)"
                                  << "/tmp/a.jpg.bak" << false;
}

// Sends a drag of one file over the widget and, when accepted, the drop.
static bool dragAndDrop(QWidget *widget, const QString &file)
{
    // The events hold only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return false;
    // The drag offers copy and move. The widget must settle on copy, since a move would tell the
    // source that it may remove its file.
    if (enter.dropAction() != Qt::CopyAction)
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

void TestFileFields::drops()
{
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(bool, accepted);

    WzFileLabelEdit label;
    label.fileFilter = filter;
    label.baseFolder = QStringLiteral("/tmp");
    QSignalSpy labelDropped(&label, &WzFileLabelEdit::fileDropped);
    QSignalSpy labelFinished(&label, &WzFileLabelEdit::editingFinished);
    QCOMPARE(dragAndDrop(&label, file), accepted);
    QCOMPARE(labelDropped.size(), accepted ? 1 : 0);
    // A drop is reported through fileDropped alone.
    QCOMPARE(labelFinished.size(), 0);
    // With /tmp as the base, an accepted /tmp/a.png is stored as a.png, which is why the bare file
    // name is expected.
    QCOMPARE(label.storedFile(), accepted ? QFileInfo(file).fileName() : QString());

    // No base folder is set on this one, so an accepted file keeps its full path in the text.
    WzFileLineEdit edit;
    edit.fileFilter = filter;
    QSignalSpy editDropped(&edit, &WzFileLineEdit::fileDropped);
    QCOMPARE(dragAndDrop(&edit, file), accepted);
    QCOMPARE(editDropped.size(), accepted ? 1 : 0);
    QCOMPARE(edit.text(), accepted ? file : QString());
}

void TestFileFields::labelContextMenus_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("clearable");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("full") << "/a/b.jpg" << true << true
                          << QStringList{QStringLiteral("Clear"), QStringLiteral("Edit"), QStringLiteral("|"),
                                         QStringLiteral("Show in File Manager")};
    QTest::newRow("not clearable") << "/a/b.jpg" << false << true
                                   << QStringList{QStringLiteral("Edit"), QStringLiteral("|"),
                                                  QStringLiteral("Show in File Manager")};
    // With no editing entries in front of it, the file entry stands alone and the separator mark
    // goes too.
    QTest::newRow("neither") << "/a/b.jpg" << false << false << QStringList{QStringLiteral("Show in File Manager")};
    // Without a file there is nothing to show in a file manager either, so the list stays empty.
    QTest::newRow("neither, no file") << "" << false << false << QStringList();
}

void TestFileFields::labelContextMenus()
{
    QFETCH(QString, file);
    QFETCH(bool, clearable);
    QFETCH(bool, editable);
    QFETCH(QStringList, entries);

    WzFileLabelEdit label;
    label.clearable = clearable;
    label.editable = editable;
    label.setFile(file);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QStringList seen;
    // Registered before the event, because the menu can hold up sendEvent until it is closed.
    answerNextModal([&seen](QWidget *popup) { readMenu(popup, &seen); });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &event);
    QCoreApplication::processEvents();
    QCOMPARE(seen, entries);

    // A plain label without a stored file offers no menu either.
    WzFileLabel plain(QStringLiteral("text"));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // Starts as true on purpose: the check at the end passes only if the helper has really run and
    // written false.
    bool opened = true;
    answerNextModal([](QWidget *popup) { popup->close(); }, &opened);
    QContextMenuEvent plainEvent(QContextMenuEvent::Mouse, QPoint(5, 5), plain.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&plain, &plainEvent);
    // No menu means no event loop of its own, so pending work gets its turn here before the flag
    // is read.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
}

void TestFileFields::lineEditContextMenu()
{
    WzFileLineEdit edit;
    edit.setText(QStringLiteral("/a/b.mp3"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QStringList seen;
    answerNextModal([&seen](QWidget *popup) { readMenu(popup, &seen); });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &event);
    // As long as there is text, this single entry takes the place of the standard menu.
    QCOMPARE(seen, QStringList{QStringLiteral("Show in File Manager")});

    // Empty: the line edit's own menu, with its standard entries.
    edit.clear();
    seen.clear();
    answerNextModal([&seen](QWidget *popup) { readMenu(popup, &seen); });
    // The same event object is sent again; only the now empty text makes the outcome differ.
    QApplication::sendEvent(&edit, &event);
    QCoreApplication::processEvents(); // the standard menu pops up without blocking
    QVERIFY(seen.size() > 1);
    QVERIFY(!seen.contains(QStringLiteral("Show in File Manager")));
}

void TestFileFields::narrowLabelKeepsTheFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("missing"); // pixels fewer than the text needs
    QTest::addColumn<QString>("end");
    QTest::newRow("a little short") << "output/index.wzpkg" << 2 << "/index.wzpkg";
    QTest::newRow("much shorter") << "projects/mug/outputs/web/index.html" << 80 << "/index.html";
    // With no folder to give up, the cut has to fall inside the name, but the suffix must survive.
    QTest::newRow("no folder") << "a-very-long-file-name-of-an-output.wzpkg" << 40 << ".wzpkg";
}

// A label too narrow for its path gives up folders before the file's name: a user reads which
// file it is.
void TestFileFields::narrowLabelKeepsTheFileName()
{
    QFETCH(QString, text);
    QFETCH(int, missing);
    QFETCH(QString, end);
    WzFileLabel label(text);
    // The width is measured with the label's own font, so the shortfall is the same whatever font
    // is installed. A text 120 pixels wide with 2 missing gets a label of 118.
    label.resize(label.fontMetrics().horizontalAdvance(text) - missing, 20);
    const QString shown = label.shownText();
    // U+2026 is the ellipsis. Its presence shows that the text was shortened by the label and not
    // merely clipped at the edge.
    QVERIFY2(shown.endsWith(end) && shown.contains(QChar(0x2026)), qPrintable(shown));
    // The shortened text, ellipsis included, must really fit into the label.
    QVERIFY2(label.fontMetrics().horizontalAdvance(shown) <= label.width(), qPrintable(shown));
    // One pixel more than needed brings the full path back, so shortening must follow the current
    // width and leave the original text intact.
    label.resize(label.fontMetrics().horizontalAdvance(text) + 1, 20);
    QCOMPARE(label.shownText(), text);
}

void TestFileFields::clickableLabelReportsClicks()
{
    // The last constructor argument turns clicking on; the plain label further down leaves it out
    // and must stay silent.
    WzFileLabel label(QStringLiteral("a.jpg"), nullptr, {}, true);
    QSignalSpy spy(&label, &QLabel::linkActivated);
    QTest::mouseClick(&label, Qt::LeftButton);
    // Only the left button counts, so two clicks give a single report.
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("a.jpg"));
    // The dash stands for "no file" in these fields, so a click on it must not be reported as a
    // link.
    label.setText(QStringLiteral("-"));
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);

    WzFileLabel plain(QStringLiteral("a.jpg"));
    QSignalSpy plainSpy(&plain, &QLabel::linkActivated);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QCOMPARE(plainSpy.size(), 0);
}

void TestFileFields::editDialog_data()
{
    QTest::addColumn<bool>("clearable");
    QTest::addColumn<bool>("selectFolder");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");

    QTest::newRow("new name") << true << false << "/p/base/new.jpg"
                              << "new.jpg" << false;
    QTest::newRow("cleared") << true << false << ""
                             << "" << false;
    // When the field may not be cleared, an empty answer keeps the old name and brings up a
    // warning.
    QTest::newRow("empty refused") << false << false << ""
                                   << "old.jpg" << true;
    // The same refusal for a folder; the title and the warning are worded differently.
    QTest::newRow("empty folder refused") << false << true << ""
                                          << "old.jpg" << true;
}

void TestFileFields::editDialog()
{
    QFETCH(bool, clearable);
    QFETCH(bool, selectFolder);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    QFETCH(bool, warned);

    WzFileLabelEdit label;
    label.baseFolder = QStringLiteral("/p/base");
    label.clearable = clearable;
    label.selectFolder = selectFolder;
    label.setFile(QStringLiteral("/p/base/old.jpg"));
    QSignalSpy finished(&label, &WzFileLabelEdit::editingFinished);

    QString offered;
    QString title;
    QString warning;
    // This runs while the double click below is still being handled, with the input dialog open.
    // The captured locals therefore still exist when it writes to them.
    answerNextModal([&](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input);
        offered = input->textValue();
        title = input->windowTitle();
        if (warned) {
            // The warning follows from accepting the dialog, so its answer has to be registered
            // before accept(). Rows without a warning register none, or the answer would be left
            // waiting for a box that never comes.
            answerNextModal([&warning](QWidget *box) {
                warning = qobject_cast<QMessageBox *>(box)->text();
                box->close();
            });
        }
        input->setTextValue(answer);
        input->accept();
    });
    QTest::mouseDClick(&label, Qt::LeftButton);

    // The dialog starts with the stored, relative name and not with /p/base/old.jpg.
    QCOMPARE(offered, QStringLiteral("old.jpg"));
    QCOMPARE(title, selectFolder ? QStringLiteral("Directory Name") : QStringLiteral("Filename"));
    QCOMPARE(label.storedFile(), stored);
    // A refused answer is no finished edit, so it sends no signal.
    QCOMPARE(finished.size(), warned ? 0 : 1);
    if (warned)
        QCOMPARE(warning, selectFolder ? QStringLiteral("The directory name cannot be empty!")
                                       : QStringLiteral("The filename cannot be empty!"));
}

void TestFileFields::folderDialogStoresTheBaseAsDot()
{
    // The file dialog works on real folders, so this test needs one on disk, unlike the made-up
    // paths elsewhere.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir(base.path()).mkpath(QStringLiteral("sub"));
    // Asks for Qt's own file dialog, whose widgets the test can find and operate.
    QSettings().setValue(QStringLiteral("General/nativedialogs"), false);

    struct Case
    {
        QString picked;
        QString label;
        QString line;
    };
    // Picking the base gives a dot and picking the folder below it gives "sub", in the label and
    // in the line edit alike.
    const QList<Case> cases{{base.path(), QStringLiteral("."), QStringLiteral(".")},
                            {base.path() + QStringLiteral("/sub"), QStringLiteral("sub"), QStringLiteral("sub")}};
    for (const Case &c : cases) {
        const auto pick = [&c](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(c.picked);
            chooseInFileDialog(dialog, c.picked);
            // QFileDialog declares accept() as protected while QDialog has it public. The cast
            // makes the call possible, and as the function is virtual, the file dialog's own
            // version still runs.
            static_cast<QDialog *>(dialog)->accept();
        };
        WzFileLabelEdit label;
        label.baseFolder = base.path();
        label.selectFolder = true;
        QSignalSpy finished(&label, &WzFileLabelEdit::editingFinished);
        answerNextModal(pick);
        label.openButton->click();
        QCOMPARE(label.storedFile(), c.label);
        // A choice made in the dialog counts as one finished edit, in contrast to setFile.
        QCOMPARE(finished.size(), 1);

        WzFileLineEdit edit;
        edit.baseFolder = base.path();
        edit.selectFolder = true;
        QSignalSpy editFinished(&edit, &QLineEdit::editingFinished);
        answerNextModal(pick);
        edit.openButton->click();
        QCOMPARE(edit.text(), QDir::toNativeSeparators(c.line));
        QCOMPARE(editFinished.size(), 1);
    }
    // Stored settings outlive this test, so they are removed before other tests read them. This
    // empties the whole store, not just the key set above.
    QSettings().clear();
}

void TestFileFields::cancelledDialogChangesNothing()
{
    QSettings().setValue(QStringLiteral("General/nativedialogs"), false);
    WzFileLabelEdit label;
    label.setFile(QStringLiteral("/keep/me.jpg"));
    QSignalSpy finished(&label, &WzFileLabelEdit::editingFinished);
    // Proves that the dialog did appear. Without it, the unchanged path below would also pass if
    // nothing had opened at all.
    bool opened = false;
    answerNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); }, &opened);
    // Returns only after the registered answer has rejected the dialog.
    label.openFileDialog();
    QVERIFY(opened);
    QCOMPARE(label.storedFile(), QStringLiteral("/keep/me.jpg"));
    QCOMPARE(finished.size(), 0);
    QSettings().clear();
}

void TestFileFields::urlsOpenOnlyForWebAndMail()
{
    LinkCatcher catcher;
    // Both schemes lead to the catcher, so a share address that slipped through would be recorded
    // here instead of starting a program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("smb"), &catcher, "open");
    WzFileLabelEdit label;
    label.setFile(QStringLiteral("smb://server/share/a.jpg"));
    label.openInFinder();
    // The share address has to be dropped before it reaches the desktop services.
    QVERIFY(catcher.opened.isEmpty());
    label.setFile(QStringLiteral("https://example.org/a.jpg"));
    label.openInFinder();
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.jpg"))});
    // URL handlers apply to the whole application, while the catcher lives only as long as this
    // function, so they are taken out again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("smb"));
}

// Offscreen no program shows a folder, as on a machine without a file manager: "Show in
// Explorer" says so and names the folder to open by hand.
void TestFileFields::showInExplorerWithoutAFileManagerShowsThePath()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    // Creates an empty file, so that the menu entry refers to something that exists.
    QFile(file).open(QIODevice::WriteOnly);
    WzFileLabelEdit label;
    label.setFile(file);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // The timer fires once an event loop runs, which is the menu's own loop inside sendEvent
    // below. It must therefore be queued before the event is sent.
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *entry : menu->actions()) {
            if (entry->text() == QStringLiteral("Show in File Manager"))
                entry->trigger();
        }
        // Triggering an action from code does not close its menu, so the menu is closed here to
        // let sendEvent return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, label.rect().center(), label.mapToGlobal(label.rect().center()));
    QCoreApplication::sendEvent(&label, &event);
    // The box comes once the desktop's opener has given up, beside the window, without blocking it.
    const auto shownBox = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its result.
        return static_cast<QMessageBox *>(nullptr);
    };
    // Keeps processing events until the box turns up or the time limit runs out, since it appears
    // some time after the menu has closed.
    QTRY_VERIFY(shownBox());
    QMessageBox *box = shownBox();
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(box->windowTitle(), QStringLiteral("Open Folder"));
    // The message names the containing folder and not photo.jpg itself.
    QCOMPARE(box->text(), QStringLiteral("The folder could not be opened: the system has no file manager set "
                                         "up to show it.\nOpen this folder yourself:\n")
                              + QDir::toNativeSeparators(dir.path()));
    box->close();
}

void TestFileFields::dialogBindsFileLineEdits_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The space checks that a path comes through as it is, without being encoded like a URL.
    QTest::newRow("path") << "media/a b.mp3" << QDir::toNativeSeparators(QStringLiteral("media/a b.mp3"));
    // The slashes of a URL must stay as they are, also where native separators are backslashes.
    QTest::newRow("url") << "https://example.org/a.mp3"
                         << "https://example.org/a.mp3";
}

void TestFileFields::dialogBindsFileLineEdits()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    WzDialog dialog;
    Record record;
    record.path = stored;
    auto *edit = new WzFileLineEdit;
    // The edit is created without a parent; this hands its ownership to the dialog.
    edit->setParent(&dialog);
    dialog.addBinding(edit, &record, "path");
    dialog.updateDataToUI();
    QCOMPARE(edit->text(), shown);
    // Emptied so that the final comparison sees what the dialog writes back and not the old value.
    // The stored form must return with forward slashes even if the edit shows backslashes.
    record.path.clear();
    dialog.updateUIToData();
    QCOMPARE(record.path, stored);
}

QTEST_MAIN(TestFileFields)
#include "tst_filefields.moc"
