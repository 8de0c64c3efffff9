/*
 * Builds the panel for capture settings: trigger, image source, folder handling and the pattern
 * for renamed files with its examples. The constructor makes and connects the fields, then
 * readSettings() fills them from QSettings. An edit runs the other way: slotPropertyEdited()
 * stores the form and emits the shared notifier's changed signal. The `filling` flag keeps the
 * first direction from setting off the second. The remaining slots show, hide, enable or untick
 * fields that depend on the source, the folder mode and the check boxes.
 */
#include "panels/capturepropertieswidget.h"

#include "config/rtvconfigobject.h"
#include "panels/capturesettingsnotifier.h"
#include "panels/patternpreview.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/fields/wzfilelineedit.h"
#include "widgets/wzdocumentationsite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Stored values are found again by these keys alone, so a changed key makes the panel fall back to
// its default for that field.
const QString keyTriggerMode = QStringLiteral("capture/triggermode");
const QString keyPreDelay = QStringLiteral("capture/pretriggerdelay");
const QString keyPostDelay = QStringLiteral("capture/posttriggerdelay");
// Holds the choice in the Image Source box; the Interleaved box below it has keyInterleave.
const QString keyDownloadMode = QStringLiteral("capture/downloadmode");
const QString keyWatchedFolder = QStringLiteral("capture/watchedfolder");
const QString keyFolderMode = QStringLiteral("capture/foldermode");
const QString keyShootToRam = QStringLiteral("capture/shoottoram");
const QString keyInterleave = QStringLiteral("capture/interleavedownload");
const QString keyRenameFiles = QStringLiteral("capture/renamefiles");
const QString keyRenamePattern = QStringLiteral("capture/renamepattern");

// A stored delay outside the range is clamped by the spin box: 1500 is shown as 1000.0 s.
QDoubleSpinBox *delaySpin(QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setRange(0, 1000);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" s"));
    return spin;
}

// Characters a choice keeps when its dock is narrow.
constexpr int narrowComboCharacters = 6;

// The group fits a dock of its first width: its labels wrap and its choices give up room.
void letShrink(QGroupBox *group)
{
    // Only direct children are found, so a label must have the group box itself as parent to wrap.
    for (QLabel *label : group->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        label->setWordWrap(true);
    for (QComboBox *combo : group->findChildren<QComboBox *>(Qt::FindDirectChildrenOnly)) {
        // The width hint now comes from the minimum length instead of the longest entry, so a long
        // translation does not widen the dock.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(narrowComboCharacters);
    }
}

} // namespace

// The examples' link and the check in linkActivated() both take their address from here; built in
// two ways, they could differ and the click would do nothing.
QString CapturePropertiesWidget::documentationLink()
{
    QUrl url = documentationSiteUrl();
    // The path is taken encoded and set strictly, so percent escapes already in the site's path
    // are kept as escapes and not encoded a second time.
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral("/docs/file-name-patterns"), QUrl::StrictMode);
    return url.toString();
}

