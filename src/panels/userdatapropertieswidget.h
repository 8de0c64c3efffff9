/*
 * Declares a panel whose editors are created in the constructor as its children, with slots that
 * refill them from the project and pass edits on to the controller.
 */
#pragma once

#include "config/vocabulary/skinvocabulary.h"
#include "panels/propspanel.h"

#include <memory>

class QLineEdit;
class WzAddCustomPropButton;
class WzCustomPropsWidgets;
class WzMarkdownHtmlLineEdit;

// The project's descriptive texts (title, author, ...) and its user-data custom properties.
class UserdataPropertiesWidget : public PropsPanel
{
    Q_OBJECT
public:
    UserdataPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);
    // Must be defined in the source file: the unique_ptr below needs the complete type of
    // WzCustomPropsWidgets to delete it, and this header only declares the name.
    ~UserdataPropertiesWidget() override;

    WzMarkdownHtmlLineEdit *titleEdit;
    WzMarkdownHtmlLineEdit *descriptionEdit;
    QLineEdit *authorEdit;
    QLineEdit *dateTimeEdit;
    WzMarkdownHtmlLineEdit *copyrightEdit;
    WzMarkdownHtmlLineEdit *sourceEdit;
    WzMarkdownHtmlLineEdit *informationEdit;
    WzMarkdownHtmlLineEdit *commentEdit;
    WzAddCustomPropButton *addPropertyButton;

public slots:
    void updateValues();
    void slotUserdataEdited();
    void slotAddCustomProperty();
    void slotCustomPropertyCreated(const QString &varName, SkinVariableType varType, const QString &description,
                                   SkinVariablePropertyType propType, const QString &defaultValue);
    void slotCustomPropertyValueEdited(const QString &varName, const QString &newValue);
    void slotCustomPropertyDeleted(const QString &varName);
    void slotCustomPropertyDescriptionEdited(const QString &varName, const QString &newDescription,
                                             const QString &defaultValue);
    void slotCustomPropertyDefaultValueEdited(const QString &varName, const QString &description,
                                              const QString &newDefaultValue);

private:
    // Owned here and not through a Qt parent; its signals drive the custom property slots.
    std::unique_ptr<WzCustomPropsWidgets> m_customProps;
    // True while updateValues fills the editors; slotUserdataEdited returns at once during that
    // time.
    bool updating = false;
};
