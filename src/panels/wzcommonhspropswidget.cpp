/*
 * Builds the editors that hotspots have in common inside a grid supplied by the caller, and keeps
 * them in step with the current element. updateValues copies the element into the editors and
 * shows the rows that suit a point or a polygon; layoutLinkFields and videoSourceChanged then pick
 * the editor for the link target. Nothing is written to the element here: slotPropertyEdited drops
 * refills and unchanged fields and otherwise emits signalPropertyEdited. The custom image rows
 * exist only after addCustomImageFields has run, so updateValues and the size code test their
 * pointers first.
 */
#include "panels/wzcommonhspropswidget.h"

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/panellayout.h"
#include "project/wzobjectelement.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skin/video/wzdatafromvideo.h"
#include "skin/video/wzvideofile.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QToolButton>

namespace {

// The Source list's entries in list order: link sub-type and its index in the skin's video
// type labels.
struct VideoSource
{
    int subType;
    int labelId;
};
// The sub-types are not in numeric order: the third entry is 4, the YouTube source, and the fourth
// is 3, the Vimeo source. Code must therefore read the sub-type from the item data and not from
// the list position.
constexpr VideoSource videoSources[] = {{1, 0}, {2, 1}, {4, 2}, {3, 3}};

QHBoxLayout *editorBox()
{
    auto *box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

// A null element counts as not being a point.
bool isPoint(const WzObjectElementHotspotSPtr &element)
{
    return element && element->elementType() == 1;
}

// The members below call this without a qualifier. A member of the class with the same name would
// hide it and break those calls.
void setVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *widget : widgets)
        widget->setVisible(visible);
}

} // namespace

