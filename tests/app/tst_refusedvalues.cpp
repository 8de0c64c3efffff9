// A value the user typed and a field did not take stays the user's until the user corrects or
// discards it: whatever the program does to the field or its panel meanwhile (fills it again
// after another edit, an undo, a panel switched or closed), the field shows it, the window counts
// it as unsaved, and Ctrl+S stops at it, shows its field and asks. Discard puts back the value
// the field had and says so. Every dialog's OK stops the same way.
#include "app/dialogobjectsettings.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "docks/propertiespanels.h"
#include "output/template/htmltemplate.h"
#include "panels/outputpropertieswidget.h"
#include "panels/userdatapropertieswidget.h"
#include "panels/viewingparameterspropertieswidget.h"
#include "savedprojectfixture.h"
#include "support/capturefiles.h"
#include "support/modalanswerer.h"
#include "viewer/rulerwidget.h"
#include "viewer/wzobjectimagewidget.h"
#include "viewer/wzobjectviewer.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/editors/wzpendingedit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// Types over the field, then Tab takes the focus on.
void typeAndLeave(QLineEdit *field, const QString &text)
{
    typeInto(field, text, Typing::Over);
    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_VERIFY(!field->hasFocus());
}

// Presses the keys where the focus is, as the user does, once the window is in front again (a
// message closed a moment ago).
void pressKeys(QWidget *window, const QKeySequence &keys)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *focused = QApplication::focusWidget();
    QTest::keySequence(focused ? focused : window, keys);
}

// Where the fields of each dialog class of the program are walked with a value they do not take.
enum class DialogWalk {
    Here,         // everyDialogFieldStopsOk
    OwnTest,      // the test named beside it
    NoTypedField, // no spin box and no validated field: every text it holds is taken
    Base,         // a base of dialogs, no fields of its own
};
struct DialogEntry
{
    DialogWalk walk;
    const char *where = "";
};
const std::map<QString, DialogEntry> &dialogWalks()
{
    static const std::map<QString, DialogEntry> walks = {
        {QStringLiteral("DialogObjectSettings"), {DialogWalk::Here}},
        {QStringLiteral("EditGuideDialog"), {DialogWalk::Here}},
        {QStringLiteral("ActionEditor"), {DialogWalk::OwnTest, "tst_actioneditor"}},
        {QStringLiteral("LogicEditor"), {DialogWalk::OwnTest, "tst_logicexpressions"}},
        {QStringLiteral("ModifierEditor"), {DialogWalk::OwnTest, "tst_modifiereditor"}},
        {QStringLiteral("WzPublishDialog"), {DialogWalk::OwnTest, "tst_cloudwidgets"}},
        {QStringLiteral("DialogSkin2"), {DialogWalk::OwnTest, "tst_dialogskin2"}},
        {QStringLiteral("WzWebServerDialog"), {DialogWalk::OwnTest, "tst_webserverdialog"}},
        {QStringLiteral("WzDialog"), {DialogWalk::Base}},
        {QStringLiteral("ActionFilterEditor"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DialogSkinWidgets"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DialogObjectWelcome"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DialogWelcome"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgCreateWidget"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgNimbraBrowser"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgNimbraLogin"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgObjectAbout"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgHelp"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgSkinColors"), {DialogWalk::NoTypedField}},
        {QStringLiteral("DlgSkinSearch"), {DialogWalk::NoTypedField}},
        {QStringLiteral("FloatingDialog"), {DialogWalk::NoTypedField}},
        {QStringLiteral("SkinPreview"), {DialogWalk::NoTypedField}},
        {QStringLiteral("WzAsyncProgressDialog"), {DialogWalk::NoTypedField}},
        {QStringLiteral("WzMessageBox"), {DialogWalk::NoTypedField}},
        {QStringLiteral("WzMultiLineInputDialog"), {DialogWalk::NoTypedField}},
        {QStringLiteral("WzProgressDialog"), {DialogWalk::NoTypedField}},
        {QStringLiteral("WzShareUrlDialog"), {DialogWalk::NoTypedField}},
        {QStringLiteral("WzSkinEditorWindow"), {DialogWalk::NoTypedField}},
    };
    return walks;
}

// Every dialog class in the program's sources, with the header that declares it: classes that
// derive from QDialog, or from such a class.
std::map<QString, QString> dialogClassesInSources()
{
    std::map<QString, QString> headers;                     // class, header
    std::map<QString, std::pair<QString, QString>> derived; // class, (base, header)
    static const QRegularExpression declaration(QStringLiteral(R"(class\s+(\w+)\s+(?:final\s*)?:\s*public\s+(\w+))"));
    QDirIterator it(QStringLiteral(RTV_SOURCE_DIR "/src"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : declaration.globalMatch(text))
            derived[match.captured(1)] = {match.captured(2), path};
    }
    std::set<QString> dialogs = {QStringLiteral("QDialog")};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[name, baseAndHeader] : derived) {
            if (dialogs.count(baseAndHeader.first) && dialogs.insert(name).second) {
                headers[name] = baseAndHeader.second;
                grew = true;
            }
        }
    }
    return headers;
}

