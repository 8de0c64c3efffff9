/*
 * Drives the tags widget much as a user would, through key presses, clicks, menus and dialogs, and
 * compares the tag list, the labels and the signals sent. Typed text becomes a tag at a separator,
 * on Return or when the field loses focus, after unwanted characters are dropped. The wrapping
 * layout and the dialog that copies tags to and from a data object have tests of their own. Modal
 * menus and boxes hold up the code that opens them, so their answers are set up beforehand with
 * answerNextModal.
 */
#include "widgets/controls/wzflowlayout.h"
#include "widgets/fields/wztaglabel.h"
#include "widgets/fields/wztagscombobox.h"
#include "widgets/fields/wztagswidget.h"
#include "widgets/wzdialog.h"
#include "widgettesthelpers.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// Data object for the dialog binding, which finds the property by its name as text. MEMBER makes
// the plain field reachable that way without a getter or setter.
class Record : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tags MEMBER tags)
public:
    QString tags;
};
} // namespace

class TestTags : public QObject
{
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void leavingTheFieldAddsTheTag();
    void onlyKnownTagsWhenNewOnesAreNotAllowed();
    void setTags();
    void removeIconRemovesTheTag_data();
    void removeIconRemovesTheTag();
    void rename_data();
    void rename();
    void labelMenu();
    void flowLayoutWraps();
    void dialogBindsTags();
};

// Types text as key presses; letters beyond ASCII go in as Latin-1 key codes with their text.
static void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, char(ch.unicode()));
            continue;
        }
        // Qt's key codes for these letters are the code points of the capitals, so 0xFC goes in
        // with code 0xDC while the text keeps the small letter. The line edit inserts the text,
        // not the code. sendEvent delivers at once, which keeps the order with the keyClick calls.
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

void TestTags::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("comma and space") << "a,b " << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("spaces") << "a b " << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("colon and semicolon") << "x:y;" << QStringList{QStringLiteral("x"), QStringLiteral("y")};
    // The second a is taken out of the field but adds no label and sends no signal.
    QTest::newRow("duplicates") << "a a;" << QStringList{QStringLiteral("a")};
    QTest::newRow("other characters dropped")
        << QString::fromUtf8("Gr\u00fcn!_ok-=1 ") << QStringList{QStringLiteral("Grn_ok-=1")};
    // Cleaning leaves an empty name, so no tag is added, yet the field is still emptied.
    QTest::newRow("nothing left") << QString::fromUtf8("\u00e4\u00f6! ") << QStringList();
}

void TestTags::typing()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, tags);
    WzTagsWidget widget(true);
    QSignalSpy changed(&widget, &WzTagsWidget::tagsChanged);
    typeText(widget.comboBox, keys);
    QCOMPARE(widget.tagList(), tags);
    QCOMPARE(widget.labels().size(), tags.size());
    // One signal per tag taken in: 1 for the row with duplicates, 0 for the row with nothing left.
    QCOMPARE(changed.size(), tags.size());
    QCOMPARE(widget.comboBox->lineEdit()->text(), QString());
    QCOMPARE(widget.tagsString(), tags.join(QLatin1Char('|')));
}

void TestTags::leavingTheFieldAddsTheTag()
{
    QWidget window;
    auto *widget = new WzTagsWidget(true, false, false, &window);
    auto *other = new QLineEdit(&window);
    other->move(0, 100);
    window.show();
    // Keyboard focus needs an active window; without it the field would not get the focus it is
    // meant to lose.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    widget->comboBox->setFocus();
    QTest::keyClicks(widget->comboBox, QStringLiteral("late"));
    // No separator was typed, so the loss of focus alone takes in the text. It must do so before
    // setFocus returns, as no events are processed before the check.
    other->setFocus();
    QCOMPARE(widget->tagList(), QStringList{QStringLiteral("late")});
    QCOMPARE(widget->comboBox->lineEdit()->text(), QString());
}

