/*
 * Tests the project, user data, viewing parameters and capture panels on projects from
 * makeController(). Simple edits are listed in tables: a row holds a function that works a widget,
 * the expected undo text, a function that reads the project, and the value before and after.
 * checkTableEdit() runs such a row, first proving that a refill records nothing. The other tests
 * cover what a table cannot show, such as the question before images are lost, generated file
 * names, link texts and stored capture settings. Settings are cleared before each test function
 * and each table row.
 */
#include "support/fileopenwatch.h"
#include "support/paneltestsupport.h"

#include "config/rtvconfigobject.h"
#include "panels/capturepropertieswidget.h"
#include "panels/projectpropertieswidget.h"
#include "panels/userdatapropertieswidget.h"
#include "panels/viewingparameterspropertieswidget.h"
#include "panels/wzprojecttranslationspanel.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzfilelineedit.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Table rows get a plain QWidget pointer and cast it unchecked, so a table must only be run with
// the panel type its rows name.
template <typename Panel>
Panel *as(QWidget *w)
{
    return static_cast<Panel *>(w);
}

// setText() does not emit editingFinished(), so the signal is sent by hand, as leaving the field
// would do. Tests that want an unfinished edit call setText() alone.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// The panels listen to the line edit inside the field, so the text has to go in there.
void typeInto(WzMarkdownHtmlLineEdit *field, const QString &text)
{
    typeInto(field->lineEdit(), text);
}

RtvConfigObjectControl *control(WzObjectProject &p)
{
    return p.config()->control();
}

// Columns, rows and states in one string, such as "4x2x1", so a single comparison also notices a
// change in a dimension that should have stayed.
QString grid(WzObjectProject &p)
{
    return QStringLiteral("%1x%2x%3").arg(p.columns()).arg(p.rows()).arg(p.states());
}

// Every widget setter of a refill emits its change signal; none of them may become an edit.
template <typename Panel>
void refillPushesNothing(WzObjectProjectController &controller, Panel &panel)
{
    // Compared with the count at the start rather than with 0, so the check also holds after
    // earlier edits.
    const int count = controller.undoStack()->count();
    panel.updateValues();
    // Sent by hand to make the panel react as it would to a changed project, besides the direct
    // updateValues() call.
    emit controller.project()->inputModified(false);
    emit controller.project()->objectProjectChanged();
    // A failed QCOMPARE returns from this helper only. The calling test goes on, although it is
    // counted as failed.
    QCOMPARE(controller.undoStack()->count(), count);
}

// Runs the current row of a panel's edit table: a refill records nothing, then the row's edit
// pushes its command and undo and redo move the project value.
template <typename Panel>
void checkTableEdit(WzObjectProjectController &controller, Panel &panel)
{
    // QFETCH finds columns by name and type, so every table run through here must declare these
    // five exactly as projectEdits_data() does.
    QFETCH(PanelEdit, edit);
    QFETCH(QString, undoText);
    QFETCH(ProjectValue, value);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);

    refillPushesNothing(controller, panel);
    checkEdit(controller, &panel, edit, undoText, value, before, after);
}

} // namespace

class TestSettingsPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void projectEdits_data();
    void projectEdits();
    void dimensionsWaitForUpdate();
    void shrinkingGridAsksBeforeLosingImages_data();
    void shrinkingGridAsksBeforeLosingImages();
    void sequenceNamesImagesInTheSameStep();
    void arrangements_data();
    void arrangements();
    void onlyTheDocumentationLinkOpens();

    void userdataEdits_data();
    void userdataEdits();
    void userdataLaterFieldNamesTheStep();
    void userdataWithoutProject();
    void userdataLoadsNoFileItNames_data();
    void userdataLoadsNoFileItNames();

    void viewingEdits_data();
    void viewingEdits();
    void viewingEditKeepsUnshownStoredValues();
    void viewingDefaultViewButtons();

    void captureDefaults();
    void captureSourceAndRenameFields();
    void captureStoresSettings();
    void captureExamples();
    void captureFollowsTheProject();

private:
    QStringList m_warnings;
};

void TestSettingsPanels::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestSettingsPanels::init()
{
    // Without this, capture values or the documentation site set by one test would reach the next,
    // and captureDefaults() would find stored keys.
    QSettings().clear();
}

