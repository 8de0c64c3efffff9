/*
 * Checks the rows that show and edit a project's custom properties, along with the dialog and
 * button that add one and the rule for variable names. Every test gets a fresh project from init()
 * with four user-data properties, title, price, sold and target, and one hotspot property, spot;
 * the tests address rows by that order. Edits are observed as signals of WzCustomPropsWidgets, and
 * nothing here writes them back to the project. Menus and dialogs block their caller, so the
 * answer to each is queued before the call that opens it.
 */
#include "config/rtvconfigobject.h"
#include "support/projecttestsupport.h"
#include "widgets/properties/wzcustomprops.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"
#include "widgettesthelpers.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// Lets the two enums travel in a QVariant, which is how QSignalSpy keeps signal arguments and how
// addDialog() reads them back.
Q_DECLARE_METATYPE(SkinVariableType)
Q_DECLARE_METATYPE(SkinVariablePropertyType)

class TestCustomProps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rowsOfTheKind();
    void rowsRebuiltOnlyWhenDefinitionsChange();
    void numberAndBooleanEdits();
    void storedValues();
    void labelMenu();
    void variableNameCheck_data();
    void variableNameCheck();
    void addDialog_data();
    void addDialog();
    void addButtonMenu();

private:
    // Replaced by init() before each test and data row, so changes to the definitions do not carry
    // over.
    WzObjectProjectSPtr project;
    QStringList warnings;
};

void TestCustomProps::initTestCase()
{
    // Redirects the standard paths to test locations, away from the user's own files. It has to
    // come before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    // The types must be registered before the first spy is made on a signal that carries them.
    qRegisterMetaType<SkinVariableType>();
    qRegisterMetaType<SkinVariablePropertyType>();
    setUpProjectTables(&warnings);
}

void TestCustomProps::init()
{
    project = newProject();
    WzConfigProject *config = project->config();
    config->addCustomProperty(QStringLiteral("title"), SkinVariableText, QStringLiteral("Title"),
                              SkinVariablePropertyUserData, QStringLiteral("Vase"));
    // Has no description, so its row is labelled with the variable name instead.
    config->addCustomProperty(QStringLiteral("price"), SkinVariableNumber, QString(), SkinVariablePropertyUserData,
                              QStringLiteral("2.5"));
    config->addCustomProperty(QStringLiteral("sold"), SkinVariableBoolean, QStringLiteral("Sold"),
                              SkinVariablePropertyUserData, QStringLiteral("false"));
    config->addCustomProperty(QStringLiteral("target"), SkinVariableHotspot, QStringLiteral("Target"),
                              SkinVariablePropertyUserData, QString());
    // The one property of the other kind. It must stay out of the user-data rows, yet its name
    // counts as taken in variableNameCheck().
    config->addCustomProperty(QStringLiteral("spot"), SkinVariableText, QStringLiteral("Spot"),
                              SkinVariablePropertyHotspot, QString());
}

void TestCustomProps::rowsOfTheKind()
{
    WzCustomPropsWidgets userData(project, SkinVariablePropertyUserData);
    userData.updateProperties();
    QStringList labels;
    for (WzCustomPropLabel *label : userData.labels())
        labels << label->label()->text();
    // A label is the description with a colon, or the variable name where there is no description,
    // as with "price:". The order is that of the definitions, and spot is absent.
    QCOMPARE(labels, (QStringList{QStringLiteral("Title:"), QStringLiteral("price:"), QStringLiteral("Sold:"),
                                  QStringLiteral("Target:")}));
    QCOMPARE(userData.editors().size(), 4);
    // The type decides the input: a text gets the Markdown line edit, a number a spin box, a
    // boolean a combo box, and a hotspot no input widget.
    QVERIFY(qobject_cast<WzMarkdownHtmlLineEdit *>(userData.editors().at(0)->inputWidget()));
    QVERIFY(qobject_cast<QDoubleSpinBox *>(userData.editors().at(1)->inputWidget()));
    QVERIFY(qobject_cast<QComboBox *>(userData.editors().at(2)->inputWidget()));
    QVERIFY(!userData.editors().at(3)->inputWidget());
    QCOMPARE(userData.labels().at(0)->toolTip(),
             QStringLiteral("Custom Property Variable Name: title\nRight-click for options"));
    auto *title = qobject_cast<WzMarkdownHtmlLineEdit *>(userData.editors().at(0)->inputWidget());
    QCOMPARE(title->lineEdit()->toolTip(), QStringLiteral("Placeholder: $(*title)"));
    // No value has been set, so the row shows the property's default.
    QCOMPARE(title->text(), QStringLiteral("Vase"));

    WzCustomPropsWidgets hotspots(project, SkinVariablePropertyHotspot);
    hotspots.updateProperties();
    QCOMPARE(hotspots.editors().size(), 1);
    QCOMPARE(hotspots.editors().at(0)->variableName(), QStringLiteral("spot"));
}