// Whether the class's own sources (its header, and the sources named as it is) make a field that
// does not take every text.
bool makesTypedField(const QString &header)
{
    const QFileInfo info(header);
    static const QRegularExpression typed(QStringLiteral("SpinBox|Validator"));
    for (const QFileInfo &source :
         info.dir().entryInfoList({info.completeBaseName() + QStringLiteral("*.cpp"), info.fileName()}, QDir::Files)) {
        QFile file(source.filePath());
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(typed))
            return true;
    }
    return false;
}

} // namespace

class TestRefusedValues : public SavedProjectTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void levelsValueOutlivesWhatTheProgramDoes_data();
    void levelsValueOutlivesWhatTheProgramDoes();
    void everyRoadOutStopsAtAHiddenRefusedValue_data();
    void everyRoadOutStopsAtAHiddenRefusedValue();
    void emptiedSpinBoxOutlivesSavesInARow_data();
    void emptiedSpinBoxOutlivesSavesInARow();
    void refusedValueOutlivesLostActivation_data();
    void refusedValueOutlivesLostActivation();
    void settingsDialogStopsAtARefusedPort_data();
    void settingsDialogStopsAtARefusedPort();
    void templateFormStopsAtAnEmptiedNumber();
    void guideDialogStopsAtAnEmptiedPosition_data();
    void guideDialogStopsAtAnEmptiedPosition();
    void everyPanelFieldKeepsARefusedValue();
    void everyDialogFieldStopsOk();
    void everyDialogClassIsWalked();

private:
    // The Levels panel as the viewer's Levels tool shows it, with levels enabled; null when not.
    QWidget *enabledLevelsPanel();
};

void TestRefusedValues::init()
{
    openFreshSavedProject();
}

void TestRefusedValues::cleanup()
{
    closeWindow();
}

QWidget *TestRefusedValues::enabledLevelsPanel()
{
    auto *viewer = m_window->findChild<WzObjectViewer *>();
    if (!viewer || !viewer->toolButton(LevelsTool))
        return nullptr;
    viewer->toolButton(LevelsTool)->click();
    QWidget *panel = properties()->panel(PanelLevels);
    auto *enable = panel ? panel->findChild<QCheckBox *>(QStringLiteral("enable")) : nullptr;
    if (!enable || !QTest::qWaitFor([enable] { return enable->isVisible(); }))
        return nullptr;
    enable->click();
    return panel;
}

void TestRefusedValues::levelsValueOutlivesWhatTheProgramDoes_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QByteArray>("saved"); // what the project holds after Discard, besides the white point
    QTest::newRow("nothing") << "" << QByteArray("<blackpoint>0<");
    QTest::newRow("black point typed") << "black" << QByteArray("<blackpoint>10<");
    QTest::newRow("gamma typed") << "gamma" << QByteArray("<gamma>1.5<");
    QTest::newRow("undo of another change") << "undo" << QByteArray("<blackpoint>0<");
    QTest::newRow("undo and redo of another change") << "redo" << QByteArray("<blackpoint>5<");
    QTest::newRow("viewer clicked") << "viewer" << QByteArray("<blackpoint>0<");
    QTest::newRow("dock closed") << "close" << QByteArray("<blackpoint>0<");
    QTest::newRow("dock closed and opened") << "reopen" << QByteArray("<blackpoint>0<");
}

