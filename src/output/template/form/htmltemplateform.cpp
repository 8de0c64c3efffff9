/*
 * Lets a template's script build a grid of option widgets and moves their values in and out as a
 * map. runForm exposes a form object to a fresh script engine and evaluates the form code, whose
 * calls reach the add methods. An add method for a row first checks the row bound, then creates
 * its widget and places it at nextRow; inputs are also registered by id. values and setValues
 * later walk that registry and choose the conversion by widget class. Files picked in the dialog
 * are held apart until choosePickedFiles hands them to the project.
 */
#include "output/template/form/htmltemplateform.h"

#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJSEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>

HtmlTemplateForm::HtmlTemplateForm(const WzProjectSPtr &owner)
    : project(owner)
    , widget(new QWidget)
{
    // The form starts with a grid on its own widget. setGrid can swap in a caller's grid, which
    // has to happen before the first row is added because rows are placed at once.
    grid = new QGridLayout(widget);
}

HtmlTemplateForm::~HtmlTemplateForm()
{
    // Takes along the rows of the form's own grid, which are its children. Rows in a grid given
    // through setGrid belong to that grid's parent widget and outlive the form.
    delete widget;
}

void HtmlTemplateForm::finishRows()
{
    // nextRow is the first free row here, so the stretch goes below the content. The guarded
    // pointer is null once the layout has been destroyed.
    if (grid)
        grid->setRowStretch(nextRow, 1);
}

void HtmlTemplateForm::removeRows()
{
    // Deleting a widget also takes it out of its layout. An entry whose widget is already gone
    // reads as null, and deleting null does nothing.
    for (const QPointer<QWidget> &row : std::as_const(rowWidgets))
        delete row.data();
    // The maps hold plain pointers to the widgets just deleted, or to children of the deleted
    // boxes, so they must be emptied together with the row list.
    rowWidgets.clear();
    inputs.clear();
    fileInputs.clear();
    picked.clear();
    nextRow = 0;
}

void HtmlTemplateForm::refuse(const QString &message)
{
    // throwError does not leave the C++ function: the script sees the exception after the called
    // method returns. Callers therefore have to return right after a refusal. Without an engine
    // attached to this object the message is dropped.
    if (QJSEngine *engine = qjsEngine(this))
        engine->throwError(QJSValue::RangeError, message);
}

bool HtmlTemplateForm::takesRow()
{
    // nextRow counts from 0, so the last accepted row has index 999 and the next call, with
    // nextRow at 1000, is refused.
    if (nextRow < MaxRows)
        return true;
    refuse(tr("A template's form holds at most %1 rows.").arg(MaxRows));
    return false;
}

void HtmlTemplateForm::addRowWidget(QWidget *added, int column, int columnSpan)
{
    // Uses nextRow without advancing it, so that a label and its input can share a row; the caller
    // increments it once the row is complete.
    grid->addWidget(added, nextRow, column, 1, columnSpan);
    rowWidgets.append(added);
}

QWidget *HtmlTemplateForm::boxWithStretch(QWidget *input, QWidget *second)
{
    // The box becomes the parent of both widgets, so deleting the box in removeRows deletes them
    // too. Without a second widget a stretch takes the spare width and the input is not drawn out
    // over the whole column.
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(input);
    if (second)
        layout->addWidget(second);
    else
        layout->addStretch();
    return box;
}

void HtmlTemplateForm::addInputRow(const QString &id, const QString &label, QWidget *input, QWidget *inputOrBox)
{
    auto *text = new QLabel(label + QLatin1Char(':'));
    connect(text, &QLabel::linkActivated, this, &HtmlTemplateForm::linkActivated);
    addRowWidget(text, 0, 1);
    addRowWidget(inputOrBox, 1, 1);
    ++nextRow;
    // Registers the input itself and not its box, since values and setValues cast to the concrete
    // widget class. A repeated id replaces the earlier entry: the earlier widget stays visible,
    // but its value is no longer read or set.
    inputs.insert(id, input);
}

void HtmlTemplateForm::addLineEdit(const QString &id, const QString &label, int len, const QString &def)
{
    if (!takesRow())
        return;
    auto *edit = new QLineEdit(def);
    // A len of 0 keeps the line edit's own limit. Otherwise a longer default is cut as well: len 3
    // with "index" leaves "ind".
    if (len != 0)
        edit->setMaxLength(len);
    addInputRow(id, label, edit, edit);
}

void HtmlTemplateForm::addCheckBox(const QString &id, const QString &label, bool def)
{
    if (!takesRow())
        return;
    auto *check = new QCheckBox;
    check->setChecked(def);
    addInputRow(id, label, check, check);
}