void TestSettingsPanels::projectEdits_data()
{
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<ProjectValue>("value");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    // Shared by the rows that change the grid. It runs when the test does, on that test's project,
    // not while the table is built.
    const ProjectValue dimensions = [](WzObjectProject &p) { return QVariant(grid(p)); };
    // Changing the spin box is not yet an edit; the command is pushed by the click on the update
    // button.
    QTest::newRow("rows") << PanelEdit([](QWidget *w) {
        auto *panel = as<ProjectPropertiesWidget>(w);
        panel->rowsSpin->setValue(3);
        panel->updateButton->click();
    }) << "Modify Project Rows"
                          << dimensions << QVariant(QStringLiteral("4x2x1")) << QVariant(QStringLiteral("4x3x1"));
    // Two dimensions changed before one click make one step, so the undo text names the dimensions
    // in general instead of a single one.
    QTest::newRow("columns and states together") << PanelEdit([](QWidget *w) {
        auto *panel = as<ProjectPropertiesWidget>(w);
        panel->columnsSpin->setValue(6);
        panel->statesSpin->setValue(2);
        panel->updateButton->click();
    }) << "Modify Project Dimensions" << dimensions
                                                 << QVariant(QStringLiteral("4x2x1"))
                                                 << QVariant(QStringLiteral("6x2x2"));
    // setFile() alone does not commit the path; the edit is finished by the signal.
    QTest::newRow("model file") << PanelEdit([](QWidget *w) {
        auto *panel = as<ProjectPropertiesWidget>(w);
        panel->modelFile->setFile(QStringLiteral("/models/shoe.glb"));
        emit panel->modelFile->editingFinished();
    }) << "Modify 3D Model File" << ProjectValue([](WzObjectProject &p) {
        return QVariant(p.config()->input()->modelFilename());
    }) << QVariant(QStringLiteral("model.obj"))
                                << QVariant(QStringLiteral("/models/shoe.glb"));
    // The pattern is an expression, not a file name: quoted parts are literal text and column is a
    // variable.
    QTest::newRow("sequence pattern") << PanelEdit([](QWidget *w) {
        typeInto(as<ProjectPropertiesWidget>(w)->patternEdit, QStringLiteral("'a' + column + '.png'"));
    }) << "Modify Sequence Pattern" << ProjectValue([](WzObjectProject &p) {
        return QVariant(p.config()->input()->sequencePattern());
    }) << QVariant(QStringLiteral("'image_'+ (row) + '_' + (column) + '.jpg'"))
                                      << QVariant(QStringLiteral("'a' + column + '.png'"));
    // Looks the entry up by its language code, so the row does not depend on the order of the
    // combo box.
    QTest::newRow("language") << PanelEdit([](QWidget *w) {
        QComboBox *box = as<ProjectPropertiesWidget>(w)->translationsPanel->languageSelector->mainCombo();
        box->setCurrentIndex(box->findData(QStringLiteral("fr")));
    }) << "Modify Translations Settings"
                              << ProjectValue([](WzObjectProject &p) {
                                     return QVariant(p.config()->projectSettings()->language());
                                 })
                              << QVariant(QStringLiteral("en")) << QVariant(QStringLiteral("fr"));
    // toggle() flips whatever is set, which works because the project starts with true. The undo
    // text is the same as for the language, since both belong to the translations settings.
    QTest::newRow("hotspot media") << PanelEdit(
        [](QWidget *w) { as<ProjectPropertiesWidget>(w)->translationsPanel->translateHotspotMedia->toggle(); })
                                   << "Modify Translations Settings" << ProjectValue([](WzObjectProject &p) {
                                          return QVariant(p.config()->projectSettings()->translateHotspotMedia());
                                      })
                                   << QVariant(true) << QVariant(false);
}

void TestSettingsPanels::projectEdits()
{
    auto controller = makeController();
    ProjectPropertiesWidget panel(controller);
    // Fills the fields from the project first, so the row's edit starts from the project's own
    // numbers.
    panel.updateValues();
    checkTableEdit(*controller, panel);
    // The refill after undo and redo shows the project again.
    QCOMPARE(panel.columnsSpin->value(), controller->project()->columns());
    // Compared with the project instead of fixed numbers, so the check fits every row of the
    // table.
    QCOMPARE(panel.rowsSpin->value(), controller->project()->rows());
}

