/*
 * Keeps with each container the callbacks that tell and show what its fields stand for, and finds
 * them by walking from a field outwards through its parents. fieldSubjects() records what the
 * places show at one moment, and sameSubjects() compares two such records. revealField() takes a
 * record to bring back each subject, then opens the docks, tabs and stacks around the field.
 */
#include "widgets/editors/wzfieldplace.h"

#include <QDockWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Holds a container's place as one of its children: it goes with the container.
class FieldPlaceHolder : public QObject
{
public:
    FieldPlaceHolder(QWidget *container, WzFieldPlace held)
        : QObject(container)
        , place(std::move(held))
    {
    }

    WzFieldPlace place;
};

FieldPlaceHolder *holderOf(const QWidget *container)
{
    // The holder class has no Q_OBJECT, so findChildren() cannot search for it by type; the
    // dynamic_cast picks it out of the direct children.
    const auto holders = container->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    for (QObject *child : holders) {
        if (auto *holder = dynamic_cast<FieldPlaceHolder *>(child))
            return holder;
    }
    return nullptr;
}

// The container a field's way into view goes through next: none beyond its own window (a dialog
// is no part of the panel that opened it), but a floating dock is still part of its main window.
QWidget *outer(const QWidget *widget)
{
    if (widget->isWindow() && !qobject_cast<const QDockWidget *>(widget))
        return nullptr;
    return widget->parentWidget();
}

} // namespace

void setFieldPlace(QWidget *container, WzFieldPlace place)
{
    // Replacing the place in an existing holder keeps one holder per container, as holderOf()
    // returns the first it finds.
    if (FieldPlaceHolder *held = holderOf(container))
        held->place = std::move(place);
    else
        new FieldPlaceHolder(container, std::move(place));
}

QList<std::pair<QPointer<QWidget>, WzFieldPlace>> fieldPlaces(const QWidget *field)
{
    QList<std::pair<QPointer<QWidget>, WzFieldPlace>> places;
    // The walk starts outside the field, so a place registered on the field itself is not found. A
    // null field gives an empty list.
    for (QWidget *up = field ? outer(field) : nullptr; up; up = outer(up)) {
        if (const FieldPlaceHolder *held = holderOf(up))
            places.append({up, held->place});
    }
    return places;
}

WzFieldSubjects fieldSubjects(const QWidget *field)
{
    WzFieldSubjects subjects;
    for (const auto &[container, place] : fieldPlaces(field)) {
        if (place.subject)
            subjects.append({container, place.subject()});
    }
    return subjects;
}

bool sameSubjects(const WzFieldSubjects &a, const WzFieldSubjects &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // A deleted container leaves a null pointer, and two nulls would compare equal, so a null
        // counts as a difference. Two empty lists are the same.
        if (!a.at(i).first || a.at(i).first != b.at(i).first || !(a.at(i).second == b.at(i).second))
            return false;
    }
    return true;
}

void revealField(QWidget *field, const WzFieldSubjects &subjects)
{
    if (!field)
        return;
    const QPointer<QWidget> shown = field;
    // The nearest place first: selecting an element may itself switch its dock to its panel.
    for (const auto &[container, place] : fieldPlaces(field)) {
        // A place's callback may rebuild its panel and delete the field, so this is checked before
        // each one.
        if (!shown)
            return;
        if (!container || !place.show)
            continue;
        // Stays without a key when the record holds nothing for this container.
        WzFieldSubject subject;
        for (const auto &[of, held] : subjects) {
            if (of == container)
                subject = held;
        }
        place.show(field, subject);
    }
    if (!shown)
        return;
    QList<QWidget *> path;
    // The path runs from the outermost container to the field, so outer containers open before
    // what lies in them.
    for (QWidget *up = field; up; up = outer(up))
        path.prepend(up);
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        QWidget *container = path.at(i);
        QWidget *child = path.at(i + 1);
        if (auto *dock = qobject_cast<QDockWidget *>(container)) {
            dock->show();
            // Brings the dock to the front when it shares its area with others as tabs.
            dock->raise();
        } else if (auto *tabs = qobject_cast<QTabWidget *>(container)) {
            // A page is no direct child of its tab widget, as an inner stack lies between: in the
            // path tabs, stack, page, field, the page is found at i + 2. So everything deeper is
            // tried.
            for (qsizetype j = i + 1; j < path.size(); ++j) {
                if (tabs->indexOf(path.at(j)) >= 0)
                    tabs->setCurrentWidget(path.at(j));
            }
        } else if (auto *stack = qobject_cast<QStackedWidget *>(container);
                   stack && !qobject_cast<QTabWidget *>(stack->parentWidget()) && stack->indexOf(child) >= 0) {
            // The inner stack of a tab widget does not get here: the tab widget turns its own
            // pages, which keeps its tab bar in step.
            stack->setCurrentWidget(child);
        }
    }
    QWidget *window = field->window();
    if (!window->isVisible())
        window->show();
    window->raise();
    // Scrolling comes last, once the pages around the field are open, and goes through nested
    // areas from the inside out.
    for (QWidget *up = outer(field); up; up = outer(up)) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            area->ensureWidgetVisible(field);
    }
}
