/*
 * Builds one result row and turns mouse events on it into signals. The constructor lays out a
 * header and one line per hit, each with a tick box that stays hidden until setReplaceMode shows
 * it. A change of a box goes through toggleReplace straight into the selected flag of the hit,
 * which a replacement reads later. The hits are held by plain pointer, so they must exist for as
 * long as the row can be ticked.
 */
#include "skineditor/search/widgets/searchresultwidget.h"

#include "image/widgets/wzhidpipixmap.h"
#include "skin/skinvariable.h"
#include "skineditor/tree/skintree.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int SearchRowMargin = 3;
constexpr int SearchRowSpacing = 2;
constexpr int SearchRowNamePixelSize = 12;
constexpr int SearchRowHitIndent = 50;
constexpr int SearchRowContentsMargin = 10;

} // namespace

SearchResultWidget::SearchResultWidget(const QSharedPointer<SkinModel2> &model, const SkinElementSPtr &element,
                                       SkinVariable *variable, const QList<SearchResult *> &results, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_element(element)
    , m_variable(element ? nullptr : variable)
    , m_results(results)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(SearchRowMargin, SearchRowMargin, SearchRowMargin, SearchRowMargin);
    layout->setSpacing(SearchRowSpacing);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(m_element
                        ? SkinTree::elementTypeIcon(m_element, IconSize)
                        : hiDpiPixmap(this, QStringLiteral(":/images/skin_variable.png"), QSize(IconSize, IconSize)));
    icon->setFixedSize(IconSize, IconSize);
    header->addWidget(icon);
    auto *name = new QLabel(m_element ? m_element->id() : (m_variable ? m_variable->name : QString()), this);
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setPixelSize(SearchRowNamePixelSize);
    font.setWeight(QFont::Bold);
    name->setFont(font);
    header->addWidget(name);
    header->addStretch();
    layout->addLayout(header);

    for (SearchResult *result : std::as_const(m_results)) {
        auto *line = new QHBoxLayout;
        line->addSpacing(SearchRowHitIndent);
        auto *tick = new QCheckBox(this);
        // Ticked before the connection below exists, so building the row does not run
        // toggleReplace and leaves the hit's selected flag as it was.
        tick->setChecked(true);
        tick->hide();
        connect(tick, &QCheckBox::stateChanged, this, &SearchResultWidget::toggleReplace);
        m_tickBoxes.insert(tick, result);
        line->addWidget(tick);
        auto *text = new QLabel(result->text, this);
        // What the skin says, as it says it: a text of a stranger's is no markup of the window's.
        text->setTextFormat(Qt::PlainText);
        line->addWidget(text);
        line->addStretch();
        layout->addLayout(line);
    }
    // Without this, the background roles set in enterEvent and leaveEvent would not be painted.
    setAutoFillBackground(true);
    // These margins add to those of the layout: 10 + 3 = 13 pixels on the left, 0 + 3 = 3 on the
    // right.
    setContentsMargins(SearchRowContentsMargin, SearchRowContentsMargin, 0, SearchRowContentsMargin);
}

void SearchResultWidget::setReplaceMode(bool on)
{
    m_replaceMode = on;
    for (QCheckBox *tick : m_tickBoxes.keys())
        tick->setVisible(on);
}

void SearchResultWidget::toggleReplace()
{
    // The sender tells which box changed. Called directly, outside a signal, the slot gets a null
    // sender, finds no hit and does nothing.
    auto *tick = qobject_cast<QCheckBox *>(sender());
    if (SearchResult *result = m_tickBoxes.value(tick))
        result->selected = tick->isChecked();
}

void SearchResultWidget::mousePressEvent(QMouseEvent *)
{
    // The type of the argument picks the overload of the signal; m_variable is set only when there
    // is no element.
    if (m_element)
        emit resultClicked(m_element);
    else
        emit resultClicked(m_variable);
}

void SearchResultWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    emit resultDoubleClicked();
}

void SearchResultWidget::enterEvent(QEnterEvent *)
{
    setBackgroundRole(QPalette::Base);
}

void SearchResultWidget::leaveEvent(QEvent *)
{
    setBackgroundRole(QPalette::Window);
}