void TestSettingsPanels::dimensionsWaitForUpdate()
{
    auto controller = makeController();
    ProjectPropertiesWidget panel(controller);
    panel.updateValues();
    QVERIFY(!panel.updateButton->isEnabled());
    // The panel is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether the warning itself is hidden.
    QVERIFY(panel.updateWarning->isHidden());

    // Going from 4 to 9 columns only enables the button and shows the warning; the project and the
    // undo stack stay untouched.
    panel.columnsSpin->setValue(9);
    QVERIFY(panel.updateButton->isEnabled());
    QVERIFY(!panel.updateWarning->isHidden());
    QCOMPARE(controller->undoStack()->count(), 0);

    // Clicking the warning drops the pending change: the box goes from 9 back to the project's 4,
    // and there is nothing left to update.
    emit panel.updateWarning->clicked();
    QCOMPARE(panel.columnsSpin->value(), 4);
    QVERIFY(!panel.updateButton->isEnabled());

    // An arrangement link fills the boxes and arms "Update", nothing more.
    emit panel.arrangementsLabel->linkActivated(QStringLiteral("2|4"));
    // The link holds columns, then rows: "2|4" means 2 columns and 4 rows, the same eight images
    // as 4 by 2.
    QCOMPARE(panel.columnsSpin->value(), 2);
    QCOMPARE(panel.rowsSpin->value(), 4);
    QVERIFY(panel.updateButton->isEnabled());
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestSettingsPanels::shrinkingGridAsksBeforeLosingImages_data()
{
    QTest::addColumn<bool>("lastColumnNamed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("grid");

    QTest::newRow("named images, yes") << true << int(QMessageBox::Yes) << true << "3x2x1";
    QTest::newRow("named images, no") << true << int(QMessageBox::No) << true << "4x2x1";
    // No box is expected in this row, so its answer is never used.
    QTest::newRow("only empty cells fall away") << false << int(QMessageBox::No) << false << "3x2x1";
}

void TestSettingsPanels::shrinkingGridAsksBeforeLosingImages()
{
    QFETCH(bool, lastColumnNamed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, grid);

    auto controller = makeController();
    WzObjectProjectSPtr project = controller->project();
    // The eight cells have file names from makeController(). Emptying the last two, 6 and 7, means
    // that no named image is lost.
    if (!lastColumnNamed) {
        // Shrinking 4x2 to 3x2 keeps the first six cells of the list.
        for (int i = 6; i < 8; ++i)
            project->imageAt(i)->setFileName(QString());
    }
    ProjectPropertiesWidget panel(controller);
    panel.updateValues();
    // Receives the text of the message box, and so stays empty when none appears.
    QString question;
    // The answer has to be arranged before the click, because the click does not return while the
    // question is open.
    if (asked)
        answerNextMessageBox(QMessageBox::StandardButton(answer), &question);
    panel.columnsSpin->setValue(3);
    panel.updateButton->click();
    // The fetched variable hides the function of the same name, hence the leading colons.
    QCOMPARE(::grid(*project), grid);
    QCOMPARE(!question.isEmpty(), asked);
    // Declined: nothing pushed, and the boxes show the project again.
    QCOMPARE(controller->undoStack()->count(), grid == QLatin1String("4x2x1") ? 0 : 1);
    // After Yes both sides are 3. After No the box has to go back from 3 to the project's 4.
    QCOMPARE(panel.columnsSpin->value(), project->columns());
}

void TestSettingsPanels::sequenceNamesImagesInTheSameStep()
{
    QTemporaryDir folder;
    auto controller = makeController(3, 1);
    WzObjectProjectSPtr project = controller->project();
    // Generated names are placed in this folder, which is why the expected names below are built
    // with folder.filePath().
    project->config()->setBasePath(folder.path());
    // The tags are there on purpose: they must survive in the file name but be escaped in the
    // preview.
    project->config()->input()->setSequencePattern(QStringLiteral("'<b>shot</b>_' + column + '.jpg'"));
    ProjectPropertiesWidget panel(controller);
    panel.updateValues();

    // Searches for the type whose stored value is 3, which need not be the entry at index 3.
    panel.typeBox->setCurrentIndex(panel.typeBox->findData(3));
    // Choosing the type also renames the images, and both have to be in this one command so that
    // one undo takes both back.
    QCOMPARE(controller->undoStack()->count(), 1);
    QCOMPARE(controller->undoStack()->text(0), QStringLiteral("Modify Input Type"));
    QCOMPARE(project->config()->input()->inputType(), 3);
    // column counts from 0, so in a grid of 3 by 1 the image at index 2 gets column 2.
    QCOMPARE(project->imageAt(2)->fileName(), folder.filePath(QStringLiteral("<b>shot</b>_2.jpg")));
    // The preview shows the names as text.
    QVERIFY(!panel.previewLabel->isHidden());
    QVERIFY(panel.previewLabel->text().contains(QStringLiteral("&lt;b&gt;shot&lt;/b&gt;_2.jpg")));

    // One undo restores the type 0 and the old name "2", and the panel hides the preview again.
    controller->undoStack()->undo();
    QCOMPARE(project->config()->input()->inputType(), 0);
    QCOMPARE(project->imageAt(2)->fileName(), QStringLiteral("2"));
    QVERIFY(panel.previewLabel->isHidden());

    // A pattern that runs away names nothing and leaves the panel responsive.
    controller->undoStack()->redo();
    // This expression never ends by itself, so the test gets past this line only if its evaluation
    // is cut off.
    typeInto(panel.patternEdit, QStringLiteral("(function(){ while (true) {} })()"));
    QCOMPARE(controller->undoStack()->text(1), QStringLiteral("Modify Sequence Pattern"));
    // The name becomes empty instead of keeping the one from the previous pattern.
    QCOMPARE(project->imageAt(0)->fileName(), QString());
    controller->undoStack()->undo();
    // Undo brings back the names of the earlier pattern: column 0 ends in "_0.jpg".
    QCOMPARE(project->imageAt(0)->fileName(), folder.filePath(QStringLiteral("<b>shot</b>_0.jpg")));
}

void TestSettingsPanels::arrangements_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("states");
    QTest::addColumn<QString>("text");

    const QString x = QStringLiteral(" \u00d7 ");
    // Each link holds columns and rows whose product is 36: 36 by 1, 18 by 2, 12 by 3, 9 by 4 and
    // 6 by 6. This is the form that dimensionsWaitForUpdate() hands back through linkActivated().
    QTest::newRow("36 images") << 36 << 1
                               << QStringLiteral("The project contains 36 images.<br>Possible arrangements:<br>"
                                                 "<a href='36|1'>36")
                                      + x + QStringLiteral("1</a>, <a href='18|2'>18") + x
                                      + QStringLiteral("2</a>, "
                                                       "<a href='12|3'>12")
                                      + x + QStringLiteral("3</a>, <a href='9|4'>9") + x
                                      + QStringLiteral("4</a>, "
                                                       "<a href='6|6'>6")
                                      + x + QStringLiteral("6</a>");
    // Seven is prime, so there is nothing to offer besides the single row, and the list is left
    // out.
    QTest::newRow("7 images") << 7 << 1 << "The project contains 7 images.";
    QTest::newRow("10 images: one arrangement is no list") << 10 << 1 << "The project contains 10 images.";
    // With more than one state the link gets a third number. Columns, rows and states multiply to
    // the total: 12 x 1 x 2, 6 x 2 x 2, 4 x 3 x 2 and 3 x 4 x 2 all make 24.
    QTest::newRow("24 images in 2 states")
        << 12 << 2
        << QStringLiteral("The project contains 24 images.<br>Possible arrangements:<br>"
                          "<a href='12|1|2'>12")
               + x + QStringLiteral("1 / 2</a>, <a href='6|2|2'>6") + x
               + QStringLiteral("2 / 2</a>, "
                                "<a href='4|3|2'>4")
               + x + QStringLiteral("3 / 2</a>, <a href='3|4|2'>3") + x + QStringLiteral("4 / 2</a>");
}

void TestSettingsPanels::arrangements()
{
    QFETCH(int, columns);
    QFETCH(int, states);
    QFETCH(QString, text);
    // The grid always starts with one row, so the image count is columns times states: 12 columns
    // in 2 states are 24 images.
    auto controller = makeController(columns, 1, states);
    ProjectPropertiesWidget panel(controller);
    panel.updateValues();
    QCOMPARE(panel.arrangementsLabel->text(), text);
}

void TestSettingsPanels::onlyTheDocumentationLinkOpens()
{
    auto controller = makeController();
    ProjectPropertiesWidget panel(controller);
    panel.updateValues();
    // Leaves the first input type, so that the preview has a text with the link in it.
    panel.typeBox->setCurrentIndex(1);
    const QString preview = panel.previewLabel->text();
    QVERIFY(preview.contains(QStringLiteral("href=\"%1\"").arg(ProjectPropertiesWidget::documentationLink())));
    // Counting the links proves that the documentation link is the only one in the label.
    QCOMPARE(preview.count(QStringLiteral("href=")), 1);
    QVERIFY(ProjectPropertiesWidget::documentationLink().startsWith(QLatin1String("https://")));
}

void TestSettingsPanels::userdataEdits_data()
{
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<ProjectValue>("value");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    // All eight texts: an edit of one carries the seven others unchanged.
    const ProjectValue texts = [](WzObjectProject &p) {
        const RtvConfigObjectUserdata *d = p.config()->userdata();
        return QVariant(QStringList({d->title(), d->description(), d->author(), d->dateTime(), d->copyright(),
                                     d->source(), d->information(), d->comment()}));
    };
    // The values makeController() stores, in the same order in which the function above reads
    // them.
    const QStringList stored = {QStringLiteral("Shoe"),  QStringLiteral("A shoe"), QStringLiteral("Me"),
                                QStringLiteral("today"), QStringLiteral("(c)"),    QStringLiteral("camera"),
                                QStringLiteral("info"),  QStringLiteral("none")};
    // The fields come in two widget types, so a row has two member pointers, of which one is set
    // and the other is null.
    const struct
    {
        const char *name;
        WzMarkdownHtmlLineEdit *UserdataPropertiesWidget::*markdown;
        QLineEdit *UserdataPropertiesWidget::*plain;
        const char *undoText;
    } rows[] = {
        {"title", &UserdataPropertiesWidget::titleEdit, nullptr, "Modify Title"},
        {"description", &UserdataPropertiesWidget::descriptionEdit, nullptr, "Modify Description"},
        {"author", nullptr, &UserdataPropertiesWidget::authorEdit, "Modify Author"},
        {"date and time", nullptr, &UserdataPropertiesWidget::dateTimeEdit, "Modify Date and Time"},
        {"copyright", &UserdataPropertiesWidget::copyrightEdit, nullptr, "Modify Copyright"},
        {"source", &UserdataPropertiesWidget::sourceEdit, nullptr, "Modify Source"},
        {"information", &UserdataPropertiesWidget::informationEdit, nullptr, "Modify Information"},
        {"comment", &UserdataPropertiesWidget::commentEdit, nullptr, "Modify Comment"},
    };
    // The index picks the row and also the text that changes, so the rows must keep the order of
    // the stored list. Row 0 expects "new", "A shoe", "Me" and so on.
    for (int i = 0; i < 8; ++i) {
        // Copied out of the array, because the function built below runs in the test, long after
        // this array is gone.
        const auto markdown = rows[i].markdown;
        const auto plain = rows[i].plain;
        QStringList changed = stored;
        changed[i] = QStringLiteral("new");
        QTest::newRow(rows[i].name) << PanelEdit([markdown, plain](QWidget *w) {
            auto *panel = as<UserdataPropertiesWidget>(w);
            // The null pointer decides which overload of typeInto() is used.
            if (markdown)
                typeInto(panel->*markdown, QStringLiteral("new"));
            else
                typeInto(panel->*plain, QStringLiteral("new"));
        }) << rows[i].undoText << texts
                                    << QVariant(stored) << QVariant(changed);
    }
}

void TestSettingsPanels::userdataEdits()
{
    auto controller = makeController();
    UserdataPropertiesWidget panel(controller);
    checkTableEdit(*controller, panel);

    // Leaving the field again without a change records nothing.
    const int count = controller->undoStack()->count();
    for (QLineEdit *field : panel.findChildren<QLineEdit *>())
        emit field->editingFinished();
    QCOMPARE(controller->undoStack()->count(), count);
}

void TestSettingsPanels::userdataLaterFieldNamesTheStep()
{
    auto controller = makeController();
    UserdataPropertiesWidget panel(controller);
    // No editingFinished() here: the new title waits in its field, uncommitted.
    panel.titleEdit->setText(QStringLiteral("Boot"));
    // Finishing the comment commits the waiting title as well. Both go into one command, named
    // after the field that was finished.
    typeInto(panel.commentEdit, QStringLiteral("worn"));
    QCOMPARE(controller->undoStack()->count(), 1);
    QCOMPARE(controller->undoStack()->text(0), QStringLiteral("Modify Comment"));
    const RtvConfigObjectUserdata *data = controller->project()->config()->userdata();
    QCOMPARE(data->title(), QStringLiteral("Boot"));
    QCOMPARE(data->comment(), QStringLiteral("worn"));
    controller->undoStack()->undo();
    // One undo takes back both texts, and the panel refills, so the title field shows "Shoe"
    // again.
    QCOMPARE(data->title(), QStringLiteral("Shoe"));
    QCOMPARE(panel.titleEdit->text(), QStringLiteral("Shoe"));
}

void TestSettingsPanels::userdataWithoutProject()
{
    auto controller = std::make_shared<WzObjectProjectController>(); // a project without configuration
    UserdataPropertiesWidget panel(controller);
    QVERIFY(!panel.isEnabled());
    // Without a configuration there is nothing to show, so the fields hold a dash.
    QCOMPARE(panel.titleEdit->text(), QStringLiteral("-"));
    QCOMPARE(panel.authorEdit->text(), QStringLiteral("-"));
    // Emitted on a disabled panel: the edit has nowhere to go and must not push a command.
    typeInto(panel.authorEdit, QStringLiteral("x"));
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestSettingsPanels::userdataLoadsNoFileItNames_data()
{
    QTest::addColumn<QString>("text"); // "@" stands for the picture's path
    // The leading comment marks a text as coming from Markdown; the row "not marked" covers a text
    // without it.
    QTest::newRow("a Markdown picture") << QStringLiteral("<!-- /md -->![x](@)");
    // Names the same file as a URL instead of a plain path.
    QTest::newRow("a Markdown picture by address") << QStringLiteral("<!-- /md -->![x](file://@)");
    QTest::newRow("an HTML picture") << QStringLiteral("<!-- /md --><img src=\"@\">");
    QTest::newRow("a background") << QStringLiteral("<!-- /md --><table background=\"@\"><tr><td>x</td></tr></table>");
    QTest::newRow("not marked") << QStringLiteral("<img src=\"@\">");
    // Written back by Qt's exporter as a style whose background loads the file.
    QTest::newRow("a font family that closes its quote")
        << QStringLiteral("<!-- /md --><font face=\"x'&quot;; background-image:url(@); font-family:&quot;y\">T</font>");
    QTest::newRow("a style's background")
        << QStringLiteral("<!-- /md --><div style=\"background-image:url(@)\">T</div>");
}

// A received project's user data and its custom properties' descriptions show as they say, and the
// picture they name is never read: in its
// place a device would end the program, a pipe would hold it, a secret picture would show.
void TestSettingsPanels::userdataLoadsNoFileItNames()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("secret.png"));
    // A solid, pure red picture, so that a single pixel of it in the panel would give it away.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    auto controller = makeController();
    // Written straight into the configuration, as a loaded project would have it, and not typed
    // through the panel.
    RtvConfigObjectUserdata *data = controller->project()->config()->userdata();
    // replace() changes the string in place, so a copy is used and the placeholder stays in text
    // for the next field.
    data->setTitle(QString(text).replace(u'@', picture));
    data->setDescription(QString(text).replace(u'@', picture));
    // A custom property's description is its label's text.
    controller->project()->config()->addCustomProperty(QStringLiteral("price"), SkinVariableText,
                                                       QString(text).replace(u'@', picture),
                                                       SkinVariablePropertyUserData, QStringLiteral("2.5"));
    // Started after the picture was saved and before the panel exists, so that the panel is what
    // an opening would come from.
    FileOpenWatch watch(picture);
    // If the watch could not start, a later "not opened" would prove nothing.
    QVERIFY(watch.isWatching());
    UserdataPropertiesWidget panel(controller);
    panel.resize(600, 600);
    panel.show();
    // grab() makes the panel paint itself, which is when a picture in a text would be drawn. The
    // format without alpha lets pixels be compared with qRgb().
    const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The tool tips too, as the user hovers each field.
    for (WzMarkdownHtmlLineEdit *field : panel.findChildren<WzMarkdownHtmlLineEdit *>()) {
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), field->label()->mapToGlobal(QPoint(2, 2)));
        // sendEvent() handles the event before it returns, so the tool tip's text has been built
        // when the watch is asked below.
        QApplication::sendEvent(field->label(), &hover);
    }
    QVERIFY(!watch.opened());
    // A second proof that does not rely on the watch: no pixel of the painted panel has the
    // picture's colour.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY2(shown.pixel(x, y) != qRgb(255, 0, 0), qPrintable(QStringLiteral("red at %1, %2").arg(x).arg(y)));
    }
}

