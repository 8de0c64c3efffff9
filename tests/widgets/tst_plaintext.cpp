#include "support/hostiletext.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/controls/wzshowntext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>
#include <QVBoxLayout>

#include <algorithm>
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
    void longTextIsShownInPart_data();
    void longTextIsShownInPart();
    void comboBoxKeepsItsTexts_data();
    void comboBoxKeepsItsTexts();
    void comboBoxWidthFollowsItsItems();
    void editableComboBoxKeepsItsText();
    void messageBoxFitsTheScreen_data();
    void messageBoxFitsTheScreen();
    void ownRichTextIsShownWhole();
    void longDocumentIsShownInPart_data();
    void longDocumentIsShownInPart();
    void cutKeepsStartAndEnd_data();
    void cutKeepsStartAndEnd();
    void cutStatusMessageKeepsItsTimeout_data();
    void cutStatusMessageKeepsItsTimeout();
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

namespace {

// The most a place shows of a long text: the bounds' lines of their characters, each with its
// line break.
constexpr qsizetype MostShown = qsizetype(WzShownText::Shown.lines) * (WzShownText::Shown.lineCharacters + 1);

QString changedLabelPlace(const QString &text)
{
    // A status label in a layout, given a reply after it is shown (a device's battery state).
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Battery: -"));
    label->setWordWrap(true);
    layout->addWidget(label);
    window.show();
    window.grab();
    label->setText(text);
    QCoreApplication::processEvents();
    window.grab();
    return label->text();
}

// The characters a size holds in a widget's font, as many as Qt laid out to measure it.
QString charactersIn(QSize size, const QWidget &widget)
{
    const qint64 columns = size.width() / std::max(1, widget.fontMetrics().averageCharWidth());
    const qint64 lines = std::max(1, size.height() / std::max(1, widget.fontMetrics().lineSpacing()));
    return QString(qsizetype(std::min<qint64>(columns * lines, 10000000)), QLatin1Char('x'));
}

QString itemTextPlace(const QString &text)
{
    // The width the view gives the item: as many characters as it lays out.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(text));
    QListView view;
    view.setModel(&model);
    view.show();
    return charactersIn(view.sizeHintForIndex(model.index(0, 0)), view);
}

QString handShownToolTipPlace(const QString &text)
{
    // A tool tip a widget of the program works out for itself and shows by hand.
    QWidget widget;
    widget.resize(40, 40);
    widget.show();
    WzRichTextGuard::showToolTip(widget.mapToGlobal(QPoint(2, 2)), text, &widget);
    const QString shown = shownToolTip();
    QToolTip::hideText();
    return shown;
}

QString windowTitlePlace(const QString &text)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("[*]") + text);
    return window.windowTitle().startsWith(QStringLiteral("[*]")) ? window.windowTitle() : QString();
}

QString menuActionPlace(const QString &text)
{
    // A recent file's name in a menu, with its tool tip.
    QMenu menu;
    menu.setToolTipsVisible(true);
    QAction *action = menu.addAction(text);
    action->setToolTip(text);
    return action->text().size() >= action->toolTip().size() ? action->text() : action->toolTip();
}

// An export's notices in the main window's status bar, which draws its message whole.
QString statusBarPlace(const QString &text)
{
    QStatusBar bar;
    bar.show();
    bar.showMessage(text, 60000);
    return bar.currentMessage();
}

QString statusBarBeforeShownPlace(const QString &text)
{
    QStatusBar bar;
    bar.showMessage(text);
    bar.show();
    return bar.currentMessage();
}

// A template or camera list that holds a received name.
void fillComboBox(QComboBox &box, const QString &text)
{
    box.addItems({QStringLiteral("Default"), text, QStringLiteral("Other")});
    box.setCurrentIndex(1);
}

// The texts a combo box paints: its current text, and its items' as its list draws them, as
// menu items or as a view's; and the texts drawn as plain items, as over a line edit's.
class ComboTextRecorder : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            combo && element == CE_ComboBoxLabel)
            currentText = combo->currentText;
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            longestItem = std::max(longestItem, item->text, shorter);
            menuItems.append(item->text);
        }
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
            longestItem = std::max(longestItem, item->text, shorter);
            viewItems.append(item->text);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        itemText = std::max(itemText, text, shorter);
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }

    mutable QString currentText;
    mutable QString longestItem;
    mutable QString itemText;
    mutable QStringList menuItems;
    mutable QStringList viewItems;

