// Text typed into a field of the main window's panels, or of the skin editor's, is part of the
// document before the focus leaves the field, as a user expects: the title shows it unsaved,
// Ctrl+S saves it, Ctrl+Q asks about it, and Generate writes it. A value the field does not take
// is never saved: the user is told, and the window stays.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/userdatapropertieswidget.h"
#include "panels/wzcommonhspropswidget.h"
#include "project/wzobjectprojectcontroller.h"
#include "savedprojectfixture.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinlocalfile.h"
#include "skin/skinvariable.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "support/capturefiles.h"
#include "support/modalanswerer.h"
#include "support/ziptesting.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/skin/skincombobox.h"
#include "widgets/table/wzedittable.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>

#include <functional>

namespace {

// The document of a skin file as its archive holds it.
QByteArray skinDocument(const QString &path)
{
    return openedZipFile(path)->fileData(QStringLiteral("skin.xml"));
}

template <typename Kind>
void addKind(const SkinModel2SPtr &skin, const QString &id)
{
    auto element = QSharedPointer<Kind>::create(skin);
    element->setSharedThis(element);
    element->setId(id);
    skin->root()->appendChild(element);
}

// A skin of one element of every kind, a variable, an external and a local file.
void writeSkinOfEveryKind(const QString &path)
{
    const SkinModel2SPtr skin = SkinModel2::create();
    addKind<SkinElementContainer>(skin, QStringLiteral("container"));
    addKind<SkinElementRectangle>(skin, QStringLiteral("rectangle"));
    addKind<SkinElementText>(skin, QStringLiteral("text"));
    addKind<SkinElementScrollarea>(skin, QStringLiteral("scrollarea"));
    addKind<SkinElementCloner>(skin, QStringLiteral("cloner"));
    addKind<SkinElementTimer>(skin, QStringLiteral("timer"));
    addKind<SkinElementHotspot>(skin, QStringLiteral("hotspot"));
    addKind<SkinElementImage>(skin, QStringLiteral("image"));
    addKind<SkinElementButton>(skin, QStringLiteral("button"));
    addKind<SkinElementSvg>(skin, QStringLiteral("svg"));
    addKind<SkinElementLottie>(skin, QStringLiteral("lottie"));
    addKind<SkinElementVideo>(skin, QStringLiteral("video"));
    addKind<SkinElementSeekbar>(skin, QStringLiteral("seekbar"));
    addKind<SkinElementCode>(skin, QStringLiteral("code"));
    addKind<SkinElementPdf>(skin, QStringLiteral("pdf"));
    addKind<SkinElementExternal>(skin, QStringLiteral("external"));
    addKind<SkinElementMarker>(skin, QStringLiteral("marker"));
    auto *variable = new SkinVariable;
    variable->name = QStringLiteral("walked");
    variable->type = SkinVariableNumber;
    skin->variables.append(variable);
    auto external = QSharedPointer<SkinExternalFile>::create();
    external->url = QStringLiteral("https://example.com/walked.js");
    skin->externalFiles.append(external);
    auto local = QSharedPointer<SkinLocalFile>::create();
    local->fileName = QStringLiteral("walked.txt");
    local->data = "walked";
    skin->localFiles.append(local);
    QCOMPARE(skin->save(path, false), 0);
}

// Types into every field a panel shows and saves with Ctrl+S, as a user does, and checks that
// the files then hold what was typed and the window shows nothing unsaved; then types a value
// the field does not take (an emptied number field), saves again, and checks that the files
// stay as they were and the user was told.
class FieldWalk
{
public:
    static bool shown(const QWidget *widget) { return widget->isVisible() && widget->isEnabled(); }

    // What the saved files hold, whether the window shows unsaved changes, and how many
    // messages it gave so far.
    std::function<QByteArray()> saved;
    std::function<bool()> modified;
    std::function<int()> messages;
    // Runs after typing into a field of the panel, before the save.
    std::function<void(QWidget *panel)> afterTyping;

    // The fields whose typed text the files did not take, or whose refused text they did.
    QStringList missing;
    int refusals = 0;
    int tableCells = 0;
    // The fields typed into so far.
    qsizetype fields() const { return m_typed.size(); }