void TestSettingsPanels::viewingEdits_data()
{
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<ProjectValue>("value");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    using Panel = ViewingParametersPropertiesWidget;
    // Reads a property of the control object by name. Only the pointer is captured and it is used
    // later, so the name has to be a string literal.
    auto read = [](const char *property) {
        return ProjectValue([property](WzObjectProject &p) { return control(p)->property(property); });
    };
    QTest::newRow("default column") << PanelEdit([](QWidget *w) { as<Panel>(w)->defaultColumn->setValue(3); })
                                    << "Modify Default Column" << read("startColumn") << QVariant(0) << QVariant(3);
    QTest::newRow("default row") << PanelEdit([](QWidget *w) { as<Panel>(w)->defaultRow->setValue(1); })
                                 << "Modify Default Row" << read("startRow") << QVariant(0) << QVariant(1);
    QTest::newRow("allow zoom") << PanelEdit([](QWidget *w) { as<Panel>(w)->zoomBox->setChecked(false); })
                                << "Modify Allow Zoom" << read("allowZoom") << QVariant(true) << QVariant(false);
    QTest::newRow("default zoom") << PanelEdit([](QWidget *w) { as<Panel>(w)->zoomDefault->setValue(2.5); })
                                  << "Modify Default Zoom" << read("zoomDefault") << QVariant(1.0) << QVariant(2.5);
    // The project starts with unit 1, and clicking the factor button sets 0.
    QTest::newRow("zoom unit") << PanelEdit([](QWidget *w) { as<Panel>(w)->unitFactor->click(); })
                               << "Modify Maximum Zoom Unit" << read("zoomMaxUnit") << QVariant(1) << QVariant(0);
    // The unit is still 1 in this row, so the maximum zoom field writes zoomMaxPixels.
    QTest::newRow("maximum zoom in pixels")
        << PanelEdit([](QWidget *w) { as<Panel>(w)->zoomMax->setValue(3.5); }) << "Modify Maximum Zoom"
        << read("zoomMaxPixels") << QVariant(2.0) << QVariant(3.5);
    // The field is set to a whole number, but the project stores a double, so the expected values
    // are doubles.
    QTest::newRow("center y") << PanelEdit([](QWidget *w) { as<Panel>(w)->centerY->setValue(-40); })
                              << "Modify Center Y" << read("centerY") << QVariant(0.0) << QVariant(-40.0);
    QTest::newRow("auto move") << PanelEdit([](QWidget *w) { as<Panel>(w)->autoMove->setChecked(false); })
                               << "Modify Auto Move Mode" << read("autoMoveMode") << QVariant(true) << QVariant(false);
    QTest::newRow("pan maximum") << PanelEdit([](QWidget *w) { as<Panel>(w)->panMax->setValue(180); })
                                 << "Modify Pan Maximum" << read("panMax") << QVariant(360.0) << QVariant(180.0);
    QTest::newRow("tilt minimum") << PanelEdit([](QWidget *w) { as<Panel>(w)->tiltMin->setValue(-30); })
                                  << "Modify Tilt Minimum" << read("tiltMin") << QVariant(0.0) << QVariant(-30.0);
    // The index of the combo box is stored as the value: entry 2 gives 2.
    QTest::newRow("control type") << PanelEdit([](QWidget *w) { as<Panel>(w)->controlType->setCurrentIndex(2); })
                                  << "Modify Control Type" << read("controlType") << QVariant(0) << QVariant(2);
    QTest::newRow("vertical reverse") << PanelEdit([](QWidget *w) { as<Panel>(w)->reverseVertical->setChecked(true); })
                                      << "Modify Vertical Reverse" << read("reverseVertical") << QVariant(false)
                                      << QVariant(true);
    QTest::newRow("swap") << PanelEdit([](QWidget *w) { as<Panel>(w)->swapAxes->setChecked(true); })
                          << "Modify Swap Horizontal/Vertical" << read("swapVerticalHorizontal") << QVariant(false)
                          << QVariant(true);
}