CapturePropertiesWidget::CapturePropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : WzObjectWidget(controller, parent)
{
    auto *vbox = new QVBoxLayout(this);

    auto *triggerBox = new QGroupBox(tr("Trigger"), this);
    auto *trigger = new QGridLayout(triggerBox);
    trigger->setColumnStretch(1, 1);
    triggerMode = new QComboBox(triggerBox);
    // The position in this list is what gets stored, so moving an entry changes the meaning of
    // settings saved earlier.
    triggerMode->addItem(tr("USB/PTP"), 0);
    triggerMode->addItem(tr("Turntable"), 1);
    triggerMode->addItem(tr("Manual"), 2);
    preTriggerDelay = delaySpin(triggerBox);
    postTriggerDelay = delaySpin(triggerBox);
    trigger->addWidget(new QLabel(tr("Trigger:"), triggerBox), 0, 0);
    trigger->addWidget(triggerMode, 0, 1);
    trigger->addWidget(new QLabel(tr("Delay before Trigger:"), triggerBox), 1, 0);
    trigger->addWidget(preTriggerDelay, 1, 1);
    trigger->addWidget(new QLabel(tr("Delay after Trigger:"), triggerBox), 2, 0);
    trigger->addWidget(postTriggerDelay, 2, 1);
    vbox->addWidget(triggerBox);

    auto *sourceBox = new QGroupBox(tr("Image Source"), this);
    auto *source = new QGridLayout(sourceBox);
    imageSource = new QComboBox(sourceBox);
    // Data and position must stay equal here: the settings store the index, while updateSettings()
    // decides by the data.
    imageSource->addItem(tr("USB/PTP"), 0);
    imageSource->addItem(tr("Watched Folder"), 1);
    imageSource->addItem(tr("Manual"), 2);
    source->addWidget(new QLabel(tr("Image Source:"), sourceBox), 0, 0);
    source->addWidget(imageSource, 0, 1);
    folderLabel = new QLabel(tr("Watched Folder:"), sourceBox);
    watchedFolder = new WzFileLineEdit;
    watchedFolder->setParent(sourceBox);
    watchedFolder->selectFolder = true;
    watchedFolder->dialogCaption = tr("Watched Folder for input images");
    source->addWidget(folderLabel, 1, 0);
    // The field and its button share the fields' column, so the panel fits a narrow dock.
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(watchedFolder, 1);
    folderRow->addWidget(watchedFolder->openButton);
    source->addLayout(folderRow, 1, 1, 1, 2);
    modeLabel = new QLabel(tr("Mode:"), sourceBox);
    folderMode = new QComboBox(sourceBox);
    // The data is stored, but folderModeChanged() gets the index and takes 0 for Link, so Link has
    // to stay first.
    folderMode->addItem(tr("Link"), 0);
    folderMode->addItem(tr("Copy"), 1);
    folderMode->addItem(tr("Move"), 2);
    source->addWidget(modeLabel, 2, 0);
    source->addWidget(folderMode, 2, 1);
    storageLabel = new QLabel(tr("Storage:"), sourceBox);
    shootToRam = new QCheckBox(tr("Shoot to RAM"), sourceBox);
    source->addWidget(storageLabel, 3, 0);
    source->addWidget(shootToRam, 3, 1);
    downloadLabel = new QLabel(tr("Download:"), sourceBox);
    interleaved = new QCheckBox(tr("Interleaved"), sourceBox);
    source->addWidget(downloadLabel, 4, 0);
    source->addWidget(interleaved, 4, 1);
    renameLabel = new QLabel(tr("Rename Image Files:"), sourceBox);
    renameFiles = new QCheckBox(sourceBox);
    source->addWidget(renameLabel, 5, 0);
    source->addWidget(renameFiles, 5, 1);
    patternLabel = new QLabel(tr("Pattern:"), sourceBox);
    patternLabel->setEnabled(false);
    renamePattern = new QLineEdit(sourceBox);
    renamePattern->setEnabled(false);
    // Set before readSettings() runs, which uses the text found in the field as the fallback when
    // no pattern is stored.
    if (const WzObjectProjectSPtr p = project())
        renamePattern->setText(p->defaultFileNameExpression());
    source->addWidget(patternLabel, 6, 0);
    source->addWidget(renamePattern, 6, 1, 1, 2);
    exampleLabel = new QLabel(QStringLiteral("-"), sourceBox);
    exampleLabel->setEnabled(false);
    exampleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WzRichTextGuard::markOwnRichText(exampleLabel);
    // The help sentences wrap: the panel fits its dock without a horizontal scroll bar.
    exampleLabel->setWordWrap(true);
    exampleLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The examples take the whole width: their table and sentences wrap less.
    source->addWidget(exampleLabel, 7, 0, 1, 3);

    // Connected once every field exists and has its entries: a combo box changes its index when it
    // gets its first entry, and slotPropertyEdited() would then read fields not yet made.
    connect(triggerMode, &QComboBox::currentIndexChanged, this, &CapturePropertiesWidget::slotPropertyEdited);
    connect(imageSource, &QComboBox::currentIndexChanged, this, &CapturePropertiesWidget::slotPropertyEdited);
    // Slots run in the order they were connected, so the new source is stored first. If
    // updateSettings() then unticks renaming, that box's own signal stores the form again.
    connect(imageSource, &QComboBox::currentIndexChanged, this, &CapturePropertiesWidget::updateSettings);
    connect(folderMode, &QComboBox::currentIndexChanged, this, &CapturePropertiesWidget::folderModeChanged);
    connect(shootToRam, &QCheckBox::stateChanged, this, &CapturePropertiesWidget::shootToRamClicked);
    connect(renameFiles, &QCheckBox::stateChanged, this, &CapturePropertiesWidget::renameImagesClicked);
    connect(renamePattern, &QLineEdit::editingFinished, this, &CapturePropertiesWidget::updateSequenceLabel);
    connect(exampleLabel, &QLabel::linkActivated, this, &CapturePropertiesWidget::linkActivated);
    // Every field is stored as soon as it changes, not only with the next change of the
    // trigger or the image source.
    for (QDoubleSpinBox *spin : {preTriggerDelay, postTriggerDelay})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &CapturePropertiesWidget::slotPropertyEdited);
    // Comes with Enter or when the field loses focus, so a half-typed folder is not stored.
    connect(watchedFolder, &QLineEdit::editingFinished, this, &CapturePropertiesWidget::slotPropertyEdited);
    connect(watchedFolder, &WzFileLineEdit::fileDropped, this, &CapturePropertiesWidget::slotPropertyEdited);
    // Connected after folderModeChanged(), so a change to Link has already unticked renaming when
    // the form is stored.
    connect(folderMode, &QComboBox::currentIndexChanged, this, &CapturePropertiesWidget::slotPropertyEdited);
    for (QCheckBox *box : {shootToRam, interleaved, renameFiles})
        connect(box, &QCheckBox::toggled, this, &CapturePropertiesWidget::slotPropertyEdited);
    connect(renamePattern, &QLineEdit::editingFinished, this, &CapturePropertiesWidget::slotPropertyEdited);
    updateSequenceLabel();

    source->setColumnStretch(1, 1);
    // Works on the children present at the time, so it has to follow the creation of the groups'
    // labels and choices.
    letShrink(triggerBox);
    letShrink(sourceBox);
    vbox->addWidget(sourceBox);
    vbox->addStretch();
    readSettings();
    // The default pattern and the examples belong to the project's grid: a project opened in this
    // window, or a grid that changes, brings its own.
    if (const WzObjectProjectSPtr p = project()) {
        connect(p.data(), &WzObjectProject::objectProjectChanged, this, &CapturePropertiesWidget::refreshPattern);
        connect(p.data(), &WzObjectProject::dimensionsChanged, this, &CapturePropertiesWidget::refreshPattern);
    }
}

