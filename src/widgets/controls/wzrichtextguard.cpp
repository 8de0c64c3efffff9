#include "widgets/controls/wzrichtextguard.h"

#include "widgets/controls/wzshowntext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

using WzShownText::cut;
using WzShownText::exceeds;

// A message box's room around its texts: title bar, margins, buttons, a "Show Details..." button,
// and the icon beside them.
constexpr int MessageBoxFrameHeight = 220;
constexpr int MessageBoxFrameWidth = 100;
// The most a message box's details show, in a view of their own that scrolls.
constexpr WzShownText::Bounds MessageBoxDetails{500, 400};

// The texts of an item view's items and their tool tips within the bounds; the view lays out
// and draws every text it shows, whole, as a label does.
class ShownTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QVariant tip = index.data(Qt::ToolTipRole);
        const QString text = tip.isValid() ? displayText(tip, option.locale) : QString();
        if (text.isEmpty() || !exceeds(text))
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        WzRichTextGuard::showToolTip(event->globalPos(), cut(text), view);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (exceeds(option->text))
            option->text = cut(option->text);
    }
};

// A combo box's items as its list shows them: drawn and sized by the delegate Qt gave the list
// (as menu items or as a view's, as the style wants), an over-long one in part, as a view's item.
class ShownComboItemDelegate : public ShownTextDelegate
{
public:
    ShownComboItemDelegate(QAbstractItemDelegate *own, QObject *parent)
        : ShownTextDelegate(parent)
        , m_own(own)
    {
    }

    QAbstractItemDelegate *own() const { return m_own; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (qtDraws(index))
            m_own->paint(painter, option, index);
        else
            ShownTextDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return qtDraws(index) ? m_own->sizeHint(option, index) : ShownTextDelegate::sizeHint(option, index);
    }

private:
    bool qtDraws(const QModelIndex &index) const { return m_own && !exceeds(index.data(Qt::DisplayRole).toString()); }

    QPointer<QAbstractItemDelegate> m_own;
};

// The delegate Qt gives a combo box's list; one the combo box was given draws as its code says.
bool isQtComboDelegate(const QAbstractItemDelegate *delegate)
{
    return delegate && (delegate->inherits("QComboBoxDelegate") || delegate->inherits("QComboMenuDelegate"));
}

void boundComboItems(QComboBox *combo)
{
    QAbstractItemDelegate *own = combo->itemDelegate();
    if (isQtComboDelegate(own))
        combo->setItemDelegate(new ShownComboItemDelegate(own, combo->view()));
}

// Qt changes the kind of its delegate with the style: it finds its own again while the style
// changes, and is given the bounds again as the combo box is painted.
void restoreQtComboDelegate(QComboBox *combo)
{
    auto *shown = dynamic_cast<ShownComboItemDelegate *>(combo->itemDelegate());
    if (shown && shown->own()) {
        combo->setItemDelegate(shown->own());
        shown->deleteLater();
    }
}

// The style a combo box holding an over-long item is drawn with: its own (the application's
// unless its code gave it one), except that its list opens as a list, never as a menu. To size a
// menu Qt measures every item whole, whatever the delegate says; a list takes the combo box's
// width, and its items' heights from the delegate that cuts them.
class ListPopupStyle : public QStyle
{
public:
    explicit ListPopupStyle(QStyle *own)
        : m_own(own)
    {
    }