// The row counter belongs to the caller and is moved on past each row added here, so that further
// rows can follow in the same grid. The grid is also kept in m_layout for addCustomImageFields.
WzCommonHsPropsWidget::WzCommonHsPropsWidget(const WzObjectProjectSPtr &project, QGridLayout *layout, int *row,
                                             HotspotPropertiesWidget *panel)
    : m_panel(panel)
    , m_project(project)
    , m_layout(layout)
{
    auto label = [this](const char *text) { return new QLabel(tr(text), m_panel); };

    // ID
    idLabel = label("ID:");
    idEdit = new QLineEdit(m_panel);
    idEdit->setMaximumWidth(200);
    idEdit->setToolTip(placeholderToolTip(26));
    QHBoxLayout *box = editorBox();
    box->addWidget(idEdit);
    box->addStretch();
    layout->addWidget(idLabel, *row, 0);
    // The label is added with the unchanged row number and only the second call advances it;
    // swapping the two would put the label one row too low.
    layout->addLayout(box, (*row)++, 1);

    // Type and video source
    typeLabel = label("Type:");
    typeList = new QComboBox(m_panel);
    typeList->setEditable(false);
    typeList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sourceLabel = new QLabel(QStringLiteral("Source:"), m_panel);
    sourceList = new QComboBox(m_panel);
    sourceList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const VideoSource &source : videoSources)
        sourceList->addItem(skinVideoTypeLabels.value(source.labelId), source.subType);
    // Hidden until layoutLinkFields meets link type 4, the only type with a choice of source.
    sourceLabel->hide();
    sourceList->hide();
    box = editorBox();
    box->addWidget(typeList);
    box->addSpacing(10);
    box->addWidget(sourceLabel);
    box->addWidget(sourceList);
    box->addStretch();
    layout->addWidget(typeLabel, *row, 0);
    layout->addLayout(box, (*row)++, 1);

    // Skin-ID
    skinIdLabel = label("Skin-ID:");
    skinIdBox = new QComboBox(m_panel);
    skinIdBox->setEditable(true);
    skinIdBox->setMinimumWidth(125);
    skinIdBox->setMaximumWidth(250);
    skinIdBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    skinIdBox->setToolTip(placeholderToolTip(27));
    box = editorBox();
    box->addWidget(skinIdBox);
    box->addStretch();
    layout->addWidget(skinIdLabel, *row, 0);
    layout->addLayout(box, (*row)++, 1);

    // Title and description
    titleLabel = label("Title:");
    titleEdit = new WzMarkdownHtmlLineEdit(QStringLiteral("Title"), false, m_panel);
    titleEdit->setToolTip(placeholderToolTip(14));
    layout->addWidget(titleLabel, *row, 0);
    layout->addWidget(titleEdit, (*row)++, 1);
    descriptionLabel = label("Description:");
    descriptionEdit = new WzMarkdownHtmlLineEdit(QStringLiteral("Description"), true, m_panel);
    layout->addWidget(descriptionLabel, *row, 0, Qt::AlignTop);
    layout->addWidget(descriptionEdit, (*row)++, 1);

    // Link target: one of four editors shows, by link type and video source
    linkLabel = new QLabel(m_panel);
    // The next four editors all stand for the same field of the element, its url. Only the one
    // that suits the link type and video source is shown.
    urlBox = new QComboBox(m_panel);
    urlBox->setEditable(true);
    urlBox->setMinimumWidth(120);
    urlBox->hide();
    fileLabel = new WzFileLabelEdit(QString(), m_panel);
    fileLabel->openExisting = true;
    chooseForProject(fileLabel, m_project);
    fileLabel->hide();
    // The button comes with the file label but is laid out here as a widget of its own, so it has
    // to be shown and hidden separately.
    fileButton = fileLabel->openButton;
    fileButton->setText(QString());
    fileButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    fileButton->hide();
    videoIdEdit = new WzVideoIdEdit(m_panel);
    videoUrlEdit = new QLineEdit(m_panel);
    const QString urlTip = placeholderToolTip(16);
    // The list type is spelled out because the editors are of different classes and the compiler
    // could not deduce a common pointer type.
    for (QWidget *editor : std::initializer_list<QWidget *>{urlBox, fileLabel, videoIdEdit, videoUrlEdit})
        editor->setToolTip(urlTip);
    box = editorBox();
    box->addWidget(urlBox, 2);
    box->addWidget(fileLabel, 2);
    box->addWidget(fileButton);
    box->addWidget(videoIdEdit);
    box->addWidget(videoUrlEdit, 2);
    box->addStretch(1);
    layout->addWidget(linkLabel, *row, 0);
    layout->addLayout(box, (*row)++, 1);

    // Target window
    targetLabel = new QLabel(m_panel);
    targetBox = new QComboBox(m_panel);
    // Editable, so that other window names can be typed, or a start page when the link is a PDF
    // file.
    targetBox->setEditable(true);
    targetBox->addItems(
        {QStringLiteral("_blank"), QStringLiteral("_parent"), QStringLiteral("_self"), QStringLiteral("_top")});
    targetBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    targetBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    targetBox->setToolTip(placeholderToolTip(17));
    box = editorBox();
    box->addWidget(targetBox);
    box->addStretch(2);
    layout->addWidget(targetLabel, *row, 0);
    layout->addLayout(box, (*row)++, 1);

    // Colours of a polygon hotspot
    colorLabel = label("Color:");
    useDefaultColor = new QCheckBox(tr("Use Default"), m_panel);
    useDefaultColor->setChecked(true);
    backgroundLabel = label("Background:");
    backgroundButton = new WzColorButton;
    // Matches the ticked default box; defaultColorToggled enables the buttons once it is unticked.
    backgroundButton->setEnabled(false);
    borderLabel = label("Border:");
    borderButton = new WzColorButton;
    borderButton->setEnabled(false);
    // A row each, labels with the others': side by side they were wider than the dock.
    layout->addWidget(colorLabel, *row, 0);
    layout->addWidget(useDefaultColor, (*row)++, 1);
    for (const auto &[colorCaption, button] :
         {std::pair{backgroundLabel, backgroundButton}, {borderLabel, borderButton}}) {
        box = editorBox();
        box->addWidget(button);
        box->addStretch();
        layout->addWidget(colorCaption, *row, 0);
        layout->addLayout(box, (*row)++, 1);
    }

    connect(idEdit, &QLineEdit::editingFinished, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    // Qt calls slots in the order they were connected. The link fields are rearranged first, and
    // only then is the edit announced with the fields of the new type in place.
    connect(typeList, &QComboBox::currentIndexChanged, this, &WzCommonHsPropsWidget::slotLinkTypeChanged);
    connect(typeList, &QComboBox::currentIndexChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    // Index 0 is the video file, and choosing it keeps the contents of the fields; another entry
    // clears them, since a URL is of no use as a video ID.
    connect(sourceList, &QComboBox::currentIndexChanged, this, [this](int index) { videoSourceChanged(index != 0); });
    for (QComboBox *combo : {skinIdBox, urlBox, targetBox}) {
        // Typed text is reported by the line edit and a choice from the list by the box, so
        // senderUnchanged has to know both as senders.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &WzCommonHsPropsWidget::slotPropertyEdited);
        connect(combo, &QComboBox::currentIndexChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    }
    connect(titleEdit, &WzMarkdownHtmlLineEdit::editingFinished, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    // Reported at each change and not only on leaving the field, so refills may arrive while the
    // user is still typing.
    connect(descriptionEdit, &WzMarkdownHtmlLineEdit::textChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(fileLabel, &WzFileLabelEdit::editingFinished, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(fileLabel, &WzFileLabelEdit::fileDropped, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(videoIdEdit, &WzVideoIdEdit::editingFinished, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(videoUrlEdit, &QLineEdit::editingFinished, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    // Connected before the edit slot, so the colour buttons already have their new state when the
    // edit goes out.
    connect(useDefaultColor, &QCheckBox::stateChanged, this, &WzCommonHsPropsWidget::defaultColorToggled);
    connect(useDefaultColor, &QCheckBox::stateChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(backgroundButton, &WzColorButton::signalColorChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(borderButton, &WzColorButton::signalColorChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
}

WzCommonHsPropsWidget::~WzCommonHsPropsWidget()
{
    // The lookup object is created without a parent, so it has to be deleted here. If no title was
    // ever requested, the pointer is null and delete does nothing.
    delete m_videoLookup;
}

// Adds the picture and size rows at the caller's row counter. Without a project it adds nothing
// and leaves the counter as it was.
void WzCommonHsPropsWidget::addCustomImageFields(int *row)
{
    if (!m_project)
        return;
    customImageLabel = new QLabel(tr("Custom Image:"), m_panel);
    customImageEdit = new WzFileLabelEdit(QString(), m_panel);
    customImageEdit->openExisting = true;
    chooseForProject(customImageEdit, m_project);
    customImageEdit->dialogCaption = tr("Image File");
    QStringList patterns;
    // Builds a dialog filter such as *.png *.svg. The svg suffix is added by hand because such
    // files are read by a separate branch in customImageSize.
    for (const QString &suffix : skinImageSuffixes() + QStringList{QStringLiteral("svg")})
        patterns << QStringLiteral("*.") + suffix;
    customImageEdit->fileFilter = tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
    customImageEdit->setToolTip(placeholderToolTip(25));
    customImageButton = customImageEdit->openButton;
    customImageButton->setText(QString());
    customImageButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    QHBoxLayout *box = editorBox();
    box->addWidget(customImageEdit);
    box->addWidget(customImageButton);
    box->addStretch();
    m_layout->addWidget(customImageLabel, *row, 0);
    m_layout->addLayout(box, (*row)++, 1);
    customImageRefusal = new QLabel(m_panel);
    customImageRefusal->setWordWrap(true);
    // Plain text makes the label show its message literally, even if it contains something that
    // looks like markup.
    customImageRefusal->setTextFormat(Qt::PlainText);
    customImageRefusal->hide();
    m_layout->addWidget(customImageRefusal, (*row)++, 1);

    widthLabel = new QLabel(tr("Width:"), m_panel);
    widthBox = new QSpinBox(m_panel);
    heightLabel = new QLabel(tr("Height:"), m_panel);
    heightBox = new QSpinBox(m_panel);
    for (QSpinBox *spin : {widthBox, heightBox})
        spin->setRange(0, 10000);
    resetButton = new QToolButton(m_panel);
    resetButton->setText(tr("Reset"));
    box = editorBox();
    box->addWidget(widthLabel);
    box->addWidget(widthBox);
    box->addWidget(heightLabel);
    box->addWidget(heightBox);
    box->addWidget(resetButton);
    box->addStretch();
    m_layout->addLayout(box, (*row)++, 1);

    // Goes to takeImageSize and not straight to slotPropertyEdited, so that the size of the new
    // picture is in the fields before the edit is announced.
    connect(customImageEdit, &WzFileLabelEdit::editingFinished, this, &WzCommonHsPropsWidget::takeImageSize);
    connect(customImageEdit, &WzFileLabelEdit::fileDropped, this, &WzCommonHsPropsWidget::takeImageSize);
    connect(widthBox, &QSpinBox::valueChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(heightBox, &QSpinBox::valueChanged, this, &WzCommonHsPropsWidget::slotPropertyEdited);
    connect(resetButton, &QToolButton::clicked, this, &WzCommonHsPropsWidget::takeImageSize);
}

QString WzCommonHsPropsWidget::linkTypeSkinName(int linkType)
{
    return enumKeyword(WzConfigEnum::HotspotLinkTypePlayer, linkType);
}

// Goes from sub-type to label index and from there back to the key: sub-type 4 has label index 2,
// so the key whose value is 2 is returned. A sub-type missing from the table, such as 0, gets the
// general name of link type 4.
QString WzCommonHsPropsWidget::linkSubTypeSkinName(int linkSubType)
{
    for (const VideoSource &source : videoSources) {
        if (source.subType == linkSubType)
            return skinVideoHotspotTypeKeys.key(source.labelId);
    }
    return linkTypeSkinName(4);
}

void WzCommonHsPropsWidget::setCustomImageSizeVisible(bool visible)
{
    if (!widthBox)
        return;
    setVisible({widthLabel, widthBox, heightLabel, heightBox, resetButton}, visible);
}

// Returns without touching the editors when there is no project or element. The flag stays set
// until the last line, so whatever the setters emit in between is not passed on as an edit.
void WzCommonHsPropsWidget::updateValues()
{
    if (!m_project || !m_element)
        return;
    m_updating = true;
    const bool point = isPoint(m_element);
    // At most one of the two casts gives a pointer; the other is null, and the branches below test
    // for that.
    auto *pointHotspot = qobject_cast<WzObjectElementPointHotspot *>(m_element.data());
    auto *polyHotspot = qobject_cast<WzObjectElementPolyHotspot *>(m_element.data());

    idEdit->setText(m_element->id);
    titleEdit->setText(m_element->title);
    // Only on a real change, so that a refill while typing leaves the cursor alone.
    if (descriptionEdit->text() != m_element->description)
        descriptionEdit->setText(m_element->description);

    // clear and addItem change the current index, and each change would rearrange the link fields
    // for a passing value. With the signals blocked, layoutLinkFields is called once by hand
    // further down.
    typeList->blockSignals(true);
    typeList->clear();
    typeList->addItem(enumLabel(WzConfigEnum::HotspotLinkType, 1), 1);
    // A polygon can only have link type 1. A point gets four more, listed in the order of this
    // loop, with the type number as item data.
    if (point) {
        for (int type : {2, 4, 3, 5})
            typeList->addItem(enumLabel(WzConfigEnum::HotspotLinkType, type), type);
    }

    if (pointHotspot && customImageEdit) {
        if (const WzObjectProjectSPtr p = m_project.toStrongRef())
            customImageEdit->baseFolder = p->basePath(true);
        customImageEdit->setFile(pointHotspot->customImage);
        widthBox->setValue(pointHotspot->width);
        heightBox->setValue(pointHotspot->height);
        // Width and height mean nothing without a picture, so they show only when one is named.
        setCustomImageSizeVisible(!labelTextOrEmpty(customImageEdit).isEmpty());
        showCustomImageRefusal();
    }

    typeList->setCurrentIndex(typeList->findData(m_element->linkType));
    // The source list is not blocked, so a change here runs videoSourceChanged, which may empty
    // the link editors. layoutLinkFields must come afterwards to fill them from the element again.
    sourceList->setCurrentIndex(sourceList->findData(m_element->linkSubType));
    layoutLinkFields(m_element->linkType);
    skinIdBox->lineEdit()->setText(m_element->skinId);
    typeList->blockSignals(false);
    targetBox->setEditText(m_element->target);

    if (polyHotspot) {
        useDefaultColor->setChecked(polyHotspot->useDefaultColor);
        backgroundButton->setColor(polyHotspot->backgroundColor, false);
        borderButton->setColor(polyHotspot->borderColor, false);
        // Called directly because setChecked emits no signal when the box already has that state,
        // and the buttons would then keep the state of the previous element.
        defaultColorToggled();
        setCustomImageSizeVisible(false);
    }

    setVisible({skinIdLabel, skinIdBox}, point);
    setVisible({colorLabel, useDefaultColor, backgroundLabel, backgroundButton, borderLabel, borderButton}, !point);
    if (customImageEdit) {
        setVisible({customImageLabel, customImageEdit, customImageButton}, point);
        // The message may be left over from a point shown before, and for a polygon nothing else
        // would hide it.
        if (!point)
            customImageRefusal->hide();
    }
    m_updating = false;
}

void WzCommonHsPropsWidget::slotLinkTypeChanged(int index)
{
    // Without a current entry the item data is empty and converts to 0, which shows the disabled
    // URL box.
    layoutLinkFields(typeList->itemData(index).toInt());
}

// Shared by refills and by the user's choice of a type. It takes the link target from the element
// and not from the editors, so typed text that was not stored is lost. Types 1 and 3 use the URL
// box, 2 and 5 the file field, and 4 leaves the choice to the video source; an unknown type keeps
// the editors as they are.
void WzCommonHsPropsWidget::layoutLinkFields(int linkType)
{
    const QString linkTarget = m_element ? m_element->url : QString();
    skinIdBox->lineEdit()->setPlaceholderText(linkTypeSkinName(linkType));
    auto showFileLabel = [this, &linkTarget](const QString &caption, const QString &filter) {
        urlBox->hide();
        fileLabel->show();
        fileLabel->setFile(linkTarget);
        fileButton->show();
        fileLabel->dialogCaption = caption;
        fileLabel->fileFilter = filter;
    };
    switch (linkType) {
    case 0:
        urlBox->show();
        urlBox->setEditText(QString());
        urlBox->setEnabled(false);
        setVisible({fileLabel, fileButton, videoIdEdit, videoUrlEdit}, false);
        break;
    case 1:
    case 3:
        linkLabel->setText(tr("Link Target URL:"));
        targetLabel->setText(tr("Target:"));
        urlBox->show();
        urlBox->setEnabled(true);
        urlBox->setEditText(linkTarget);
        setVisible({fileLabel, fileButton, videoIdEdit, videoUrlEdit}, false);
        break;
    case 2:
        linkLabel->setText(tr("Image File:"));
        targetLabel->setText(tr("Target:"));
        showFileLabel(tr("Image File"), tr("Image Files (*.jpg *.jpeg *.png)"));
        setVisible({videoIdEdit, videoUrlEdit}, false);
        break;
    case 5:
        linkLabel->setText(tr("PDF File:"));
        targetLabel->setText(tr("Target / Start Page:"));
        showFileLabel(tr("PDF File"), tr("PDF Files (*.pdf)"));
        setVisible({videoIdEdit, videoUrlEdit}, false);
        break;
    case 4:
        targetLabel->setText(tr("Target:"));
        // Shows the file field for now; videoSourceChanged hides it again if the source is a URL
        // or a video ID.
        showFileLabel(tr("Video File"), videoFileFilter());
        // Sub-type 0 means that no source was chosen yet, so the video file becomes the source.
        // The direct call is needed because setCurrentIndex is silent if that entry is already
        // current, and it clears the fields so that the old target is not taken for a video.
        if (m_element && m_element->linkSubType == 0) {
            sourceList->setCurrentIndex(sourceList->findData(1));
            videoSourceChanged(true);
        } else {
            videoSourceChanged(false);
        }
        // Picking the source may have stored an edit already: show the element as it is now.
        videoIdEdit->setVideoId(m_element ? m_element->url : QString());
        videoUrlEdit->setText(m_element ? m_element->url : QString());
        break;
    default:
        break;
    }
    setVisible({sourceLabel, sourceList}, linkType == 4);
}

// Shows the editor for the chosen source and ends by announcing an edit. During a refill
// m_updating swallows that announcement; after a user's choice it goes out, since senderUnchanged
// does not compare the source list with the element.
void WzCommonHsPropsWidget::videoSourceChanged(bool clearFields)
{
    const int source = sourceList->currentData().toInt();
    skinIdBox->lineEdit()->setPlaceholderText(linkSubTypeSkinName(source));
    if (clearFields) {
        fileLabel->clear();
        videoIdEdit->setVideoId(QString());
        videoUrlEdit->clear();
    }
    switch (source) {
    case 1:
        linkLabel->setText(tr("Video File:"));
        setVisible({fileLabel, fileButton}, true);
        setVisible({videoUrlEdit, videoIdEdit}, false);
        break;
    case 2:
        linkLabel->setText(tr("Video URL:"));
        setVisible({fileLabel, fileButton, videoIdEdit}, false);
        videoUrlEdit->show();
        break;
    case 3:
    case 4:
        // Both services share one ID field, and setVideoSource tells it which of them the ID
        // belongs to.
        linkLabel->setText(source == 3 ? tr("Vimeo ID:") : tr("YouTube ID:"));
        setVisible({fileLabel, fileButton, videoUrlEdit}, false);
        videoIdEdit->show();
        videoIdEdit->setVideoSource(source == 3 ? WzVideoIdEdit::Vimeo : WzVideoIdEdit::YouTube);
        break;
    default:
        break;
    }
    slotPropertyEdited();
}

// Tells whether the editor that sent the signal still agrees with the element, as happens when the
// user merely leaves a field. It relies on sender(), which is null outside a slot call; that case,
// like an editor not listed here, counts as changed so that no edit is lost.
bool WzCommonHsPropsWidget::senderUnchanged() const
{
    const QObject *from = sender();
    if (!from || !m_element)
        return false;
    if (from == idEdit)
        return idEdit->text() == m_element->id;
    if (from == skinIdBox || from == skinIdBox->lineEdit())
        return skinIdBox->lineEdit()->text() == m_element->skinId;
    if (from == titleEdit)
        return titleEdit->text() == m_element->title;
    if (from == descriptionEdit)
        return descriptionEdit->text() == m_element->description;
    // The four link editors below are all compared with url, because they are different views of
    // that one field.
    if (from == urlBox || from == urlBox->lineEdit())
        return urlBox->currentText() == m_element->url;
    if (from == fileLabel)
        return labelTextOrEmpty(fileLabel) == m_element->url;
    if (from == videoIdEdit)
        return videoIdEdit->videoId() == m_element->url;
    if (from == videoUrlEdit)
        return videoUrlEdit->text() == m_element->url;
    if (from == targetBox || from == targetBox->lineEdit())
        return targetBox->currentText() == m_element->target;
    return false;
}

// The common gate for the editors: a signal goes out only outside a refill and only if the sender
// differs from the element. It carries no data, so a receiver has to read the editors itself.
void WzCommonHsPropsWidget::slotPropertyEdited()
{
    if (m_updating || senderUnchanged())
        return;
    emit signalPropertyEdited();
}

void WzCommonHsPropsWidget::defaultColorToggled()
{
    // Only enables or disables the buttons; the colours they hold are kept for when the default is
    // switched off again.
    const bool custom = !useDefaultColor->isChecked();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{backgroundLabel, backgroundButton, borderLabel, borderButton})
        widget->setEnabled(custom);
}

// Gives the natural size of the named picture, or (-1, -1) when there is no project, no picture
// named or no such file. Callers check isValid() before they use it.
QSize WzCommonHsPropsWidget::customImageSize() const
{
    const QSize invalid(-1, -1);
    const WzObjectProjectSPtr p = m_project.toStrongRef();
    if (!p || !customImageEdit)
        return invalid;
    const QString shown = labelTextOrEmpty(customImageEdit);
    if (shown.isEmpty())
        return invalid;
    // The field may hold a name relative to the project, so it is expanded before the file is
    // looked up.
    const QString path = p->expandFilename(shown, true);
    const QFileInfo info(path);
    // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of it
    if (!info.isFile())
        return invalid;
    // Read as the export reads it: from the project's folder, or as the user chose.
    const WzFileGate gate = p->fileGate();
    // A vector picture has no pixel size, so its view box is used: one of 0 0 64 32 gives 64 by
    // 32.
    if (info.suffix() == QLatin1String("svg"))
        // Bounded: read within MaxSkinPictureBytes, without its outside references.
        return QSvgRenderer(readSvgWithoutExternalReferences(path, gate)).viewBox().size();
    WzSkinImage image;
    image.load(path, gate);
    return image.image().size();
}

// Asks for a reason why the picture cannot be used and shows it with a note on the default marker.
// Without a project or a named picture the reason is empty, which hides the label.
void WzCommonHsPropsWidget::showCustomImageRefusal()
{
    const WzObjectProjectSPtr p = m_project.toStrongRef();
    const QString shown = labelTextOrEmpty(customImageEdit);
    const QString refusal =
        p && !shown.isEmpty() ? hotspotPictureRefusal(*p, p->expandFilename(shown, true)) : QString();
    customImageRefusal->setText(
        refusal.isEmpty() ? QString() : refusal + QLatin1Char(' ') + tr("The default marker is drawn instead."));
    customImageRefusal->setVisible(!refusal.isEmpty());
}

void WzCommonHsPropsWidget::takeImageSize()
{
    showCustomImageRefusal();
    const QSize size = customImageSize();
    if (size.isValid() && widthBox) {
        // Blocked because each setter would announce its own edit. Going from 10 by 10 to 64 by 32
        // would first send 64 by 10; now both values are in place before the single call below.
        const QSignalBlocker blockWidth(widthBox);
        const QSignalBlocker blockHeight(heightBox);
        widthBox->setValue(size.width());
        heightBox->setValue(size.height());
    }
    // Called even when no size was found, because the picture's name may have changed all the
    // same.
    slotPropertyEdited();
}

void WzCommonHsPropsWidget::requestVideoTitle(const QString &id, bool youTube)
{
    // Created at the first request and used again for later ones, so the answer signal is
    // connected only once.
    if (!m_videoLookup) {
        m_videoLookup = new WzDataFromVideo;
        connect(m_videoLookup, &WzDataFromVideo::returnDataItem, this, &WzCommonHsPropsWidget::receiveTitleFromVideo);
    }
    // Counts the requests made; nothing in this class lowers it when an answer arrives.
    ++m_videoTitleRequests;
    if (youTube)
        m_videoLookup->requestYouTubeDataItem(id, VideoDataItem::Title);
    else
        m_videoLookup->requestVimeoDataItem(id, VideoDataItem::Title);
}

// Passes the ID on with the title, so that a receiver can tell which video an answer belongs to.
// The item kind is ignored because only titles are requested here.
void WzCommonHsPropsWidget::receiveTitleFromVideo(const QString &id, VideoDataItem, const QString &value)
{
    emit signalTitleFromVideo(id, value);
}