// A stored pattern wins over the project's default, which is used only while the key is absent.
// Without a project the field keeps its text.
void CapturePropertiesWidget::refreshPattern()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    const QSignalBlocker blocker(renamePattern);
    renamePattern->setText(QSettings().value(keyRenamePattern, p->defaultFileNameExpression()).toString());
    updateSequenceLabel();
}

void CapturePropertiesWidget::readSettings()
{
    // Each field set below may emit its change signal. Without the flag, restoring the trigger
    // mode would store the whole form while the delay still shows 0, and a stored delay of 2.5
    // would be lost before it is read.
    filling = true;
    const QSettings settings;
    triggerMode->setCurrentIndex(settings.value(keyTriggerMode, 0).toInt());
    preTriggerDelay->setValue(settings.value(keyPreDelay, 1.0).toDouble());
    postTriggerDelay->setValue(settings.value(keyPostDelay, 0.0).toDouble());
    imageSource->setCurrentIndex(settings.value(keyDownloadMode, 0).toInt());
    watchedFolder->setText(settings.value(keyWatchedFolder, QString()).toString());
    // An unknown stored mode gives -1 from findData(), which becomes 0, the Link entry.
    folderMode->setCurrentIndex(std::max(0, folderMode->findData(settings.value(keyFolderMode, 0).toInt())));
    shootToRam->setChecked(settings.value(keyShootToRam, false).toBool());
    interleaved->setChecked(settings.value(keyInterleave, false).toBool());
    // Restored after the folder mode and Shoot to RAM, whose slots change this box too; the stored
    // tick would otherwise be overwritten by theirs.
    renameFiles->setChecked(settings.value(keyRenameFiles, false).toBool());
    renamePattern->setText(settings.value(keyRenamePattern, renamePattern->text()).toString());
    // Called outright, because restoring index 0 in a box already at 0 emits nothing and the
    // visibility would stay unset.
    updateSettings();
    // The examples follow the stored pattern, not the default one shown while building.
    updateSequenceLabel();
    filling = false;
}

