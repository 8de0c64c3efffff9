#pragma once

#include "config/vocabulary/skinvocabulary.h"
#include "project/wzobjectproject.h"

#include <QDoubleSpinBox>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class WzMarkdownHtmlLineEdit;

// A double spin box that reports editingFinished only when it loses the focus.
class WzFocusDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;

signals:
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// The value editor of one custom property row, chosen by the definition's value type.
class WzCustomPropEdit : public QWidget
{
    Q_OBJECT

public:
    WzCustomPropEdit(const WzObjectProjectSPtr &project, const QString &variableName);

    void loadDefaultValue();
    // Shows a stored value without reporting it back.
    void showStoredValue(const QString &value);

    QString variableName() const { return m_variableName; }
    QString description() const { return m_description; }
    int type() const { return m_type; }
    QString currentValue() const { return m_currentValue; }
    QWidget *inputWidget() const { return m_input; }

signals:
    void valueEdited(const QString &varName, const QString &newValue);

public slots:
    void slotValueEdited();

private:
    void showValue(const QString &value);

    QWeakPointer<WzObjectProject> m_project;
    QString m_variableName;
    QString m_description;
    int m_type = SkinVariableText;
    QString m_currentValue;
    bool m_updating = false;
    QWidget *m_input = nullptr;
};

// The label of one custom property row, with a menu to delete the definition or change
// its description or default value.
class WzCustomPropLabel : public QWidget
{
    Q_OBJECT

public:
    WzCustomPropLabel(const WzObjectProjectSPtr &project, const QString &variableName);

    QString variableName() const { return m_variableName; }
    QLabel *label() const { return m_label; }

signals:
    void descriptionEdited(const QString &varName, const QString &newDescription, const QString &defaultValue);
    void defaultValueEdited(const QString &varName, const QString &description, const QString &newDefaultValue);
    void propDeleted(const QString &varName);

public slots:
    void showContextMenu(QPoint pos);

private:
    void editDescription();
    void editDefaultValue();

    QWeakPointer<WzObjectProject> m_project;
    QString m_variableName;
    QLabel *m_label = nullptr;
};

// Builds one label and one editor per custom property definition of its kind (user data or
// hotspot) and turns every user action on them into a signal; it never changes the project.
class WzCustomPropsWidgets : public QObject
{
    Q_OBJECT

public:
    WzCustomPropsWidgets(const WzObjectProjectSPtr &project, int kind);
    ~WzCustomPropsWidgets() override;

    QWidget *labelsWidget() const { return m_labelsWidget; }
    QWidget *editorsWidget() const { return m_editorsWidget; }
    const QList<WzCustomPropEdit *> &editors() const { return m_editors; }
    const QList<WzCustomPropLabel *> &labels() const { return m_labels; }

    void updateProperties();
    void setPropertyValue(const QString &varName, const QString &value);
    void showAddPropertyDialog();

signals:
    void signalPropertyCreated(const QString &varName, SkinVariableType varType, const QString &description,
                               SkinVariablePropertyType propType, const QString &defaultValue);
    void signalPropertyValueEdited(const QString &varName, const QString &newValue);
    void signalPropertyDescriptionEdited(const QString &varName, const QString &newDescription,
                                         const QString &defaultValue);
    void signalPropertyDefaultValueEdited(const QString &varName, const QString &description,
                                          const QString &newDefaultValue);
    void signalPropertyDeleted(const QString &varName);

public slots:
    void propTypeChanged();
    void propValueEdited(const QString &varName, const QString &newValue);
    void propDescriptionEdited(const QString &varName, const QString &newDescription, const QString &defaultValue);
    void propDefaultValueEdited(const QString &varName, const QString &description, const QString &newDefaultValue);
    void propDeleted(const QString &varName);

private:
    void clearProperties();
    WzCustomPropEdit *findEditor(const QString &varName) const;

    QWeakPointer<WzObjectProject> m_project;
    int m_kind = 0;
    QPointer<QWidget> m_labelsWidget;
    QPointer<QWidget> m_editorsWidget;
    QVBoxLayout *m_labelsLayout = nullptr;
    QVBoxLayout *m_editorsLayout = nullptr;
    QList<WzCustomPropEdit *> m_editors;
    QList<WzCustomPropLabel *> m_labels;

    // Widgets of the add dialog while it runs.
    QComboBox *m_typeBox = nullptr;
    QLineEdit *m_textDefault = nullptr;
    QDoubleSpinBox *m_numberDefault = nullptr;
    QComboBox *m_booleanDefault = nullptr;
};

// The add button of a custom property panel: a click asks for a new definition; its menu
// repeats that entry.
class WzAddCustomPropButton : public QToolButton
{
    Q_OBJECT

public:
    WzAddCustomPropButton(const WzObjectProjectSPtr &project, int kind, QWidget *parent = nullptr);
    ~WzAddCustomPropButton() override;

    QMenu *propertyMenu() const { return m_menu; }

    // What an entry of the "Create Property from Skin Variable" submenu proposes.
    struct OfferedVariable
    {
        QString name;
        int type = SkinVariableNumber;
        QString initValue;
        QString description;
        int propertyType = SkinVariablePropertyNone;
    };
    QMap<QString, OfferedVariable> offeredVariables() const { return m_offered; }

signals:
    void propertyFromSkinVariable(const QString &varName, SkinVariableType varType, const QString &description,
                                  SkinVariablePropertyType propType, const QString &defaultValue);

public slots:
    void populateMenu();
    void skinVariableSelected();
    void emitClicked();

private:
    QWeakPointer<WzObjectProject> m_project;
    int m_kind = 0;
    QMenu *m_menu = nullptr;
    QMap<QString, OfferedVariable> m_offered;
};

// Whether a name may become a custom property's variable; shows a warning when not.
bool checkVariableName(const WzObjectProjectSPtr &project, const QString &name, bool checkUnique);
