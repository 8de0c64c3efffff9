/*
 * Builds the form for a project's eight userdata texts and its custom properties. updateValues
 * carries stored data into the editors and disables the form while there is no project or
 * configuration. In the other direction, slotUserdataEdited reads the eight editors into one
 * complete record and hands it to the controller with an undo text. Custom properties take their
 * own path: the signals of m_customProps are passed on to the controller one by one. The updating
 * flag keeps a refill of the eight texts from being taken for a user's edit.
 */
#include "panels/userdatapropertieswidget.h"

#include "config/rtvconfigobject.h"
#include "config/wzconfigcustomproperty.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/properties/wzcustomprops.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

UserdataPropertiesWidget::UserdataPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : PropsPanel(controller, parent)
{
    auto markdownField = [this](const QString &name) { return new WzMarkdownHtmlLineEdit(name, false, this); };
    titleEdit = markdownField(tr("Title"));
    descriptionEdit = markdownField(tr("Description"));
    authorEdit = new QLineEdit(this);
    dateTimeEdit = new QLineEdit(this);
    copyrightEdit = markdownField(tr("Copyright"));
    sourceEdit = markdownField(tr("Source"));
    informationEdit = markdownField(tr("Information"));
    commentEdit = markdownField(tr("Comment"));

    auto *grid = new QGridLayout;
    // The position in this list is the grid row, from Title in row 0 to Comment in row 7. The rows
    // below use fixed numbers, 8 to 11, so a ninth entry here would land on the separator line
    // unless those move down too.
    const QList<QPair<QString, QWidget *>> rows = {{tr("Title:"), titleEdit},
                                                   {tr("Description:"), descriptionEdit},
                                                   {tr("Author:"), authorEdit},
                                                   {tr("Date and Time:"), dateTimeEdit},
                                                   {tr("Copyright:"), copyrightEdit},
                                                   {tr("Source:"), sourceEdit},
                                                   {tr("Information:"), informationEdit},
                                                   {tr("Comment:"), commentEdit}};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows.at(row).first, this), row, 0);
        // Labels take column 0 and editors span columns 1 and 2, which is why the separator below
        // spans three columns.
        grid->addWidget(rows.at(row).second, row, 1, 1, 2);
    }
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumHeight(15);
    grid->addWidget(line, 8, 0, 1, 3);

    const WzObjectProjectSPtr p = project();
    addPropertyButton = new WzAddCustomPropButton(p, 0, this);
    auto *addBox = new QHBoxLayout;
    addBox->addWidget(addPropertyButton);
    addBox->addStretch();
    grid->addWidget(new QLabel(tr("Custom Properties:"), this), 9, 0);
    grid->addLayout(addBox, 9, 1, 1, 2);
    // No parent is passed here, so the unique_ptr decides the lifetime of this object, while its
    // two container widgets are placed in the grid like the other rows.
    m_customProps = std::make_unique<WzCustomPropsWidgets>(p, 0);
    grid->addWidget(m_customProps->labelsWidget(), 10, 0);
    grid->addWidget(m_customProps->editorsWidget(), 10, 1, 1, 2);
    // Row 11 holds nothing and takes the spare height, which keeps the rows above packed at the
    // top.
    grid->setRowStretch(11, 2);
    // The name layout is an inherited member of the panel here, not a call to QWidget::layout().
    layout->addLayout(grid);

    // editingFinished arrives once the user leaves a field, not at each keystroke, so typing a
    // title gives one edit instead of one per letter.
    for (WzMarkdownHtmlLineEdit *field :
         {titleEdit, descriptionEdit, copyrightEdit, sourceEdit, informationEdit, commentEdit})
        connect(field, &WzMarkdownHtmlLineEdit::editingFinished, this, &UserdataPropertiesWidget::slotUserdataEdited);
    for (QLineEdit *field : {authorEdit, dateTimeEdit})
        connect(field, &QLineEdit::editingFinished, this, &UserdataPropertiesWidget::slotUserdataEdited);
    // The click only opens the dialog. A property made there comes back through
    // signalPropertyCreated, and one taken from a skin variable comes from the button itself; both
    // end in slotCustomPropertyCreated.
    connect(addPropertyButton, &WzAddCustomPropButton::clicked, this, &UserdataPropertiesWidget::slotAddCustomProperty);
    connect(addPropertyButton, &WzAddCustomPropButton::propertyFromSkinVariable, this,
            &UserdataPropertiesWidget::slotCustomPropertyCreated);
    WzCustomPropsWidgets *props = m_customProps.get();
    connect(props, &WzCustomPropsWidgets::signalPropertyCreated, this,
            &UserdataPropertiesWidget::slotCustomPropertyCreated);
    connect(props, &WzCustomPropsWidgets::signalPropertyValueEdited, this,
            &UserdataPropertiesWidget::slotCustomPropertyValueEdited);
    connect(props, &WzCustomPropsWidgets::signalPropertyDeleted, this,
            &UserdataPropertiesWidget::slotCustomPropertyDeleted);
    connect(props, &WzCustomPropsWidgets::signalPropertyDescriptionEdited, this,
            &UserdataPropertiesWidget::slotCustomPropertyDescriptionEdited);
    connect(props, &WzCustomPropsWidgets::signalPropertyDefaultValueEdited, this,
            &UserdataPropertiesWidget::slotCustomPropertyDefaultValueEdited);

    // The first fill also runs without a project and then leaves the form disabled with dashes.
    // Only the connection below needs a project to listen to.
    updateValues();
    if (p)
        connect(p.data(), &WzObjectProject::userdataUpdated, this, &UserdataPropertiesWidget::updateValues);
}