    // The panel as it is, then with each choice of its lists and each box checked, and so on
    // for the lists and boxes a choice shows: each new field is typed into once.
    void walk(QWidget *panel, const QString &where)
    {
        typeEachField(panel, where);
        for (QComboBox *list : panel->findChildren<QComboBox *>()) {
            // A list of modes, not of values (a language list shows no other fields).
            if (!shown(list) || list->isEditable() || list->count() > 12 || m_chosen.contains(list)
                || list->inherits("EditTableComboBox"))
                continue;
            m_chosen << list;
            const QPointer<QComboBox> choice = list;
            for (int i = 0; choice && i < choice->count(); ++i) {
                choice->setCurrentIndex(i);
                walk(panel, where);
            }
        }
        for (QCheckBox *box : panel->findChildren<QCheckBox *>()) {
            if (!shown(box) || box->isChecked() || m_checked.contains(box))
                continue;
            m_checked << box;
            box->click();
            walk(panel, where);
        }
    }

    // The first record of every cell table the panel shows: each cell clicked, and the editor
    // it opens typed into.
    void walkTables(QWidget *panel, const QString &where)
    {
        for (WzEditTable *table : panel->findChildren<WzEditTable *>()) {
            if (!shown(table))
                continue;
            const QStringList titles = table->columnTitles();
            int widths = 0;
            for (int column = 0; column < titles.size(); ++column)
                widths += table->columnWidth(column);
            // The rows' drag handles on the left, the delete buttons on the right.
            constexpr int deleteButton = 16;
            int x = std::max(1, table->width() - deleteButton - widths);
            // A header, the records and an add row.
            const int records = (table->height() - 2) / rowHeight - 2;
            if (records < 1)
                continue;
            for (int column = 0; column < titles.size(); ++column) {
                const QPoint cell(x + table->columnWidth(column) / 2, rowHeight * 3 / 2);
                x += table->columnWidth(column);
                table->window()->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(table->window()));
                QTest::mouseClick(table, Qt::LeftButton, {}, cell);
                QCoreApplication::processEvents();
                QWidget *focused = QApplication::focusWidget();
                if (!focused || !table->isAncestorOf(focused) || m_typed.contains(focused))
                    continue;
                ++tableCells;
                const QString name =
                    QStringLiteral("%1 %2 \"%3\"")
                        .arg(where, QLatin1String(table->metaObject()->className()), titles.at(column));
                if (auto *spin = qobject_cast<QAbstractSpinBox *>(focused->parentWidget())) {
                    typeNumber(panel, spin, name);
                } else if (auto *line = qobject_cast<QLineEdit *>(focused)) {
                    m_typed << line;
                    typeAndCheck(panel, line, name);
                }
            }
        }
    }

    // A marker of its own typed into the line, saved with Ctrl+S, and found in the files.
    void typeAndCheck(QWidget *panel, QLineEdit *line, const QString &where)
    {
        QString marker = QStringLiteral("typed%1x").arg(++m_counter);
        if (const auto *numbers = qobject_cast<const QIntValidator *>(line->validator()))
            marker = QString::number(numbers->bottom() + 7 + m_counter % 5);
        else if (line->validator())
            marker = QStringLiteral("0.%1").arg(m_counter % 8 + 11); // no trailing zero to drop
        const bool video = qobject_cast<WzVideoIdEdit *>(line->parentWidget());
        typeAndSave(panel, line, video ? QStringLiteral("https://www.youtube.com/watch?v=") + marker : marker);
        if (!saved().contains(marker.toUtf8()) || modified())
            missing << QStringLiteral("%1 %2 \"%3\"").arg(where, name(line), marker);
        else if (line->validator())
            refuse(panel, line, line, where);
    }

private:
    // The height of every table row.
    static constexpr int rowHeight = 24;

    static QString name(const QWidget *field)
    {
        const QWidget *named =
            field->parentWidget() && !qobject_cast<const QLineEdit *>(field) ? field : field->parentWidget();
        return QStringLiteral("%1 %2").arg(QLatin1String(named ? named->metaObject()->className() : "?"),
                                           named ? named->objectName() : QString());
    }

