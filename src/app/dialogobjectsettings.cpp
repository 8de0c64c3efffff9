/*
 * Builds the tabbed preferences dialog, fills it from QSettings and writes it back on OK. The
 * constructor runs the create functions first, because they make the widgets that loadSettings
 * then fills through the members. saveAndClose reads the same members and has to use the same keys
 * as loadSettings. Folder rows and preview sizes live in lists beside their widgets: a folder row
 * remembers its starting value, and the list index of a preview size is also its table row.
 * Resetting the warnings and changing the feed URL write at once, so Cancel doesn't undo them.
 */
#include "app/dialogobjectsettings.h"

#include "app/rotavistaapplication.h"
#include "app/shortcutssettingswidget.h"
#include "app/wzapplication.h"
#include "capture/turntable/wzturntablescripts.h"
#include "output/template/htmltemplate.h"
#include "skin/skin.h"
#include "widgets/fields/wzfilelineedit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Names the QSettings array that storePreviewSizes clears and rewrites as a whole.
const QString previewSizesKey = QStringLiteral("skineditor/skinpreviewsizes");

// Puts a key into the "General" group, so "language" becomes "General/language". Loading and
// saving both go through here; a key spelled without it would be a different entry.
QString generalKey(const QString &key)
{
    return QStringLiteral("General/%1").arg(key);
}

// A grid group whose rows are packed at the top; with spareColumn the free width goes to an
// empty third column so that the controls keep their natural width.
QGridLayout *groupGrid(QGroupBox *group, bool spareColumn)
{
    auto *grid = new QGridLayout(group);
    // Columns 0 and 1 keep a stretch of 0, so column 2 takes the free width even though nothing is
    // placed in it.
    if (spareColumn)
        grid->setColumnStretch(2, 1);
    return grid;
}

// Gives the free height to the row after the last one. Call it once the rows are in: rowCount() is
// then the first unused index, while an earlier call would stretch a row that is filled later.
void finishGrid(QGridLayout *grid)
{
    grid->setRowStretch(grid->rowCount(), 1);
}

// Lines up widgets from the left at their natural width. The returned widget has no parent yet;
// the caller has to add it to a layout, which then gives it one.
QWidget *rowWithStretch(const QList<QWidget *> &widgets)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // Without this the style's default margins would indent the row against plain widgets in the
    // same grid column.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

// A port field covering the whole 16-bit range. QSpinBox shows the special text in place of its
// minimum, so the user sees "Auto" while value() is still 0, and 0 is what gets stored.
QSpinBox *portSpinBox()
{
    auto *box = new QSpinBox;
    box->setRange(0, 65535);
    box->setSingleStep(100);
    box->setSpecialValueText(DialogObjectSettings::tr("Auto"));
    return box;
}

} // namespace