// Stores the whole form whichever field changed, so one action that changes two fields may store
// and notify more than once.
void CapturePropertiesWidget::slotPropertyEdited()
{
    if (filling)
        return;
    QSettings settings;
    settings.setValue(keyTriggerMode, triggerMode->currentIndex());
    settings.setValue(keyPreDelay, preTriggerDelay->value());
    settings.setValue(keyPostDelay, postTriggerDelay->value());
    settings.setValue(keyDownloadMode, imageSource->currentIndex());
    settings.setValue(keyWatchedFolder, watchedFolder->text());
    settings.setValue(keyFolderMode, folderMode->currentData().toInt());
    settings.setValue(keyShootToRam, shootToRam->isChecked());
    settings.setValue(keyInterleave, interleaved->isChecked());
    settings.setValue(keyRenameFiles, renameFiles->isChecked());
    // A pattern equal to the project's default is not stored: the key keeps its own.
    if (const WzObjectProjectSPtr p = project(); p && renamePattern->text() != p->defaultFileNameExpression())
        settings.setValue(keyRenamePattern, renamePattern->text());
    // Written out before the signal, so a listener that reads the settings anew finds the new
    // values.
    settings.sync();
    emit CaptureSettingsNotifier::instance()->changed();
}

void CapturePropertiesWidget::enablePatternFields()
{
    const bool on = renameFiles->isChecked();
    // The casts give the list one element type, which the loop cannot deduce from a mix of label
    // and line edit pointers.
    for (QWidget *w : {static_cast<QWidget *>(patternLabel), static_cast<QWidget *>(renamePattern),
                       static_cast<QWidget *>(exampleLabel)})
        w->setEnabled(on);
}

// Source 0 (USB/PTP) shows storage and download, 1 (Watched Folder) shows folder, mode and
// download, and 2 (Manual) hides all of these. The rename fields stay visible in each case.
void CapturePropertiesWidget::updateSettings()
{
    const int s = imageSource->currentData().toInt();
    for (QWidget *w : {static_cast<QWidget *>(folderLabel), static_cast<QWidget *>(watchedFolder),
                       static_cast<QWidget *>(watchedFolder->openButton), static_cast<QWidget *>(modeLabel),
                       static_cast<QWidget *>(folderMode)})
        w->setVisible(s == 1);
    if (s == 1) {
        // A change of source emits nothing from the folder mode box, so its rule for renaming is
        // applied here by hand.
        folderModeChanged(folderMode->currentIndex());
    } else {
        renameLabel->setEnabled(true);
        renameFiles->setEnabled(true);
        enablePatternFields();
    }
    storageLabel->setVisible(s == 0);
    shootToRam->setVisible(s == 0);
    downloadLabel->setVisible(s != 2);
    interleaved->setVisible(s != 2);
}

// Renaming is offered for Copy and Move only. Going to Link drops the tick, and going back to Copy
// does not bring it back.
void CapturePropertiesWidget::folderModeChanged(int mode)
{
    renameLabel->setEnabled(mode > 0);
    renameFiles->setEnabled(mode > 0);
    if (mode == 0)
        renameFiles->setChecked(false);
    // Needed even after the untick above: a box that was already unticked emits no signal to do
    // this.
    enablePatternFields();
}

// Ticking Shoot to RAM ticks renaming and locks it. Unticking releases the lock but leaves the
// rename tick as it is.
void CapturePropertiesWidget::shootToRamClicked(int state)
{
    if (state == Qt::Checked)
        renameFiles->setChecked(true);
    renameFiles->setEnabled(state != Qt::Checked);
    renameLabel->setEnabled(state != Qt::Checked);
}

void CapturePropertiesWidget::renameImagesClicked(int state)
{
    Q_UNUSED(state)
    enablePatternFields();
}

void CapturePropertiesWidget::updateSequenceLabel()
{
    const WzObjectProjectSPtr p = project();
    // Without a project the examples are made for a grid of one column, one row and one state.
    const int c = p ? p->columns() : 1;
    const int r = p ? p->rows() : 1;
    const int s = p ? p->states() : 1;
    QString html = patternPreviewTable(renamePattern->text(), c, r, s, p ? p->config() : nullptr);
    html += QStringLiteral("<br/>") + tr("You can also use user data fields like title or author (all lowercase).")
            + QStringLiteral("<br/><br/>") + tr("For a detailed description visit the ")
            + QStringLiteral("<a href=\"%1\">").arg(documentationLink()) + tr("documentation")
            + QStringLiteral("</a>.");
    exampleLabel->setText(html);
}

void CapturePropertiesWidget::linkActivated(const QString &link)
{
    // The label also shows text made from the pattern, so a link other than the documentation's is
    // ignored.
    if (link == documentationLink())
        openExternalLink(link);
}