private:
    static bool shorter(const QString &one, const QString &other) { return one.size() < other.size(); }
};

// A style whose combo boxes open their lists as menus, as Fusion's, Breeze's and macOS's do,
// which keeps the widest contents Qt asks it to fit a combo box around: the width of the texts Qt
// measured for it.
class MenuPopupRecorder : public ComboTextRecorder
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        return hint == SH_ComboBox_Popup ? 1 : ComboTextRecorder::styleHint(hint, option, widget, returnData);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_ComboBox)
            widestContents = std::max(widestContents, size.width());
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option); item && type == CT_ItemViewItem)
            sizedItem = std::max(sizedItem, item->text,
                                 [](const QString &one, const QString &other) { return one.size() < other.size(); });
        return ComboTextRecorder::sizeFromContents(type, option, size, widget);
    }

    mutable int widestContents = 0;
    // The longest item text a list asked to be sized around.
    mutable QString sizedItem;
};

// The item as the combo box's list draws it, and the room it gives it; the style set before the
// combo box shows or once it has shown, which gives the list another delegate.
QString comboBoxItemShown(const QString &text, bool styledWhenShown)
{
    ComboTextRecorder style;
    QComboBox box;
    if (!styledWhenShown) {
        box.setStyle(&style);
        box.view()->setStyle(&style);
    }
    fillComboBox(box, text);
    box.show();
    box.grab();
    if (styledWhenShown) {
        box.setStyle(&style);
        box.view()->setStyle(&style);
        box.grab();
    }
    box.showPopup();
    box.view()->grab();
    const QString room = charactersIn(box.view()->sizeHintForIndex(box.model()->index(1, 0)), *box.view());
    box.hidePopup();
    return style.longestItem.size() >= room.size() ? style.longestItem : room;
}

QString comboBoxItemPlace(const QString &text)
{
    return comboBoxItemShown(text, false);
}

QString comboBoxItemAfterStyleChangePlace(const QString &text)
{
    return comboBoxItemShown(text, true);
}

QString comboBoxCurrentTextPlace(const QString &text)
{
    ComboTextRecorder style;
    QComboBox box;
    box.setStyle(&style);
    fillComboBox(box, text);
    box.resize(200, box.minimumSizeHint().height());
    box.show();
    box.grab();
    return style.currentText;
}

QString comboBoxWidthPlace(const QString &text)
{
    // The room a layout gives the combo box, as wide as its longest item unless told otherwise.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(box);
    window.show();
    fillComboBox(*box, text);
    QCoreApplication::processEvents();
    return charactersIn(box->sizeHint(), *box);
}

QString longer(const QString &one, const QString &other)
{
    return one.size() >= other.size() ? one : other;
}

// The texts Qt measured for a combo box, as many characters as their width holds.
QString measuredFor(const MenuPopupRecorder &style, const QComboBox &box)
{
    return charactersIn(QSize(style.widestContents, 1), box);
}

// The list of a combo box holding a received name, opened by the user under the application's
// style, whose lists open as menus.
QString openedComboBoxList(const QString &text, const std::function<void(QComboBox *)> &open)
{
    const QString ownStyle = QApplication::style()->name();
    auto *style = new MenuPopupRecorder;
    QApplication::setStyle(style);
    QString shown;
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new QComboBox;
        layout->addWidget(box);
        fillComboBox(*box, text);
        window.show();
        window.grab();
        style->widestContents = 0;
        open(box);
        if (box->view()->isVisible()) {
            box->view()->grab();
            shown = longer(measuredFor(*style, *box), style->longestItem);
            box->hidePopup();
        } else {
            shown = QStringLiteral("(the list did not open)");
        }
    }
    QApplication::setStyle(ownStyle);
    return shown;
}

QString comboBoxListClickedPlace(const QString &text)
{
    return openedComboBoxList(text, [](QComboBox *box) {
        QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
        QTest::mouseRelease(box, Qt::LeftButton, {}, box->rect().center());
    });
}

QString comboBoxListByKeyPlace(const QString &text)
{
    return openedComboBoxList(text, [](QComboBox *box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
    });
}