    void typeAndSave(QWidget *panel, QLineEdit *line, const QString &text)
    {
        typeInto(line, text, Typing::Over);
        if (afterTyping)
            afterTyping(panel);
        QTest::keyClick(line, Qt::Key_S, Qt::ControlModifier);
    }

    // Number fields: one step from what they show; the files change.
    void typeNumber(QWidget *panel, QAbstractSpinBox *spin, const QString &where)
    {
        m_typed << spin;
        QString number;
        if (auto *whole = qobject_cast<QSpinBox *>(spin)) {
            const int step = whole->value() < whole->maximum() ? whole->singleStep() : -whole->singleStep();
            number = QString::number(whole->value() + step);
        } else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin)) {
            const double step = real->value() < real->maximum() ? real->singleStep() : -real->singleStep();
            number = QLocale().toString(real->value() + step, 'f', real->decimals());
        } else {
            return;
        }
        QLineEdit *line = spin->findChild<QLineEdit *>();
        const QByteArray before = saved();
        typeAndSave(panel, line, number);
        if (saved() == before || modified())
            missing << QStringLiteral("%1 %2 %3 \"%4\"").arg(where, name(spin), spin->objectName(), number);
        else
            refuse(panel, spin, line, where);
    }

    // An emptied field, where it takes no empty value: Ctrl+S saves nothing and says why; then
    // the value it held goes back in.
    void refuse(QWidget *panel, QWidget *field, QLineEdit *line, const QString &where)
    {
        const QString held = line->text();
        typeInto(line, QString(), Typing::Over);
        const auto *spin = qobject_cast<const QAbstractSpinBox *>(field);
        if (spin ? spin->hasAcceptableInput() : line->hasAcceptableInput()) {
            typeAndSave(panel, line, held);
            return;
        }
        ++refusals;
        const QByteArray before = saved();
        const int told = messages();
        QTest::keyClick(line, Qt::Key_S, Qt::ControlModifier);
        if (saved() != before || messages() != told + 1 || !modified())
            missing << QStringLiteral("%1 %2 emptied (%3, %4 messages, %5)")
                           .arg(where, name(field), QLatin1String(saved() != before ? "saved" : "not saved"))
                           .arg(messages() - told)
                           .arg(QLatin1String(modified() ? "modified" : "not modified"));
        typeAndSave(panel, line, held);
    }

    void typeEachField(QWidget *panel, const QString &where)
    {
        // Every section the panel offers, opened as a click on its header opens it.
        for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>()) {
            if (header->isVisible())
                header->setOpen(true, true);
        }
        QCoreApplication::processEvents();
        for (QAbstractSpinBox *spin : panel->findChildren<QAbstractSpinBox *>()) {
            if (shown(spin) && !spin->isReadOnly() && !m_typed.contains(spin)
                && !spin->inherits("EditTableDoubleSpinBox") && !spin->inherits("EditTableSpinBox"))
                typeNumber(panel, spin, where);
        }
        // Text fields: a text of their own, which the files hold.
        for (QLineEdit *edit : panel->findChildren<QLineEdit *>()) {
            // A key field takes the key pressed, at once, not typed text.
            if (!shown(edit) || edit->isReadOnly() || m_typed.contains(edit)
                || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) || edit->inherits("EditTableLineEdit")
                || edit->inherits("KeycodeLineEdit"))
                continue;
            m_typed << edit;
            typeAndCheck(panel, edit, where);
        }
        typeEachTextBox(panel, where);
    }

    // Text boxes (notes, code, descriptions): a line of their own, which the files hold.
    void typeEachTextBox(QWidget *panel, const QString &where)
    {
        for (QTextEdit *box : panel->findChildren<QTextEdit *>()) {
            if (!shown(box) || box->isReadOnly() || m_typed.contains(box))
                continue;
            m_typed << box;
            const QString marker = QStringLiteral("typed%1x").arg(++m_counter);
            box->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box->window()));
            scrollIntoView(box);
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(box, marker);
            QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
            if (!saved().contains(marker.toUtf8()) || modified())
                missing << QStringLiteral("%1 %2 \"%3\"").arg(where, name(box), marker);
        }
    }

    QList<QPointer<QWidget>> m_typed;
    QList<QPointer<QComboBox>> m_chosen;
    QList<QPointer<QCheckBox>> m_checked;
    int m_counter = 0;
};

} // namespace