void TestCustomProps::rowsRebuiltOnlyWhenDefinitionsChange()
{
    WzCustomPropsWidgets hub(project, SkinVariablePropertyUserData);
    hub.updateProperties();
    const QList<WzCustomPropEdit *> before = hub.editors();
    // The lists hold plain pointers, which cannot tell whether a row is still alive. QPointer
    // turns null when the row is deleted, and the wait further down relies on that.
    QPointer<WzCustomPropEdit> first = before.first();

    // A changed default keeps the rows and shows the new default.
    hub.setPropertyValue(QStringLiteral("price"), QStringLiteral("7"));
    project->config()->customProperty(QStringLiteral("price"))->setDefaultValue(QStringLiteral("4.25"));
    hub.updateProperties();
    // The same pointers in the same order: the rows were kept, not built anew.
    QCOMPARE(hub.editors(), before);
    // The new default has replaced the 7 set before it.
    QCOMPARE(qobject_cast<QDoubleSpinBox *>(hub.editors().at(1)->inputWidget())->value(), 4.25);

    // A changed description rebuilds every row.
    project->config()->customProperty(QStringLiteral("price"))->setDescription(QStringLiteral("Price"));
    hub.updateProperties();
    QCOMPARE(hub.editors().size(), 4);
    // Comparing addresses is sound at this point: the old rows are still waiting for their
    // deferred deletion, so a new row cannot have been given the address of one.
    QVERIFY(!before.contains(hub.editors().first()));
    QCOMPARE(hub.labels().at(1)->label()->text(), QStringLiteral("Price:"));
    QTRY_VERIFY(!first); // the old rows go with deleteLater

    // A definition of the other kind changes nothing here; one of this kind rebuilds.
    const QList<WzCustomPropEdit *> current = hub.editors();
    project->config()->addCustomProperty(QStringLiteral("other"), SkinVariableText, QString(),
                                         SkinVariablePropertyHotspot, QString());
    hub.updateProperties();
    QCOMPARE(hub.editors(), current);
    // Removing a definition changes the set of rows, so all are built again and three remain.
    project->config()->removeCustomProperty(project->config()->customProperty(QStringLiteral("sold")));
    hub.updateProperties();
    QCOMPARE(hub.editors().size(), 3);
    QVERIFY(!current.contains(hub.editors().first()));
}