// The size asked of a combo box just filled, before any event is delivered to it, as a dialog
// does to place it.
QString comboBoxSizeBeforeEventsPlace(const QString &text)
{
    MenuPopupRecorder style;
    QComboBox box;
    box.setStyle(&style);
    fillComboBox(box, text);
    const QSize size = box.sizeHint().expandedTo(box.minimumSizeHint());
    return longer(charactersIn(size, box), measuredFor(style, box));
}

// A camera list filled as the capture dock fills it: its signals blocked, a placeholder for no
// camera, then the cameras' names.
QString comboBoxFilledQuietlyPlace(const QString &text)
{
    MenuPopupRecorder style;
    QWidget dock;
    auto *box = new QComboBox(&dock);
    box->setStyle(&style);
    {
        const QSignalBlocker blocker(box);
        box->setPlaceholderText(QStringLiteral("No camera found"));
        box->addItem(QStringLiteral("Default"));
        box->addItem(text);
    }
    const QSize size = box->sizeHint();
    return longer(charactersIn(size, *box), measuredFor(style, *box));
}

// A list given a model of received names while its signals are blocked, once it has shown.
QString comboBoxGivenAModelQuietlyPlace(const QString &text)
{
    MenuPopupRecorder style;
    QWidget dock;
    auto *box = new QComboBox(&dock);
    box->setStyle(&style);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->addItem(QStringLiteral("Default"));
    dock.show();
    dock.grab();
    QStandardItemModel received;
    received.appendRow(new QStandardItem(text));
    {
        const QSignalBlocker blocker(box);
        box->setModel(&received);
    }
    style.widestContents = 0;
    const QSize size = box->sizeHint();
    const QString shown = longer(charactersIn(size, *box), measuredFor(style, *box));
    box->setModel(new QStandardItemModel(box));
    return shown;
}

// A list of received names opened by its code as soon as it is given them, before it is shown.
QString comboBoxListOpenedByItsCodePlace(const QString &text)
{
    MenuPopupRecorder style;
    QComboBox box;
    box.setStyle(&style);
    QStandardItemModel received;
    received.appendRow(new QStandardItem(QStringLiteral("Default")));
    received.appendRow(new QStandardItem(text));
    box.setModel(&received);
    box.view()->setStyle(&style);
    box.showPopup();
    // The width of the items the list laid out: as far as it scrolls, and its own width.
    const int laidOut = box.view()->horizontalScrollBar()->maximum() + box.view()->viewport()->width();
    const QString shown =
        longer(longer(style.sizedItem, charactersIn(QSize(laidOut, 1), box)), measuredFor(style, box));
    box.hidePopup();
    return shown;
}

QString comboBoxGivenAModelPlace(const QString &text)
{
    MenuPopupRecorder style;
    QComboBox box;
    box.setStyle(&style);
    QStandardItemModel received;
    received.appendRow(new QStandardItem(QStringLiteral("Default")));
    received.appendRow(new QStandardItem(text));
    box.setModel(&received);
    const QSize size = box.sizeHint();
    return longer(charactersIn(size, box), measuredFor(style, box));
}

// A list given an empty model by its code, with a placeholder for no item, whose rows come in
// later: its size asked before any event, its list never made (a style given to it would make it).
QString comboBoxGivenAnEmptyModelPlace(const QString &text)
{
    QComboBox box;
    box.setPlaceholderText(QStringLiteral("No camera found"));
    QStandardItemModel received;
    box.setModel(&received);
    received.appendRow(new QStandardItem(QStringLiteral("Default")));
    received.appendRow(new QStandardItem(text));
    return charactersIn(box.sizeHint().expandedTo(box.minimumSizeHint()), box);
}

// The line of an editable combo box holding a received name, which the user types into: what it
// lays out, and what is drawn over it.
QString editableComboBoxPlace(const QString &text)
{
    MenuPopupRecorder style;
    ComboTextRecorder lineStyle;
    QComboBox box;
    box.setStyle(&style);
    box.setEditable(true);
    box.lineEdit()->setStyle(&lineStyle);
    fillComboBox(box, text);
    box.show();
    box.grab();
    box.lineEdit()->setFocus();
    QTest::keyClick(box.lineEdit(), Qt::Key_End);
    QTest::keyClicks(box.lineEdit(), QStringLiteral("x"));
    box.grab();
    return longer(longer(box.lineEdit()->displayText(), lineStyle.itemText), measuredFor(style, box));
}