class TestTypedFields : public SavedProjectTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedTextIsSavedWithCtrlS_data();
    void typedTextIsSavedWithCtrlS();
    void typedTextIsAskedAboutOnCtrlQ_data();
    void typedTextIsAskedAboutOnCtrlQ();
    void refusedValueIsNeverSaved_data();
    void refusedValueIsNeverSaved();
    void everyTextFieldIsSaved();
    void everySkinEditorFieldIsSaved();
    void everySkinFieldKeepsARefusedValue();

private:
    void save();
    QLineEdit *field(const QByteArray &name);
    // The skin editor that Edit Skin of the Web output opens on the skin file.
    QPointer<DialogSkin2> editSkin(const QString &skinFile);
};

void TestTypedFields::init()
{
    openFreshSavedProject();
}

void TestTypedFields::cleanup()
{
    closeWindow();
}

void TestTypedFields::save()
{
    action(*m_window, "Main_SaveProject")->trigger();
    QCOMPARE(m_window->projectFileName(), projectFile());
}

// The hotspot's title and the project's author, in their panels.
QLineEdit *TestTypedFields::field(const QByteArray &name)
{
    if (name == "hotspot title") {
        properties()->setActivePanel(PanelHotspot);
        auto *panel = qobject_cast<HotspotPropertiesWidget *>(properties()->panel(PanelHotspot));
        return panel ? panel->commonFields()->titleEdit->lineEdit() : nullptr;
    }
    properties()->setActivePanel(PanelUserData);
    auto *panel = qobject_cast<UserdataPropertiesWidget *>(properties()->panel(PanelUserData));
    return panel ? panel->authorEdit : nullptr;
}

void TestTypedFields::typedTextIsSavedWithCtrlS_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("hotspot title") << QByteArray("hotspot title");
    QTest::newRow("author") << QByteArray("author");
}

// Type into a field, then Ctrl+S: the title showed the change unsaved, and the file holds it.
void TestTypedFields::typedTextIsSavedWithCtrlS()
{
    QFETCH(QByteArray, name);
    QLineEdit *edit = field(name);
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    typeInto(edit, QStringLiteral(" EDITED"), Typing::After);
    QVERIFY(m_window->isWindowModified());

    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(fileBytes(projectFile()).contains(" EDITED"), name.constData());
    QVERIFY(!m_window->isWindowModified());
    QVERIFY(edit->hasFocus());
}

void TestTypedFields::typedTextIsAskedAboutOnCtrlQ_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("hotspot title, Cancel") << QByteArray("hotspot title") << QMessageBox::Cancel;
    QTest::newRow("hotspot title, Save") << QByteArray("hotspot title") << QMessageBox::Save;
    QTest::newRow("author, Cancel") << QByteArray("author") << QMessageBox::Cancel;
    QTest::newRow("author, Save") << QByteArray("author") << QMessageBox::Save;
}

// Type into a field, then Ctrl+Q: the window asks; Cancel keeps it with the text, Save writes it.
void TestTypedFields::typedTextIsAskedAboutOnCtrlQ()
{
    QFETCH(QByteArray, name);
    QFETCH(QMessageBox::StandardButton, answer);
    QLineEdit *edit = field(name);
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    typeInto(edit, QStringLiteral(" EDITED"), Typing::After);
    {
        ModalAnswerer answerer(answer);
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Save changes?")});
    }
    if (answer == QMessageBox::Cancel) {
        QVERIFY(m_window && m_window->isVisible());
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(edit->text().right(7), QStringLiteral(" EDITED"));
        QVERIFY(!fileBytes(projectFile()).contains(" EDITED"));
    } else {
        QTRY_VERIFY(!m_window);
        QVERIFY(fileBytes(projectFile()).contains(" EDITED"));
    }
}

