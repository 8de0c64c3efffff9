/*
 * Checks the input fields of the property panel: one that records a key press, one that accepts
 * dropped links, and the function that picks an address out of dropped data. Events are built by
 * hand and delivered with sendEvent(), which returns only after the field has handled them, so
 * results can be compared at once. Both fields are used without being shown.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skineditor/panel/skinpropertywidgets.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

class TestPropertyFieldWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }

    // One press yields two texts: keyText is the name kept for the key, shown is the label in the
    // field. They differ for Return ("Enter" and "Return"), for Control and for letters, where "a"
    // is kept and "A" displayed.
    void keyField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("return") << int(Qt::Key_Return) << "\r"
                                << "Enter"
                                << "Return";
        QTest::newRow("control") << int(Qt::Key_Control) << ""
                                 << "Control"
                                 << "Ctrl";
        // Tab normally moves the focus to the next widget; here the field has to record it like
        // any other key.
        QTest::newRow("tab is taken") << int(Qt::Key_Tab) << "\t"
                                      << "Tab"
                                      << "Tab";
        QTest::newRow("letter") << int(Qt::Key_A) << "a"
                                << "a"
                                << "A";
        QTest::newRow("function key") << int(Qt::Key_F5) << ""
                                      << "F5"
                                      << "F5";
    }
    void keyField()
    {
        QFETCH(int, key);
        QFETCH(QString, typed);
        KeycodeLineEdit field;
        QSignalSpy edited(&field, &KeycodeLineEdit::keyEdited);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(&field, &press);
        QCOMPARE(field.keyCode(), key);
        QTEST(field.keyText(), "keyText");
        QTEST(field.text(), "shown");
        QCOMPARE(edited.count(), 1);
    }

    void metaAndClearing()
    {
        KeycodeLineEdit field;
        field.setKey(Qt::Key_A, QStringLiteral("a"), false);
        QSignalSpy edited(&field, &KeycodeLineEdit::keyEdited);
        // With the last argument true the call leaves the field at "A". Setting a key from code
        // does not emit keyEdited either; only a real press does.
        field.setKey(Qt::Key_Meta, QString(), true);
        QCOMPARE(field.text(), QStringLiteral("A"));
        QCOMPARE(edited.count(), 0);
        // Key -1 stands for no key: the field is emptied even though a text is passed along.
        field.setKey(-1, QStringLiteral("x"), false);
        QCOMPARE(field.text(), QString());
    }

    void droppedAddresses_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("address");
        QTest::newRow("image of a page") << "<p><img src=\"https://e.org/a.png\"></p>"
                                         << "https://e.org/a.png";
        // The lower-case marker must be there; the first source of any case is taken.
        QTest::newRow("first source") << "<IMG SRC=\"b.png\"><img src=\"c.png\">"
                                      << "b.png";
        QTest::newRow("upper case only") << "<IMG SRC=\"b.png\">"
                                         << "https://e.org/page";
        QTest::newRow("link only") << ""
                                   << "https://e.org/page";
        QTest::newRow("unquoted source") << "<img src=a.png>"
                                         << "https://e.org/page";
    }
    void droppedAddresses()
    {
        QFETCH(QString, html);
        QMimeData mime;
        // The page address is the fallback in each row: it is expected whenever no quoted image
        // source can be taken from the HTML.
        mime.setUrls({QUrl(QStringLiteral("https://e.org/page"))});
        if (!html.isEmpty())
            mime.setHtml(html);
        QTEST(droppedAddress(&mime), "address");
    }

    void plainTextIsRefused()
    {
        UrlDropLineEdit field;
        QMimeData text;
        text.setText(QStringLiteral("https://e.org"));
        // The event keeps only a pointer to the mime data, so the data is declared before it and
        // outlives it.
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::LinkAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &enter);
        QVERIFY(!enter.isAccepted());
        QMimeData link;
        link.setUrls({QUrl(QStringLiteral("https://e.org"))});
        QDragEnterEvent linkEnter(QPoint(1, 1), Qt::CopyAction | Qt::LinkAction, &link, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &linkEnter);
        QVERIFY(linkEnter.isAccepted());
        // Copy and link are both offered; the field has to choose link itself.
        QCOMPARE(linkEnter.dropAction(), Qt::LinkAction);
    }
};

QTEST_MAIN(TestPropertyFieldWidgets)
#include "tst_propertyfieldwidgets.moc"