// The editors' containers are in the grid; the object that fills them goes with the panel.
UserdataPropertiesWidget::~UserdataPropertiesWidget() = default;

// Enables or disables the form on each call, so a form that was disabled comes back to life with
// the next refill that finds a configuration. There is no return between setting and clearing the
// flag; one added there would leave slotUserdataEdited ignoring edits from then on.
void UserdataPropertiesWidget::updateValues()
{
    updating = true;
    const WzObjectProjectSPtr p = project();
    if (p && p->config()) {
        setEnabled(true);
        const RtvConfigObjectUserdata *data = p->config()->userdata();
        titleEdit->setText(data->title());
        descriptionEdit->setText(data->description());
        authorEdit->setText(data->author());
        dateTimeEdit->setText(data->dateTime());
        copyrightEdit->setText(data->copyright());
        sourceEdit->setText(data->source());
        informationEdit->setText(data->information());
        commentEdit->setText(data->comment());
        // The set of properties is brought up to date first, and the values stored in the userdata
        // are then put in by variable name.
        m_customProps->updateProperties();
        for (const auto *value : data->customProps()->values())
            m_customProps->setPropertyValue(value->variableName(), value->propValue());
    } else {
        setEnabled(false);
        // The dash is for display only. slotUserdataEdited returns when there is no project or
        // configuration, so it is not stored as a title or author.
        const QString none = QStringLiteral("-");
        for (WzMarkdownHtmlLineEdit *field :
             {titleEdit, descriptionEdit, copyrightEdit, sourceEdit, informationEdit, commentEdit})
            field->setText(none);
        authorEdit->setText(none);
        dateTimeEdit->setText(none);
    }
    updating = false;
}

// Serves all eight editors and does not ask which one sent the signal. It compares each text with
// the stored one instead: if only the author went from A to B, the record holds seven unchanged
// texts and B, under the undo text for the author.
void UserdataPropertiesWidget::slotUserdataEdited()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (updating || !p || !c || !p->config())
        return;
    const RtvConfigObjectUserdata *data = p->config()->userdata();
    // The unique_ptr frees the record when the method returns early because nothing changed.
    auto record = std::make_unique<WzUserdata>();
    record->title = titleEdit->text();
    record->description = descriptionEdit->text();
    record->author = authorEdit->text();
    record->dateTime = dateTimeEdit->text();
    record->copyright = copyrightEdit->text();
    record->source = sourceEdit->text();
    record->information = informationEdit->text();
    record->comment = commentEdit->text();

    QString text;
    // A later difference replaces the undo text of an earlier one. If both title and comment
    // differ, the step is named after the comment, but the record still carries both new texts.
    for (const auto &[value, stored, undoText] :
         {std::tuple{record->title, data->title(), tr("Modify Title")},
          std::tuple{record->description, data->description(), tr("Modify Description")},
          std::tuple{record->author, data->author(), tr("Modify Author")},
          std::tuple{record->dateTime, data->dateTime(), tr("Modify Date and Time")},
          std::tuple{record->copyright, data->copyright(), tr("Modify Copyright")},
          std::tuple{record->source, data->source(), tr("Modify Source")},
          std::tuple{record->information, data->information(), tr("Modify Information")},
          std::tuple{record->comment, data->comment(), tr("Modify Comment")}}) {
        if (value != stored)
            text = undoText;
    }
    // Leaving a field without a change records nothing.
    if (text.isEmpty())
        return;
    // release() gives up ownership of the record, so it must not be used in this method after the
    // call.
    c->slotModifyUserdata(record.release(), text);
}

void UserdataPropertiesWidget::slotAddCustomProperty()
{
    m_customProps->showAddPropertyDialog();
}

// Does nothing when the controller is gone; otherwise the shared pointer keeps it alive for the
// length of the call. The other custom property slots follow the same pattern.
void UserdataPropertiesWidget::slotCustomPropertyCreated(const QString &varName, SkinVariableType varType,
                                                         const QString &description, SkinVariablePropertyType propType,
                                                         const QString &defaultValue)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesAddProp(varName, varType, description, propType, defaultValue);
}

// A value belongs to the userdata and has its own controller call, apart from the one that changes
// a property's description and default value.
void UserdataPropertiesWidget::slotCustomPropertyValueEdited(const QString &varName, const QString &newValue)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesModifyUserdataCustomProp(varName, newValue);
}

void UserdataPropertiesWidget::slotCustomPropertyDeleted(const QString &varName)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesDeleteProp(varName);
}

// The controller call takes description and default value together, so the text that was not
// edited travels along. The last argument is true for an edited description and false for an
// edited default value.
void UserdataPropertiesWidget::slotCustomPropertyDescriptionEdited(const QString &varName,
                                                                   const QString &newDescription,
                                                                   const QString &defaultValue)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesModifyProp(varName, newDescription, defaultValue, true);
}

// The parameters come in the same order as for the description: name, description, default value.
// Only the final flag tells the controller which of the two was edited.
void UserdataPropertiesWidget::slotCustomPropertyDefaultValueEdited(const QString &varName, const QString &description,
                                                                    const QString &newDefaultValue)
{
    if (const WzObjectProjectControllerSPtr c = controller())
        c->slotCustomPropertiesModifyProp(varName, description, newDefaultValue, false);
}