void TestCustomProps::numberAndBooleanEdits()
{
    WzCustomPropsWidgets hub(project, SkinVariablePropertyUserData);
    hub.updateProperties();
    QSignalSpy edited(&hub, &WzCustomPropsWidgets::signalPropertyValueEdited);
    auto *number = qobject_cast<QDoubleSpinBox *>(hub.editors().at(1)->inputWidget());
    // The number is reported when the field loses the focus. Sending the event directly avoids the
    // need for a shown, active window.
    QFocusEvent out(QEvent::FocusOut);
    // Leaving the number unchanged emits nothing; the stored default is "2.5", shown "2.50".
    hub.setPropertyValue(QStringLiteral("price"), QStringLiteral("2.50"));
    QApplication::sendEvent(number, &out);
    QCOMPARE(edited.count(), 0);
    number->setValue(3);
    QApplication::sendEvent(number, &out);
    QCOMPARE(edited.count(), 1);
    // The value is reported as the box displays it, with two decimals: 3 becomes "3.00".
    QCOMPARE(edited.at(0), (QVariantList{QStringLiteral("price"), QStringLiteral("3.00")}));

    auto *boolean = qobject_cast<QComboBox *>(hub.editors().at(2)->inputWidget());
    QCOMPARE(boolean->currentData().toString(), QStringLiteral("false"));
    // In this box "true" comes first, at index 0. Choosing an entry reports it at once, without
    // leaving the field.
    boolean->setCurrentIndex(0);
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edited.at(1), (QVariantList{QStringLiteral("sold"), QStringLiteral("true")}));

    auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(hub.editors().at(0)->inputWidget());
    text->lineEdit()->setText(QStringLiteral("Jar"));
    // setText() does not count as finished editing, so the signal that Return or leaving the field
    // would cause is emitted by hand.
    emit text->lineEdit()->editingFinished();
    QCOMPARE(edited.count(), 3);
    QCOMPARE(edited.at(2), (QVariantList{QStringLiteral("title"), QStringLiteral("Jar")}));
}

// Values set from outside are shown but not reported as edits: the spy stays empty to the end.
// Otherwise merely loading values would look like a change by the user.
void TestCustomProps::storedValues()
{
    WzCustomPropsWidgets hub(project, SkinVariablePropertyUserData);
    hub.updateProperties();
    QSignalSpy edited(&hub, &WzCustomPropsWidgets::signalPropertyValueEdited);
    auto *boolean = qobject_cast<QComboBox *>(hub.editors().at(2)->inputWidget());
    hub.setPropertyValue(QStringLiteral("sold"), QStringLiteral("true"));
    QCOMPARE(boolean->currentData().toString(), QStringLiteral("true"));
    // Matches neither entry, so the box shows no choice. currentValue() still returns "yes" below,
    // so the stored text is not lost by being displayed.
    hub.setPropertyValue(QStringLiteral("sold"), QStringLiteral("yes"));
    QCOMPARE(boolean->currentIndex(), -1);
    // A name without a row is passed over without a signal.
    hub.setPropertyValue(QStringLiteral("nosuchname"), QStringLiteral("x"));
    QCOMPARE(edited.count(), 0);
    QCOMPARE(hub.editors().at(2)->currentValue(), QStringLiteral("yes"));
}

