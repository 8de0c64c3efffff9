/*
 * Builds a row of labels leading from the skin's root down to the expanded element, and turns a
 * click on a link into a new expanded element. updateBreadcrumbs records in labelElements which
 * element stands behind each label, and breadcrumbElementClicked looks the clicked label up there.
 * Nothing here connects to the model, so updateBreadcrumbs has to be called after the expanded
 * element changes.
 */
#include "skineditor/tree/breadcrumbswidget.h"

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementscrollarea.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int LabelPointSize = 10;

// The text goes in as markup, so callers must escape IDs first. The target is a dummy: the slot
// identifies the label, not the link.
QString link(const QString &text)
{
    return QStringLiteral("<a href = '#'>%1</a>").arg(text);
}

} // namespace

BreadcrumbsWidget::BreadcrumbsWidget(SkinModel2 *model, QWidget *parent)
    : QWidget(parent)
    , model(model)
    , layout(new QHBoxLayout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setContentsMargins(10, 2, 2, 2);
    hide();
}

BreadcrumbsWidget::~BreadcrumbsWidget() = default;

void BreadcrumbsWidget::updateBreadcrumbs()
{
    labelElements.clear();
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately;
    // the trailing stretch has no widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Later: a click on one of the labels is what rebuilds them.
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop; hiding keeps the old label from showing beside
            // the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const SkinElementSPtr expanded = model ? model->expandedElement() : SkinElementSPtr();
    const SkinElementSPtr root = model ? model->root() : SkinElementSPtr();
    if (!expanded || expanded == root) {
        hide();
        return;
    }
    show();
    QList<SkinElementSPtr> path{expanded};
    // Walks outwards, hence prepend. With root > scroll area S > other element G > cloner C >
    // expanded E, the path becomes root, S, C, E.
    for (SkinElementSPtr up = expanded->parent(); up && up != root; up = up->parent()) {
        if (dynamic_cast<const SkinElementScrollarea *>(up.data())
            || dynamic_cast<const SkinElementCloner *>(up.data()))
            path.prepend(up);
    }
    path.prepend(root);
    for (const SkinElementSPtr &element : std::as_const(path)) {
        auto *label = new QLabel(this);
        QFont font = label->font();
        font.setPointSize(LabelPointSize);
        label->setFont(font);
        // IDs come from the skin file: escaped in the links and plain text otherwise, so
        // that they show as written and cannot inject markup.
        if (element == root) {
            WzRichTextGuard::markOwnRichText(label);
            label->setText(link(tr("Skin")));
        } else if (element == expanded) {
            label->setTextFormat(Qt::PlainText);
            label->setText(element->id());
        } else {
            WzRichTextGuard::markOwnRichText(label);
            label->setText(link(element->id().toHtmlEscaped()));
        }
        connect(label, &QLabel::linkActivated, this, &BreadcrumbsWidget::breadcrumbElementClicked);
        layout->addWidget(label);
        labelElements.insert(label, element);
        if (element != expanded)
            layout->addWidget(new QLabel(QStringLiteral(" > "), this));
    }
    layout->addStretch();
    update();
}

void BreadcrumbsWidget::breadcrumbElementClicked()
{
    // Outside a signal sender() is null, which finds no element and changes nothing.
    const SkinElementSPtr element = labelElements.value(qobject_cast<QLabel *>(sender()));
    if (!model || !element)
        return;
    model->setExpandedElement(element == model->root() ? SkinElementSPtr() : element);
}
