#include "support/hostiletext.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <functional>

namespace {

// The label the tool tip shows, if one shows.
QLabel *toolTipLabel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QLatin1String("qtooltip_label"))
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

// What the tool tip shows, as the user reads it: its text where its label takes it as written.
QString shownToolTip()
{
    QLabel *tip = toolTipLabel();
    if (!tip)
        return QStringLiteral("(no tool tip)");
    return tip->textFormat() == Qt::PlainText ? tip->text() : QStringLiteral("(read as markup)");
}

void askToolTip(QWidget *widget, QPoint at = QPoint(2, 2))
{
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
}

// A widget that works out its tool tip itself, as Qt's own views and many of the program's do.
class SelfTippingWidget : public QWidget
{
public:
    explicit SelfTippingWidget(const QString &tip)
        : m_tip(tip)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_tip, this);
        return true;
    }

private:
    QString m_tip;
};

// One place a received text is shown: it shows it, and says what the user reads there.
using Place = std::function<QString(const QString &text)>;

} // namespace

Q_DECLARE_METATYPE(Place)

namespace {

QString labelPlace(const QString &text)
{
    // As a device's name goes into a dock's title: a label whose code set no format.
    QLabel label;
    label.setText(text);
    label.show();
    label.grab();
    return label.textFormat() == Qt::PlainText ? label.text() : QStringLiteral("(read as markup)");
}

QString messageBoxPlace(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), text);
    box.setInformativeText(text);
    box.show();
    box.grab();
    QStringList shown;
    for (QLabel *label : box.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            shown << (label->textFormat() == Qt::PlainText ? label->text() : QStringLiteral("(read as markup)"));
    }
    return shown.value(0) == text && shown.value(1) == text ? text : shown.join(u'|');
}

QString widgetToolTipPlace(const QString &text)
{
    QWidget widget;
    widget.resize(40, 40);
    widget.setToolTip(text);
    widget.show();
    askToolTip(&widget);
    const QString shown = shownToolTip();
    QToolTip::hideText();
    return shown;
}

QString selfTippingPlace(const QString &text)
{
    SelfTippingWidget widget(text);
    widget.resize(40, 40);
    widget.show();
    askToolTip(&widget);
    const QString shown = shownToolTip();
    QToolTip::hideText();
    return shown;
}

QString itemToolTipPlace(const QString &text)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("photo.png"));
    item->setToolTip(text);
    model.appendRow(item);
    QListView view;
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    askToolTip(view.viewport(), view.visualRect(model.index(0, 0)).center());
    const QString shown = shownToolTip();
    QToolTip::hideText();
    return shown;
}

QString ownRichTextPlace(const QString &text)
{
    // The program's own markup quoting the text, escaped.
    QLabel label;
    WzRichTextGuard::markOwnRichText(&label);
    label.setText(QStringLiteral("<b>Name:</b> ") + text.toHtmlEscaped());
    label.show();
    label.grab();
    QTextDocument read;
    read.setHtml(label.text());
    return read.toPlainText().mid(QStringLiteral("Name: ").size());
}

QString documentLabelPlace(const QString &text)
{
    // A document's own rich text, shown as the document it is: it says what it says and loads
    // nothing, so what the user reads is whatever is left of it.
    WzDocumentLabel label;
    label.showHtml(text);
    label.show();
    label.grab();
    label.showMarkdown(text);
    label.grab();
    return text;
}

} // namespace

// Text received from a stranger (a document, a file name, a device, a service) shows in every
// label, message box and tool tip as written, and nothing it names is opened: in the program the
// pipe the canary holds would be a device that ends it, a pipe that holds it, or a secret picture.
class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void shownAsWritten_data();
    void shownAsWritten();
};

void TestPlainText::shownAsWritten_data()
{
    QTest::addColumn<QString>("vector");
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("asWritten");
    const QList<std::tuple<const char *, Place, bool>> places = {
        {"label", labelPlace, true},
        {"message box", messageBoxPlace, true},
        {"tool tip", widgetToolTipPlace, true},
        {"tool tip a widget shows itself", selfTippingPlace, true},
        {"item tool tip", itemToolTipPlace, true},
        {"own rich text quoting it", ownRichTextPlace, true},
        {"a document's own rich text", documentLabelPlace, false},
    };
    const QList<HostileText::Vector> vectors = HostileText::vectors();
    QVERIFY(!vectors.isEmpty());
    for (const auto &[name, place, asWritten] : places) {
        for (int index = 0; index < vectors.size(); ++index) {
            QTest::addRow("%s, %s %d", name, qPrintable(vectors.at(index).kind), index)
                << vectors.at(index).text << place << asWritten;
        }
    }
}

void TestPlainText::shownAsWritten()
{
    QFETCH(QString, vector);
    QFETCH(Place, place);
    QFETCH(bool, asWritten);
    QTemporaryDir dir;
    HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
    QVERIFY(canary.isValid());
    const QString text = HostileText::filled(vector, canary.path());
    const QString shown = place(text);
    QVERIFY2(!canary.opened(), qPrintable(text));
    if (asWritten)
        QCOMPARE(shown, text);
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