void TestSettingsPanels::viewingEdits()
{
    auto controller = makeController();
    ViewingParametersPropertiesWidget panel(controller);
    checkTableEdit(*controller, panel);
}

void TestSettingsPanels::viewingEditKeepsUnshownStoredValues()
{
    auto controller = makeController();
    RtvConfigObjectControl *c = control(*controller->project());
    // Values the fields cannot show exactly: fractions, and a limit outside the field's range.
    c->setCenterX(12.7);
    c->setZoomDefault(1.234);
    c->setPanMax(400);
    c->setTiltMin(-95);
    // Building the panel fills its fields: 12.7 shows as 12, and 400 is held at the field's upper
    // limit of 360.
    ViewingParametersPropertiesWidget panel(controller);
    QCOMPARE(panel.centerX->value(), 12);
    QCOMPARE(panel.panMax->value(), 360.0);

    // An edit of something else entirely. If the panel wrote all its fields back, centerX would
    // become 12 and panMax 360; the checks below prove that the stored values stay.
    panel.swapAxes->setChecked(true);
    QCOMPARE(controller->undoStack()->count(), 1);
    QCOMPARE(c->centerX(), 12.7);
    QCOMPARE(c->zoomDefault(), 1.234);
    QCOMPARE(c->panMax(), 400.0);
    QCOMPARE(c->tiltMin(), -95.0);

    // The same number typed again is no edit; a close double is none either.
    panel.zoomDefault->setValue(1.23);
    panel.zoomDefault->setValue(1.234 + 1e-13);
    // Still just the command of the check box.
    QCOMPARE(controller->undoStack()->count(), 1);
}