// White point 300, Tab, then what the program does to the panel: the field still shows 300, the
// window shows a change; Ctrl+S writes nothing, shows the field again (its panel, its dock) and
// asks, naming the field and the value; Correct leaves the cursor in it. Ctrl+S again and
// Discard: the field shows the stored value, the user is told, and the project is saved with
// everything else.
void TestRefusedValues::levelsValueOutlivesWhatTheProgramDoes()
{
    QFETCH(QString, then);
    QFETCH(QByteArray, saved);
    // The Levels tool of the viewer shows the panel.
    QWidget *panel = enabledLevelsPanel();
    QVERIFY(panel);
    QCOMPARE(properties()->currentPanel(), PanelLevels);
    auto *white = panel->findChild<QLineEdit *>(QStringLiteral("whitepoint"));
    auto *black = panel->findChild<QLineEdit *>(QStringLiteral("blackpoint"));
    auto *gamma = panel->findChild<QLineEdit *>(QStringLiteral("gamma"));
    QVERIFY(white && black && gamma);
    QTRY_VERIFY(white->isVisible());
    QVERIFY(white->isEnabled());
    typeInto(white, QStringLiteral("200"), Typing::Over);
    QTest::keyClick(white, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!m_window->isWindowModified());
    if (then == QLatin1String("undo") || then == QLatin1String("redo"))
        typeAndLeave(black, QStringLiteral("5"));

    typeAndLeave(white, QStringLiteral("300"));
    if (then == QLatin1String("black")) {
        typeAndLeave(black, QStringLiteral("10"));
    } else if (then == QLatin1String("gamma")) {
        typeAndLeave(gamma, QStringLiteral("1.5"));
    } else if (then == QLatin1String("undo")) {
        action(*m_window, "actionUndo")->trigger();
    } else if (then == QLatin1String("redo")) {
        action(*m_window, "actionUndo")->trigger();
        action(*m_window, "actionRedo")->trigger();
    } else if (then == QLatin1String("viewer")) {
        auto *canvas = m_window->findChild<WzObjectImageWidget *>();
        QVERIFY(canvas);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!white->isVisible());
    } else if (then == QLatin1String("close") || then == QLatin1String("reopen")) {
        properties()->toggleViewAction()->trigger();
        QTRY_VERIFY(!properties()->isVisible());
        if (then == QLatin1String("reopen")) {
            properties()->toggleViewAction()->trigger();
            QTRY_VERIFY(properties()->isVisible());
        }
    }
    QCoreApplication::processEvents();
    if (white->isVisible())
        QCOMPARE(white->text(), QStringLiteral("300"));
    QVERIFY(m_window->isWindowModified());
    const QByteArray before = fileBytes(projectFile());
    QVERIFY(before.contains("<whitepoint>200<"));
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        pressKeys(m_window, QKeySequence(QStringLiteral("Ctrl+S")));
        QVERIFY2(
            answerer.texts.size() == 1,
            qPrintable(QStringLiteral("%1 told, file %2, white \"%3\"")
                           .arg(answerer.texts.size())
                           .arg(QString::fromUtf8(fileBytes(projectFile()).contains("<whitepoint>200<") ? "200" : "?"))
                           .arg(white->text())
                       + answerer.texts.join(QLatin1Char('|'))));
        const QString told = answerer.texts.first();
        QVERIFY2(told.contains(QStringLiteral("\"300\" is not a value the field \"White point\" takes")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("put back \"200\"")), qPrintable(told));
    }
    QCOMPARE(fileBytes(projectFile()), before);
    QVERIFY(m_window->isWindowModified());
    QTRY_VERIFY(white->isVisible());
    QCOMPARE(white->text(), QStringLiteral("300"));
    QTRY_VERIFY(white->hasFocus());

    {
        ModalAnswerer answerer(QMessageBox::Discard);
        pressKeys(m_window, QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(answerer.texts.size(), 1);
    }
    QCOMPARE(white->text(), QStringLiteral("200"));
    QVERIFY(!m_window->isWindowModified());
    const QByteArray after = fileBytes(projectFile());
    QVERIFY(after.contains("<whitepoint>200<"));
    QVERIFY2(after.contains(saved), after.constData());
    QVERIFY2(m_window->statusBar()->currentMessage().contains(QStringLiteral("\"300\" was discarded")),
             qPrintable(m_window->statusBar()->currentMessage()));
}

void TestRefusedValues::everyRoadOutStopsAtAHiddenRefusedValue_data()
{
    QTest::addColumn<QString>("road"); // the action's name, or "generate" for the output's button
    QTest::newRow("Save As") << "Main_SaveProjectAs";
    QTest::newRow("Generate") << "generate";
    QTest::newRow("New Project") << "Main_NewProject";
    QTest::newRow("Close Window") << "Main_CloseWindow";
    QTest::newRow("Exit") << "Main_ExitApplication";
}

// White point 300, Tab, then a click on the viewer hides the panel; Save As, Generate, a new
// project, closing the window and quitting each stop at the value: the user is asked about it,
// no file of the project's folder is written or added, no save dialog comes, the window stays,
// and the field is back in view with 300 and the cursor. Discard then lets Save As and Close go
// on, with the value the field had.
void TestRefusedValues::everyRoadOutStopsAtAHiddenRefusedValue()
{
    QFETCH(QString, road);
    QWidget *panel = enabledLevelsPanel();
    QVERIFY(panel);
    auto *white = panel->findChild<QLineEdit *>(QStringLiteral("whitepoint"));
    QVERIFY(white);
    QTRY_VERIFY(white->isVisible());
    typeInto(white, QStringLiteral("200"), Typing::Over);
    QTest::keyClick(white, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!m_window->isWindowModified());
    typeAndLeave(white, QStringLiteral("300"));
    auto *canvas = m_window->findChild<WzObjectImageWidget *>();
    QVERIFY(canvas);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!white->isVisible());

    const auto folderFiles = [this] {
        QStringList files;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList filesBefore = folderFiles();
    const QByteArray before = fileBytes(projectFile());
    const QString other = m_dir->filePath(QStringLiteral("other.rtvx"));
    m_host->saveNames = {other};
    const auto takeRoad = [&] {
        if (road == QLatin1String("generate")) {
            auto *outputs = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
            QVERIFY(outputs);
            outputs->generateButton()->click();
        } else {
            QAction *taken = action(*m_window, road.toLatin1().constData());
            QVERIFY(taken);
            taken->trigger();
        }
    };
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        takeRoad();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(
            answerer.texts.first().contains(QStringLiteral("\"300\" is not a value the field \"White point\" takes")),
            qPrintable(answerer.texts.first()));
    }
    QCOMPARE(m_host->saveDialogs, 1); // the one that saved the project at the start
    QVERIFY(m_window && m_window->isVisible());
    QCOMPARE(m_window->projectFileName(), projectFile());
    QCOMPARE(fileBytes(projectFile()), before);
    QCOMPARE(folderFiles(), filesBefore);
    QTRY_VERIFY(white->isVisible());
    QCOMPARE(white->text(), QStringLiteral("300"));
    QTRY_VERIFY(white->hasFocus());
    QVERIFY(m_window->isWindowModified());

    if (road != QLatin1String("Main_SaveProjectAs") && road != QLatin1String("Main_CloseWindow"))
        return;
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        takeRoad();
        QCOMPARE(answerer.texts.size(), 1);
    }
    QCOMPARE(fileBytes(projectFile()), before);
    if (road == QLatin1String("Main_SaveProjectAs")) {
        QVERIFY(fileBytes(other).contains("<whitepoint>200<"));
        QCOMPARE(m_window->projectFileName(), other);
        QCOMPARE(white->text(), QStringLiteral("200"));
    } else {
        QTRY_VERIFY(!m_window || !m_window->isVisible());
    }
}