void TestTypedFields::refusedValueIsNeverSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // a value of its own, saved first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tab"); // the focus leaves the field before the key
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("told"); // what the message says of the field and its value
    QTest::newRow("white point beyond its range, Ctrl+S") << "whitepoint"
                                                          << "200"
                                                          << "300" << false << "Ctrl+S"
                                                          << "\"300\" is not a value the field \"White point\"";
    QTest::newRow("white point beyond its range, Tab, Ctrl+S") << "whitepoint"
                                                               << "200"
                                                               << "300" << true << "Ctrl+S"
                                                               << "\"300\" is not a value the field \"White point\"";
    QTest::newRow("white point beyond its range, Tab, Ctrl+Q") << "whitepoint"
                                                               << "200"
                                                               << "300" << true << "Ctrl+Q"
                                                               << "\"300\" is not a value the field \"White point\"";
    QTest::newRow("gamma emptied, Ctrl+S") << "gamma"
                                           << "1.5"
                                           << "" << false << "Ctrl+S"
                                           << "The field \"Gamma\" is empty";
    QTest::newRow("gamma emptied, Ctrl+Q") << "gamma"
                                           << "1.5"
                                           << "" << false << "Ctrl+Q"
                                           << "The field \"Gamma\" is empty";
    QTest::newRow("gamma emptied, Tab, Ctrl+S") << "gamma"
                                                << "1.5"
                                                << "" << true << "Ctrl+S"
                                                << "The field \"Gamma\" is empty";
}

// A levels field holding a value it does not take, whether the cursor is still in it or the Tab
// key took it on: Ctrl+S and Ctrl+Q write nothing and close nothing, the title says that there
// is an unsaved change, the user is told which field holds what, and the field keeps the text
// and gets the cursor back.
void TestTypedFields::refusedValueIsNeverSaved()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(bool, tab);
    QFETCH(QString, key);
    QFETCH(QString, told);
    properties()->setActivePanel(PanelLevels);
    QWidget *panel = properties()->panel(PanelLevels);
    QVERIFY(panel);
    auto *edit = panel->findChild<QLineEdit *>(name);
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    for (QCheckBox *enable : panel->findChildren<QCheckBox *>()) {
        if (enable->text() == QLatin1String("Enable") && !enable->isChecked())
            enable->click();
    }
    QVERIFY(edit->isEnabled());
    // A value of its own first, which the file holds.
    typeInto(edit, value, Typing::Over);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!m_window->isWindowModified());
    const QByteArray before = fileBytes(projectFile());
    QVERIFY(before.contains(QStringLiteral("<%1>%2<").arg(name, value).toUtf8()));

    typeInto(edit, typed, Typing::Over);
    if (tab) {
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(!edit->hasFocus());
    }
    QVERIFY(m_window->isWindowModified());
    m_host->warnings.clear();
    {
        // Correct: the value is kept to be corrected.
        ModalAnswerer answerer(QMessageBox::Ok);
        QWidget *focused = QApplication::focusWidget();
        QTest::keySequence(focused ? focused : m_window.data(), QKeySequence(key));
        // The value stops everything first: no question about saving, only the one about it.
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(QStringLiteral("from 0")), qPrintable(answerer.texts.first()));
        QVERIFY2(answerer.texts.first().contains(told), qPrintable(answerer.texts.first()));
    }
    QCOMPARE(m_host->warnings, QStringList());
    QVERIFY(m_window && m_window->isVisible());
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(fileBytes(projectFile()), before);
    QCOMPARE(edit->text(), typed);
    QTRY_VERIFY(edit->hasFocus());
}

