#pragma once

#include "skin/skinelementaction.h"
#include "skineditor/logic/actionvaluetexts.h"

#include <QDialog>

#include <optional>

class EditTable;
class ExpertModeLineEdit;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SkinModel2;
class WzCategoriesComboBox;
class WzColorButton;
class WzLanguageSelector;
class WzMultiLineInputDialog;
class WzWarningIcon;

// "Action Settings": creates or changes one action of the element a table lists. The
// grid's widgets are shown, hidden and relabelled per source, category and type; the
// values reach the action only through the two expert texts, which the widgets are
// written to on OK. A stored action whose texts the widgets would not give back
// unchanged opens in expert mode, so accepting it unchanged stores it unchanged.
class ActionEditor : public QDialog
{
    Q_OBJECT

public:
    // row: the row of the element's action list; the row after the last creates.
    ActionEditor(int row, EditTable *table, QWidget *context);
    ~ActionEditor() override;

    bool isExpertMode() const { return m_expertMode; }
    // The dialog's own copy of the action filter, handed to the filter editor.
    QList<SkinElementLogicExpressionSPtr> &localFilter() { return m_localFilter; }

signals:
    void signalCommitAction(const SkinElementActionSPtr &action);

public slots:
    void accept() override;
    void cbActionChanged();
    void cbSourceChanged();
    void slotTypeChanged(int index);
    void cbValue1ItemSelected(int index);
    void chbValue4StateChanged(int state);
    void dsbValue1ValueChanged(double value);
    void dsbValue1bValueChanged(double value);
    void slotVariableNameChanged(int index);
    void slotTargetChanged();
    void slotFixTarget();
    void expertModeToggled();
    void openValue1Editor();
    void openExpertModeValue1Editor();
    void openExpertModeValue2Editor();
    void openFilterEditor();
    void actionFilterAccepted();
    void resetLocalActionFilter();

private:
    // What loading put into the widgets, to tell an unchanged OK from an edit.
    struct Loaded
    {
        SkinElementActionSPtr action;
        std::optional<int> unofferedType; // kept on OK while category and type stay
        double duration = 0;
        int easing = 0;
        double delay = 0;
    };

    void buildLayout();
    void fillBoxes();
    void connectWidgets();
    void loadAction(const SkinElementActionSPtr &action);
    void loadValues(const SkinElementActionSPtr &action);
    void loadLocalFilter();
    void setExpertMode();
    void setTransitionVisible(bool on);

    // The page of the current category and type; see actioneditorpages.cpp.
    void updateParameterPage();
    void hidePage();
    void buildPlayerPage(int category, int type, bool newCategory, bool typeChanged);
    void buildViewPage(int type);
    void buildPlayerSettingsPage(int type, bool typeChanged);
    void offerLanguages();
    void buildElementPage(int category, int type, bool newCategory);
    void buildPositionPage(int type);
    void buildMediaPage(int category, int type, bool newCategory, bool typeChanged);
    void buildVariablePage(bool newCategory);
    void showValue(QLabel *label, const QString &text, std::initializer_list<QWidget *> widgets);
    void showExpertRows(const QString &label1, const QString &label2 = {});
    // The page hides the "Expert mode" box; the labels serve a forced expert mode.
    void noExpertMode(const QString &label1 = {}, const QString &label2 = {});
    void showTarget(const QStringList &list, bool refill);
    void updateSizeSuffixes();
    bool pageOffersExpertMode() const;

    void writeValuesToExpertFields();
    void readValuesFromExpertFields();
    ActionValueFields fieldsFromWidgets() const;
    void fieldsToWidgets(const ActionValueFields &fields);
    SkinElementActionSPtr buildAction();

    bool valueFromValueEditor(const QString &label, QString &value, bool htmlEditor);

    int currentCategory() const;
    int currentType() const;
    int currentSource() const;
    ActionValueForm currentForm() const { return actionValueForm(currentType()); }
    ActionValueTextCodec::VariableType variableType() const;
    bool isTargetRowShown() const;
    QSharedPointer<SkinModel2> model() const;
    SkinElementSPtr element() const;
    SkinElementActionSPtr storedAction() const;

    int m_row;
    EditTable *m_table;
    QWidget *m_context;
    bool m_expertMode = false;
    bool m_uniformScale = false;
    bool m_pageOffersExpertMode = true;
    int m_lastCategory = 0;
    int m_lastType = -1;
    int m_lastVariableIndex = -1;
    QList<SkinElementLogicExpressionSPtr> m_localFilter;
    QList<SkinElementLogicExpressionSPtr> m_acceptedFilter; // what the last accepted filter edit left
    Loaded m_loaded;
    WzMultiLineInputDialog *m_valueDialog = nullptr;

    QGridLayout *m_grid = nullptr;
    WzCategoriesComboBox *cbSource = nullptr;
    QComboBox *cbSourceVariable = nullptr;
    QComboBox *cbAction = nullptr;
    QComboBox *cbType = nullptr;
    QComboBox *cbVariableName = nullptr;
    QLabel *lblValue1 = nullptr, *lblValue2 = nullptr, *lblValue3 = nullptr, *lblValue4 = nullptr;
    QLabel *lblValue1a = nullptr, *lblValue1b = nullptr, *lblValue2a = nullptr, *lblValue2b = nullptr;
    QLineEdit *leValue1 = nullptr, *leValue2 = nullptr;
    QPushButton *btnEditValue1 = nullptr;
    QSpinBox *sbValue1 = nullptr, *sbValue1b = nullptr, *sbValue2 = nullptr, *sbValue2b = nullptr;
    QDoubleSpinBox *dsbValue1 = nullptr, *dsbValue1b = nullptr, *dsbValue2 = nullptr, *dsbValue3 = nullptr,
                   *dsbValue4 = nullptr;
    QComboBox *cbValue1 = nullptr, *cbValue2 = nullptr;
    QCheckBox *chbValue4 = nullptr;
    WzColorButton *colorValue2 = nullptr, *colorValue2b = nullptr;
    WzLanguageSelector *languageValue1 = nullptr;
    QLabel *lblExpertValue1 = nullptr, *lblExpertValue2 = nullptr;
    ExpertModeLineEdit *leExpertValue1 = nullptr, *leExpertValue2 = nullptr;
    QPushButton *btnEditExpertValue1 = nullptr, *btnEditExpertValue2 = nullptr;
    QLabel *lblTransitionDuration = nullptr, *lblEasing = nullptr, *lblTransitionDelay = nullptr;
    QDoubleSpinBox *dsbTransitionDuration = nullptr, *dsbTransitionDelay = nullptr;
    QComboBox *cbEasing = nullptr;
    QLabel *lblTarget = nullptr;
    QComboBox *cbTarget = nullptr;
    WzWarningIcon *targetWarningIcon = nullptr;
    QLabel *lblParameter = nullptr;
    QComboBox *cbParameter = nullptr;
    QCheckBox *chbExpertMode = nullptr;
    QPushButton *btnFilter = nullptr;
    QLabel *lblType = nullptr, *lblVariableName = nullptr, *lblSourceVariable = nullptr;
};