void TestTags::onlyKnownTagsWhenNewOnesAreNotAllowed()
{
    WzTagsWidget widget(false);
    widget.setKnownTags(
        {QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("beta")});
    // Four names give three entries, because the repeat is dropped. Sorting puts beta at index 1,
    // which the pick further down relies on.
    QCOMPARE(widget.comboBox->count(), 3);
    QCOMPARE(widget.comboBox->itemText(0), QStringLiteral("Alpha"));
    QCOMPARE(widget.comboBox->currentIndex(), -1);

    // A known tag carries no user data until it was once picked from the list.
    QTest::keyClicks(widget.comboBox, QStringLiteral("beta "));
    QVERIFY(widget.tagList().isEmpty());
    QTest::keyClicks(widget.comboBox, QStringLiteral("fresh "));
    QVERIFY(widget.tagList().isEmpty());

    widget.comboBox->setCurrentIndex(1);
    // Qt sends textActivated for a user's choice and not for setCurrentIndex, so the test sends it
    // itself. The pick adds the tag and also lets the name be typed from then on.
    emit widget.comboBox->textActivated(QStringLiteral("beta"));
    QCOMPARE(widget.tagList(), QStringList{QStringLiteral("beta")});

    widget.tagRemoved(QStringLiteral("beta"));
    QTest::keyClicks(widget.comboBox, QStringLiteral("beta "));
    QCOMPARE(widget.tagList(), QStringList{QStringLiteral("beta")});

    // Return on a typed known tag picks it.
    QTest::keyClicks(widget.comboBox, QStringLiteral("zeta"));
    // zeta was not picked before, so this shows that Return works where a separator was refused
    // for beta.
    QTest::keyClick(widget.comboBox, Qt::Key_Return);
    QCOMPARE(widget.tagList(), (QStringList{QStringLiteral("beta"), QStringLiteral("zeta")}));
}