DialogObjectSettings::DialogObjectSettings(QWidget *parent)
    : QDialog(parent)
{
    // The groups are made before the tabs because the tabs only arrange them. Each create function
    // also sets the members that loadSettings uses, so none may be left out or moved below that
    // call.
    QWidget *generalGroup = createGeneralGroup();
    QWidget *directoriesGroup = createDirectoriesGroup();
    QWidget *outputGroup = createOutputGroup();
    QWidget *imagesGroup = createImagesGroup();
    QWidget *webServerGroup = createWebServerGroup();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK goes to saveAndClose, which calls accept() itself after writing. Cancel goes straight to
    // reject() and skips the writing.
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogObjectSettings::saveAndClose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *tabs = new QTabWidget;
    // Stacks the groups of one tab in a single column, one grid row each. Adding them to the
    // page's layout also gives the parentless groups their parent.
    auto addTab = [tabs](const QList<QWidget *> &groups, const QString &title) {
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        for (int i = 0; i < groups.size(); ++i)
            grid->addWidget(groups.at(i), i, 0);
        tabs->addTab(page, title);
    };
    addTab({generalGroup}, tr("General"));
    addTab({directoriesGroup, outputGroup}, tr("Files"));
    addTab({webServerGroup}, tr("Web Server"));
    addTab({imagesGroup}, tr("Images/Skin Editor"));
    // No pointer to the shortcuts page is kept: loadSettings and saveAndClose don't touch it.
    tabs->addTab(new ShortcutsSettingsWidget(this), tr("Keyboard Shortcuts"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    setWindowTitle(tr("Settings"));

    // Loading comes before the connection below. Otherwise restoring a ticked beta box would call
    // slotCheckUpdatesBeta, and holding Shift while the dialog opens would bring up its URL
    // prompt.
    loadSettings();
    connect(m_checkBeta, &QCheckBox::toggled, this, &DialogObjectSettings::slotCheckUpdatesBeta);
}

DialogObjectSettings::~DialogObjectSettings()
{
    // The preview sizes are plain heap objects without a Qt parent, so the dialog has to delete
    // them; the widgets go with the parent chain.
    qDeleteAll(m_previewSizes);
}

QWidget *DialogObjectSettings::createGeneralGroup()
{
    auto *group = new QGroupBox(tr("General Settings"));
    QGridLayout *grid = groupGrid(group, true);
    int row = 0;

    m_language = new QComboBox;
    fillLanguages();
    grid->addWidget(new QLabel(tr("Language:")), row, 0);
    grid->addWidget(rowWithStretch({m_language}), row++, 1);

    m_dark = new QRadioButton(tr("Dark"));
    m_light = new QRadioButton(tr("Light"));
    m_system = new QRadioButton(tr("System"));
    // One button group makes the three choices exclusive, so checking one in loadSettings unchecks
    // the others.
    auto *themeGroup = new QButtonGroup(group);
    for (QRadioButton *button : {m_dark, m_light, m_system})
        themeGroup->addButton(button);
    grid->addWidget(new QLabel(tr("Theme:")), row, 0);
    grid->addWidget(rowWithStretch({m_dark, m_light, m_system}), row++, 1);

    // Adds a tick box in column 1 and moves the shared row counter on; row is captured by
    // reference for that. An empty label leaves column 0 blank, so the box reads as belonging to
    // the label above it.
    auto checkRow = [grid, &row](const QString &label, const QString &text) {
        auto *box = new QCheckBox(text);
        if (!label.isEmpty())
            grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(box, row++, 1);
        return box;
    };
    m_welcome = checkRow(tr("Welcome Screen:"), tr("Show on startup"));
    m_confirmOverwrite = checkRow(tr("Output:"), tr("Confirm overwrite"));
    m_openAfterCreate = checkRow(QString(), tr("Open after creation"));
    m_compressTiff = checkRow(QString(), tr("Save TIFF files compressed"));
    m_checkUpdates = checkRow(tr("Updates:"), tr("Check for updates every 7 days"));
    m_checkBeta = checkRow(QString(), tr("Include beta versions"));
    // Starts disabled because toggled fires only on a change: when the stored update check is off,
    // setChecked(false) emits nothing and the connection below wouldn't run.
    m_checkBeta->setEnabled(false);
    connect(m_checkUpdates, &QCheckBox::toggled, m_checkBeta, &QWidget::setEnabled);
    m_captureDebugLog = checkRow(tr("Capture:"), tr("Show debug messages in log window"));
    m_autoFolder = checkRow(tr("Templates:"), tr("Use numbered folders for new projects"));

    m_resetWarnings = new QPushButton(tr("Reset warnings"));
    connect(m_resetWarnings, &QPushButton::clicked, this, &DialogObjectSettings::resetWarnings);
    grid->addWidget(new QLabel(tr("Warning Dialogs:")), row, 0);
    grid->addWidget(rowWithStretch({m_resetWarnings}), row++, 1);
    finishGrid(grid);
    return group;
}

// Lists the fixed entries first, then one per installed translation file in name order. The item
// data is the language code that gets stored; the empty string stands for the system default, and
// as index 0 it's also what selectData falls back to.
void DialogObjectSettings::fillLanguages()
{
    m_language->clear();
    m_language->addItem(tr("System Default"), QString());
    m_language->addItem(tr("English") + QStringLiteral(" \u202D(en)"), QStringLiteral("en"));
    const WzApplication *app = WzApplication::instance();
    // Without an application object there is no translations folder to ask for, and the list stays
    // at its two fixed entries.
    if (!app)
        return;
    const QDir folder(app->translationsPath());
    // file-gate: the program's installed translations folder, no document names it
    const QStringList files = folder.entryList({QStringLiteral("rotavista_*.qm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // This translator is never installed. It's loaded only to ask the file for the language's
        // own name, and a fresh one per file keeps the answers apart. If loading fails, the name
        // stays empty and the entry shows just its code.
        QTranslator translator;
        QString name;
        // file-gate: the program's installed translations folder, no document names it
        if (translator.load(file, folder.path()))
            name = translator.translate("CurrentLanguage", "English", "Name of the language in it's language");
        // Cuts the code out of the file name: "rotavista_de.qm" loses its prefix to give "de.qm",
        // and chop(3) takes off ".qm", leaving "de".
        QString code = file.mid(QStringLiteral("rotavista_").size());
        code.chop(3);
        // U+202D forces left-to-right order, so the bracketed code reads correctly after a name in
        // a right-to-left script.
        m_language->addItem(name + QStringLiteral(" \u202D(") + code + QLatin1Char(')'), code);
    }
}

// Adds one folder line and registers it in m_folders, through which loadSettings fills the field
// and saveAndClose decides whether to write it. A new folder setting therefore needs only a call
// here.
void DialogObjectSettings::addFolderRow(QGridLayout *grid, const QString &label, const QString &caption,
                                        const QString &key, const QString &current)
{
    auto *edit = new WzFileLineEdit;
    edit->selectFolder = true;
    edit->absolutePaths = true;
    edit->dialogCaption = caption;
    edit->openButton->setText(tr("Choose..."));
    // rowCount() is read before anything is added and grows with each row, so successive calls
    // stack downwards.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(edit->openButton, row, 2);
    m_folders.append({edit, key, current});
}

QWidget *DialogObjectSettings::createDirectoriesGroup()
{
    auto *group = new QGroupBox(tr("Directories"));
    QGridLayout *grid = groupGrid(group, false);
    // Column 2 holds the "Choose..." buttons here, so the path column takes the free width instead
    // of a spare third column.
    grid->setColumnStretch(1, 1);
    addFolderRow(grid, tr("Skin Directory:"), tr("Select Default Skin Directory"),
                 generalKey(QStringLiteral("skin/dir")), skinDir(false).absolutePath());
    addFolderRow(grid, tr("Skin Components Directory:"), tr("Select Default Skin Components Directory"),
                 generalKey(QStringLiteral("skin/componentsdir")), skinComponentsDir().absolutePath());
    // The number becomes part of the key: this one is "General/html/dir4", and the output template
    // key below ends in 4 in the same way.
    addFolderRow(grid, tr("HTML Template Directory:"), tr("Select Default Template Directory"),
                 generalKey(QStringLiteral("html/dir%1").arg(4)), htmlTemplateDir().absolutePath());
    addFolderRow(grid, tr("Output Template Directory:"), tr("Select Default Output Template Directory"),
                 generalKey(QStringLiteral("outputtemplatedir%1").arg(4)),
                 WzApplication::outputTemplateDir().absolutePath());
    addFolderRow(grid, tr("Turntable Directory:"), tr("Select Default Turntable Directory"),
                 generalKey(QStringLiteral("turntable/dir")), turntableScriptsDir().absolutePath());
    finishGrid(grid);
    return group;
}

QWidget *DialogObjectSettings::createOutputGroup()
{
    auto *group = new QGroupBox(tr("Output"));
    QGridLayout *grid = groupGrid(group, false);
    m_outputFolder = new QLineEdit;
    m_outputSuffix = new QLineEdit;
    grid->addWidget(new QLabel(tr("Default Folder:")), 0, 0);
    grid->addWidget(m_outputFolder, 0, 1);
    grid->addWidget(new QLabel(tr("File Suffix:")), 1, 0);
    grid->addWidget(m_outputSuffix, 1, 1);
    finishGrid(grid);
    return group;
}

QWidget *DialogObjectSettings::createImagesGroup()
{
    auto *group = new QGroupBox(tr("Images/Skin Editor Settings"));
    QGridLayout *grid = groupGrid(group, true);

    // The order matters because the position, counted from 1, is what gets stored. Inserting a
    // name in the middle would give stored choices another meaning; a new one belongs at the end.
    // QT_TR_NOOP only marks the texts for translation, and tr() looks them up when the box is
    // filled.
    static const char *const filters[] = {
        QT_TR_NOOP("Box"),       QT_TR_NOOP("Triangle"), QT_TR_NOOP("Hermite"),         QT_TR_NOOP("Hanning"),
        QT_TR_NOOP("Hamming"),   QT_TR_NOOP("Blackman"), QT_TR_NOOP("Gaussian Blurry"), QT_TR_NOOP("Gaussian Sharp"),
        QT_TR_NOOP("Quadardic"), QT_TR_NOOP("Cubic"),    QT_TR_NOOP("Catmull-Rom"),     QT_TR_NOOP("Mitchell"),
        QT_TR_NOOP("Lanczos2"),  QT_TR_NOOP("Lanczos3"), QT_TR_NOOP("Blackman/Bessel"), QT_TR_NOOP("Blackman/sinc"),
    };
    m_filter = new QComboBox;
    // The data is i + 1, so "Box" at index 0 is stored as 1 and "Mitchell" at index 11 as 12, the
    // value loadSettings uses as default.
    for (int i = 0; i < int(std::size(filters)); ++i)
        m_filter->addItem(tr(filters[i]), i + 1);
    grid->addWidget(new QLabel(tr("Interpolation Filter:")), 0, 0);
    grid->addWidget(m_filter, 0, 1);

    m_rememberPanels = new QCheckBox(tr("Remember open properties panels"));
    grid->addWidget(new QLabel(tr("Skin Editor:")), 1, 0);
    grid->addWidget(m_rememberPanels, 1, 1);

    m_previewTable = new QTableWidget(0, 2);
    m_previewTable->setHorizontalHeaderLabels({tr("Description"), tr("Size")});
    m_previewTable->setColumnWidth(0, 150);
    m_previewTable->horizontalHeader()->setStretchLastSection(true);
    m_previewTable->verticalHeader()->hide();
    // The signal hands over the table row, which editPreviewSize uses directly as an index into
    // m_previewSizes. Sorting the table on its own would break that link.
    connect(m_previewTable, &QTableWidget::cellDoubleClicked, this, &DialogObjectSettings::editPreviewSize);
    connect(m_previewTable, &QTableWidget::itemSelectionChanged, this,
            &DialogObjectSettings::previewSizesSelectionChanged);

    m_addPreview = new QPushButton;
    m_addPreview->setIcon(QIcon(QStringLiteral(":/images/actions/add.png")));
    m_addPreview->setToolTip(tr("Add Preview Size"));
    connect(m_addPreview, &QPushButton::pressed, this, &DialogObjectSettings::addPreviewSize);
    m_deletePreview = new QPushButton;
    m_deletePreview->setIcon(QIcon(QStringLiteral(":/images/actions/remove.png")));
    m_deletePreview->setToolTip(tr("Delete Preview Size(s)"));
    // Nothing is selected at first; previewSizesSelectionChanged enables the button later.
    m_deletePreview->setEnabled(false);
    connect(m_deletePreview, &QPushButton::pressed, this, &DialogObjectSettings::deletePreviewSizes);

    auto *previewRow = new QWidget;
    auto *previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_previewTable);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_addPreview);
    buttonRow->addWidget(m_deletePreview);
    buttonRow->addStretch(1);
    previewLayout->addLayout(buttonRow);
    // The alignment can be set only after addLayout, since the layout looks up the button row
    // among its own items.
    previewLayout->setAlignment(buttonRow, Qt::AlignTop);
    grid->addWidget(new QLabel(tr("Live Preview Sizes:")), 2, 0, Qt::AlignTop);
    grid->addWidget(previewRow, 2, 1);
    finishGrid(grid);
    return group;
}

QWidget *DialogObjectSettings::createWebServerGroup()
{
    auto *group = new QGroupBox(tr("Integrated Web Server Settings"));
    QGridLayout *grid = groupGrid(group, true);
    m_webServerEnabled = new QCheckBox(tr("Use integrated web server"));
    m_localOnly = new QCheckBox(tr("Only local host"));
    m_localOnly->setToolTip(tr("If selected, the web server listens only to the localhost address."));
    m_startOnLoad = new QCheckBox(tr("Open server on startup"));
    m_port = portSpinBox();
    m_port->setToolTip(tr("The port of the first output or package the web server shows (0: one the system chooses)"));
    m_ssl = new QCheckBox(tr("Enabled"));
    m_sslPort = portSpinBox();
    // Disabled to match an unticked box: loading an SSL setting that is off emits no toggled
    // signal, so the connection below wouldn't set this state.
    m_sslPort->setEnabled(false);
    connect(m_ssl, &QCheckBox::toggled, m_sslPort, &QWidget::setEnabled);

    // The list index is the grid row, so reordering the entries reorders the page.
    const QList<QPair<QString, QWidget *>> rows = {
        {tr("Open HTML Output:"), m_webServerEnabled},
        {tr("Network Access:"), m_localOnly},
        {tr("Application Launch:"), m_startOnLoad},
        {tr("Port:"), rowWithStretch({m_port})},
        {tr("HTTPS Server:"), m_ssl},
        {tr("SSL Port:"), rowWithStretch({m_sslPort})},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows.at(i).first), i, 0);
        grid->addWidget(rows.at(i).second, i, 1);
    }
    finishGrid(grid);
    return group;
}