// Every text field of every panel of the properties dock and of the output dock, one after
// another, also those that show only for a choice of a list or a checked box, the properties
// dock floating: typed into, then Ctrl+S; the saved project (or, for the capture settings, the
// settings) holds what was typed. A value a field does not take, typed and saved, leaves the
// files as they were and is told.
void TestTypedFields::everyTextFieldIsSaved()
{
    // Questions that a choice brings (a template's form, say) are answered as they come.
    ModalAnswerer answerer;
    FieldWalk walk;
    walk.saved = [this] { return fileBytes(projectFile()) + fileBytes(QSettings().fileName()); };
    walk.modified = [this] { return m_window->isWindowModified(); };
    walk.messages = [this, &answerer] { return int(m_host->warnings.size() + answerer.texts.size()); };
    walk.afterTyping = [](QWidget *panel) {
        // New project dimensions wait for the panel's "Update", which tells so beside them.
        for (QPushButton *button : panel->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Update") && FieldWalk::shown(button))
                button->click();
        }
    };
    properties()->setFloating(true);
    for (const PropertiesPanel panel :
         {PanelProject, PanelHotspot, PanelUserData, PanelViewingParameters, PanelOutput, PanelCrop, PanelLevels,
          PanelSharpen, PanelMasks, PanelTransformation, PanelCapture}) {
        properties()->setActivePanel(panel);
        QWidget *shownPanel = properties()->panel(panel);
        QVERIFY(shownPanel);
        QTRY_VERIFY(shownPanel->isVisible());
        walk.walk(shownPanel, QString::number(int(panel)));
        walk.walkTables(shownPanel, QString::number(int(panel)));
    }
    walk.walk(m_window->dock(DlgObjectMainWindow::DockOutput), QStringLiteral("output dock"));
    QVERIFY2(walk.missing.isEmpty(), qPrintable(walk.missing.join(QStringLiteral(",\n"))));
    // The walk reached the fields.
    QVERIFY(walk.fields() > 50);
    QVERIFY(walk.refusals > 0);
}

// The skin editor that "Edit Skin" opens on a skin of one element of every kind, a variable and
// files, its tree and properties floating in windows of their own: every element renamed in the
// tree, every field of the panel for every element and for the skin, every cell of its tables,
// typed into, then Ctrl+S; the skin file holds what was typed. A value a field does not take is
// not saved, and told.
QPointer<DialogSkin2> TestTypedFields::editSkin(const QString &skinFile)
{
    auto *outputs = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    if (!outputs)
        return nullptr;
    outputs->show();
    SkinComboBox *skins = nullptr;
    for (QComboBox *combo : outputs->findChildren<QComboBox *>()) {
        if (auto *found = dynamic_cast<SkinComboBox *>(combo))
            skins = found;
    }
    if (!skins || !skins->lineEdit())
        return nullptr;
    skins->lineEdit()->setText(QStringLiteral("$d/") + QFileInfo(skinFile).fileName());
    QTest::keyClick(skins->lineEdit(), Qt::Key_Return);
    QPointer<DialogSkin2> editor;
    for (QPushButton *button : outputs->findChildren<QPushButton *>()) {
        if (button->toolTip() == QLatin1String("Edit Skin"))
            button->click();
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<DialogSkin2 *>(window); found && found->isVisible())
            editor = found;
    }
    return editor;
}