void TestTags::setTags()
{
    WzTagsWidget widget(true);
    QSignalSpy changed(&widget, &WzTagsWidget::tagsChanged);
    widget.setTags({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    QCOMPARE(changed.size(), 3);
    QCOMPARE(widget.labels().size(), 3);

    changed.clear();
    // Setting the list that is already there sends nothing, so a refresh from unchanged data does
    // not look like an edit.
    widget.setTags({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    QCOMPARE(changed.size(), 0);

    // The empty name and the second one are skipped, and the labels of two and three go, which
    // leaves two tags.
    widget.setTags({QStringLiteral("one"), QStringLiteral(""), QStringLiteral("one"), QStringLiteral("four")});
    QCOMPARE(widget.tagList(), (QStringList{QStringLiteral("one"), QStringLiteral("four")}));
    QCOMPARE(widget.labels().size(), 2);

    changed.clear();
    widget.setTags({});
    QVERIFY(widget.tagList().isEmpty());
    QVERIFY(widget.labels().isEmpty());
    // Emptying the list sends no tagsChanged, unlike filling it above, so a listener cannot learn
    // of it from this signal.
    QCOMPARE(changed.size(), 0);
}

void TestTags::removeIconRemovesTheTag_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void TestTags::removeIconRemovesTheTag()
{
    QFETCH(bool, readOnly);
    WzTagsWidget widget(true);
    widget.setTags({QStringLiteral("keep"), QStringLiteral("drop")});
    widget.setReadOnly(readOnly);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCOMPARE(widget.comboBox->isVisible(), !readOnly);
    QSignalSpy changed(&widget, &WzTagsWidget::tagsChanged);
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        widget.grab().save(readOnly ? QStringLiteral("tags-readonly.png") : QStringLiteral("tags.png"));

    WzTagLabel *label = widget.labels().at(1);
    // The right end of the label, where an editable tag has its remove icon.
    const QPoint end(label->width() - 6, label->height() / 2);
    // In the editable run this removes drop. The next click lands at the left end of keep, away
    // from the icon, and must change nothing.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, end);
    QTest::mouseClick(widget.labels().at(0), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCOMPARE(widget.tagList(), readOnly ? (QStringList{QStringLiteral("keep"), QStringLiteral("drop")})
                                        : QStringList{QStringLiteral("keep")});
    QCOMPARE(changed.size(), readOnly ? 0 : 1);
    QCOMPARE(widget.labels().size(), widget.tagList().size());
    // The label is used again in the read-only run alone, since in the other one the click has
    // removed its tag.
    if (readOnly)
        QVERIFY(label->width() < widget.labels().at(0)->width() + 10);
}

void TestTags::rename_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("renamed");
    // A new name is cleaned like typed text: the space and the exclamation mark go, which leaves
    // Bluesky. A name in use, the tag's own included, brings a warning and keeps the old one,
    // while a name cleaned down to nothing is dropped without a warning.
    QTest::newRow("new name, cleaned") << "Blue sky!" << QStringList{QStringLiteral("red"), QStringLiteral("Bluesky")}
                                       << false << true;
    QTest::newRow("own name") << "green" << QStringList{QStringLiteral("red"), QStringLiteral("green")} << true
                              << false;
    QTest::newRow("other tag") << "red" << QStringList{QStringLiteral("red"), QStringLiteral("green")} << true << false;
    QTest::newRow("nothing left") << "!!" << QStringList{QStringLiteral("red"), QStringLiteral("green")} << false
                                  << false;
}

void TestTags::rename()
{
    QFETCH(QString, newName);
    QFETCH(QStringList, tags);
    QFETCH(bool, warned);
    QFETCH(bool, renamed);

    WzTagsWidget widget(true, true);
    widget.setTags({QStringLiteral("red"), QStringLiteral("green")});
    QSignalSpy renames(&widget, &WzTagsWidget::tagRenamed);
    QSignalSpy changed(&widget, &WzTagsWidget::tagsChanged);
    bool opened = false;
    // Has to be in place before the signal is sent, since a warning box opened by the widget's
    // handler would wait for a click.
    answerNextModal([](QWidget *box) { qobject_cast<QMessageBox *>(box)->accept(); }, &opened);
    emit widget.labels().at(1)->tagRenamed(QStringLiteral("green"), newName);
    QCoreApplication::processEvents();
    QCOMPARE(opened, warned);
    QCOMPARE(widget.tagList(), tags);
    // The tag keeps its place in the row, so the label at index 1 shows either the new name or the
    // old one.
    QCOMPARE(widget.labels().at(1)->text(), tags.at(1));
    QCOMPARE(renames.size(), renamed ? 1 : 0);
    // A rename is reported through tagRenamed alone.
    QCOMPARE(changed.size(), 0);
}

void TestTags::labelMenu()
{
    WzTagsWidget widget(true, true);
    widget.setTags({QStringLiteral("red")});
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    WzTagLabel *label = widget.labels().first();
    QSignalSpy renames(&widget, &WzTagsWidget::tagRenamed);
    QSignalSpy removed(&widget, &WzTagsWidget::tagRemovedFromProject);

    QStringList entries;
    // Runs while showContextMenu waits on the menu. The entries are gathered here and compared
    // afterwards, because a failed check inside the callback would leave the callback and not the
    // test.
    answerNextModal([&entries](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        for (QAction *action : menu->actions())
            entries.append(action->text());
        menu->actions().at(1)->trigger();
        menu->close();
    });
    label->showContextMenu(QPoint(2, 2));
    QCOMPARE(entries, (QStringList{QStringLiteral("Rename"), QStringLiteral("Remove from Project")}));
    QCOMPARE(removed.size(), 1);
    // Removing from the project sends a signal and leaves the tag in this widget.
    QCOMPARE(widget.tagList(), QStringList{QStringLiteral("red")});

    answerNextModal([](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        // The input dialog opens inside trigger(), so its answer is set up from within the menu's
        // answer, before Rename is started.
        answerNextModal([](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            input->setTextValue(QStringLiteral("crimson"));
            input->accept();
        });
        menu->actions().at(0)->trigger();
        menu->close();
    });
    label->showContextMenu(QPoint(2, 2));
    QCOMPARE(renames.size(), 1);
    QCOMPARE(widget.tagList(), QStringList{QStringLiteral("crimson")});
    QCOMPARE(label->text(), QStringLiteral("crimson"));
}

void TestTags::flowLayoutWraps()
{
    QWidget host;
    auto *layout = new WzFlowLayout(&host, 0, 5, 5);
    QList<QWidget *> items;
    for (int i = 0; i < 3; ++i) {
        auto *item = new QWidget(&host);
        item->setFixedSize(40, 20);
        layout->addWidget(item);
        items.append(item);
    }
    // Two items take 40 + 5 + 40 = 85 of the 100 pixels. A third would need 130, so it starts a
    // new row at y = 20 + 5 = 25.
    layout->setGeometry(QRect(0, 0, 100, 100));
    QCOMPARE(items.at(0)->geometry(), QRect(0, 0, 40, 20));
    QCOMPARE(items.at(1)->geometry(), QRect(45, 0, 40, 20));
    QCOMPARE(items.at(2)->geometry(), QRect(0, 25, 40, 20));
    // Two rows need 20 + 5 + 20 = 45; at a width of 200 the three items fit in one row of 20.
    QCOMPARE(layout->heightForWidth(100), 45);
    QCOMPARE(layout->heightForWidth(200), 20);
    QCOMPARE(layout->minimumSize(), QSize(90, 45));
    // QLayout expects null for an index outside the list, and code that walks a layout stops at
    // it.
    QVERIFY(layout->takeAt(3) == nullptr);
    QVERIFY(layout->itemAt(-1) == nullptr);
}

void TestTags::dialogBindsTags()
{
    WzDialog dialog;
    Record record;
    record.tags = QStringLiteral("a|b||c");
    auto *widget = new WzTagsWidget(true, false, false, &dialog);
    dialog.addBinding(widget, &record, "tags");
    // The text is split at the bars and the empty part between b and c is dropped. Writing back
    // joins what is left, so the double bar does not return.
    dialog.updateDataToUI();
    QCOMPARE(widget->tagList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    widget->tagRemoved(QStringLiteral("b"));
    dialog.updateUIToData();
    QCOMPARE(record.tags, QStringLiteral("a|c"));
}

QTEST_MAIN(TestTags)
#include "tst_tags.moc"