void TestRefusedValues::emptiedSpinBoxOutlivesSavesInARow_data()
{
    QTest::addColumn<bool>("left");   // Tab took the focus on, else the cursor stays in the field
    QTest::addColumn<bool>("hidden"); // then the dock closed
    QTest::newRow("cursor in the field") << false << false;
    QTest::newRow("field left") << true << false;
    QTest::newRow("dock closed") << true << true;
}

// Default column emptied, then saves run one after the other as a script runs them, no event
// handled between them: the question of each takes the window's focus at once and is answered
// Correct before anything else happens, and the window is not active again when the next save
// starts. Each save stops at the value and asks, the field shows it empty right after each,
// nothing is written; a last save with Discard puts back the column the field had and saves.
void TestRefusedValues::emptiedSpinBoxOutlivesSavesInARow()
{
    QFETCH(bool, left);
    QFETCH(bool, hidden);
    properties()->setActivePanel(PanelViewingParameters);
    auto *panel = qobject_cast<ViewingParametersPropertiesWidget *>(properties()->panel(PanelViewingParameters));
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>())
        header->setOpen(true, true);
    QSpinBox *column = panel->defaultColumn;
    QTRY_VERIFY(column->isVisible());
    const QString accepted = column->text();
    QLineEdit *line = column->findChild<QLineEdit *>();
    QVERIFY(line);
    if (left)
        typeAndLeave(line, QString());
    else
        typeInto(line, QString(), Typing::Over);
    if (hidden) {
        properties()->toggleViewAction()->trigger();
        QTRY_VERIFY(!properties()->isVisible());
    }
    QVERIFY(m_window->isWindowModified());
    const QByteArray before = fileBytes(projectFile());

    WzPendingEdits *edits = WzPendingEdits::of(panel);
    QVERIFY(edits);
    // The question's window, made active at once as the window system does for a message box.
    QWidget question;
    question.resize(200, 100);
    question.show();
    QStringList told;
    WzRefusedAnswer answer = WzRefusedAnswer::Correct;
    edits->setAsker([&](const QString &, const QString &text) {
        told << text;
        QApplication::setActiveWindow(&question);
        return answer;
    });
    QAction *save = action(*m_window, "Main_SaveProject");
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        save->trigger();
        shown << column->text();
    }
    QCOMPARE(told.size(), 3);
    for (const QString &text : std::as_const(told))
        QVERIFY2(text.startsWith(QStringLiteral("The field \"Column\" is empty.")), qPrintable(text));
    QCOMPARE(shown, QStringList(3, QString()));
    QCOMPARE(fileBytes(projectFile()), before);
    QVERIFY(m_window->isWindowModified());
    // The window system's late focus out of a field the cursor never left.
    QCoreApplication::processEvents();
    QCOMPARE(column->text(), QString());

    told.clear();
    answer = WzRefusedAnswer::Discard;
    save->trigger();
    QCOMPARE(told.size(), 1);
    QCOMPARE(column->text(), accepted);
    QVERIFY(!m_window->isWindowModified());
    QCoreApplication::processEvents();
    QCOMPARE(column->text(), accepted);
    QVERIFY(!m_window->isWindowModified());
    edits->setAsker({});
}

void TestRefusedValues::refusedValueOutlivesLostActivation_data()
{
    QTest::addColumn<QString>("name");  // the field's object name
    QTest::addColumn<QString>("typed"); // a value it takes
    QTest::newRow("whole number") << "defaultColumn"
                                  << "1";
    QTest::newRow("number with decimals") << "zoomDefault"
                                          << "2";
    QTest::newRow("validated line") << "whitepoint"
                                    << "250";
}