void HtmlTemplateForm::addSpinBox(const QString &id, const QString &label, int def, int minRange, int maxRange)
{
    if (!takesRow())
        return;
    auto *spin = new QSpinBox;
    // The range must come before the value, because setValue clamps to the current range. With the
    // spin box's initial maximum of 99, a default of 500 would become 99 even if maxRange is 1000.
    spin->setRange(minRange, maxRange);
    spin->setValue(def);
    addInputRow(id, label, spin, boxWithStretch(spin));
}

void HtmlTemplateForm::addComboBox(const QString &id, const QString &label, const QVariantMap &items,
                                   const QString &def)
{
    if (!takesRow())
        return;
    // Checked before the combo box exists, so a refusal leaves no widget behind and uses up no
    // row.
    if (items.size() > MaxListItems) {
        refuse(tr("A list of a template's form holds at most %1 items.").arg(MaxListItems));
        return;
    }
    auto *combo = new QComboBox;
    // The map's value is the visible text and its key is the stored data. Items appear in string
    // order of their keys, not in the order the script wrote them: "10" comes before "9".
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        combo->addItem(it.value().toString(), it.key());
    // def is compared with the keys, not with the visible texts. Without a match the first item
    // stays selected, as a combo box selects the first item it receives.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == def) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    addInputRow(id, label, combo, boxWithStretch(combo));
}

void HtmlTemplateForm::addColorButton(const QString &id, const QString &label, const QString &def)
{
    if (!takesRow())
        return;
    auto *button = new WzColorButton;
    // An empty or unknown colour name gives an invalid QColor, which is passed on as it is.
    button->setColor(QColor(def), false);
    addInputRow(id, label, button, boxWithStretch(button));
}

void HtmlTemplateForm::addFileNameInput(const QString &id, const QString &label, const QString &text,
                                        const QString &filter, const QString &def)
{
    // The project is needed to resolve and shorten paths. If it is gone the row is left out
    // without a script error, and nextRow does not move.
    if (project.isNull() || !takesRow())
        return;
    auto *edit = new QLineEdit(def);
    auto *button = new QPushButton(tr("Open..."));
    HtmlTemplateFileInput input;
    input.caption = text;
    input.filter = filter.isEmpty() ? tr("Any File (*.*)") : filter;
    input.lineEdit = edit;
    // Keyed by the button because one slot serves every file row and learns from sender() which
    // one was clicked.
    fileInputs.insert(button, input);
    connect(button, &QPushButton::clicked, this, &HtmlTemplateForm::openFileNameInput);
    addInputRow(id, label, edit, boxWithStretch(edit, button));
}

void HtmlTemplateForm::addLine()
{
    if (!takesRow())
        return;
    auto *line = new QFrame;
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    addRowWidget(line, 0, 2);
    ++nextRow;
}

void HtmlTemplateForm::addText(const QString &label)
{
    if (!takesRow())
        return;
    // A template's own markup (a bold title, a link to its page), drawn as a document that loads
    // nothing it names: a template may come from anyone.
    auto *text = new WzDocumentLabel;
    text->showHtml(label);
    connect(text, &WzDocumentLabel::linkActivated, this, &HtmlTemplateForm::linkActivated);
    addRowWidget(text, 0, 2);
    ++nextRow;
}

void HtmlTemplateForm::addOutputFormat(const QString &text, const QString &ext)
{
    // Formats take no grid row, so they have a bound of their own, and a refused one leaves the
    // list as it was.
    if (outputFormats.size() >= MaxOutputFormats) {
        refuse(tr("A template's form offers at most %1 formats.").arg(MaxOutputFormats));
        return;
    }
    outputFormats.append({text, ext});
}

void HtmlTemplateForm::linkActivated(const QString &link)
{
    openExternalLink(link);
}

void HtmlTemplateForm::openFileNameInput()
{
    // The strong reference keeps the project alive while the dialog is open. A call that does not
    // come from a registered button finds no entry and returns.
    const WzProjectSPtr owner = project.toStrongRef();
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!owner || !button || !fileInputs.contains(button))
        return;
    const HtmlTemplateFileInput input = fileInputs.value(button);
    // The dialog starts at the file named in the field; if that expands to nothing it starts at
    // the project's base path, and failing that in the user's documents folder.
    QString start = owner->expandFilename(QDir::fromNativeSeparators(input.lineEdit->text()), true);
    if (start.isEmpty())
        start = owner->basePath(true);
    if (start.isEmpty())
        start = userFolder(QStandardPaths::DocumentsLocation);
    QWidget *parent = grid ? grid->parentWidget() : nullptr;
    const QString chosen = QFileDialog::getOpenFileName(parent, input.caption, start, input.filter);
    if (chosen.isEmpty())
        return;
    // The field gets the path relative to the project, in the platform's separators, while the
    // pick keeps the path as the dialog returned it.
    input.lineEdit->setText(QDir::toNativeSeparators(owner->relativePath(chosen)));
    // The text is read back from the field, so the later comparison uses exactly what the field
    // holds. A second pick in the same field replaces the first.
    picked.insert(input.lineEdit, {input.lineEdit->text(), chosen});
}