void TestTypedFields::everySkinEditorFieldIsSaved()
{
    const QString skinFile = m_dir->filePath(QStringLiteral("walk.wzsk"));
    writeSkinOfEveryKind(skinFile);
    QPointer<DialogSkin2> editor = editSkin(skinFile);
    QVERIFY(editor);
    QCOMPARE(editor->fileName(), skinFile);
    const auto cleanup = qScopeGuard([&editor] {
        if (editor)
            editor->closeAnswered();
    });
    editor->action("SkinEditor_DetachTree")->trigger();
    editor->action("SkinEditor_DetachProperties")->trigger();

    // Messages and questions of the editor come as message boxes.
    ModalAnswerer answerer;
    FieldWalk walk;
    walk.saved = [&skinFile] { return skinDocument(skinFile); };
    walk.modified = [&editor] { return editor->isWindowModified(); };
    walk.messages = [this, &answerer] { return int(m_host->warnings.size() + answerer.texts.size()); };

    auto *tree = editor->findChild<SkinTree *>();
    QVERIFY(tree);
    const QList<SkinElementSPtr> elements = editor->model()->root()->children;
    QVERIFY(elements.size() > 10);
    const auto rowPoint = [tree](const SkinElementSPtr &element) {
        return QPoint(tree->iconSize + 20 + 26 + 5, tree->rowCenter(element));
    };
    // The tree: each element's ID.
    for (const SkinElementSPtr &element : elements) {
        tree->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tree->window()));
        QTest::mouseDClick(tree, Qt::LeftButton, {}, rowPoint(element));
        QTRY_VERIFY(tree->idEditor->hasFocus());
        walk.typeAndCheck(tree, tree->idEditor, QStringLiteral("tree ") + element->id());
    }
    // The panel: each element selected in the tree, then with nothing selected (the skin's own
    // sections).
    auto *panel = editor->findChild<SkinProperties *>();
    QVERIFY(panel);
    for (const SkinElementSPtr &element : elements) {
        tree->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tree->window()));
        // A double click before ends with the release its second click's press began.
        QTest::mouseRelease(tree, Qt::LeftButton, {}, rowPoint(element));
        QTest::mouseClick(tree, Qt::LeftButton, {}, rowPoint(element));
        QTRY_COMPARE(editor->model()->activeElement(), element);
        QCoreApplication::processEvents();
        walk.walk(panel, element->id());
        walk.walkTables(panel, element->id());
    }
    editor->action("actionDeselect")->trigger();
    QCoreApplication::processEvents();
    walk.walk(panel, QStringLiteral("skin"));
    walk.walkTables(panel, QStringLiteral("skin"));
    QVERIFY2(walk.missing.isEmpty(), qPrintable(walk.missing.join(QStringLiteral(",\n"))));
    QVERIFY(walk.fields() > 50);
    QVERIFY(walk.refusals > 0);
    QVERIFY(walk.tableCells > 3);
}