// A field emptied, the cursor left in it, then another window active and this one again, as
// the window system does while the user looks elsewhere: the field shows what was typed the
// whole time, and takes what the user types then; Ctrl+S saves it without a question.
void TestRefusedValues::refusedValueOutlivesLostActivation()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QLineEdit *line = nullptr;
    QWidget *field = nullptr;
    if (name == QLatin1String("whitepoint")) {
        QWidget *panel = enabledLevelsPanel();
        QVERIFY(panel);
        line = panel->findChild<QLineEdit *>(name);
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        field = line;
    } else {
        // Room for every section open at once.
        m_window->resize(m_window->width(), 2400);
        properties()->setActivePanel(PanelViewingParameters);
        auto *panel = qobject_cast<ViewingParametersPropertiesWidget *>(properties()->panel(PanelViewingParameters));
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>())
            header->setOpen(true, true);
        field = name == QLatin1String("zoomDefault") ? static_cast<QWidget *>(panel->zoomDefault)
                                                     : static_cast<QWidget *>(panel->defaultColumn);
        QTRY_VERIFY(field->isVisible());
        line = field->findChild<QLineEdit *>();
    }
    QVERIFY(line && field->isEnabled());
    typeInto(line, QString(), Typing::Over);
    const QString refused = line->text();
    const auto *spin = qobject_cast<const QAbstractSpinBox *>(field);
    QVERIFY(!(spin ? spin->hasAcceptableInput() : line->hasAcceptableInput()));
    QVERIFY(m_window->isWindowModified());
    const QByteArray before = fileBytes(projectFile());

    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QCOMPARE(line->text(), refused);
    QVERIFY(m_window->isWindowModified());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(line->text(), refused);

    QTest::keyClicks(line, typed);
    QCoreApplication::processEvents();
    QCOMPARE(line->text(), typed);
    {
        ModalAnswerer answerer(QMessageBox::Discard);
        QTest::keyClick(line, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join(QLatin1Char('|'))));
    }
    QVERIFY(!m_window->isWindowModified());
    QVERIFY(fileBytes(projectFile()) != before);
    // A number with decimals shows them once taken.
    QVERIFY2(line->text().startsWith(typed), qPrintable(line->text()));
}

void TestRefusedValues::settingsDialogStopsAtARefusedPort_data()
{
    QTest::addColumn<bool>("click"); // OK clicked, else Return in the field
    QTest::newRow("OK clicked") << true;
    QTest::newRow("Return") << false;
}