// Fills the widgets from the stored values, with a default where a key is absent. Nothing is
// written here; the defaults reach the settings only when the user presses OK.
void DialogObjectSettings::loadSettings()
{
    QSettings settings;
    // Selects the entry whose data equals the stored value, or the first one if there is none. A
    // stored filter of 99, for example, ends up as "Box". The callers convert with toString() or
    // toInt() so that the value has the type of the item data.
    auto selectData = [](QComboBox *box, const QVariant &value) {
        const int index = box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(index >= 0 ? index : 0);
    };
    selectData(m_language, settings.value(generalKey(QStringLiteral("language")), QString()).toString());

    // Two flags hold three choices. The system flag is tested first and wins over the dark flag;
    // light means both are false. With nothing stored, system defaults to false and dark to true,
    // so Dark is chosen.
    if (settings.value(generalKey(QStringLiteral("systemtheme")), false).toBool())
        m_system->setChecked(true);
    else if (settings.value(generalKey(QStringLiteral("darktheme")), true).toBool())
        m_dark->setChecked(true);
    else
        m_light->setChecked(true);

    // Ties each tick box to its key and default. saveAndClose doesn't use this table, so a new box
    // needs a line in both places.
    const struct
    {
        QCheckBox *box;
        QString key;
        bool defaultValue;
    } checks[] = {
        {m_welcome, generalKey(QStringLiteral("welcomescreen")), true},
        {m_confirmOverwrite, QStringLiteral("output/confirmoverwrite"), true},
        {m_openAfterCreate, QStringLiteral("output/openaftercreate"), true},
        {m_compressTiff, generalKey(QStringLiteral("compresstiff")), false},
        {m_checkUpdates, QStringLiteral("versioncheck/enabled"), false},
        {m_checkBeta, QStringLiteral("versioncheck/enabledbeta"), false},
        {m_captureDebugLog, QStringLiteral("capture/showdebuglog"), false},
        {m_autoFolder, QStringLiteral("capture/autofolder"), false},
        {m_webServerEnabled, QStringLiteral("webserver/enabled"), true},
        {m_localOnly, QStringLiteral("webserver/localonly"), true},
        {m_startOnLoad, QStringLiteral("webserver/startonload"), false},
        {m_ssl, QStringLiteral("webserver/enablessl"), false},
        {m_rememberPanels, QStringLiteral("skineditor/rememberpropertiesopen"), false},
    };
    // Restoring the update and SSL boxes also enables the controls that depend on them, because
    // those connections already exist.
    for (const auto &check : checks)
        check.box->setChecked(settings.value(check.key, check.defaultValue).toBool());

    // Shows the path with the platform's separators; saveAndClose turns them back before it
    // compares.
    for (const FolderRow &folder : std::as_const(m_folders))
        folder.edit->setText(QDir::toNativeSeparators(folder.current));

    m_outputFolder->setText(
        settings.value(generalKey(QStringLiteral("outputfolder")), QStringLiteral("output")).toString());
    m_outputSuffix->setText(
        settings.value(generalKey(QStringLiteral("outputsuffix")), QStringLiteral("_out")).toString());
    // A value that isn't a number becomes 0 and shows as "Auto", and the spin box limits one
    // beyond its range, so 70000 would show as 65535.
    m_port->setValue(settings.value(QStringLiteral("webserver/port"), 0).toInt());
    m_sslPort->setValue(settings.value(QStringLiteral("webserver/portssl"), 0).toInt());
    selectData(m_filter, settings.value(QStringLiteral("image/filter"), 12).toInt());
    loadPreviewSizes();
}