void TestCustomProps::labelMenu()
{
    WzCustomPropsWidgets hub(project, SkinVariablePropertyUserData);
    hub.updateProperties();
    QSignalSpy deleted(&hub, &WzCustomPropsWidgets::signalPropertyDeleted);
    QSignalSpy defaults(&hub, &WzCustomPropsWidgets::signalPropertyDefaultValueEdited);
    QSignalSpy descriptions(&hub, &WzCustomPropsWidgets::signalPropertyDescriptionEdited);
    // Queues the choice of one menu entry by its position and, if given, the answer to the dialog
    // that entry opens. The positions are 0 for delete, 1 for the description and 2 for the
    // default. Both arguments are captured by value, since the queued function runs after this one
    // has returned.
    const auto choose = [](int index, const std::function<void(QWidget *)> &thenDialog) {
        answerNextModal([index, thenDialog](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QAction *action = menu->actions().at(index);
            // Must be queued before the Return key below: that key triggers the entry, and its
            // dialog then blocks until it is answered.
            if (thenDialog)
                answerNextModal(thenDialog);
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    // Delete at once, without asking.
    choose(0, {});
    // Blocks until the menu is closed, so the signals can be checked right after it.
    hub.labels().at(0)->showContextMenu(QPoint(1, 1));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toString(), QStringLiteral("title"));

    choose(1, [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Heading"));
        qobject_cast<QDialog *>(dialog)->accept();
    });
    // The first label is still that of title: the delete signal removes no row by itself.
    hub.labels().at(0)->showContextMenu(QPoint(1, 1));
    QCOMPARE(descriptions.count(), 1);
    // The signal carries the name, the new description and the unchanged default, so a receiver
    // can store them together.
    QCOMPARE(descriptions.at(0),
             (QVariantList{QStringLiteral("title"), QStringLiteral("Heading"), QStringLiteral("Vase")}));

    // A boolean default is always offered "false" first.
    QStringList offered;
    choose(2, [&offered](QWidget *dialog) {
        auto *box = dialog->findChild<QComboBox *>();
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        // The order here is the reverse of the row's own box: index 1 is "true" in this dialog.
        box->setCurrentIndex(1);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    hub.labels().at(2)->showContextMenu(QPoint(1, 1));
    QCOMPARE(offered, (QStringList{QStringLiteral("false"), QStringLiteral("true")}));
    QCOMPARE(defaults.count(), 1);
    QCOMPARE(defaults.at(0), (QVariantList{QStringLiteral("sold"), QStringLiteral("Sold"), QStringLiteral("true")}));

    // A number default is written without trailing zeros.
    choose(2, [](QWidget *dialog) {
        dialog->findChild<QDoubleSpinBox *>()->setValue(2.5);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    hub.labels().at(1)->showContextMenu(QPoint(1, 1));
    QCOMPARE(defaults.count(), 2);
    // price still has no description, so an empty one is passed along. The default is "2.5" here,
    // while an edit in the row would give "2.50".
    QCOMPARE(defaults.at(1), (QVariantList{QStringLiteral("price"), QString(), QStringLiteral("2.5")}));
}

void TestCustomProps::variableNameCheck_data()
{
    QTest::addColumn<QString>("name");
    // Whether the name must also be unused in the project.
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("letters, digits and _") << "var_1" << true << "";
    QTest::newRow("empty") << "" << true << "The variable name must not be empty!";
    QTest::newRow("tab") << "a\tb" << true << "Variable names may only contain letters, digits and _.";
    QTest::newRow("hyphen") << "a-b" << true << "Variable names may only contain letters, digits and _.";
    QTest::newRow("umlaut") << "gr\u00f6\u00dfe" << true << "Variable names may only contain letters, digits and _.";
    // The new property would be of another kind than spot, but names are shared by the whole
    // project.
    QTest::newRow("taken by a hotspot property") << "spot" << true
                                                 << "The variable name is already used in this project.\n"
                                                    "Variable names must be unique.";
    // Names are compared with regard to case, so "Spot" is free while "spot" is taken.
    QTest::newRow("case differs") << "Spot" << true << "";
    QTest::newRow("taken, uniqueness not asked") << "spot" << false << "";
}

void TestCustomProps::variableNameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, unique);
    QFETCH(QString, message);
    QString shown;
    bool opened = false;
    const auto looked = answerNextModal(
        [&shown](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // Title and text are joined, so that one comparison covers both.
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        },
        &opened);
    // The check returns true exactly when no message is expected.
    QCOMPARE(checkVariableName(project, name, unique), message.isEmpty());
    // An accepted name opens no box, so the queued look for one may not have run yet. Waiting for
    // it makes "opened" final and keeps the function from writing to locals that are gone.
    QTRY_VERIFY(*looked);
    QCOMPARE(opened, !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(shown, QStringLiteral("Warning|") + message);
}

void TestCustomProps::addDialog_data()
{
    QTest::addColumn<QString>("name");
    // The position in the dialog's type box, which equals the number of the type in the signal: 0
    // is text, 1 number and 2 boolean.
    QTest::addColumn<int>("type");
    // In order: the name, the type, the description, the kind and the default value.
    QTest::addColumn<QVariantList>("signal"); // empty: no signal
    // "unit price" becomes "unitprice", and the 3 entered for the number arrives as "3.00".
    QTest::newRow("spaces removed, number default")
        << "unit price" << 1
        << QVariantList{QStringLiteral("unitprice"), 1, QStringLiteral("Desc"), 0, QStringLiteral("3.00")};
    QTest::newRow("boolean default") << "flag" << 2
                                     << QVariantList{QStringLiteral("flag"), 2, QStringLiteral("Desc"), 0,
                                                     QStringLiteral("false")};
    // With the spaces removed nothing is left of the name, so a warning appears and no property is
    // created.
    QTest::newRow("only spaces") << "   " << 0 << QVariantList();
}

void TestCustomProps::addDialog()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QVariantList, signal);
    WzCustomPropsWidgets hub(project, SkinVariablePropertyUserData);
    QSignalSpy created(&hub, &WzCustomPropsWidgets::signalPropertyCreated);
    QStringList visible;
    // Capturing by reference works because showAddPropertyDialog() blocks until this function has
    // closed the dialog.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        dialog->findChild<QLineEdit *>(QStringLiteral("description"))->setText(QStringLiteral("Desc"));
        dialog->findChild<QLineEdit *>(QStringLiteral("variablename"))->setText(name);
        const QList<QComboBox *> boxes = dialog->findChildren<QComboBox *>();
        // The first combo box chooses the type, and changing it swaps the editor offered for the
        // default value.
        boxes.first()->setCurrentIndex(type);
        // Collects the editors for the default value that are not hidden. Left out are the type
        // box, the two named line edits and the line edit inside a spin box. isVisibleTo() asks
        // whether an editor would show along with the dialog, so it does not depend on the dialog
        // being on screen.
        for (QWidget *editor : dialog->findChildren<QWidget *>()) {
            if ((qobject_cast<QDoubleSpinBox *>(editor) || qobject_cast<QComboBox *>(editor)
                 || (qobject_cast<QLineEdit *>(editor) && editor->objectName().isEmpty()
                     && !qobject_cast<QDoubleSpinBox *>(editor->parentWidget())))
                && editor != boxes.first() && editor->isVisibleTo(dialog))
                visible << QString::fromLatin1(editor->metaObject()->className());
        }
        // Set for all types, though it counts only for a number: the boolean row still expects
        // "false".
        dialog->findChild<QDoubleSpinBox *>()->setValue(3);
        // With a bad name accept() opens a warning that blocks, so its answer has to be queued
        // first.
        if (signal.isEmpty())
            answerNextModal([](QWidget *warning) { qobject_cast<QDialog *>(warning)->accept(); });
        dialog->accept();
    });
    hub.showAddPropertyDialog();
    const QStringList expectedEditor = {QLatin1String(type == 0   ? "QLineEdit"
                                                      : type == 1 ? "QDoubleSpinBox"
                                                                  : "QComboBox")};
    // Exactly one editor may be visible, the one that fits the type.
    QCOMPARE(visible, expectedEditor);
    QCOMPARE(created.count(), signal.isEmpty() ? 0 : 1);
    if (!signal.isEmpty()) {
        const QVariantList args = created.at(0);
        QCOMPARE(args.at(0), signal.at(0));
        // The rows hold plain numbers, so the enums are compared as int.
        QCOMPARE(int(args.at(1).value<SkinVariableType>()), signal.at(1).toInt());
        QCOMPARE(args.at(2), signal.at(2));
        QCOMPARE(int(args.at(3).value<SkinVariablePropertyType>()), signal.at(3).toInt());
        QCOMPARE(args.at(4), signal.at(4));
    }
}

void TestCustomProps::addButtonMenu()
{
    WzAddCustomPropButton button(project, SkinVariablePropertyUserData);
    QSignalSpy clicked(&button, &QToolButton::clicked);
    // Fills the menu directly, without opening it, so nothing blocks here.
    button.populateMenu();
    const QList<QAction *> actions = button.propertyMenu()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Add Custom Property"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Create Property from Skin Variable"));
    // The entry is listed but disabled for this project.
    QVERIFY(!actions.at(1)->isEnabled());
    // The first entry does the same as pressing the button itself, so whoever listens to clicked()
    // serves both.
    actions.at(0)->trigger();
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestCustomProps)
#include "tst_customprops.moc"