// Settings, Web Server, Port emptied, then OK or Return: the dialog stays, the user is asked
// about the field, and the settings keep the port; Discard closes it with the port kept, a port
// typed then is saved.
void TestRefusedValues::settingsDialogStopsAtARefusedPort()
{
    QFETCH(bool, click);
    const QString key = QStringLiteral("webserver/port");
    QSettings().setValue(key, 8123);
    for (const bool discard : {false, true}) {
        DialogObjectSettings dialog(m_window);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *tabs = dialog.findChild<QTabWidget *>();
        QVERIFY(tabs);
        QSpinBox *port = nullptr;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String("Web Server")) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                for (QSpinBox *spin : tabs->widget(i)->findChildren<QSpinBox *>()) {
                    if (spin->isEnabled())
                        port = spin;
                }
            }
        }
        QVERIFY(port);
        QCOMPARE(port->value(), 8123);
        QLineEdit *line = port->findChild<QLineEdit *>();
        typeInto(line, QString(), Typing::Over);
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        {
            ModalAnswerer answerer(discard ? QMessageBox::Discard : QMessageBox::Ok);
            if (click)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                QTest::keyClick(line, Qt::Key_Return);
            QCOMPARE(answerer.texts.size(), 1);
            QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"Port\" is empty.")),
                     qPrintable(answerer.texts.first()));
            QVERIFY2(answerer.texts.first().contains(QStringLiteral("put back \"8123\"")),
                     qPrintable(answerer.texts.first()));
        }
        QCOMPARE(QSettings().value(key).toInt(), 8123);
        if (discard) {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            continue;
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(port->text(), QString());
        QTRY_VERIFY(port->hasFocus());
        QTest::keyClicks(line, QStringLiteral("8200"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(QSettings().value(key).toInt(), 8200);
        QSettings().setValue(key, 8123);
    }
}

// A template whose form asks for a number: the form's dialog (Edit Template), the number emptied,
// then OK: the dialog stays and asks, naming the field; Discard closes it with the number the
// form had, and the project saves it.
void TestRefusedValues::templateFormStopsAtAnEmptiedNumber()
{
    QTemporaryDir templates;
    QSettings().setValue(QStringLiteral("General/html/dir4"), templates.path());
    QVERIFY(QDir(templates.path()).mkpath(QStringLiteral("html5")));
    {
        QFile file(htmlTemplateDir(QStringLiteral("html5")).filePath(QStringLiteral("margin.wzt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?wzf\nform.addSpinBox(\"margin\", \"Margin\", 12, 0, 500);\n?>\n<p>page</p>\n");
    }
    properties()->setActivePanel(PanelOutput);
    auto *panel = qobject_cast<OutputPropertiesWidget *>(properties()->panel(PanelOutput));
    QVERIFY(panel);
    panel->updateOutput();
    const int index = panel->templateBox->findText(QStringLiteral("margin.wzt"));
    QVERIFY(index >= 0);
    panel->templateBox->setCurrentIndex(index);
    QCoreApplication::processEvents();

    QStringList told;
    QString shownAfterCorrect;
    bool stayed = false;
    int result = -1;
    QString afterDiscard;
    ModalAnswerer dialogs(QMessageBox::Ok, [&](QDialog *dialog) {
        QSpinBox *margin = dialog->findChild<QSpinBox *>();
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        if (!margin || !ok) {
            dialog->reject();
            return;
        }
        typeInto(margin->findChild<QLineEdit *>(), QString(), Typing::Over);
        {
            ModalAnswerer answerer(QMessageBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            told << answerer.texts;
        }
        stayed = dialog->isVisible();
        shownAfterCorrect = margin->text();
        {
            ModalAnswerer answerer(QMessageBox::Discard);
            QTest::mouseClick(ok, Qt::LeftButton);
            told << answerer.texts;
        }
        result = dialog->result();
        afterDiscard = margin->text();
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(panel->editTemplateButton, Qt::LeftButton);
    QCOMPARE(dialogs.dialogs, 1);
    QCOMPARE(told.size(), 2);
    QVERIFY2(told.first().startsWith(QStringLiteral("The field \"Margin\" is empty.")), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QStringLiteral("put back \"12\"")), qPrintable(told.first()));
    QVERIFY(stayed);
    QCOMPARE(shownAfterCorrect, QString());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(afterDiscard, QStringLiteral("12"));
    m_host->saveNames = {projectFile()};
    action(*m_window, "Main_SaveProject")->trigger();
    QVERIFY(!m_window->isWindowModified());
    const QByteArray saved = fileBytes(projectFile());
    QVERIFY2(saved.contains("<template>margin.wzt<"), saved.constData());
    QVERIFY2(saved.contains("<value id=\"margin\">12<"), saved.constData());
}

void TestRefusedValues::guideDialogStopsAtAnEmptiedPosition_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("OK clicked") << true;
    QTest::newRow("Return") << false;
}

// The ruler's guide dialog: Position emptied, then OK or Return: no guide comes of the number
// shown before; the user is asked about the field.
void TestRefusedValues::guideDialogStopsAtAnEmptiedPosition()
{
    QFETCH(bool, click);
    EditGuideDialog dialog(nullptr, m_window);
    int edited = 0;
    connect(&dialog, &EditGuideDialog::guideEdited, this, [&edited](WzGuide *guide) {
        ++edited;
        delete guide;
    });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QDoubleSpinBox *position = dialog.positionBox();
    QLineEdit *line = position->findChild<QLineEdit *>();
    typeInto(line, QString(), Typing::Over);
    QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        if (click)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"Position\" is empty.")),
                 qPrintable(answerer.texts.first()));
    }
    QCOMPARE(edited, 0);
    QVERIFY(dialog.isVisible());
    QTRY_VERIFY(position->hasFocus());
    QTest::keyClicks(line, QStringLiteral("40"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(edited, 1);
}

// Every field of every panel of the properties dock (the dock's own table of panels) that takes
// only some values: emptied and left, then the program's own refills of its panel (the panel
// filled again, another panel shown and edited, undo and redo of that edit, a click on the
// viewer, the dock closed; before them the cursor back in the field while the window loses and
// regains activation), then Ctrl+S and Close Window: the user is asked, naming the field (a
// field the question cannot name fails), the file is as it was, the window stays, the field is
// back in view with the emptied text. Discard saves, with the field's value as before: the file after an undo of the
// other edit is the file before, byte for byte.
void TestRefusedValues::everyPanelFieldKeepsARefusedValue()
{
    // Questions a choice brings (a template's form) are answered as they come.
    QStringList unnamed;
    QStringList failures;
    int fields = 0;
    // Room for every section open at once, as a tall screen gives it.
    m_window->resize(m_window->width(), 2400);
    // The window the user looks at meanwhile.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    // The author once, so that its undo below gives back the same file.
    properties()->setActivePanel(PanelUserData);
    auto *userData = qobject_cast<UserdataPropertiesWidget *>(properties()->panel(PanelUserData));
    QVERIFY(userData);
    QTRY_VERIFY(userData->authorEdit->isVisible());
    typeAndLeave(userData->authorEdit, QStringLiteral("author"));
    action(*m_window, "Main_SaveProject")->trigger();
    for (int pp = PanelProject; pp <= PanelCapture; ++pp) {
        const auto panelId = PropertiesPanel(pp);
        if (panelId == PanelHotspot)
            m_window->project()->setActiveObjectElement(m_window->project()->elements().first());
        properties()->show();
        properties()->setActivePanel(panelId);
        QWidget *panel = properties()->panel(panelId);
        QVERIFY2(panel, qPrintable(QStringLiteral("panel %1").arg(pp)));
        QTRY_VERIFY(panel->isVisible());
        for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>()) {
            if (header->isVisible())
                header->setOpen(true, true);
        }
        for (QCheckBox *enable : panel->findChildren<QCheckBox *>()) {
            if (enable->text() == QLatin1String("Enable") && enable->isVisible() && !enable->isChecked())
                enable->click();
        }
        QCoreApplication::processEvents();
        QList<QPointer<QLineEdit>> lines;
        for (QAbstractSpinBox *spin : panel->findChildren<QAbstractSpinBox *>()) {
            if (spin->isVisible() && spin->isEnabled() && !spin->isReadOnly() && !spin->inherits("EditTableSpinBox")
                && !spin->inherits("EditTableDoubleSpinBox"))
                lines << spin->findChild<QLineEdit *>();
        }
        for (QLineEdit *line : panel->findChildren<QLineEdit *>()) {
            if (line->validator() && line->isVisible() && line->isEnabled() && !line->isReadOnly())
                lines << line;
        }
        if (m_window->isWindowModified()) {
            ModalAnswerer answerer(QMessageBox::Discard);
            action(*m_window, "Main_SaveProject")->trigger();
        }
        for (const QPointer<QLineEdit> &line : std::as_const(lines)) {
            QWidget *field =
                qobject_cast<QAbstractSpinBox *>(line->parentWidget()) ? line->parentWidget() : line.data();
            const QString where = QStringLiteral("panel %1 %2 %3")
                                      .arg(pp)
                                      .arg(QLatin1String(field->metaObject()->className()), field->objectName());
            properties()->show();
            properties()->setActivePanel(panelId);
            // Solo mode closed the other sections when one was shown again.
            for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>()) {
                if (header->isVisible())
                    header->setOpen(true, true);
            }
            QCoreApplication::processEvents();
            if (!line->isVisible() || !line->isEnabled())
                continue;
            QVERIFY(!m_window->isWindowModified());
            const QByteArray before = fileBytes(projectFile());
            const QString accepted = line->text();
            typeAndLeave(line, QString());
            const QString refusedText = line->text();
            const auto *spin = qobject_cast<const QAbstractSpinBox *>(field);
            if (spin ? spin->hasAcceptableInput() : line->hasAcceptableInput()) {
                typeAndLeave(line, accepted);
                if (m_window->isWindowModified()) {
                    ModalAnswerer answerer(QMessageBox::Discard);
                    action(*m_window, "Main_SaveProject")->trigger();
                }
                continue;
            }
            ++fields;
            // The cursor back in the field, and the window loses and regains activation (the user
            // looks at another window).
            typeInto(line, QString(), Typing::After);
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            const QString whileAway = line->text();
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            if (!QTest::qWaitFor([&] { return line->hasFocus(); }))
                failures << QStringLiteral("%1: no cursor in the field when active again").arg(where);
            if (whileAway != refusedText || line->text() != refusedText)
                failures
                    << QStringLiteral("%1: activation lost (\"%2\", then \"%3\")").arg(where, whileAway, line->text());
            QTest::keyClick(line, Qt::Key_Tab);
            // The program's own refills.
            QMetaObject::invokeMethod(panel, "updateValues", Qt::DirectConnection);
            properties()->updateValues();
            properties()->setActivePanel(PanelUserData);
            QTRY_VERIFY(userData->authorEdit->isVisible());
            typeAndLeave(userData->authorEdit, QStringLiteral("author %1").arg(fields));
            action(*m_window, "actionUndo")->trigger();
            action(*m_window, "actionRedo")->trigger();
            auto *canvas = m_window->findChild<WzObjectImageWidget *>();
            QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(3, 3));
            properties()->toggleViewAction()->trigger();
            QTRY_VERIFY(!properties()->isVisible());
            QCoreApplication::processEvents();

            QString told;
            {
                ModalAnswerer answerer(QMessageBox::Ok);
                pressKeys(m_window, QKeySequence(QStringLiteral("Ctrl+S")));
                told = answerer.texts.join(QLatin1Char('|'));
                if (answerer.texts.size() != 1)
                    failures << QStringLiteral("%1: told %2").arg(where, told);
            }
            if (!told.startsWith(QStringLiteral("The field \"")))
                unnamed << QStringLiteral("%1: %2").arg(where, told);
            if (fileBytes(projectFile()) != before)
                failures << QStringLiteral("%1: written").arg(where);
            if (!line->isVisible() || line->text() != refusedText || !m_window->isWindowModified())
                failures << QStringLiteral("%1: not shown (\"%2\")").arg(where, line->text());
            // Closing the window, the cursor back in the field, stops at it the same way.
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            if (!QTest::qWaitFor([&] { return line->hasFocus(); }))
                failures << QStringLiteral("%1: no cursor in the field").arg(where);
            {
                ModalAnswerer answerer(QMessageBox::Ok);
                action(*m_window, "Main_CloseWindow")->trigger();
                if (answerer.texts.size() != 1 || answerer.texts.first() != told)
                    failures << QStringLiteral("%1: close told %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (!m_window || !m_window->isVisible())
                QFAIL(qPrintable(QStringLiteral("%1: the window closed").arg(where)));
            if (fileBytes(projectFile()) != before || line->text() != refusedText)
                failures << QStringLiteral("%1: close wrote or refilled (\"%2\")").arg(where, line->text());
            {
                ModalAnswerer answerer(QMessageBox::Discard);
                pressKeys(m_window, QKeySequence(QStringLiteral("Ctrl+S")));
                if (answerer.texts.size() != 1)
                    failures << QStringLiteral("%1: discard told %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (m_window->isWindowModified() || line->text() != accepted)
                failures << QStringLiteral("%1: after Discard \"%2\" for \"%3\"").arg(where, line->text(), accepted);
            action(*m_window, "actionUndo")->trigger();
            {
                ModalAnswerer answerer(QMessageBox::Discard);
                action(*m_window, "Main_SaveProject")->trigger();
                if (!answerer.texts.isEmpty())
                    failures << QStringLiteral("%1: asked again %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (const QByteArray after = fileBytes(projectFile()); after != before) {
                const QList<QByteArray> was = before.split('\n');
                const QList<QByteArray> is = after.split('\n');
                qsizetype differs = 0;
                while (differs < std::min(was.size(), is.size()) && was.at(differs) == is.at(differs))
                    ++differs;
                failures << QStringLiteral("%1: saved otherwise (%2 for %3)")
                                .arg(where, QString::fromUtf8(is.value(differs).trimmed()),
                                     QString::fromUtf8(was.value(differs).trimmed()));
            }
        }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // The walk reached the fields.
    QVERIFY(fields > 10);
    // A panel the dock can make beyond the ones walked fails: the walk must take it in.
    for (int pp = 0; pp < 256; ++pp) {
        if (pp >= PanelProject && pp <= PanelCapture)
            continue;
        const std::unique_ptr<QWidget> panel(
            createPropertiesPanel(PropertiesPanel(pp), m_window->controller(), nullptr));
        QVERIFY2(!panel, qPrintable(QStringLiteral("panel %1 is not walked").arg(pp)));
    }
}

// Every number field of the program's dialogs with OK, on every page: emptied, then OK clicked:
// the dialog stays and asks, naming the field (a field the question cannot name fails); OK and
// Discard close it with the value the field had.
void TestRefusedValues::everyDialogFieldStopsOk()
{
    struct DialogCase
    {
        const char *name;
        std::function<QDialog *()> make;
    };
    const QList<DialogCase> dialogs = {
        {"DialogObjectSettings", [this] { return new DialogObjectSettings(m_window); }},
        {"EditGuideDialog", [this] { return new EditGuideDialog(nullptr, m_window); }},
    };
    // The table of dialog classes says which are walked here.
    for (const auto &[name, entry] : dialogWalks()) {
        const bool built = std::any_of(dialogs.cbegin(), dialogs.cend(), [&name](const DialogCase &dialogCase) {
            return name == QLatin1String(dialogCase.name);
        });
        QVERIFY2(built == (entry.walk == DialogWalk::Here), qPrintable(name));
    }
    QStringList failures;
    int fields = 0;
    for (const DialogCase &dialogCase : dialogs) {
        // Each field in a dialog of its own: the one before closed it.
        for (int index = 0;; ++index) {
            std::unique_ptr<QDialog> dialog(dialogCase.make());
            dialog->show();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            QList<std::pair<int, QAbstractSpinBox *>> spins; // tab, field
            auto *tabs = dialog->findChild<QTabWidget *>();
            for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
                if (tabs)
                    tabs->setCurrentIndex(tab);
                for (QAbstractSpinBox *spin : dialog->findChildren<QAbstractSpinBox *>()) {
                    if (spin->isVisible() && spin->isEnabled() && !spin->isReadOnly())
                        spins.append({tab, spin});
                }
            }
            if (index >= spins.size())
                break;
            const auto [tab, spin] = spins.at(index);
            if (tabs)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
            QTRY_VERIFY(spin->isVisible());
            const QString where = QStringLiteral("%1 #%2").arg(QLatin1String(dialogCase.name)).arg(index);
            const QString accepted = spin->text();
            QLineEdit *line = spin->findChild<QLineEdit *>();
            typeInto(line, QString(), Typing::Over);
            if (spin->hasAcceptableInput())
                continue;
            ++fields;
            QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            {
                ModalAnswerer answerer(QMessageBox::Ok);
                QTest::mouseClick(ok, Qt::LeftButton);
                if (answerer.texts.size() != 1 || !answerer.texts.first().startsWith(QStringLiteral("The field \"")))
                    failures << QStringLiteral("%1: told %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (!dialog->isVisible() || !spin->text().isEmpty())
                failures << QStringLiteral("%1: closed or refilled (\"%2\")").arg(where, spin->text());
            {
                ModalAnswerer answerer(QMessageBox::Discard);
                QTest::mouseClick(ok, Qt::LeftButton);
                if (answerer.texts.size() != 1)
                    failures << QStringLiteral("%1: Discard told %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (dialog->isVisible() || dialog->result() != QDialog::Accepted || spin->text() != accepted)
                failures << QStringLiteral("%1: after Discard \"%2\" for \"%3\"").arg(where, spin->text(), accepted);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // The walk reached the fields.
    QVERIFY(fields >= int(dialogs.size()));
}

// A dialog class the table of dialog walks does not name fails, as does one said to have no
// typed field whose sources make one.
void TestRefusedValues::everyDialogClassIsWalked()
{
    const std::map<QString, QString> classes = dialogClassesInSources();
    QVERIFY(classes.size() > 10);
    QStringList failures;
    for (const auto &[name, header] : classes) {
        const auto entry = dialogWalks().find(name);
        if (entry == dialogWalks().end())
            failures << QStringLiteral("%1 (%2): no entry for its fields").arg(name, header);
        else if (entry->second.walk == DialogWalk::NoTypedField && makesTypedField(header))
            failures << QStringLiteral("%1 (%2): makes a typed field but is said to have none").arg(name, header);
    }
    for (const auto &[name, entry] : dialogWalks()) {
        if (!classes.count(name))
            failures << QStringLiteral("%1: no such dialog in the sources").arg(name);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

RTV_MAINWINDOW_TEST_MAIN(TestRefusedValues)
#include "tst_refusedvalues.moc"