    QStyle *own() const { return m_own; }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        return hint == SH_ComboBox_Popup ? 0 : base()->styleHint(hint, option, widget, returnData);
    }

    void polish(QWidget *widget) override { base()->polish(widget); }
    void unpolish(QWidget *widget) override { base()->unpolish(widget); }
    void polish(QApplication *application) override { base()->polish(application); }
    void unpolish(QApplication *application) override { base()->unpolish(application); }
    void polish(QPalette &palette) override { base()->polish(palette); }
    QRect itemTextRect(const QFontMetrics &metrics, const QRect &rect, int flags, bool enabled,
                       const QString &text) const override
    {
        return base()->itemTextRect(metrics, rect, flags, enabled, text);
    }
    QRect itemPixmapRect(const QRect &rect, int flags, const QPixmap &pixmap) const override
    {
        return base()->itemPixmapRect(rect, flags, pixmap);
    }
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        base()->drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }
    void drawItemPixmap(QPainter *painter, const QRect &rect, int alignment, const QPixmap &pixmap) const override
    {
        base()->drawItemPixmap(painter, rect, alignment, pixmap);
    }
    QPalette standardPalette() const override { return base()->standardPalette(); }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        base()->drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        base()->drawControl(element, option, painter, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        return base()->subElementRect(element, option, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        base()->drawComplexControl(control, option, painter, widget);
    }
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &position,
                                     const QWidget *widget) const override
    {
        return base()->hitTestComplexControl(control, option, position, widget);
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget) const override
    {
        return base()->subControlRect(control, option, subControl, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        return base()->pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        return base()->sizeFromContents(type, option, size, widget);
    }
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        return base()->standardPixmap(pixmap, option, widget);
    }
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        return base()->standardIcon(icon, option, widget);
    }
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override
    {
        return base()->generatedIconPixmap(mode, pixmap, option);
    }
    int layoutSpacing(QSizePolicy::ControlType one, QSizePolicy::ControlType other, Qt::Orientation orientation,
                      const QStyleOption *option, const QWidget *widget) const override
    {
        return base()->layoutSpacing(one, other, orientation, option, widget);
    }

private:
    // The application's style as it is now, when the combo box had none of its own.
    QStyle *base() const { return m_own ? m_own.data() : QApplication::style(); }

    QPointer<QStyle> m_own;
};

// Whether the combo box's style, as the combo box asks it, opens its list as a menu.
bool opensAsMenu(QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    return combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo);
}

// An editable combo box's line as the user reads it: an over-long text in part, drawn over the
// line, which is told to lay out none of it (it lays out the whole text, up to 32,767 characters,
// at each change). Its text, currentText(), stays whole and takes the user's keys as before.
const char *const CutLineProperty = "rtvLineShownInPart";

bool isComboLine(const QObject *object)
{
    return object->isWidgetType() && qobject_cast<const QLineEdit *>(object)
           && qobject_cast<const QComboBox *>(static_cast<const QWidget *>(object)->parentWidget());
}

void boundComboLine(QLineEdit *line)
{
    const bool cut = line->property(CutLineProperty).toBool();
    const bool over = exceeds(line->text());
    if (over && !cut && line->echoMode() == QLineEdit::Normal) {
        line->setProperty(CutLineProperty, true);
        line->setEchoMode(QLineEdit::NoEcho);
    } else if (!over && cut) {
        line->setProperty(CutLineProperty, QVariant());
        line->setEchoMode(QLineEdit::Normal);
    }
}

// One line of the text in part, its line breaks shown as spaces as the line edit shows them, and
// half a character (the line edit cuts its text at 32,767 code units) as the replacement character.
QString lineInPart(const QString &text)
{
    QString line = cut(text, {WzShownText::Shown.lineCharacters, 1});
    for (qsizetype at = 0; at < line.size(); ++at) {
        QChar &c = line[at];
        if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
        else if (c.isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate())
            ++at;
        else if (c.isSurrogate())
            c = QChar::ReplacementCharacter;
    }
    return line;
}

// The line edit paints its frame and caret, then the text in part goes over it.
bool paintComboLineInPart(QLineEdit *line, QEvent *paint)
{
    boundComboLine(line);
    if (!line->property(CutLineProperty).toBool())
        return false;
    static_cast<QObject *>(line)->event(paint);
    QPainter painter(line);
    const QMargins margins = line->textMargins();
    const QRect room = line->contentsRect().marginsRemoved(margins).adjusted(2, 0, -2, 0);
    line->style()->drawItemText(&painter, room, Qt::AlignVCenter | (line->alignment() & Qt::AlignHorizontal_Mask),
                                line->palette(), line->isEnabled(), lineInPart(line->text()), QPalette::Text);
    return true;
}