// The skin editor's panel on a skin of one element of every kind: each field of the panel's own
// tables (the fields bound to a property of the elements, the skin or a sound) that takes only
// some values, emptied and left; then the editor's own refills (another field of the element
// typed, which fills every field again, undo and redo of that, another element selected).
// Ctrl+S writes nothing, asks naming the field, and shows the field again for its element with
// the emptied text; Discard saves with the element's value as before: the skin after an undo of
// the other edit is the skin before. A field that takes only some values and is in none of the
// panel's tables fails.
void TestTypedFields::everySkinFieldKeepsARefusedValue()
{
    const QString skinFile = m_dir->filePath(QStringLiteral("refused.wzsk"));
    writeSkinOfEveryKind(skinFile);
    QPointer<DialogSkin2> editor = editSkin(skinFile);
    QVERIFY(editor);
    const auto cleanup = qScopeGuard([&editor] {
        if (editor)
            editor->closeAnswered();
    });
    auto *tree = editor->findChild<SkinTree *>();
    auto *panel = editor->findChild<SkinProperties *>();
    QVERIFY(tree && panel);
    const QList<QWidget *> bound = panel->boundFields();
    const QList<SkinElementSPtr> elements = editor->model()->root()->children;
    const auto select = [&](const SkinElementSPtr &element) {
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        const QPoint row(tree->iconSize + 20 + 26 + 5, tree->rowCenter(element));
        QTest::mouseClick(tree, Qt::LeftButton, {}, row);
        QTRY_COMPARE(editor->model()->activeElement(), element);
    };
    // Ctrl+S once the editor is in front again (a message closed a moment ago).
    const auto save = [&] {
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QTest::keySequence(editor.data(), QKeySequence(QStringLiteral("Ctrl+S")));
    };
    QStringList unbound;
    QStringList failures;
    QList<QPointer<QWidget>> done;
    int fields = 0;
    for (qsizetype e = 0; e < elements.size(); ++e) {
        const SkinElementSPtr element = elements.at(e);
        const SkinElementSPtr other = elements.at((e + 1) % elements.size());
        select(element);
        for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>()) {
            if (header->isVisible())
                header->setOpen(true, true);
        }
        QCoreApplication::processEvents();
        QList<QPointer<QWidget>> refusing;
        for (QAbstractSpinBox *spin : panel->findChildren<QAbstractSpinBox *>()) {
            if (FieldWalk::shown(spin) && !spin->isReadOnly() && !spin->inherits("EditTableSpinBox")
                && !spin->inherits("EditTableDoubleSpinBox"))
                refusing << spin;
        }
        for (QLineEdit *line : panel->findChildren<QLineEdit *>()) {
            if (line->validator() && FieldWalk::shown(line) && !line->isReadOnly()
                && !qobject_cast<QAbstractSpinBox *>(line->parentWidget()))
                refusing << line;
        }
        for (const QPointer<QWidget> &field : std::as_const(refusing)) {
            if (!field || done.contains(field))
                continue;
            done << field;
            const QString where =
                QStringLiteral("%1 %2 %3")
                    .arg(element->id(), QLatin1String(field->metaObject()->className()), field->objectName());
            if (!bound.contains(field.data())) {
                unbound << where;
                continue;
            }
            select(element);
            QTRY_VERIFY(field->isVisible());
            auto *line = qobject_cast<QLineEdit *>(field.data());
            if (!line)
                line = field->findChild<QLineEdit *>();
            QVERIFY(line);
            if (editor->isWindowModified()) {
                ModalAnswerer answerer;
                save();
                QVERIFY2(!editor->isWindowModified(), qPrintable(where + answerer.texts.join(QLatin1Char('|'))));
            }
            const QString accepted = line->text();
            const QByteArray before = skinDocument(skinFile);
            typeInto(line, QString(), Typing::Over);
            const QString refusedText = line->text();
            QTest::keyClick(line, Qt::Key_Tab);
            const auto *spin = qobject_cast<const QAbstractSpinBox *>(field.data());
            if (spin ? spin->hasAcceptableInput() : line->hasAcceptableInput()) {
                typeInto(line, accepted, Typing::Over);
                QTest::keyClick(line, Qt::Key_Tab);
                if (editor->isWindowModified())
                    save();
                continue;
            }
            ++fields;
            // Another field of the element, which fills the panel again; its undo and redo;
            // another element.
            QDoubleSpinBox *placed = field == panel->position.x ? panel->position.y : panel->position.x;
            const int undoIndex = editor->undoStack()->index();
            if (FieldWalk::shown(placed)) {
                QLineEdit *placeLine = placed->findChild<QLineEdit *>();
                typeInto(placeLine, QStringLiteral("17"), Typing::Over);
                QTest::keyClick(placeLine, Qt::Key_Tab);
            }
            const bool edited = editor->undoStack()->index() > undoIndex;
            if (edited) {
                editor->undoStack()->undo();
                editor->undoStack()->redo();
            }
            select(other);
            QCoreApplication::processEvents();
            {
                ModalAnswerer answerer(QMessageBox::Ok);
                save();
                if (answerer.texts.size() != 1 || !answerer.texts.first().startsWith(QStringLiteral("The field \"")))
                    failures << QStringLiteral("%1: told %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (skinDocument(skinFile) != before)
                failures << QStringLiteral("%1: written").arg(where);
            if (editor->model()->activeElement() != element || !line->isVisible() || line->text() != refusedText
                || !editor->isWindowModified())
                failures << QStringLiteral("%1: not shown again (\"%2\")").arg(where, line->text());
            {
                ModalAnswerer answerer(QMessageBox::Discard);
                save();
                if (answerer.texts.size() != 1)
                    failures << QStringLiteral("%1: Discard told %2").arg(where, answerer.texts.join(QLatin1Char('|')));
            }
            if (editor->isWindowModified() || line->text() != accepted)
                failures << QStringLiteral("%1: after Discard \"%2\" for \"%3\"").arg(where, line->text(), accepted);
            if (edited) {
                editor->undoStack()->undo();
                save();
            }
            if (skinDocument(skinFile) != before)
                failures << QStringLiteral("%1: saved otherwise").arg(where);
        }
    }
    QVERIFY2(unbound.isEmpty(), qPrintable(unbound.join(QLatin1Char('\n'))));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // The walk reached the fields.
    QVERIFY(fields > 10);
}

RTV_MAINWINDOW_TEST_MAIN(TestTypedFields)
#include "tst_typedfields.moc"