void HtmlTemplateForm::choosePickedFiles()
{
    const WzProjectSPtr owner = project.toStrongRef();
    QStringList files;
    for (auto it = picked.cbegin(); it != picked.cend(); ++it) {
        // A pick counts while its field is unchanged: after picking "logo.png", typing "logo2.png"
        // over it drops the pick.
        if (it.key()->text() == it.value().shown)
            files << it.value().file;
    }
    // Emptied even if the project is gone, so the same pick is not handed over twice.
    picked.clear();
    if (owner && !files.isEmpty())
        owner->choices().remember(files, WzChosenFiles::Use::Read);
}

// Each value keeps the type of its widget: bool for a check box, int for a spin box, the item's
// key for a combo box, text for a line edit and a colour for a colour button. Separators and texts
// have no id and do not appear.
QVariantMap HtmlTemplateForm::values() const
{
    QVariantMap result;
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        QWidget *input = it.value();
        if (auto *check = qobject_cast<QCheckBox *>(input))
            result.insert(it.key(), check->isChecked());
        else if (auto *spin = qobject_cast<QSpinBox *>(input))
            result.insert(it.key(), spin->value());
        else if (auto *combo = qobject_cast<QComboBox *>(input))
            result.insert(it.key(), combo->currentIndex() < 0 ? QVariant(QString()) : combo->currentData());
        else if (auto *edit = qobject_cast<QLineEdit *>(input))
            result.insert(it.key(), edit->text());
        else if (auto *color = qobject_cast<WzColorButton *>(input))
            result.insert(it.key(), color->color());
    }
    return result;
}

void HtmlTemplateForm::setValues(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Ids that this form does not have are skipped, and inputs missing from the map keep their
        // current value.
        QWidget *input = inputs.value(it.key());
        if (!input)
            continue;
        if (auto *check = qobject_cast<QCheckBox *>(input)) {
            check->setChecked(it.value().toBool());
        } else if (auto *spin = qobject_cast<QSpinBox *>(input)) {
            spin->setValue(it.value().toInt());
        } else if (auto *combo = qobject_cast<QComboBox *>(input)) {
            // Looks up the key stored with the item, case included. An unknown key leaves the
            // selection alone instead of clearing it.
            const int index =
                combo->findData(it.value().toString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                combo->setCurrentIndex(index);
        } else if (auto *edit = qobject_cast<QLineEdit *>(input)) {
            edit->setText(it.value().toString());
        } else if (auto *color = qobject_cast<WzColorButton *>(input)) {
            // Accepts both a QColor, as values returns it, and a colour name in text form.
            const QVariant &value = it.value();
            color->setColor(value.typeId() == QMetaType::QColor ? value.value<QColor>() : QColor(value.toString()),
                            false);
        }
    }
}

#include "image/wzexception.h"
#include "output/template/htmltemplate.h"

#include <QJSEngine>

HtmlTemplateForm *HtmlTemplate::runForm(const HtmlTemplate &htmlTemplate, QGridLayout *layout,
                                        const WzProjectSPtr &project, QObject *config, QObject *output)
{
    // Declared before the engine, so on leaving the function the engine is destroyed while the
    // form it refers to still exists.
    auto form = std::make_unique<HtmlTemplateForm>(project);
    QJSEngine engine;
    engine.installExtensions(QJSEngine::ConsoleExtension);
    // An object without a parent would otherwise belong to the script engine, whose garbage
    // collector could delete the form that is returned to the caller.
    QJSEngine::setObjectOwnership(form.get(), QJSEngine::CppOwnership);
    QJSValue global = engine.globalObject();
    global.setProperty(QStringLiteral("form"), engine.newQObject(form.get()));
    // Without a config object the script has no such global at all, whereas a null output still
    // gives an empty frozen object.
    if (config)
        global.setProperty(QStringLiteral("config"), HtmlTemplateScript::snapshot(engine, config));
    global.setProperty(QStringLiteral("output"), HtmlTemplateScript::snapshot(engine, output));
    if (layout)
        form->setGrid(layout);
    // A script error throws, and the partly built form goes: its rows from the given layout, the
    // rest with the unique pointer.
    try {
        HtmlTemplateScript::evaluate(engine, htmlTemplate.formCode);
    } catch (...) {
        form->removeRows();
        throw;
    }
    // Has to follow the script, when the number of rows is final.
    form->finishRows();
    return form.release();
}