void TestSettingsPanels::viewingDefaultViewButtons()
{
    // Six columns and two rows, so that the column 5 and the row 1 used below exist.
    auto controller = makeController(6, 2);
    WzObjectProjectSPtr project = controller->project();
    ViewingParametersPropertiesWidget panel(controller);
    QUndoStack *stack = controller->undoStack();

    panel.defaultColumn->setValue(3);
    panel.defaultRow->setValue(1);
    // Moves the view to column 3, row 1, which are the defaults just set. The two edits above are
    // the two commands counted next.
    project->setCurrentView(3, 1, 0);
    panel.setButton->click(); // current equals default: nothing
    QCOMPARE(stack->count(), 2);

    // Resetting is a single step, the third one, and it also takes the current view from 3, 1 back
    // to 0, 0.
    panel.resetButton->click();
    QCOMPARE(stack->count(), 3);
    QCOMPARE(stack->text(2), QStringLiteral("Modify Default View"));
    QCOMPARE(project->currentColumn(), 0);
    QCOMPARE(project->currentRow(), 0);
    QCOMPARE(panel.currentColumn->text(), QStringLiteral("0"));

    // This is the fourth step. The button after it moves the view to column 5 without adding a
    // command, so the count stays at 4.
    panel.defaultColumn->setValue(5);
    panel.gotoButton->click();
    QCOMPARE(stack->count(), 4);
    QCOMPARE(project->currentColumn(), 5);

    // A one-row project hides the row field.
    auto single = makeController(4, 1);
    ViewingParametersPropertiesWidget narrow(single);
    QVERIFY(narrow.defaultRow->isHidden());
    QVERIFY(!narrow.defaultColumn->isHidden());
}