// Qt measures every item of a combo box, whole, for its size, unless it is told to take a
// length of text instead: told so while an item is over-long, and as it was told before once none
// is. While one is, its list opens as a list (ListPopupStyle). It follows the items as they
// change, looking at the changed ones only, from the combo box's birth: a size asked before any
// event is delivered is asked of the bounds.
class ComboWidthBound : public QObject
{
public:
    // As the combo box is made, before its code can fill it or ask its size: its first child is
    // the model QComboBox makes for itself, being made, of which only the items that come into it
    // are followed from here, looked at once it holds them. A combo box's signals may be blocked
    // as it is filled; its model's are not. Its list is made now, before it is given that model:
    // every model it is given is handed on to the list, which tells of it (listGainedChild),
    // whether or not the combo box tells of a new current item (with a placeholder text, an empty
    // model whose rows come in later sets none).
    static ComboWidthBound *attachAtBirth(QComboBox *combo, QObject *firstChild = nullptr)
    {
        if (auto *bound = of(combo))
            return bound;
        auto *bound = new ComboWidthBound(combo);
        bound->setObjectName(name());
        bound->setParent(combo);
        if (firstChild && !firstChild->isWidgetType()) {
            // The signal is named through the class the child is becoming; no argument is read.
            const auto *model = static_cast<const QAbstractItemModel *>(firstChild);
            connect(model, &QAbstractItemModel::rowsInserted, bound, &ComboWidthBound::followModel);
            connect(model, &QAbstractItemModel::dataChanged, bound, &ComboWidthBound::followModel);
            combo->view();
        }
        connect(combo, &QComboBox::currentIndexChanged, bound, &ComboWidthBound::followModel);
        connect(combo, &QComboBox::editTextChanged, bound, [combo] {
            if (QLineEdit *line = combo->lineEdit())
                boundComboLine(line);
        });
        return bound;
    }

    // Where a combo box is polished, laid out, painted, or opened by the user; and where it is
    // given another model, which sets its current item.
    static void attach(QComboBox *combo) { attachAtBirth(combo)->followModel(); }

    // The combo box's list was given the model the combo box was given (QComboBox::setModel
    // hands it on as it takes it), its signals blocked or not.
    static void listGivenModel(QComboBox *combo)
    {
        if (auto *bound = of(combo))
            bound->followModel();
    }

    // A style given to the combo box by its code or by the application takes the place of the
    // one that opens the list as a list.
    static void styleChanged(QComboBox *combo)
    {
        if (auto *bound = of(combo); bound && !bound->m_styling)
            bound->fitPopup();
    }

private:
    explicit ComboWidthBound(QComboBox *combo)
        : m_combo(combo)
    {
    }

    static QString name() { return QStringLiteral("comboWidthBound"); }