// Writes the widgets back and closes the dialog. Language and theme are compared with the stored
// values first, so the restart messages appear only for a real change; the other plain values are
// written every time, even if untouched.
void DialogObjectSettings::saveAndClose()
{
    QSettings settings;
    const QString language = m_language->currentData().toString();
    if (language != settings.value(generalKey(QStringLiteral("language")), QString()).toString()) {
        settings.setValue(generalKey(QStringLiteral("language")), language);
        QMessageBox::information(this, QStringLiteral("Rotavista"),
                                 tr("You need to restart the application to enable the selected language."),
                                 QMessageBox::Ok);
    }
    // Choosing System stores dark as false and system as true. Both flags are written together,
    // since one alone could leave a pair that loads as another theme.
    const bool dark = m_dark->isChecked();
    const bool system = m_system->isChecked();
    if (dark != settings.value(generalKey(QStringLiteral("darktheme")), true).toBool()
        || system != settings.value(generalKey(QStringLiteral("systemtheme")), false).toBool()) {
        settings.setValue(generalKey(QStringLiteral("darktheme")), dark);
        settings.setValue(generalKey(QStringLiteral("systemtheme")), system);
        QMessageBox::information(this, QStringLiteral("Rotavista"),
                                 tr("You need to restart the application to enable the selected theme."),
                                 QMessageBox::Ok);
    }

    settings.setValue(generalKey(QStringLiteral("welcomescreen")), m_welcome->isChecked());
    settings.setValue(QStringLiteral("output/confirmoverwrite"), m_confirmOverwrite->isChecked());
    settings.setValue(QStringLiteral("output/openaftercreate"), m_openAfterCreate->isChecked());
    settings.setValue(generalKey(QStringLiteral("compresstiff")), m_compressTiff->isChecked());
    settings.setValue(QStringLiteral("versioncheck/enabled"), m_checkUpdates->isChecked());
    settings.setValue(QStringLiteral("versioncheck/enabledbeta"), m_checkBeta->isChecked());
    settings.setValue(QStringLiteral("capture/showdebuglog"), m_captureDebugLog->isChecked());
    settings.setValue(QStringLiteral("capture/autofolder"), m_autoFolder->isChecked());
    settings.setValue(QStringLiteral("webserver/enabled"), m_webServerEnabled->isChecked());
    settings.setValue(QStringLiteral("webserver/localonly"), m_localOnly->isChecked());
    settings.setValue(QStringLiteral("webserver/startonload"), m_startOnLoad->isChecked());
    settings.setValue(QStringLiteral("webserver/port"), m_port->value());
    settings.setValue(QStringLiteral("webserver/enablessl"), m_ssl->isChecked());
    settings.setValue(QStringLiteral("webserver/portssl"), m_sslPort->value());
    settings.setValue(QStringLiteral("image/filter"), m_filter->currentData().toInt());
    settings.setValue(QStringLiteral("skineditor/rememberpropertiesopen"), m_rememberPanels->isChecked());
    settings.setValue(generalKey(QStringLiteral("outputfolder")), m_outputFolder->text());
    settings.setValue(generalKey(QStringLiteral("outputsuffix")), m_outputSuffix->text());

    // A folder the user never touched keeps following its consumer's default.
    for (const FolderRow &folder : std::as_const(m_folders)) {
        // Brings the text back to forward slashes, the form current is in. On Windows "C:/skins"
        // is shown as "C:\skins" and converted back to "C:/skins", so an untouched row compares
        // equal and isn't written.
        const QString text = QDir::fromNativeSeparators(folder.edit->text());
        if (text != folder.current)
            settings.setValue(folder.key, text);
    }
    // Has to come before the sync below. It uses its own QSettings object, but objects for the
    // same settings share their data within the process, so that one sync covers its changes too.
    storePreviewSizes();
    // Said now, not when the program ends: the user pressed OK to keep these.
    settings.sync();
    // Runs after the sync, when the writing has been attempted. Its outcome doesn't hold the
    // dialog open: accept() follows either way.
    RotavistaApplication::checkSettingsWritten();
    accept();
}