void TestSettingsPanels::captureDefaults()
{
    auto controller = makeController();
    CapturePropertiesWidget panel(controller);
    QCOMPARE(panel.triggerMode->currentText(), QStringLiteral("USB/PTP"));
    QCOMPARE(panel.preTriggerDelay->value(), 1.0);
    QCOMPARE(panel.postTriggerDelay->value(), 0.0);
    QCOMPARE(panel.imageSource->currentText(), QStringLiteral("USB/PTP"));
    QCOMPARE(panel.folderMode->currentText(), QStringLiteral("Link"));
    QVERIFY(!panel.shootToRam->isChecked() && !panel.interleaved->isChecked() && !panel.renameFiles->isChecked());
    // With nothing stored, the pattern comes from the project.
    QCOMPARE(panel.renamePattern->text(), controller->project()->defaultFileNameExpression());
    // The pattern can be edited only while files are being renamed, and renaming is off by
    // default.
    QVERIFY(!panel.renamePattern->isEnabled());
    // Building the panel stores nothing.
    QVERIFY(QSettings().allKeys().filter(QStringLiteral("capture/")).isEmpty());
}

void TestSettingsPanels::captureSourceAndRenameFields()
{
    auto controller = makeController();
    CapturePropertiesWidget panel(controller);
    panel.imageSource->setCurrentIndex(1); // watched folder
    // The panel is not shown, so isVisibleTo() is used: it tells whether the field would appear if
    // the panel did.
    QVERIFY(panel.watchedFolder->isVisibleTo(&panel) && panel.folderMode->isVisibleTo(&panel));
    QVERIFY(!panel.shootToRam->isVisibleTo(&panel));
    QVERIFY(panel.interleaved->isVisibleTo(&panel));
    // The folder mode is still "Link" here, and linked files are not renamed, so the option is off
    // and locked.
    QVERIFY(!panel.renameFiles->isEnabled() && !panel.renameFiles->isChecked());
    panel.folderMode->setCurrentIndex(1); // copy
    QVERIFY(panel.renameFiles->isEnabled());
    panel.imageSource->setCurrentIndex(2); // manual
    QVERIFY(!panel.interleaved->isVisibleTo(&panel));

    panel.imageSource->setCurrentIndex(0);
    // Shooting to RAM forces renaming: the box is checked and can't be unchecked, while the
    // pattern stays editable.
    panel.shootToRam->setChecked(true);
    QVERIFY(panel.renameFiles->isChecked() && !panel.renameFiles->isEnabled());
    QVERIFY(panel.renamePattern->isEnabled());
}