    static ComboWidthBound *of(QComboBox *combo)
    {
        return static_cast<ComboWidthBound *>(combo->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
    }

    void followModel()
    {
        if (follow(m_combo->model()))
            fit();
    }

    bool follow(QAbstractItemModel *model)
    {
        if (model == m_model)
            return false;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return true;
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
            if (parent == m_combo->rootModelIndex() && exceedsIn(first, last))
                setBounded(true);
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    if (topLeft.parent() != m_combo->rootModelIndex())
                        return;
                    if (exceedsIn(topLeft.row(), bottomRight.row()))
                        setBounded(true);
                    else if (m_bounded)
                        fit();
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            if (m_bounded)
                fit();
        });
        connect(model, &QAbstractItemModel::modelReset, this, &ComboWidthBound::fit);
        return true;
    }

    bool exceedsIn(int first, int last) const
    {
        for (int row = first; row <= last; ++row) {
            if (exceeds(m_combo->itemText(row)))
                return true;
        }
        return false;
    }

    void fit()
    {
        setBounded(exceeds(m_combo->placeholderText()) || exceedsIn(0, m_combo->count() - 1));
        // The list Qt makes for the combo box, with a delegate of its own, made now if not yet.
        if (m_bounded)
            boundComboItems(m_combo);
    }

    void setBounded(bool bounded)
    {
        if (bounded != m_bounded) {
            m_bounded = bounded;
            fitWidth();
        }
        fitPopup();
    }

    void fitWidth()
    {
        // A combo box told to take a length already measures none of its items.
        if (m_bounded && m_combo->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) {
            m_policyTold = false;
            return;
        }
        if (m_bounded) {
            m_ownPolicy = m_combo->sizeAdjustPolicy();
            m_ownLength = m_combo->minimumContentsLength();
            m_combo->setMinimumContentsLength(WzShownText::Shown.lineCharacters);
            m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            m_policyTold = true;
        } else if (m_policyTold) {
            m_combo->setMinimumContentsLength(m_ownLength);
            m_combo->setSizeAdjustPolicy(m_ownPolicy);
            m_policyTold = false;
        }
    }

    // While an item is over-long the combo box's style opens its list as a list; its own style
    // again once none is.
    void fitPopup()
    {
        if (m_bounded && opensAsMenu(m_combo)) {
            const bool ownStyle =
                m_combo->testAttribute(Qt::WA_SetStyle) && !m_combo->style()->inherits("QStyleSheetStyle");
            auto *listStyle = new ListPopupStyle(ownStyle ? m_combo->style() : nullptr);
            setStyle(listStyle, listStyle);
        } else if (!m_bounded && m_listStyle) {
            setStyle(m_listStyle->own(), nullptr);
        }
    }

    void setStyle(QStyle *style, ListPopupStyle *listStyle)
    {
        QPointer<ListPopupStyle> previous = m_listStyle;
        m_listStyle = listStyle;
        m_styling = true;
        m_combo->setStyle(style);
        m_styling = false;
        // Qt gave the list the delegate of the style's kind, which the bounds wrap again.
        boundComboItems(m_combo);
        if (previous)
            previous->deleteLater();
        // The style outlives every call the combo box makes of it as it goes.
        if (listStyle)
            connect(m_combo, &QObject::destroyed, listStyle, &QObject::deleteLater);
    }

    QComboBox *m_combo;
    QPointer<QAbstractItemModel> m_model;
    QPointer<ListPopupStyle> m_listStyle;
    bool m_bounded = false;
    bool m_policyTold = false;
    bool m_styling = false;
    QComboBox::SizeAdjustPolicy m_ownPolicy = QComboBox::AdjustToContentsOnFirstShow;
    int m_ownLength = 0;
};

// A combo box with an over-long current text, painted as QComboBox paints itself with the text
// in part; false when the combo box may paint itself.
bool paintComboBoxInPart(QComboBox *combo)
{
    if (combo->isEditable())
        return false;
    const bool placeholder = combo->currentIndex() < 0 && !combo->placeholderText().isEmpty();
    const QString text = placeholder ? combo->placeholderText() : combo->currentText();
    if (!exceeds(text))
        return false;
    // The option QComboBox paints with, its own initStyleOption() named through a class that
    // makes it public.
    struct StyleOptionOf : QComboBox
    {
        using QComboBox::initStyleOption;
    };
    constexpr void (QComboBox::*initStyleOption)(QStyleOptionComboBox *) const = &StyleOptionOf::initStyleOption;
    QStyleOptionComboBox option;
    (combo->*initStyleOption)(&option);
    QStylePainter painter(combo);
    painter.setPen(combo->palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (placeholder)
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = cut(text);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return true;
}

// A view gains a selection model with each model it is given. A combo box's list is the view in
// the frame the combo box made for it (not yet while it is being made, in the combo box itself).
void listGainedChild(QAbstractItemView *view)
{
    QObject *frame = view->parent();
    if (!frame || qobject_cast<QComboBox *>(frame))
        return;
    if (auto *combo = qobject_cast<QComboBox *>(frame->parent()))
        ComboWidthBound::listGivenModel(combo);
}

// A label's text as the label shows it: plain unless the program marked it as its own markup.
void boundLabel(QLabel *label)
{
    if (label->textFormat() == Qt::PlainText && exceeds(label->text()))
        label->setText(cut(label->text()));
}

void boundChildrenOf(const QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *label = qobject_cast<QLabel *>(child))
            boundLabel(label);
        else if (auto *combo = qobject_cast<QComboBox *>(child))
            ComboWidthBound::attach(combo);
    }
}