// Texts of megabytes in every shape a device, a service or a document may send.
QList<std::pair<const char *, QString>> longTexts()
{
    return {
        {"one line", QStringLiteral("error ") + QString(300000, QLatin1Char('e'))},
        {"words", QStringLiteral("the shutter jammed ").repeated(20000)},
        {"lines", QStringLiteral("line\n").repeated(60000)},
        {"line separators", QStringLiteral("line") + QString(QChar::LineSeparator).repeated(60000)},
        {"wide characters", QString(QChar(0x5B57)).repeated(200000)},
        {"surrogate pairs", QStringLiteral("\U0001F600").repeated(100000)},
    };
}

} // namespace

void TestPlainText::longTextIsShownInPart_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char *, Place>> places = {
        {"label", labelPlace},
        {"label changed while shown", changedLabelPlace},
        {"tool tip", widgetToolTipPlace},
        {"tool tip shown by hand", handShownToolTipPlace},
        {"item tool tip", itemToolTipPlace},
        {"item text", itemTextPlace},
        {"window title", windowTitlePlace},
        {"menu action", menuActionPlace},
        {"status bar message", statusBarPlace},
        {"status bar message set before it shows", statusBarBeforeShownPlace},
        {"combo box item in its list", comboBoxItemPlace},
        {"combo box item after a style change", comboBoxItemAfterStyleChangePlace},
        {"combo box current text", comboBoxCurrentTextPlace},
        {"combo box width", comboBoxWidthPlace},
        {"combo box list opened by a click", comboBoxListClickedPlace},
        {"combo box list opened by a key", comboBoxListByKeyPlace},
        {"combo box size asked before events", comboBoxSizeBeforeEventsPlace},
        {"combo box given a model", comboBoxGivenAModelPlace},
        {"combo box filled with its signals blocked", comboBoxFilledQuietlyPlace},
        {"combo box given a model with its signals blocked", comboBoxGivenAModelQuietlyPlace},
        {"combo box given an empty model filled later", comboBoxGivenAnEmptyModelPlace},
        {"combo box list opened by its code", comboBoxListOpenedByItsCodePlace},
        {"editable combo box typed into", editableComboBoxPlace},
    };
    for (const auto &[placeName, place] : places) {
        for (const auto &[textName, text] : longTexts())
            QTest::addRow("%s, %s", placeName, textName) << place << text;
    }
}

// A text of megabytes, as a device, a service or a document may send, is shown in part wherever
// it is shown: the start of it, within bounds, whatever shape it has.
void TestPlainText::longTextIsShownInPart()
{
    QFETCH(Place, place);
    QFETCH(QString, text);
    const QString shown = place(text);
    QVERIFY2(shown.size() <= MostShown, qPrintable(QString::number(shown.size())));
    QVERIFY(!shown.isEmpty());
    // No character of two code units is split.
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (shown.at(at).isHighSurrogate())
            QVERIFY(at + 1 < shown.size() && shown.at(++at).isLowSurrogate());
        else
            QVERIFY(!shown.at(at).isLowSurrogate());
    }
}

void TestPlainText::comboBoxKeepsItsTexts_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &[name, text] : longTexts())
        QTest::newRow(name) << text;
}

// A combo box shows a long item in part and keeps it whole: its texts are values its code reads
// back. Its other items are drawn as Qt draws them.
void TestPlainText::comboBoxKeepsItsTexts()
{
    QFETCH(QString, text);
    ComboTextRecorder style;
    QComboBox box;
    box.setStyle(&style);
    // A list draws its items with its own style.
    box.view()->setStyle(&style);
    fillComboBox(box, text);
    box.show();
    box.grab();
    box.showPopup();
    box.view()->grab();
    box.hidePopup();
    // Its other items look as Qt draws them: as a list's items, a menu's being sized around every
    // item whole.
    QVERIFY(style.viewItems.contains(QStringLiteral("Default")));
    QCOMPARE(box.currentText(), text);
    QCOMPARE(box.itemText(1), text);
    QCOMPARE(box.itemData(1, Qt::DisplayRole).toString(), text);
    QCOMPARE(box.findText(text), 1);
}