// Removes the key with everything stored beneath it. This happens at once and doesn't wait for OK.
void DialogObjectSettings::resetWarnings()
{
    QSettings().remove(QStringLiteral("ignoremessage"));
}

// Ticking the beta box with Shift held opens a prompt for the feed URL; a plain click, or
// unticking, does nothing here. The keyboard is queried at this moment because the toggled signal
// carries no modifiers.
void DialogObjectSettings::slotCheckUpdatesBeta(bool v)
{
    if (!v || !(QApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
        return;
    const QString key = QStringLiteral("versioncheck/url_v%1").arg(4);
    QSettings settings;
    bool ok = false;
    const QString url = QInputDialog::getText(this, tr("Change AppCast Feed"), tr("URL:"), QLineEdit::Normal,
                                              settings.value(key).toString(), &ok);
    // Cancelling the prompt also returns an empty text. Without this check it would look like a
    // confirmed empty URL and remove the stored one.
    if (!ok)
        return;
    // Confirming an empty text removes the key instead of storing an empty URL.
    if (url.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, url);
}

// --- live preview sizes ---

void DialogObjectSettings::loadPreviewSizes()
{
    // Frees the earlier objects first, so loading again neither leaks nor doubles the list.
    qDeleteAll(m_previewSizes);
    m_previewSizes.clear();
    // Makes the dialog's own heap copies, so edits stay out of the settings until
    // storePreviewSizes runs.
    for (const PreviewSize &size : PreviewSize::stored())
        m_previewSizes.append(new PreviewSize(size));
    m_previewTable->setRowCount(int(m_previewSizes.size()));
    for (int row = 0; row < m_previewSizes.size(); ++row)
        fillPreviewSizeRow(row);
}

// Rebuilds both cells of a row from the list entry with the same index. The row has to exist in
// the table and in the list already.
void DialogObjectSettings::fillPreviewSizeRow(int row)
{
    const PreviewSize *size = m_previewSizes.at(row);
    for (int column = 0; column < 2; ++column) {
        auto *item = new QTableWidgetItem(column == 0 ? size->description : size->sizeText());
        // Leaves out the editable flag, so a double click opens the edit dialog instead of an
        // editor in the cell.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The table takes ownership of the item and deletes the one it replaces, so a row can be
        // refilled freely.
        m_previewTable->setItem(row, column, item);
    }
}

// Edits the size at the given row, or makes a new one when the row is outside the list. The column
// is there only to match the cellDoubleClicked signal.
void DialogObjectSettings::editPreviewSize(int row, int column)
{
    Q_UNUSED(column)
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Edit Size"));
    auto *description = new QLineEdit;
    auto spin = [] {
        auto *box = new QSpinBox;
        // Keeps sizes from 1 to 10000. A new size therefore starts at 1 x 1, because the range
        // lifts the spin box's initial 0.
        box->setRange(1, 10000);
        return box;
    };
    QSpinBox *width = spin();
    QSpinBox *height = spin();
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Description:")), 0, 0);
    grid->addWidget(description, 0, 1);
    grid->addWidget(new QLabel(tr("Width:")), 1, 0);
    grid->addWidget(width, 1, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Heigth:")), 2, 0);
    grid->addWidget(height, 2, 1, Qt::AlignRight);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->addStretch(1);

    const bool existing = row >= 0 && row < m_previewSizes.size();
    if (existing) {
        description->setText(m_previewSizes.at(row)->description);
        width->setValue(m_previewSizes.at(row)->width);
        height->setValue(m_previewSizes.at(row)->height);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A new object is made only after the user has accepted, so cancelling leaves no object and no
    // empty row behind.
    PreviewSize *size = existing ? m_previewSizes.at(row) : new PreviewSize;
    size->description = description->text();
    size->width = width->value();
    size->height = height->value();
    // The list and the table grow together before the row is filled, since fillPreviewSizeRow
    // reads one and writes the other. With three sizes present, the new one gets row 3 and the row
    // count becomes 4.
    if (!existing) {
        m_previewSizes.append(size);
        row = int(m_previewSizes.size()) - 1;
        m_previewTable->setRowCount(int(m_previewSizes.size()));
    }
    fillPreviewSizeRow(row);
}

void DialogObjectSettings::addPreviewSize()
{
    // -1 is never a valid index, so editPreviewSize takes its path for a new size.
    editPreviewSize(-1, -1);
}

// Deletes the sizes of the selected rows after asking, then fills the table again from the list.
// One selected cell is enough to count its whole row. The stored list changes only on OK.
void DialogObjectSettings::deletePreviewSizes()
{
    if (QMessageBox::warning(this, tr("Warning"), tr("Do you really want to delete the selected preview size(s)?"),
                             QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    QList<int> rows;
    const QList<QTableWidgetSelectionRange> ranges = m_previewTable->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            // Two cells of one row can arrive as separate ranges; taking that row twice would
            // delete a neighbour as well.
            if (!rows.contains(row))
                rows.append(row);
        }
    }
    // Removes from the highest row down so that the remaining indices stay valid. With A, B, C, D
    // and rows 1 and 3, D goes first and then B, leaving A and C; going upwards, D would have
    // moved to index 2 by the time row 3 came up.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it < m_previewSizes.size())
            delete m_previewSizes.takeAt(*it);
    }
    m_previewTable->clearContents();
    m_previewTable->setRowCount(int(m_previewSizes.size()));
    for (int row = 0; row < m_previewSizes.size(); ++row)
        fillPreviewSizeRow(row);
}

void DialogObjectSettings::previewSizesSelectionChanged()
{
    m_deletePreview->setEnabled(!m_previewTable->selectedItems().isEmpty());
}

// Rewrites the whole array from the list, in table order. An empty list is written as an array of
// size 0.
void DialogObjectSettings::storePreviewSizes()
{
    QSettings settings;
    // Entries beyond the new count must not outlive a shorter list.
    settings.remove(previewSizesKey);
    settings.beginWriteArray(previewSizesKey, int(m_previewSizes.size()));
    for (int i = 0; i < m_previewSizes.size(); ++i) {
        // Indices count from 0 here, while QSettings numbers the stored groups from 1, so the
        // first size lands under "skineditor/skinpreviewsizes/1".
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("description"), m_previewSizes.at(i)->description);
        settings.setValue(QStringLiteral("width"), m_previewSizes.at(i)->width);
        settings.setValue(QStringLiteral("height"), m_previewSizes.at(i)->height);
    }
    settings.endArray();
}