void TestSettingsPanels::captureStoresSettings()
{
    {
        // Stored before the panel is built, because the panel reads its starting values then.
        QSettings settings;
        settings.setValue(QStringLiteral("capture/triggermode"), 1);
        settings.setValue(QStringLiteral("capture/pretriggerdelay"), 2.5);
        settings.setValue(QStringLiteral("capture/renamepattern"), QStringLiteral("'custom_' + column"));
    }
    auto controller = makeController();
    // Compared after the panel is built: reading the settings must not add keys for the missing
    // ones.
    const QStringList keysBefore = QSettings().allKeys();
    auto panel = std::make_unique<CapturePropertiesWidget>(controller);
    QCOMPARE(panel->triggerMode->currentText(), QStringLiteral("Turntable"));
    QCOMPARE(panel->preTriggerDelay->value(), 2.5);
    QCOMPARE(QSettings().allKeys(), keysBefore);
    // The first example is for column 0, so the stored pattern gives "custom_0".
    QVERIFY(panel->exampleLabel->text().contains(QStringLiteral("custom_0")));

    // The default pattern is never stored over a custom one; other fields are stored at once.
    typeInto(panel->renamePattern, controller->project()->defaultFileNameExpression());
    panel->triggerMode->setCurrentIndex(2);
    panel->postTriggerDelay->setValue(0.5);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("capture/triggermode")).toInt(), 2);
    QCOMPARE(settings.value(QStringLiteral("capture/posttriggerdelay")).toDouble(), 0.5);
    QCOMPARE(settings.value(QStringLiteral("capture/downloadmode")).toInt(), 0);
    // The default pattern was typed above, yet the stored one is still the custom pattern.
    QCOMPARE(settings.value(QStringLiteral("capture/renamepattern")).toString(), QStringLiteral("'custom_' + column"));
    // A pattern that differs from the default does replace the stored one.
    typeInto(panel->renamePattern, QStringLiteral("'other'"));
    QCOMPARE(settings.value(QStringLiteral("capture/renamepattern")).toString(), QStringLiteral("'other'"));
}

void TestSettingsPanels::captureExamples()
{
    auto controller = makeController(36, 3);
    CapturePropertiesWidget panel(controller);
    // The opening tag checks that generated names are escaped before they go into the label's
    // HTML.
    typeInto(panel.renamePattern, QStringLiteral("'<i>' + column + '_' + row"));
    const QString text = panel.exampleLabel->text();
    // Three examples stand for the 108 images: the first one, the last column of the first row,
    // and the last column of the last row.
    QCOMPARE(text.count(QStringLiteral("<tr>")), 3);
    // Numbers start at 0, so 36 columns and 3 rows end at column 35 and row 2, and the last name
    // ends in "35_2".
    for (const char *cell : {"Column 0, Row 0:", "Column 35, Row 0:", "Column 35, Row 2:", "&lt;i&gt;35_2"})
        QVERIFY2(text.contains(QLatin1String(cell)), cell);
    QCOMPARE(text.count(QStringLiteral("href=")), 1);
}

// The default pattern and its examples are those of the project the window holds now.
void TestSettingsPanels::captureFollowsTheProject()
{
    auto controller = makeController(4, 3);
    const WzObjectProjectSPtr project = controller->project();
    CapturePropertiesWidget panel(controller);
    QVERIFY(panel.exampleLabel->text().contains(QStringLiteral("image_000_000")));
    // The test calls nothing on the panel afterwards: the change of the project alone must make it
    // refresh.
    project->setDimensions(4, 1, 1, 1);
    QCOMPARE(panel.renamePattern->text(), project->defaultFileNameExpression());
    // With a single row the name has no row number. The dot after the digits makes sure of it, as
    // "image_000_000" would not match.
    QVERIFY(panel.exampleLabel->text().contains(QStringLiteral("image_000.")));
    QVERIFY(!panel.exampleLabel->text().contains(QStringLiteral("image_000_000")));
    // A pattern of the user's own stays.
    typeInto(panel.renamePattern, QStringLiteral("'mine_' + column"));
    // Makes the panel refresh again, this time with a pattern that is not the default and so must
    // not be replaced.
    emit project->objectProjectChanged();
    QCOMPARE(panel.renamePattern->text(), QStringLiteral("'mine_' + column"));
    // The project now has 4 columns, so the last example is for column 3.
    QVERIFY(panel.exampleLabel->text().contains(QStringLiteral("mine_3")));

    // The help link is on the documentation site of the settings.
    QSettings().setValue(QStringLiteral("network/docsite"), QStringLiteral("http://127.0.0.1:8123/mirror/"));
    // The changed grid makes the panel build its examples again, and with them the link from the
    // new setting.
    project->setDimensions(4, 2, 1, 1);
    QCOMPARE(CapturePropertiesWidget::documentationLink(),
             QStringLiteral("http://127.0.0.1:8123/mirror/docs/file-name-patterns"));
    QVERIFY(panel.exampleLabel->text().contains(
        QStringLiteral("href=\"http://127.0.0.1:8123/mirror/docs/file-name-patterns\"")));
}

QTEST_MAIN(TestSettingsPanels)
#include "tst_settingspanels.moc"