// An editable combo box shows a long text in part and keeps it whole as the user types into it;
// a text short again shows as Qt shows it.
void TestPlainText::editableComboBoxKeepsItsText()
{
    const QString text = QStringLiteral("camera ") + QString(20000, QLatin1Char('c'));
    QComboBox box;
    box.setEditable(true);
    fillComboBox(box, text);
    box.show();
    box.grab();
    QLineEdit *line = box.lineEdit();
    line->setFocus();
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClicks(line, QStringLiteral("!"));
    box.grab();
    QCOMPARE(box.currentText(), text + u'!');
    QCOMPARE(box.itemText(1), text);
    QVERIFY(line->displayText().size() <= WzShownText::Shown.lineCharacters);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, QStringLiteral("short"));
    box.grab();
    QCOMPARE(box.currentText(), QStringLiteral("short"));
    QCOMPARE(line->displayText(), QStringLiteral("short"));
    // Chosen again from its list, the long text comes back whole.
    box.setCurrentIndex(0);
    box.setCurrentIndex(1);
    QCOMPARE(box.currentText(), text);
}

// A combo box as wide as its items is so again once a long one has gone, and takes a long one
// again when one comes, however it comes.
void TestPlainText::comboBoxWidthFollowsItsItems()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->addItems({QStringLiteral("Default"), QStringLiteral("Other")});
    layout->addWidget(box);
    window.show();
    QCoreApplication::processEvents();
    const int width = box->sizeHint().width();
    const QString text = QStringLiteral("error ") + QString(300000, QLatin1Char('e'));
    const auto isBounded = [&] {
        QCoreApplication::processEvents();
        return charactersIn(box->sizeHint(), *box).size() <= MostShown;
    };
    box->addItem(text);
    QVERIFY(isBounded());
    box->removeItem(2);
    QCoreApplication::processEvents();
    QCOMPARE(box->sizeHint().width(), width);
    QCOMPARE(box->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    box->setItemText(1, text);
    QVERIFY(isBounded());
    box->setItemText(1, QStringLiteral("Other"));
    QCoreApplication::processEvents();
    QCOMPARE(box->sizeHint().width(), width);
    QStandardItemModel received;
    received.appendRow(new QStandardItem(text));
    box->setModel(&received);
    QVERIFY(isBounded());
    received.setItem(0, new QStandardItem(QStringLiteral("Other")));
    QCoreApplication::processEvents();
    QVERIFY(box->sizeHint().width() <= width);
    box->setModel(new QStandardItemModel(box));
}

void TestPlainText::messageBoxFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("details");
    const QString missing = QStringLiteral("3 images of the project 'received.rtvx' cannot be found:\n");
    QTest::newRow("one long word") << QStringLiteral("The capture stopped: ") + QString(300000, QLatin1Char('x'))
                                   << QString() << QString();
    QTest::newRow("words") << QStringLiteral("The capture stopped: ")
                                  + QStringLiteral("the shutter jammed ").repeated(20000)
                           << QString() << QString();
    QTest::newRow("names of a megabyte") << missing + QString(1000000, QLatin1Char('a')) + u'\n'
                                                + QString(1000000, QLatin1Char('b')) + u'\n' + QStringLiteral("c.jpg")
                                         << QString() << QString();
    QTest::newRow("many lines") << QStringLiteral("line\n").repeated(5000) << QString() << QString();
    QTest::newRow("wide characters") << QString(QChar(0x5B57)).repeated(100000) << QString() << QString();
    QTest::newRow("with informative text and details")
        << QString(5000, QLatin1Char('t')) << QStringLiteral("informative ").repeated(20000)
        << QStringLiteral("detail\n").repeated(100000);
}

