/*
 * Copies values between widgets and the Q_PROPERTYs they are bound to, and keeps a dialog's
 * geometry across runs. A subclass gives its settings name through loadSettings before the first
 * show and registers pairs with addBinding. Both copy directions go through walkBindings, and the
 * shared updating flag stops one walk from starting another. On the first show the saved geometry
 * is applied after Qt's own placement and before the fit to the screen. Closing and finishing both
 * save it.
 */
#include "widgets/wzdialog.h"

#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelineedit.h"
#include "widgets/fields/wztagswidget.h"
#include "widgets/wzscreenfit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QSettings>
#include <QShowEvent>
#include <QSize>
#include <QSpinBox>

Q_LOGGING_CATEGORY(lcWidgets, "rotavista.widgets")

namespace {

// Clears the re-entry flag however the walk ends.
class UpdatingGuard
{
public:
    // The destructor sets the flag to false instead of putting back its earlier value, so a guard
    // may be made only where the flag is known to be false.
    explicit UpdatingGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~UpdatingGuard() { m_flag = false; }
    UpdatingGuard(const UpdatingGuard &) = delete;
    UpdatingGuard &operator=(const UpdatingGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

WzDialog::WzDialog(QWidget *parent)
    : QDialog(parent)
{
    // The finished signal follows accept, reject and done, so a dialog ended by one of its buttons
    // has its geometry saved as well.
    connect(this, &QDialog::finished, this, &WzDialog::saveSettings);
}

void WzDialog::addBinding(QObject *widget, QObject *object, const QByteArray &propertyName)
{
    // Nothing is checked for duplicates: a widget bound twice is visited twice, in the order of
    // the calls, and shows the value of the later binding.
    bindings.append(WzPropertyBinding{widget, object, propertyName});
}

void WzDialog::linkActivated(const QString &link)
{
    openExternalLink(link);
}

void WzDialog::loadSettings(const QString &name)
{
    // Only the name is kept here; the settings are read in showEvent. It has to be given before
    // the first show, since a later name changes just where the geometry is saved.
    dialogNameSettings = name;
}

void WzDialog::saveSettings()
{
    // Without this test, dialogs that have no name would all write to one shared key.
    if (dialogNameSettings.isEmpty())
        return;
    QSettings settings;
    settings.setValue(dialogNameSettings + QLatin1String("/geometry"), saveGeometry());
}

void WzDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void WzDialog::closeEvent(QCloseEvent *event)
{
    // The base handler may go on to reject the dialog, whose finished signal then saves once more
    // under the same key.
    saveSettings();
    QDialog::closeEvent(event);
}

void WzDialog::showEvent(QShowEvent *event)
{
    // The base class may position the dialog here, so the saved geometry is restored afterwards
    // and wins.
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // shown again by the window system (un-minimised): it stays where the user left it
    // Shift at the first show opens the dialog at its default geometry, a way out of a
    // saved geometry that no longer fits the screens.
    if (!firstShowDone && !QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        restoreSavedGeometry();
    // Set even when Shift skipped the restore. A dialog hidden and shown again by the program
    // keeps the geometry it has then and is only fitted to the screen.
    firstShowDone = true;
    // Restored from a larger screen or sized by its contents, the dialog opens with all of
    // it, its Close button too, on the screen.
    fitToAvailableScreen(this);
}

void WzDialog::restoreSavedGeometry()
{
    QSettings settings;
    // A missing key gives an empty array, which restoreGeometry refuses; the separate position and
    // size keys are tried next.
    if (restoreGeometry(settings.value(dialogNameSettings + QLatin1String("/geometry")).toByteArray()))
        return;
    const QString posKey = dialogNameSettings + QLatin1String("/pos");
    // The position key decides: a stored size alone is not applied.
    if (!settings.contains(posKey))
        return;
    // What does not fit the screen is fitted after the restore.
    resize(settings.value(dialogNameSettings + QLatin1String("/size"), QSize(500, 300)).toSize());
    move(settings.value(posKey, pos()).toPoint());
}

void WzDialog::walkBindings(const std::function<void(const WzPropertyBinding &)> &visit)
{
    // Setting a widget can emit its change signal. A slot that answers by calling updateUIToData
    // returns here, instead of writing widgets that are not filled yet into the object.
    if (updating)
        return;
    // Made after the test above, so that a nested call returning early does not clear the flag of
    // the walk still running.
    UpdatingGuard guard(updating);
    // A copy: the walk is unaffected by bindings added or removed meanwhile.
    const QList<WzPropertyBinding> walk = bindings;
    for (const WzPropertyBinding &binding : walk) {
        // Tested at each step, because an earlier visit may have deleted a widget or object; the
        // copied QPointers turn null too.
        if (binding.widget && binding.object)
            visit(binding);
    }
}

void WzDialog::updateDataToUI()
{
    walkBindings([](const WzPropertyBinding &binding) {
        QObject *widget = binding.widget;
        QObject *object = binding.object;
        const QMetaObject *meta = object->metaObject();
        // Finds declared properties only; a dynamic property set by name counts as unknown and
        // gives -1.
        const int index = meta->indexOfProperty(binding.propertyName.constData());
        if (index < 0)
            qCDebug(lcWidgets) << binding.propertyName;
        // An unknown property reads as an invalid value: the widget shows its empty value.
        const QVariant value = index < 0 ? QVariant() : meta->property(index).read(object);

        if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(value.toBool());
        if (auto *box = qobject_cast<QSpinBox *>(widget))
            box->setValue(value.toInt());
        if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
            box->setValue(value.toDouble());
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            // An editable box takes any text. If an item has exactly that text it becomes current
            // too, so that index and text agree: with an item "Arial", the value "arial" is shown
            // but selects nothing.
            if (box->isEditable()) {
                box->setEditText(value.toString());
                const int item = box->findData(QVariant(value.toString()), Qt::DisplayRole, Qt::MatchCaseSensitive);
                if (item >= 0)
                    box->setCurrentIndex(item);
            } else {
                // A fixed list is matched by each item's user data, not its label. A value that no
                // item carries leaves the selection as it was.
                const int item = box->findData(value, Qt::UserRole, Qt::MatchCaseSensitive);
                if (item >= 0)
                    box->setCurrentIndex(item);
            }
        }
        // A value with "://" fails this test and reaches the plain line edit branch unchanged. On
        // Windows, "C:/a/b" becomes "C:\a\b", but the same conversion would spoil the slashes of a
        // URL.
        if (auto *edit = qobject_cast<WzFileLineEdit *>(widget);
            edit && !value.toString().contains(QLatin1String("://")))
            edit->setText(QDir::toNativeSeparators(value.toString()));
        else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            lineEdit->setText(value.toString());
        if (auto *edit = qobject_cast<QDateEdit *>(widget))
            edit->setDate(value.toDate());
        if (auto *button = qobject_cast<WzColorButton *>(widget)) {
            // Starts invalid and stays so for an unknown property. A property of another type,
            // such as the string "#ff0000", goes through Qt's conversion to QColor.
            QColor color;
            if (value.metaType() == QMetaType::fromType<QColor>())
                color = value.value<QColor>();
            else
                QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<QColor>(), &color);
            button->setColor(color, false);
        }
        if (auto *anchor = qobject_cast<WzAnchorWidget *>(widget))
            anchor->setId(value.toInt());
        if (auto *group = qobject_cast<QButtonGroup *>(widget)) {
            // An id that no button has leaves the checked button as it is.
            if (QAbstractButton *button = group->button(value.toInt()))
                button->setChecked(true);
        }
        // "a|b" gives the tags "a" and "b"; an empty string gives a list with one empty entry.
        if (auto *tags = qobject_cast<WzTagsWidget *>(widget))
            tags->setTags(value.toString().split(QLatin1Char('|')));
    });
}

void WzDialog::updateUIToData()
{
    walkBindings([](const WzPropertyBinding &binding) {
        QObject *widget = binding.widget;
        QObject *object = binding.object;
        // One value is gathered from whichever cast fits and written once at the end. It stays
        // invalid if no cast fits.
        QVariant value;
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            value = box->isChecked();
        if (auto *box = qobject_cast<QSpinBox *>(widget))
            value = box->value();
        if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
            value = box->value();
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            // Mirrors updateDataToUI: the text of an editable box, the user data of a fixed list,
            // and an empty string when nothing is selected.
            if (box->isEditable())
                value = box->currentText();
            else if (box->currentIndex() >= 0)
                value = box->itemData(box->currentIndex(), Qt::UserRole);
            else
                value = QString();
        }
        // Tested before QLineEdit so that the generic branch cannot replace the path with its
        // native form; the object receives forward slashes.
        if (auto *edit = qobject_cast<WzFileLineEdit *>(widget))
            value = QDir::fromNativeSeparators(edit->text());
        else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            value = lineEdit->text();
        if (auto *edit = qobject_cast<QDateEdit *>(widget))
            value = edit->date();
        if (auto *button = qobject_cast<WzColorButton *>(widget))
            value = button->color();
        if (auto *anchor = qobject_cast<WzAnchorWidget *>(widget))
            value = anchor->id();
        if (auto *group = qobject_cast<QButtonGroup *>(widget)) {
            // With no button checked the id is -1, which is not passed on as a value.
            if (group->checkedId() >= 0)
                value = group->checkedId();
        }
        if (auto *tags = qobject_cast<WzTagsWidget *>(widget))
            value = tags->tagsString();

        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(binding.propertyName.constData());
        // QMetaProperty converts the value to the property's type where it can; the result of the
        // write is not looked at.
        if (index >= 0)
            meta->property(index).write(object, value);
    });
}