// The lines a plain text takes at that width, as a message box wraps it: at word boundaries, a
// word longer than the line anywhere.
int wrappedLines(const QString &text, const QFont &font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

// The text within so many lines at that width: itself when it fits, else as much as fits of the
// start of each of its lines (WzShownText::fitted), found by halving.
QString fittedText(const QString &text, const QFont &font, int width, int lines)
{
    if (wrappedLines(text, font, width) <= lines)
        return text;
    int fits = 1;
    int beyond = WzShownText::Shown.lineCharacters + 1;
    while (beyond - fits > 1) {
        const int characters = (fits + beyond) / 2;
        if (wrappedLines(WzShownText::fitted(text, lines, characters), font, width) <= lines)
            fits = characters;
        else
            beyond = characters;
    }
    return WzShownText::fitted(text, lines, fits);
}

// Its texts within what the screen holds: Qt widens a message box to at most about 500 pixels
// (the width of the screen on a small one) and makes it as tall as its texts wrap into.
void fitMessageBox(QWidget *box)
{
    const QScreen *screen = box->screen();
    auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!screen || !text || text->textFormat() != Qt::PlainText)
        return;
    auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    const QRect room = screen->availableGeometry();
    // Measured narrower than Qt lays it out at least, beside the icon.
    const int width = std::max(100, std::min(room.width() / 2, 500) - MessageBoxFrameWidth);
    const int lineHeight = std::max(1, QFontMetrics(text->font()).lineSpacing());
    const int lines = std::max(2, (room.height() - MessageBoxFrameHeight) / lineHeight);
    const bool both = informative && !informative->text().isEmpty() && informative->textFormat() == Qt::PlainText;
    const int textLines = both ? std::max(1, lines * 2 / 3) : lines;
    text->setText(fittedText(text->text(), text->font(), width, textLines));
    if (both)
        informative->setText(fittedText(informative->text(), informative->font(), width, lines - textLines));
    // The details scroll in a view of their own, which still lays them out whole.
    if (auto *message = qobject_cast<QMessageBox *>(box);
        message && exceeds(message->detailedText(), MessageBoxDetails))
        message->setDetailedText(cut(message->detailedText(), MessageBoxDetails));
}

// A window title within the bounds, the "[*]" that marks unsaved changes kept.
QString boundedTitle(const QString &title)
{
    const QString marker = QStringLiteral("[*]");
    QStringList parts = title.split(marker);
    for (QString &part : parts)
        part = cut(part);
    const QString bounded = parts.join(marker);
    return exceeds(bounded) ? cut(bounded) : bounded;
}

// A status bar's messages within the bounds, each as soon as it is set: the bar draws its
// message whole. The timeout given for it still runs (the bar's own timer, its only one).
void boundStatusBar(QStatusBar *bar)
{
    const auto bound = [bar](const QString &message) {
        if (!exceeds(message))
            return;
        const QTimer *timeout = bar->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        bar->showMessage(cut(message), timeout && timeout->isActive() ? std::max(1, timeout->remainingTime()) : 0);
    };
    QObject::connect(bar, &QStatusBar::messageChanged, bar, bound);
    bound(bar->currentMessage());
}

void boundAction(QAction *action)
{
    if (exceeds(action->text()))
        action->setText(cut(action->text()));
    if (exceeds(action->toolTip()))
        action->setToolTip(cut(action->toolTip()));
    if (exceeds(action->statusTip()))
        action->setStatusTip(cut(action->statusTip()));
}

