#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>

// What the fields of a panel show now: one element, an output, a table's row. A value typed into
// a field belongs to what the field showed then. Two subjects are the same while their keys are
// equal and what they name still lives (a key may be an address, which a new thing may reuse).
struct WzFieldSubject
{
    QVariant key;
    // Unset for a subject that cannot go away.
    std::function<bool()> alive;

    bool lives() const { return !alive || alive(); }
    bool operator==(const WzFieldSubject &other) const { return key == other.key && lives() && other.lives(); }
};

// How a container of fields (a panel of one of several subjects, a dock that shows one of its
// panels, a section that may be closed) brings one of its fields back into view.
struct WzFieldPlace
{
    // What the container's fields show now; unset where they always show the same.
    std::function<WzFieldSubject()> subject;
    // Shows the field, with the subject it showed when the value was typed (selecting it,
    // switching to the field's panel, opening the field's section).
    std::function<void(QWidget *field, const WzFieldSubject &subject)> show;
};

// What the places of a field showed, by container.
using WzFieldSubjects = QList<std::pair<QPointer<QWidget>, WzFieldSubject>>;

// Registers the place of the fields beneath container, for the container's life.
void setFieldPlace(QWidget *container, WzFieldPlace place);

// The places a field lies in, from its own container outwards, each with its container.
QList<std::pair<QPointer<QWidget>, WzFieldPlace>> fieldPlaces(const QWidget *field);

// What each place of the field that has subjects shows now.
WzFieldSubjects fieldSubjects(const QWidget *field);
// Whether the places show the same (the same containers, each the same subject, all alive).
bool sameSubjects(const WzFieldSubjects &a, const WzFieldSubjects &b);

// Brings the field into view as the user would reach it: every place it lies in shows it (the
// subject each showed when the value was typed, by container), docks and windows open, stacks and
// tabs turn to it, scroll areas scroll to it.
void revealField(QWidget *field, const WzFieldSubjects &subjects);