// A message box with a text of megabytes shows the start of it, whole on the screen, with its
// buttons.
void TestPlainText::messageBoxFitsTheScreen()
{
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QString, details);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Open Project"), text, QMessageBox::Ok);
    box.setInformativeText(informative);
    box.setDetailedText(details);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect screen = box.screen()->availableGeometry();
    // Whole on the screen: as wide as it at most (on a small screen Qt makes a box of long words as
    // wide as the screen, its frame beyond) and as tall with its title bar.
    QVERIFY2(box.width() <= screen.width() && box.frameGeometry().height() <= screen.height(),
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(box.width())
                            .arg(box.frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QVERIFY(box.text().startsWith(text.left(20)));
    QVERIFY(box.button(QMessageBox::Ok)->isVisible());
    QVERIFY(box.detailedText().size() <= 400 * 501);
}

// The program's own markup is shown whole: it marks it, and whatever it quotes it escaped.
void TestPlainText::ownRichTextIsShownWhole()
{
    QLabel label;
    WzRichTextGuard::markOwnRichText(&label);
    const QString text = QStringLiteral("<b>Licence</b><br>") + QStringLiteral("word ").repeated(2000);
    label.setText(text);
    label.show();
    label.grab();
    QCOMPARE(label.text(), text);
}

void TestPlainText::longDocumentIsShownInPart_data()
{
    QTest::addColumn<bool>("markdown");
    QTest::newRow("HTML") << false;
    QTest::newRow("Markdown") << true;
}

// A document's own description of megabytes is shown in part too: its start.
void TestPlainText::longDocumentIsShownInPart()
{
    QFETCH(bool, markdown);
    const QString paragraph = QStringLiteral("A received description. ").repeated(200000);
    WzDocumentLabel label;
    if (markdown)
        label.showMarkdown(QStringLiteral("**Title**\n\n") + paragraph);
    else
        label.showHtml(QStringLiteral("<b>Title</b><p>") + paragraph + QStringLiteral("</p>"));
    label.show();
    label.grab();
    QVERIFY(label.document().toPlainText().startsWith(QStringLiteral("Title")));
    QVERIFY2(label.document().characterCount() <= 60000,
             qPrintable(QString::number(label.document().characterCount())));
}

void TestPlainText::cutKeepsStartAndEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("short") << QStringLiteral("Battery: 87%") << QStringLiteral("Battery: 87%");
    QTest::newRow("a line at the bound") << QString(500, QLatin1Char('a')) << QString(500, QLatin1Char('a'));
    QTest::newRow("a line beyond") << QString(332, QLatin1Char('a')) + QString(1000, QLatin1Char('m'))
                                          + QString(167, QLatin1Char('z'))
                                   << QString(332, QLatin1Char('a')) + ellipsis + QString(167, QLatin1Char('z'));
    QStringList fifty;
    for (int line = 0; line < 50; ++line)
        fifty << QString::number(line);
    QTest::newRow("lines at the bound") << fifty.join(u'\n') << fifty.join(u'\n');
    QStringList more = fifty;
    more << QStringLiteral("50") << QStringLiteral("last");
    QStringList kept = fifty.mid(0, 48);
    kept << ellipsis << QStringLiteral("last");
    QTest::newRow("lines beyond") << more.join(u'\n') << kept.join(u'\n');
}

// What is kept of a long text: the start and the end of each line, the first lines and the last.
void TestPlainText::cutKeepsStartAndEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WzShownText::cut(text), shown);
    QCOMPARE(WzShownText::exceeds(text), text != shown);
}

void TestPlainText::cutStatusMessageKeepsItsTimeout_data()
{
    QTest::addColumn<int>("timeout");
    QTest::newRow("for a while") << 300;
    QTest::newRow("until another comes") << 0;
}

// A long message is shown in part for as long as it would have been shown whole.
void TestPlainText::cutStatusMessageKeepsItsTimeout()
{
    QFETCH(int, timeout);
    QStatusBar bar;
    bar.show();
    bar.showMessage(QStringLiteral("Output created; ") + QString(100000, QLatin1Char('n')), timeout);
    QVERIFY(!bar.currentMessage().isEmpty());
    QVERIFY(!WzShownText::exceeds(bar.currentMessage()));
    if (timeout > 0) {
        QTRY_VERIFY(bar.currentMessage().isEmpty());
    } else {
        // Nothing is set to take it away: no timer of the bar runs.
        const QList<QTimer *> timers = bar.findChildren<QTimer *>();
        QVERIFY(std::none_of(timers.cbegin(), timers.cend(), [](const QTimer *timer) { return timer->isActive(); }));
        QVERIFY(!bar.currentMessage().isEmpty());
    }
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