// Every label whose code chose no format takes its text as written, from its first polish on: it
// makes its rich text no sooner than it is sized or painted, and a tool tip's label is polished
// before it is given its text. And every text a window shows is cut to WzShownText's bounds
// before Qt lays it out: a label's as it is polished, before its parent lays it out anew (a
// changed text asks its parent for that) and before it is painted; a tool tip as it is set; an
// item's as its view draws or sizes it; a combo box's current text as it is painted, its items
// as its list draws or sizes them and as it is sized; a title and a status bar's message as they
// are set; a message box's texts as it is shown, to what fits on the screen.
class RichTextGuardFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            polish(watched);
            break;
        case QEvent::LayoutRequest:
            if (watched->isWidgetType())
                boundChildrenOf(static_cast<QWidget *>(watched));
            break;
        case QEvent::ChildAdded:
            if (auto *combo = qobject_cast<QComboBox *>(watched))
                ComboWidthBound::attachAtBirth(combo, static_cast<QChildEvent *>(event)->child());
            else if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                listGainedChild(view);
            break;
        case QEvent::Paint:
            if (auto *label = qobject_cast<QLabel *>(watched)) {
                boundLabel(label);
            } else if (auto *combo = qobject_cast<QComboBox *>(watched)) {
                boundComboItems(combo);
                if (paintComboBoxInPart(combo))
                    return true;
            } else if (isComboLine(watched)) {
                if (paintComboLineInPart(static_cast<QLineEdit *>(watched), event))
                    return true;
            }
            break;
        case QEvent::ParentChange:
            // A combo box made and filled on its own, as it goes into a layout.
            if (auto *combo = qobject_cast<QComboBox *>(watched))
                ComboWidthBound::attach(combo);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            // Before the user's click or key opens the list.
            if (auto *combo = qobject_cast<QComboBox *>(watched)) {
                ComboWidthBound::attach(combo);
                boundComboItems(combo);
            }
            break;
        case QEvent::StyleChange:
            // The combo box takes the delegate of the style's kind, which the bounds wrap again.
            if (auto *combo = qobject_cast<QComboBox *>(watched)) {
                restoreQtComboDelegate(combo);
                static_cast<QObject *>(combo)->event(event);
                ComboWidthBound::styleChanged(combo);
                boundComboItems(combo);
                return true;
            }
            break;
        case QEvent::ToolTipChange:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && exceeds(widget->toolTip()))
                widget->setToolTip(cut(widget->toolTip()));
            break;
        case QEvent::WindowTitleChange:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && exceeds(widget->windowTitle()))
                widget->setWindowTitle(boundedTitle(widget->windowTitle()));
            break;
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
            if (QAction *action = static_cast<QActionEvent *>(event)->action())
                boundAction(action);
            break;
        case QEvent::Show:
            if (auto *dialog = qobject_cast<QDialog *>(watched))
                fitMessageBox(dialog);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void polish(QObject *watched)
    {
        if (auto *label = qobject_cast<QLabel *>(watched)) {
            if (label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
            boundLabel(label);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(watched)) {
            // The delegate every view makes for itself; one a view was given draws as its code says.
            QAbstractItemDelegate *delegate = view->itemDelegate();
            if (delegate && delegate->parent() == view && !dynamic_cast<ShownTextDelegate *>(delegate)
                && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject) {
                view->setItemDelegate(new ShownTextDelegate(view));
                delete delegate;
            }
        } else if (auto *bar = qobject_cast<QStatusBar *>(watched)) {
            boundStatusBar(bar);
        } else if (auto *combo = qobject_cast<QComboBox *>(watched)) {
            boundComboItems(combo);
            ComboWidthBound::attach(combo);
        }
    }
};

void installRichTextGuard()
{
    WzRichTextGuard::install();
}

} // namespace

void WzRichTextGuard::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    const QString name = QStringLiteral("richTextGuard");
    if (!application || application->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new RichTextGuardFilter(application);
    filter->setObjectName(name);
    application->installEventFilter(filter);
}

void WzRichTextGuard::markOwnRichText(QLabel *label)
{
    label->setTextFormat(Qt::RichText);
}

void WzRichTextGuard::boundLabelText(QLabel *label)
{
    boundLabel(label);
}

void WzRichTextGuard::showToolTip(const QPoint &globalPosition, const QString &text, QWidget *widget)
{
    QToolTip::showText(globalPosition, cut(text), widget);
}

Q_COREAPP_STARTUP_FUNCTION(installRichTextGuard)
