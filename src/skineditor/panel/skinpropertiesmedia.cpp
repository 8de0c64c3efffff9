// The sections of picture and document elements: Image (images and buttons), Hotspot
// Template, Lottie Animation, PDF Document and External Image, with the commands that
// choose, pick, remove and refresh their files.

#include "base/wzcappedread.h"
#include "base/wzchosenfiles.h"
#include "config/vocabulary/skinvocabulary.h"
#include "image/wzbuiltinpicture.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/lottiebounds.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/lottie/skinlottiepreview.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QWindow>

namespace {

using namespace SkinPropertyAccessors;
using namespace SkinPropertyLayout;
namespace W = SkinPropertyWidgets;
using Ids = SkinPropertyIds;

// Spacing in pixels of the empty grid row that sets the picture rows of the Image section apart
// from the output settings below them.
constexpr int MediaRowSpacer = 5;
// The three format constants are the positions of the entries in the format combo as well as their
// item data. The field is bound through W::comboIndex(), refreshImageRows() compares
// currentIndex() with FormatJpeg and hides the view row FormatOriginal, so the addItem() calls
// must keep the order 0, 1, 2.
constexpr int FormatPng = 0;
constexpr int FormatJpeg = 1;
constexpr int FormatOriginal = 2;
constexpr int MaxQuality = 100;
constexpr int QualityPageStep = 10;
constexpr int MaxDistortDistance = 10000;
constexpr int MaxLoop = 9999;
// Also serves as the single step of the speed field, so the arrows move it 0.1, 0.2, 0.3 and so
// on.
constexpr double MinSpeed = 0.1;
constexpr double MaxSpeed = 99.9;
constexpr int MaxStartPage = 999;
// These two are compared with what typeId() returns: TypeHotspot guards adding the custom image
// element, and TypeSvg decides how a graphic picked from the toolbox is read.
constexpr int TypeHotspot = 12;
constexpr int TypeSvg = 13;
constexpr int LottieHoverNone = 0;
constexpr int LogicExternalUrl = 13;
constexpr int LogicPdfFile = 15;
// What getGraphicFromCompToolbox() asks the host for. The number goes to pickGraphic() as it is,
// so it has to agree with what the host understands.
constexpr int PickBitmap = 0;
constexpr int PickSvg = 1;
constexpr int PickLottie = 2;
// The URL that marks an external element as the custom image of a hotspot. The Hotspot section
// looks for a direct child with exactly this URL and hides the "Add Custom Image Element" button
// once there is one.
const char *const customImageUrl = "_custom";

// Makes a button that has an icon and no text. Default and auto-default are turned off because a
// QPushButton in a dialog could otherwise be pressed by Enter while the user is typing in a field.
QPushButton *iconButton(const QString &icon, const QString &toolTip)
{
    auto *button = new QPushButton(WzBuiltIn::icon(icon), QString());
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setToolTip(toolTip);
    return button;
}

// Scales a picture into a square of ImageLabel::Height, keeping its proportions; smaller pictures
// are enlarged too. The square is measured in device pixels: at a ratio of 2 it is twice Height on
// each side, and setDevicePixelRatio(2) brings the result back to Height in the layout while it
// stays sharp. A null picture gives an empty pixmap.
QPixmap thumbnail(const QImage &image, const QWidget *widget)
{
    if (image.isNull())
        return {};
    const qreal ratio = widget->devicePixelRatioF();
    const int side = qRound(ImageLabel::Height * ratio);
    QPixmap pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The property id of each picture state, indexed by ImageState in the order normal, over, pressed.
// The id goes to the controller along with the carrier, so a wrong order here would store a
// picture under another state.
const SkinPropertyIds::PropertiesElements imageStateIds[] = {
    SkinPropertyIds::PropImageNormal, SkinPropertyIds::PropImageOver, SkinPropertyIds::PropImageActive};

// The members of one state of an SVG element.
struct SvgStateMembers
{
    SkinPropertyIds::PropertiesElements id;
    // The three pointers to members let the same code serve all states: an element is combined
    // with them as (*svg).*members.source, where the state has already chosen which source is
    // meant.
    QString SkinElementSvg::*source;
    QByteArray SkinElementSvg::*data;
    QImage SkinElementSvg::*image;
};

// Looks the members up by state. The state is used as an index without a check, so it must be 0, 1
// or 2, in the order normal, over, pressed.
SvgStateMembers svgStateMembers(int state)
{
    using S = SkinElementSvg;
    static const SvgStateMembers members[] = {
        {SkinPropertyIds::PropSvgNormal, &S::normalSourceFile, &S::normalData, &S::normalImage},
        {SkinPropertyIds::PropSvgOver, &S::overSourceFile, &S::overData, &S::overImage},
        {SkinPropertyIds::PropSvgActive, &S::activeSourceFile, &S::activeData, &S::activeImage},
    };
    return members[state];
}

// The picture of a file as a skin takes it (readRasterImage()), only what the gate lets through;
// null when it cannot be read or is larger than a skin's picture may be.
QImage loadImageFile(const QString &fileName, const WzFileGate &gate)
{
    return readRasterImage(fileName, gate);
}

// What a file the user picked in the panel is read through: it counts as chosen for the skin
// from now on, so that it may be refreshed and published from where it lies.
WzFileGate pickedFileGate(const SkinModel2SPtr &model, const QString &fileName)
{
    if (!model)
        return {};
    // The choice is recorded before the gate is asked for, so that the gate returned here already
    // takes the new file into account. commitImageState() later reads the same file through a gate
    // of its own and depends on this record.
    model->choices().remember(fileName);
    return model->fileGate();
}

// Calls onSvg or onImage for each graphic that a target element has among the rows.
template <typename OnSvg, typename OnImage>
void visitLinkedGraphics(const QList<SkinElementSPtr> &targets, const QList<const SkinProperties::ImageRow *> &rows,
                         OnSvg onSvg, OnImage onImage)
{
    // Pairs every target with every row and lets the dynamic casts sort out what fits; an element
    // of another kind is passed over silently. For bitmaps the state must also lie inside the
    // element's picture list: with one picture, the over row (state 1) fails 1 < 1 and is skipped.
    // Empty links are passed on too, so the callbacks have to deal with them.
    for (const SkinElementSPtr &element : targets) {
        for (const SkinProperties::ImageRow *row : rows) {
            if (row->svg) {
                if (const auto svg = element.dynamicCast<SkinElementSvg>())
                    onSvg(svg, svgStateMembers(row->state));
            } else if (const auto image = element.dynamicCast<SkinElementImage>();
                       image && row->state < image->images.size()) {
                onImage(image, row->state);
            }
        }
    }
}

// Whether the selection links a graphic slot to a file, and whether such a file is there.
struct LinkedSource
{
    // "named" decides whether the refresh button is visible and "exists" whether it is enabled.
    // Since note() sets "named" first, "exists" implies "named".
    bool named = false;
    bool exists = false;

    // Called once for each element of the selection and adds up the answers: one linked element is
    // enough to show the button, one file present is enough to enable it. After the first file
    // found the disk is not asked again, because the "or" stops early.
    void note(const QString &source)
    {
        if (source.isEmpty())
            return;
        named = true;
        // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of it
        exists = exists || QFileInfo::exists(source);
    }
};

QString refreshToolTip(const QString &source)
{
    // An empty source stands both for a graphic without a link and for a selection that shares no
    // common graphic, so both get the plain text.
    return source.isEmpty() ? QObject::tr("Refresh")
                            : QCoreApplication::translate("SkinProperties", "Refresh from '%1'").arg(source);
}

} // namespace

// Image section

SkinProperties::ImageRow SkinProperties::createImageRow(QGridLayout *g, int row, const QString &label, ImageState state,
                                                        bool svg)
{
    // Builds the widgets of one state and connects them to slots that all rows share. The slots
    // tell the rows apart by looking up the sending widget with imageRowOf(), so the caller must
    // store the returned row in imageRows or svgRows; otherwise the buttons have no effect.
    ImageRow r;
    r.state = state;
    r.svg = svg;
    r.label = new QLabel(label);
    g->addWidget(r.label, row, 0);
    auto *rowBox = new QHBoxLayout;
    r.preview = new ImageLabel;
    r.change = new QToolButton;
    r.change->setText(tr("Change..."));
    r.pick = iconButton(QStringLiteral(":/images/skin_widgets.png"), tr("Pick graphic from components toolbox."));
    r.refresh = iconButton(QStringLiteral(":/images/actions/refresh.png"), tr("Refresh"));
    // Without this policy Qt does not emit customContextMenuRequested, and the menu for showing or
    // unlinking the source file would not open.
    r.refresh->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget *w : std::initializer_list<QWidget *>{r.preview, r.change, r.pick, r.refresh})
        rowBox->addWidget(w);
    // The normal picture gets no Remove button, as an element is not meant to be left without it;
    // clearImage() turns that state away as well.
    if (state != NormalState) {
        r.remove = new QToolButton;
        r.remove->setText(tr("Remove"));
        rowBox->addWidget(r.remove);
        connect(r.remove, &QToolButton::clicked, this, &SkinProperties::clearImage);
    }
    rowBox->addStretch();
    g->addLayout(rowBox, row, 1, 1, state == NormalState ? 3 : SpanToEnd);
    // This signal is how a new picture leaves the panel. setImageFromFilename() and clearImage()
    // fill the pending members and change the preview, but call no controller method themselves.
    // The refresh code passes false as the second argument of setImage(), as it shows what the
    // elements already hold.
    connect(r.preview, &ImageLabel::signalImageChanged, this, &SkinProperties::slotPropertyModified);
    connect(r.change, &QToolButton::clicked, this, &SkinProperties::changeImage);
    connect(r.pick, &QPushButton::clicked, this, &SkinProperties::getGraphicFromCompToolbox);
    connect(r.refresh, &QPushButton::clicked, this, &SkinProperties::slotRefreshAssets);
    connect(r.refresh, &QPushButton::customContextMenuRequested, this, &SkinProperties::showContextMenuRefreshButtons);
    return r;
}

void SkinProperties::createImageSection()
{
    QGridLayout *g = grid(ImageSection);
    imageRows[NormalState] = createImageRow(g, 0, tr("Image:"), NormalState, false);
    convertImageButton = new QToolButton;
    convertImageButton->setText(tr("Convert to Button"));
    g->addWidget(convertImageButton, 1, 1);
    connect(convertImageButton, &QToolButton::clicked, this, &SkinProperties::convertToButton);
    // Offered where the mask has the normal picture but not the state pictures, which means for
    // plain images and not for buttons, which have both.
    addMaskRow({convertImageButton}, [](quint64 mask) {
        return (mask & featureBit(FeatureImageNormal)) && !(mask & featureBit(FeatureImageStates));
    });
    imageRows[OverState] = createImageRow(g, 2, tr("Mouse Over:"), OverState, false);
    imageRows[ActiveState] = createImageRow(g, 3, tr("Mouse Pressed:"), ActiveState, false);
    // The widgets of both extra states go into one list, so that a single condition shows or hides
    // the two rows together.
    QList<QWidget *> stateRows;
    for (const ImageRow &r : {imageRows[OverState], imageRows[ActiveState]})
        stateRows << r.label << r.preview << r.change << r.pick << r.refresh << r.remove;
    addMaskRow(stateRows, [](quint64 mask) { return mask & featureBit(FeatureImageStates); });
    const ImageRow &normal = imageRows[NormalState];
    addMaskRow({normal.label, normal.preview, normal.change, normal.pick, normal.refresh},
               [](quint64 mask) { return mask & featureBit(FeatureImageNormal); });
    g->addItem(new QSpacerItem(MediaRowSpacer, MediaRowSpacer), 4, 0);

    g->addWidget(new QLabel(tr("Output:")), 5, 0);
    g->addWidget(indentedLabel(tr("Format:")), 6, 0);
    imageFormatCombo = new QComboBox;
    // The entries must be added in the order of their constants, because the position and not the
    // item data is what gets stored.
    imageFormatCombo->addItem(tr("PNG"), FormatPng);
    imageFormatCombo->addItem(tr("JPEG"), FormatJpeg);
    imageFormatCombo->addItem(tr("Original File"), FormatOriginal);
    g->addWidget(imageFormatCombo, 6, 1);
    bindField(imageFormatCombo, &QComboBox::currentIndexChanged,
              makeField(PropImageFormat, member(&SkinElementImage::imageFormat), W::comboIndex(imageFormatCombo)));

    g->addWidget(indentedLabel(tr("Quality:")), 7, 0);
    auto *qualityBox = new QHBoxLayout;
    imageQualitySpin = new QSpinBox;
    imageQualitySpin->setRange(1, MaxQuality);
    // Spin box and slider start disabled; refreshImageRows() enables them while JPEG is the format
    // shown.
    imageQualitySpin->setEnabled(false);
    auto *low = new QLabel(tr("Low"));
    imageQualitySlider = new QSlider(Qt::Horizontal);
    imageQualitySlider->setRange(1, MaxQuality);
    imageQualitySlider->setPageStep(QualityPageStep);
    imageQualitySlider->setEnabled(false);
    auto *high = new QLabel(tr("High"));
    imageQualityLabels = {low, high};
    for (QWidget *w : std::initializer_list<QWidget *>{imageQualitySpin, low, imageQualitySlider, high})
        qualityBox->addWidget(w);
    qualityBox->addStretch();
    g->addLayout(qualityBox, 7, 1, 1, SpanToEnd);
    // Each control sets the other. This does not run in circles, because setValue() emits
    // valueChanged only for a real change: moving the slider to 40 sets the spin box to 40, which
    // sets the slider to 40 again and ends there. Only the spin box is bound to the field, so a
    // movement of the slider reaches the element through it.
    connect(imageQualitySlider, &QSlider::valueChanged, imageQualitySpin, &QSpinBox::setValue);
    connect(imageQualitySpin, &QSpinBox::valueChanged, imageQualitySlider, &QSlider::setValue);
    bindField(imageQualitySpin, &QSpinBox::valueChanged,
              makeField(PropImageQuality, member(&SkinElementImage::quality), W::spinBox(imageQualitySpin)));

    g->addWidget(new QLabel(tr("Alternative Text:")), 8, 0);
    auto *altText = new QLineEdit;
    g->addWidget(altText, 8, 1, 1, SpanToEnd);
    // textEdited is emitted for typing but not for setText(), so filling the field from the
    // selection does not write the text back to the elements. The other text fields here are bound
    // the same way.
    bindField(altText, &QLineEdit::textEdited,
              makeField(PropImageAltText, member(&SkinElementImage::altText), W::lineEdit(altText)));
    g->addWidget(new QLabel(tr("Lazy Loading:")), 9, 0);
    auto *lazy = new QCheckBox;
    g->addWidget(lazy, 9, 1, 1, SpanToEnd);
    bindField(lazy, &QCheckBox::stateChanged,
              makeField(PropLazyLoading, member(&SkinElementImage::lazyLoading), W::checkBox(lazy)));
}

// Finds the row a widget belongs to, among the bitmap rows first and then the SVG rows. Null is
// refused at the start, since a normal row has no Remove button for it to be compared with.
// Widgets outside the rows, such as the Lottie buttons, give null. The result points into the
// panel's own arrays and must not be kept beyond them.
const SkinProperties::ImageRow *SkinProperties::imageRowOf(const QObject *widget) const
{
    if (!widget)
        return nullptr;
    for (const auto *rows : {&imageRows, &svgRows}) {
        for (const ImageRow &r : *rows) {
            if (widget == r.preview || widget == r.change || widget == r.pick || widget == r.refresh
                || widget == r.remove)
                return &r;
        }
    }
    return nullptr;
}

// A refresh button shows only for a graphic read from a file, and works only while the file is there.
void SkinProperties::updateRefreshButtons(quint64 mask)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const quint64 graphicBits = featureBit(FeatureImageNormal) | featureBit(FeatureImageStates) | featureBit(FeatureSvg)
                                | featureBit(FeatureLottie);
    // Without a model, or when the mask has none of the graphic features, the buttons are left as
    // they are.
    if (!model || !(mask & graphicBits))
        return;
    // Shows the button while the feature is in the mask and some element has a link, and enables
    // it while one of the linked files is there. A link to a lost file therefore stays visible but
    // greyed out.
    const auto follow = [mask](QPushButton *button, const LinkedSource &source, FeatureBit bit) {
        button->setVisible((mask & featureBit(bit)) && source.named);
        button->setEnabled(source.exists);
    };
    for (const ImageRow &r : imageRows) {
        LinkedSource source;
        for (const auto &image : elementsOfKind<SkinElementImage>(model->selection)) {
            // Only buttons have their mouse-over and pressed pictures.
            const bool hasState = r.state == NormalState || image.dynamicCast<SkinElementButton>();
            // The size check comes before at(), which must not be called with an index outside the
            // list.
            if (hasState && r.state < image->images.size())
                source.note(image->images.at(r.state)->name());
        }
        follow(r.refresh, source, r.state == NormalState ? FeatureImageNormal : FeatureImageStates);
    }
    for (const ImageRow &r : svgRows) {
        LinkedSource source;
        // The call and the ".source" after it bind more tightly than ".*", so this first picks the
        // member for the state and then reads it from the element.
        for (const auto &svg : elementsOfKind<SkinElementSvg>(model->selection))
            source.note((*svg).*svgStateMembers(r.state).source);
        follow(r.refresh, source, FeatureSvg);
    }
    LinkedSource lottie;
    for (const auto &element : elementsOfKind<SkinElementLottie>(model->selection))
        lottie.note(element->lottieSourceFile);
    follow(lottieRefreshButton, lottie, FeatureLottie);
    // Adds the feature to the condition follow() has just applied. In a mixed selection a Lottie
    // element may have its file while the mask lacks the Lottie bit, and the button must then be
    // disabled as well as hidden.
    lottieRefreshButton->setEnabled(lottie.exists && (mask & featureBit(FeatureLottie)));
}

void SkinProperties::refreshImageRows(const QList<SkinElementSPtr> &elements)
{
    // With the state pictures in the mask the first row is one of three and is called "Normal:";
    // otherwise it is the one picture and is called "Image:".
    const bool allButtons = lastFeatureMask & featureBit(FeatureImageStates);
    imageRows[NormalState].label->setText(allButtons ? tr("Normal:") : tr("Image:"));
    // A state shows its picture only while every element of the kind has the same one.
    const auto showCommon = [this](const ImageRow &row, const QList<std::pair<QImage, QString>> &pictures) {
        // The empty test has to come first, as first() needs an element. QImage compares the
        // pixels, so equal pictures from different files count as the same; the tooltip then names
        // the file of the first one. One differing picture is enough to clear the preview and the
        // tooltip.
        const bool same = !pictures.isEmpty() && !pictures.first().first.isNull()
                          && std::all_of(pictures.cbegin(), pictures.cend(),
                                         [&](const auto &p) { return p.first == pictures.first().first; });
        row.preview->setImage(same ? thumbnail(pictures.first().first, this) : QPixmap(), false);
        row.refresh->setToolTip(refreshToolTip(same ? pictures.first().second : QString()));
    };
    const QList<QSharedPointer<SkinElementImage>> images = elementsOfKind<SkinElementImage>(elements);
    for (const ImageRow &r : imageRows) {
        QList<std::pair<QImage, QString>> pictures;
        for (const auto &image : images) {
            // value() gives null for a state the element does not have, and such an element is
            // left out. A plain image selected together with a button therefore does not stop the
            // button's over picture from being shown.
            if (const WzSkinImageSPtr record = image->images.value(r.state))
                pictures.append({record->image(), record->name()});
        }
        showCommon(r, pictures);
    }
    const QList<QSharedPointer<SkinElementSvg>> svgs = elementsOfKind<SkinElementSvg>(elements);
    for (const ImageRow &r : svgRows) {
        const SvgStateMembers members = svgStateMembers(r.state);
        QList<std::pair<QImage, QString>> pictures;
        // SVG elements are all added, even with a null picture for the state. If one of two
        // elements has an over picture and the other has none, the two differ and the preview
        // stays empty.
        for (const auto &svg : svgs)
            pictures.append({(*svg).*members.image, (*svg).*members.source});
        showCommon(r, pictures);
    }
    // The first image or button of the selection alone decides whether the original file is
    // offered; without one, the entry is hidden.
    const QSharedPointer<SkinElementImage> shown = images.value(0);
    // "Original File" only for a picture that keeps the bytes of its file.
    const bool keepsFile = shown && !shown->images.isEmpty() && shown->images.first()->hasFileBytes();
    // Hiding the row in the list keeps the positions of the other entries, on which the format
    // constants rely. Removing the item would also lose an index that the field may have to show.
    if (auto *view = qobject_cast<QListView *>(imageFormatCombo->view()))
        view->setRowHidden(FormatOriginal, !keepsFile);
    // Quality is only a setting of JPEG, so spin box, slider and both end labels follow the format
    // shown at the moment.
    const bool jpeg = imageFormatCombo->currentIndex() == FormatJpeg;
    imageQualitySpin->setEnabled(jpeg);
    imageQualitySlider->setEnabled(jpeg);
    for (QLabel *label : std::as_const(imageQualityLabels))
        label->setEnabled(jpeg);
}

// Carries the pending picture of one state from the panel to the selected elements. The new values
// are put into a carrier element, and the property id given to the controller says which of the
// carrier's values to take. SVG rows commit source, bytes and drawing together; bitmap rows commit
// a picture record.
void SkinProperties::commitImageState(const ImageRow &row)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const SkinElementSPtr edited = editedElement(*model);
    const ImageState state = row.state;
    // A reference to the pending name that setImageFromFilename() and clearImage() maintain. An
    // empty one means that there is no file behind the pending picture.
    const QString &name = state == NormalState ? normalImageName : state == OverState ? overImageName : activeImageName;
    if (row.svg) {
        if (!edited.dynamicCast<SkinElementSvg>())
            return;
        auto carrier = newCarrierOf<SkinElementSvg>(model);
        const SvgStateMembers members = svgStateMembers(state);
        // Both arrays are indexed by state like svgStateMembers(), so their order has to stay
        // normal, over, pressed.
        const QByteArray *pendingData[] = {&normalImageData, &overImageData, &activeImageData};
        const QImage *pendingImages[] = {&normalImage, &overImage, &activeImage};
        (*carrier).*members.source = name;
        (*carrier).*members.data = *pendingData[state];
        (*carrier).*members.image = *pendingImages[state];
        // When the controller does not accept the change, the preview still shows the picture just
        // tried, so the rows are filled again from the elements.
        if (!controller->slotModifySelectedElements(carrier, members.id))
            refreshImageRows(model->selection);
        return;
    }
    // The normal picture belongs to images and buttons, the others to buttons only.
    if (state == NormalState ? !edited.dynamicCast<SkinElementImage>() : !edited.dynamicCast<SkinElementButton>())
        return;
    // The carrier is a button even if the edited element is a plain image, so that its list can be
    // asked for the over and pressed states too. The property id limits the change to the one
    // state.
    auto carrier = newCarrierOf<SkinElementButton>(model);
    const WzSkinImageSPtr &record = carrier->images.at(state);
    // A bitmap is read from its file once more here, this time into the record; the pending image
    // from setImageFromFilename() served the preview. The gate is fetched anew and lets the file
    // through as one remembered by pickedFileGate().
    if (!name.isEmpty()) {
        // A file the user picked (setImageFromFilename).
        if (!record->load(name, model->fileGate()))
            return;
    } else if (state != NormalState) {
        // Reached with an empty name, as after clearImage(): the pending image is then null, and
        // storing it takes the picture of this state away. The normal state has no such case and
        // returns below without a change.
        record->setImage(state == OverState ? overImage : activeImage);
    } else {
        return;
    }
    // The name is the link that a later refresh reads from. For a removed picture it is empty, so
    // the state keeps no link either.
    record->setName(name);
    // A picture the skin refuses leaves the rows showing what the elements hold.
    if (!controller->slotModifySelectedElements(carrier, imageStateIds[state]))
        refreshImageRows(model->selection);
}

// Reads a chosen file into the pending members of the row that senderButton belongs to. It checks
// in steps, and each refusal returns before a pending member is touched, so the picture shown
// before stays. The elements are changed afterwards through the signal of the preview.
void SkinProperties::setImageFromFilename(const QString &fn, bool svg, QWidget *senderButton)
{
    rememberLastPath(fn);
    const ImageRow *row = imageRowOf(senderButton);
    // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of it
    if (fn.isEmpty() || !QFileInfo::exists(fn) || !row)
        return;
    // The file is recorded as chosen only after the tests above, so a cancelled dialog, a missing
    // file or an unknown button leaves no record.
    const WzFileGate gate = pickedFileGate(m_model.toStrongRef(), fn);
    QImage image;
    QByteArray data;
    // A file that cannot be read leaves the element as it is and says why.
    WzGatedFile file = gate.openFile(fn);
    // Opening comes first for both kinds of graphic, because the gate's file can give the reason
    // of a failure, while loadImageFile() only returns a null picture.
    if (!file.isOpen()) {
        m_host->warning(tr("Warning"), tr("The file \"%1\" cannot be read: %2").arg(fn, file.reason()));
        return;
    }
    // The size is tested before anything is read, so an oversized file is not loaded into memory
    // just to be refused.
    if (file.size() > MaxSkinPictureBytes) {
        m_host->warning(tr("Warning"),
                        tr("The file \"%1\" is too large. %2")
                            .arg(fn, SkinPictureStore::refusalText(SkinPictureStore::Refusal::TooLarge)));
        return;
    }
    if (svg) {
        // An SVG keeps its bytes next to the drawing, as both are stored in the element. The read
        // has limits of its own and brings its own text for the message.
        const WzCappedRead read = readCapped(file, SkinPictureBounds);
        if (!read.isRead()) {
            m_host->warning(tr("Warning"), read.refusal);
            return;
        }
        data = read.bytes;
        image = renderSvgToImage(data, QSize());
    } else {
        // For a bitmap "data" stays empty: the pending name is enough, since commitImageState()
        // loads the file from it.
        image = loadImageFile(fn, gate);
        if (image.isNull()) {
            // The limit is shown in megapixels with one decimal: a limit of 12,500,000 pixels, for
            // example, would read 12.5.
            m_host->warning(tr("Warning"), tr("The file \"%1\" is not an image that can be read, or larger than %2 "
                                              "megapixels.")
                                               .arg(fn)
                                               .arg(double(MaxSkinPicturePixels) / 1e6, 0, 'f', 1));
            return;
        }
    }
    // The three arrays are indexed by the row's state. All pending members of that state are
    // replaced together, so no old bytes or name can remain beside a new picture.
    QImage *images[] = {&normalImage, &overImage, &activeImage};
    QByteArray *datas[] = {&normalImageData, &overImageData, &activeImageData};
    QString *names[] = {&normalImageName, &overImageName, &activeImageName};
    *images[row->state] = image;
    *datas[row->state] = data;
    *names[row->state] = fn;
    // Must stay the last step: the preview's signal leads on to slotPropertyModified(), and by
    // then image, bytes and name have to be in place.
    row->preview->setImage(thumbnail(image, this));
}

void SkinProperties::changeImage()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // Starts with all bits below featureBit(24) and keeps those that every selected element has:
    // features 0110 and 0011 leave 0010. The file dialog for SVG thus opens only when all elements
    // support it.
    quint64 mask = (featureBit(24) - 1);
    for (const SkinElementSPtr &element : std::as_const(model->selection))
        mask &= featureMask(element);
    const bool svg = mask & featureBit(FeatureSvg);
    QString fn;
    if (svg) {
        fn = m_host->openFileName(tr("Change SVG Image"), lastPath, tr("SVG Files (*.svg *.svgz)"));
    } else {
        // Builds the filter from the bare suffixes: "png" and "jpg" are joined to "png *.jpg", and
        // the pattern in front turns this into "*.png *.jpg".
        const QString patterns = QStringLiteral("*.%1").arg(skinImageSuffixes().join(QStringLiteral(" *."))).trimmed();
        fn = m_host->openFileName(tr("Change Image"), lastPath, tr("Images (%1)").arg(patterns));
    }
    m_host->raiseWindow();
    // The sender is the Change button, from which the row is found. A cancelled dialog gives an
    // empty name, and setImageFromFilename() then returns without a change.
    setImageFromFilename(fn, svg, qobject_cast<QWidget *>(sender()));
}

void SkinProperties::clearImage()
{
    // Empties the pending picture, bytes and name of the over or pressed state. All three must go:
    // commitImageState() would load a leftover name again, and an SVG would keep leftover bytes.
    const ImageRow *row = imageRowOf(sender());
    if (!row || row->state == NormalState)
        return;
    if (row->state == OverState) {
        overImage = QImage();
        overImageData.clear();
        overImageName.clear();
    } else {
        activeImage = QImage();
        activeImageData.clear();
        activeImageName.clear();
    }
    // Comes after the members are cleared, for the same reason as in setImageFromFilename(): the
    // signal of the preview makes use of them.
    row->preview->setImage(QPixmap());
}

void SkinProperties::convertToButton()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller || model->selection.isEmpty())
        return;
    // One slot serves two buttons. Any sender other than the button of the Image section is taken
    // to be the one for SVG elements.
    if (sender() == convertImageButton)
        controller->slotConvertSelectedToButton();
    else
        controller->slotConvertSelectedSVGToButton();
}

void SkinProperties::getGraphicFromCompToolbox()
{
    // The answer arrives later in compToolboxGraphicPicked(), where sender() no longer tells which
    // button asked, so the button is remembered here.
    pickRequester = qobject_cast<QPushButton *>(sender());
    const ImageRow *row = imageRowOf(pickRequester);
    // The Lottie button is tested first because it belongs to no row. A button without a row falls
    // through to the bitmap choice.
    m_host->pickGraphic(pickRequester == lottiePickButton ? PickLottie : row && row->svg ? PickSvg : PickBitmap);
}

void SkinProperties::compToolboxGraphicPicked(const QStringList &filenames)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || filenames.isEmpty())
        return;
    // The first test keeps a null requester from being taken for a Lottie button that has not been
    // created yet.
    if (pickRequester && pickRequester == lottiePickButton) {
        setLottieFromFilename(filenames.first());
        return;
    }
    const ImageRow *row = imageRowOf(pickRequester);
    QString name;
    if (row) {
        // A graphic without its own over or pressed picture serves those states too.
        const QString own = filenames.value(row->state);
        name = own.isEmpty() ? filenames.first() : own;
    }
    // The active element, not the row, decides whether the file is read as SVG. When no row was
    // found the name is still empty, and the call below does nothing.
    const bool svg = model->activeElement() && model->activeElement()->typeId() == TypeSvg;
    setImageFromFilename(name, svg, pickRequester);
}

void SkinProperties::addHotspotCustImgElement()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    // The slot checks the type again, as the active element need not be the hotspot for which the
    // button was shown.
    const SkinElementSPtr active = model->activeElement();
    if (active && active->typeId() == TypeHotspot)
        controller->slotAddHotspotCustomImageElement(active);
}

QList<SkinElementSPtr> SkinProperties::assetTargets(const SkinModel2 &model) const
{
    // A selection limits the work to exactly the selected elements; their children are not added.
    if (!model.selection.isEmpty())
        return model.selection;
    // Nothing selected: every element, breadth first.
    QList<SkinElementSPtr> elements;
    // The root only starts the queue and is not part of the result. With children A and B under
    // the root and C under A, the result is A, B, C.
    QList<SkinElementSPtr> queue{model.root()};
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.takeFirst();
        for (const SkinElementSPtr &child : std::as_const(element->children)) {
            elements << child;
            queue << child;
        }
    }
    return elements;
}

// Chooses the rows a refresh or an unlink applies to. The refresh button of a row means that row
// alone. The Lottie button means no row, as its files are handled separately. Any other sender,
// null included, means all bitmap and SVG rows.
QList<const SkinProperties::ImageRow *> SkinProperties::refreshedRows(const QObject *sender) const
{
    // The sender must be the refresh button itself; another widget of the row does not limit the
    // work to it.
    if (const ImageRow *row = imageRowOf(sender); row && sender == row->refresh)
        return {row};
    if (sender && sender == lottieRefreshButton)
        return {};
    QList<const ImageRow *> rows;
    for (const auto *section : {&imageRows, &svgRows}) {
        for (const ImageRow &r : *section)
            rows << &r;
    }
    return rows;
}

void SkinProperties::slotRefreshAssets()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const QList<SkinElementSPtr> targets = assetTargets(*model);
    // Everything changed until slotEndUndoMacro() becomes one undo step. The macro must be closed
    // on every path; the early returns further down leave just the lambdas, and the Lottie loop
    // uses continue, so the end of the method is reached.
    controller->slotBeginUndoMacro(tr("Refresh Assets"));
    // The sources a skin names are read as the skin may read them: from its folder, or as chosen.
    const WzFileGate gate = model->fileGate();
    visitLinkedGraphics(
        targets, refreshedRows(sender()),
        [&](const QSharedPointer<SkinElementSvg> &svg, const SvgStateMembers &members) {
            const QString source = (*svg).*members.source;
            WzGatedFile file = gate.openFile(source);
            if (source.isEmpty() || !file.isOpen())
                return;
            // A new carrier is enough here: only the members of this state are filled in, and the
            // id tells the controller to take no others.
            auto carrier = newCarrierOf<SkinElementSvg>(model);
            // One byte more than a picture may hold is enough for the skin to refuse it.
            (*carrier).*members.data = file.read(MaxSkinPictureBytes + 1);
            // Elements linked to one file share the document's drawing; one larger than a picture
            // may be is refused as it goes in.
            if (((*carrier).*members.data).size() <= MaxSkinPictureBytes)
                (*carrier).*members.image = model->pictures()->renderedSvg((*carrier).*members.data, QSize());
            (*carrier).*members.source = source;
            controller->slotModifyElement(svg, carrier, members.id);
        },
        [&](const QSharedPointer<SkinElementImage> &image, int state) {
            const QString source = image->images.at(state)->name();
            // file-gate: asks only whether a file a document names exists or is a file, to say so; it reads nothing of
            // it
            if (source.isEmpty() || !QFileInfo::exists(source))
                return;
            // A file that cannot be read any more keeps the picture the element has.
            auto carrier = image->clone().dynamicCast<SkinElementImage>();
            // The picture is loaded into a clone, so a failed load is dropped together with it.
            // The clone has as many pictures as the element, and visitLinkedGraphics() has checked
            // the state against that number, so at() is within range.
            if (!carrier->images.at(state)->load(source, gate)) {
                m_host->warning(tr("Warning"), tr("The file \"%1\" cannot be read.").arg(source));
                return;
            }
            // The link is put back after loading, so that the picture can be refreshed from the
            // same file again.
            carrier->images.at(state)->setName(source);
            controller->slotModifyElement(image, carrier, imageStateIds[state]);
        });
    // For this button refreshedRows() returned no rows, so the visit above did nothing and this
    // loop does the whole work.
    if (sender() && sender() == lottieRefreshButton) {
        for (const auto &lottie : elementsOfKind<SkinElementLottie>(targets)) {
            WzGatedFile file = gate.openFile(lottie->lottieSourceFile);
            if (lottie->lottieSourceFile.isEmpty() || !file.isOpen())
                continue;
            const WzCappedRead animation = readLottieFile(file);
            if (!animation.isRead()) {
                m_host->warning(tr("Warning"), animation.refusal);
                // An animation that is refused is reported and skipped; the remaining elements are
                // still refreshed.
                continue;
            }
            // The clone brings along the link and the playback settings, so just the animation
            // itself has to be replaced.
            auto carrier = lottie->clone().dynamicCast<SkinElementLottie>();
            carrier->takeAnimation(animation.bytes);
            controller->slotModifyElement(lottie, carrier, PropLottieSource);
        }
    }
    controller->slotEndUndoMacro();
}

// The sender is a parameter because the call can come from the context menu's handler, which
// passes the button it was opened on. Null means that no single button is concerned, and the links
// of all graphics among the targets go.
void SkinProperties::slotRemoveAssetsLinks(QWidget *sender)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const QList<SkinElementSPtr> targets = assetTargets(*model);
    // The undo text is in the singular only when a button asked and at most one element is
    // concerned.
    controller->slotBeginUndoMacro(targets.size() <= 1 && sender ? tr("Remove Link to Source File")
                                                                 : tr("Remove Links to Source Files"));
    // Only the links go; the pictures stay as they are.
    visitLinkedGraphics(
        targets, refreshedRows(sender),
        [&](const QSharedPointer<SkinElementSvg> &svg, const SvgStateMembers &members) {
            // The new carrier's source is left unset, and that is what removes the link. Bytes and
            // drawing must be copied over, because the id covers all three and the element would
            // otherwise lose its picture.
            auto carrier = newCarrierOf<SkinElementSvg>(model);
            (*carrier).*members.data = (*svg).*members.data;
            (*carrier).*members.image = ((*svg).*members.image).copy();
            controller->slotModifyElement(svg, carrier, members.id);
        },
        [&](const QSharedPointer<SkinElementImage> &image, int state) {
            auto carrier = image->clone().dynamicCast<SkinElementImage>();
            // Here a clone is used, so the picture is already in it and clearing the name is all
            // there is to do.
            carrier->images.at(state)->setName(QString());
            controller->slotModifyElement(image, carrier, imageStateIds[state]);
        });
    // Lottie links go when no button asked, or when the Lottie button did. The refresh button of a
    // picture row leaves them alone.
    if (!sender || sender == lottieRefreshButton) {
        for (const auto &lottie : elementsOfKind<SkinElementLottie>(targets)) {
            auto carrier = newCarrierOf<SkinElementLottie>(model);
            carrier->lottieData = lottie->lottieData;
            // The flag has to travel with the bytes, since lottieData is set directly here and not
            // through takeAnimation(). The source file is again left unset to drop the link.
            carrier->outsideFontsRemoved = lottie->outsideFontsRemoved;
            controller->slotModifyElement(lottie, carrier, PropLottieSource);
        }
    }
    controller->slotEndUndoMacro();
}

void SkinProperties::showContextMenuRefreshButtons(const QPoint &pos)
{
    // Taken before the menu opens, because the menu runs its own event loop until it is closed.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    QMenu menu;
    menu.addSeparator();
    QAction *reveal = menu.addAction(tr("Show Source File in Explorer"));
    QAction *unlink = menu.addAction(tr("Remove Link to Source File"));
    const QAction *chosen = menu.exec(button->mapToGlobal(pos));
    // The model is fetched after the menu has closed, since it may have gone or been replaced
    // while the menu was open. exec() returns null when the menu is dismissed without a choice.
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!chosen || !model)
        return;
    if (chosen == unlink) {
        slotRemoveAssetsLinks(button);
        return;
    }
    if (chosen != reveal)
        return;
    // Showing the file concerns the active element alone, while removing the link above works on
    // the whole selection.
    const SkinElementSPtr active = model->activeElement();
    const ImageRow *row = imageRowOf(button);
    if (button == lottieRefreshButton) {
        if (const auto lottie = active.dynamicCast<SkinElementLottie>())
            m_host->showInFileManager(lottie->lottieSourceFile);
    } else if (row && row->svg) {
        if (const auto svg = active.dynamicCast<SkinElementSvg>())
            m_host->showInFileManager((*svg).*svgStateMembers(row->state).source);
    } else if (row) {
        // The active element may be of another kind than the row, or have no picture for this
        // state; nothing is shown then.
        if (const auto image = active.dynamicCast<SkinElementImage>(); image && row->state < image->images.size())
            m_host->showInFileManager(image->images.at(row->state)->name());
    }
}

// Resets

void SkinProperties::resetBorderWidth()
{
    using Box = SkinElementAbstractRectangle;
    // The resets use the same property ids as the panel's fields, but no widget is attached, hence
    // the empty last argument. Each one pairs a "split" switch, which goes back to false, with the
    // common value that then applies to all sides or corners.
    const auto split = makeField(PropSplitBorderWidth, member(&Box::splitBorderWidth), {});
    // The border width goes through its getter and setter and not through a pointer to a member,
    // unlike the other values that are reset here. Its reset value is 1, while radius and padding
    // return to 0.
    const auto width =
        makeField(PropBorderWidth,
                  SkinPropertyAccessors::ofKind<Box>([](const Box &e) { return QVariant(e.borderWidth()); },
                                                     [](Box &e, const QVariant &v) { e.setBorderWidth(v.toInt()); }),
                  {});
    resetPair(split, false, width, 1);
}

void SkinProperties::resetBorderColor()
{
    using Box = SkinElementAbstractRectangle;
    resetPair(makeField(PropSplitBorderColor, member(&Box::splitBorderColor), {}), false,
              makeField(PropBorderColor, member(&Box::borderColor), {}), QColor(Qt::black));
}

void SkinProperties::resetBorderRadius()
{
    using Rounded = SkinElementRectangle;
    resetPair(makeField(PropSplitBorderRadius, member(&Rounded::splitBorderRadius), {}), false,
              makeField(PropBorderRadius, member(&Rounded::borderRadius), {}), 0);
}

void SkinProperties::resetTextPadding()
{
    resetPair(makeField(PropSplitPadding, member(&SkinElementText::splitPadding), {}), false,
              makeField(PropPadding, member(&SkinElementText::padding), {}), 0);
}

// Hotspot Template section

void SkinProperties::createHotspotSection()
{
    // Builds the rows of the hotspot section. The first two are bound fields; the third is a
    // button whose visibility depends on the children of the hotspot and is worked out again at
    // each refresh.
    QGridLayout *g = grid(HotspotSection);
    g->addWidget(new QLabel(tr("3D Distortion:")), 0, 0);
    auto *distortBox = new QHBoxLayout;
    hotspotDistortCheck = new QCheckBox(tr("Enabled"));
    distortBox->addWidget(hotspotDistortCheck);
    distortBox->addStretch();
    g->addLayout(distortBox, 0, 1, 1, SpanToEnd);
    bindField(hotspotDistortCheck, &QCheckBox::stateChanged,
              makeField(PropDistort, member(&SkinElementHotspot::distort), W::checkBox(hotspotDistortCheck)));

    g->addWidget(new QLabel(tr("3D Distance:")), 1, 0);
    auto *distanceBox = new QHBoxLayout;
    auto *distance = new WzDoubleSpinBox;
    distance->setRange(1, MaxDistortDistance);
    distance->setDecimals(1);
    distanceBox->addWidget(distance);
    distanceBox->addWidget(new QLabel(tr("px")));
    distanceBox->addStretch();
    g->addLayout(distanceBox, 1, 1, 1, SpanToEnd);
    bindField(distance, &QDoubleSpinBox::valueChanged,
              makeField(PropDistortDistance, member(&SkinElementHotspot::distortDistance), W::doubleSpinBox(distance)));

    auto *customBox = new QHBoxLayout;
    hotspotCustomImageButton = new QPushButton(tr("Add Custom Image Element"));
    customBox->addWidget(hotspotCustomImageButton);
    customBox->addStretch();
    g->addLayout(customBox, 2, 1, 1, SpanToEnd);
    connect(hotspotCustomImageButton, &QPushButton::clicked, this, &SkinProperties::addHotspotCustImgElement);
    // Looks at the first hotspot of the selection and at its direct children. The button is hidden
    // when there is no hotspot, or when one of the children is an external element with the URL
    // "_custom", so that it is not offered a second time.
    addRefresher([this](const QList<SkinElementSPtr> &elements) {
        const auto hotspot = elementsOfKind<SkinElementHotspot>(elements).value(0);
        bool hasCustom = false;
        if (hotspot) {
            for (const SkinElementSPtr &child : hotspot->children) {
                const auto external = child.dynamicCast<SkinElementExternal>();
                hasCustom = hasCustom || (external && external->url() == QLatin1String(customImageUrl));
            }
        }
        hotspotCustomImageButton->setVisible(hotspot && !hasCustom);
    });
}

// Lottie Animation section

void SkinProperties::createLottieSection()
{
    // Builds the file row, whose buttons share their slots with the picture rows, and below it the
    // playback settings, each bound to one member of SkinElementLottie.
    QGridLayout *g = grid(LottieSection);
    g->addWidget(new QLabel(tr("File:")), 0, 0);
    auto *fileBox = new QHBoxLayout;
    lottieThumbnail = new ImageLabel;
    lottieChangeButton = new QToolButton;
    lottieChangeButton->setText(tr("Change..."));
    lottiePickButton =
        iconButton(QStringLiteral(":/images/skin_widgets.png"), tr("Pick graphic from components toolbox."));
    lottieRefreshButton = iconButton(QStringLiteral(":/images/actions/refresh.png"), tr("Refresh"));
    lottieRefreshButton->setContextMenuPolicy(Qt::CustomContextMenu);
    lottieWarning = new WzWarningIcon;
    lottieWarning->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{lottieThumbnail, lottieWarning, lottieChangeButton,
                                                       lottiePickButton, lottieRefreshButton})
        fileBox->addWidget(w);
    fileBox->addStretch();
    g->addLayout(fileBox, 0, 1, 1, 3);
    connect(lottieChangeButton, &QToolButton::clicked, this, &SkinProperties::changeLottie);
    connect(lottiePickButton, &QPushButton::clicked, this, &SkinProperties::getGraphicFromCompToolbox);
    connect(lottieRefreshButton, &QPushButton::clicked, this, &SkinProperties::slotRefreshAssets);
    connect(lottieRefreshButton, &QPushButton::customContextMenuRequested, this,
            &SkinProperties::showContextMenuRefreshButtons);

    g->addWidget(new QLabel(tr("Settings:")), 1, 0);
    g->addWidget(new QLabel(tr("On Hover:")), 1, 1);
    auto *hoverBox = new QHBoxLayout;
    lottieHoverCombo = new QComboBox;
    // The item data is what the field stores. It equals the position, 0 to 3, and also chooses the
    // label, so a new action needs both a label in the vocabulary and a higher limit here.
    for (int action = 0; action <= 3; ++action)
        lottieHoverCombo->addItem(skinLottieHoverActionLabels.value(action), action);
    // The longest choice would widen the whole panel past its frame; the list shows it whole.
    lottieHoverCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lottieHoverCombo->setMinimumContentsLength(12);
    hoverBox->addWidget(lottieHoverCombo);
    hoverBox->addStretch();
    g->addLayout(hoverBox, 1, 2);
    bindField(lottieHoverCombo, &QComboBox::currentIndexChanged,
              makeField(PropLottieHoverAction, member(&SkinElementLottie::lottieHoverAction),
                        W::comboData(lottieHoverCombo)));
    // In addition to the binding above: this connection only enables or disables other widgets and
    // stores nothing.
    connect(lottieHoverCombo, &QComboBox::currentIndexChanged, this, &SkinProperties::slotLottieHoverChanged);

    auto *autoPlay = new QCheckBox(tr("Auto Play"));
    g->addWidget(autoPlay, 2, 1);
    bindField(autoPlay, &QCheckBox::stateChanged,
              makeField(PropLottieAutoplay, member(&SkinElementLottie::lottieAutoPlay), W::checkBox(autoPlay)));

    auto *loopLabel = new QLabel(tr("Loop:"));
    g->addWidget(loopLabel, 3, 1);
    auto *loopBox = new QHBoxLayout;
    auto *loop = new QSpinBox;
    // The lowest value, 0, is a real setting and stands for endless repetition, as the info icon
    // next to the field says.
    loop->setRange(0, MaxLoop);
    auto *loopInfo = new WzInfoIcon(tr("Use 0 for endless."));
    loopBox->addWidget(loop);
    loopBox->addWidget(loopInfo);
    loopBox->addStretch();
    g->addLayout(loopBox, 3, 2);
    bindField(loop, &QSpinBox::valueChanged,
              makeField(PropLottieLoop, member(&SkinElementLottie::lottieLoop), W::spinBox(loop)));

    g->addWidget(new QLabel(tr("Speed:")), 4, 1);
    auto *speedBox = new QHBoxLayout;
    auto *speed = new QDoubleSpinBox;
    speed->setRange(MinSpeed, MaxSpeed);
    speed->setSingleStep(MinSpeed);
    speedBox->addWidget(speed);
    speedBox->addStretch();
    g->addLayout(speedBox, 4, 2);
    bindField(speed, &QDoubleSpinBox::valueChanged,
              makeField(PropLottieSpeed, member(&SkinElementLottie::lottieSpeed), W::doubleSpinBox(speed)));

    auto *backwards = new QCheckBox(tr("Play Backwards"));
    g->addWidget(backwards, 5, 1);
    bindField(backwards, &QCheckBox::stateChanged,
              makeField(PropLottieBackwards, member(&SkinElementLottie::lottieBackwards), W::checkBox(backwards)));
    // These widgets are usable only while no hover action is chosen; see slotLottieHoverChanged().
    // Speed is left out on purpose of the list's rule and stays enabled with every action.
    lottieIdleOnlyWidgets = {autoPlay, loopLabel, loop, loopInfo, backwards};

    g->addWidget(new QLabel(tr("Content Scaling:")), 6, 1);
    auto *scalingBox = new QHBoxLayout;
    auto *scaling = new QComboBox;
    // The stored numbers have gaps, so the field is bound to the item data and not to the
    // position. They match the positions of Min, Max and Fill in the scaling list of the external
    // image section, which are 1, 2 and 5.
    scaling->addItem(tr("Min"), 1);
    scaling->addItem(tr("Max"), 2);
    scaling->addItem(tr("Fill"), 5);
    scalingBox->addWidget(scaling);
    scalingBox->addStretch();
    g->addLayout(scalingBox, 6, 2, 1, 2);
    bindField(scaling, &QComboBox::currentIndexChanged,
              makeField(PropLottieScaling, member(&SkinElementLottie::lottieScaling), W::comboData(scaling)));

    g->addWidget(new QLabel(tr("Alignment:")), 7, 1);
    auto *alignBox = new QHBoxLayout;
    auto *alignment = new WzAnchorWidget;
    alignBox->addWidget(alignment);
    alignBox->addStretch();
    g->addLayout(alignBox, 7, 2);
    bindField(alignment, &WzAnchorWidget::idChanged,
              makeField(PropLottieAlignment, member(&SkinElementLottie::lottieAlignment), W::anchor(alignment)));

    g->addWidget(new QLabel(tr("Background:")), 8, 1);
    auto *backgroundBox = new QHBoxLayout;
    auto *background = new WzColorButton;
    background->setShowAlpha(true);
    backgroundBox->addWidget(background);
    backgroundBox->addStretch();
    g->addLayout(backgroundBox, 8, 2);
    bindField(background, &WzColorButton::signalColorChanged,
              makeField(PropLottieBackground, member(&SkinElementLottie::lottieBackground), W::color(background)));
}

void SkinProperties::slotLottieHoverChanged()
{
    // No current entry counts as "no hover action", so the widgets stay enabled in that case.
    const int hover = lottieHoverCombo->currentIndex() < 0 ? LottieHoverNone : lottieHoverCombo->currentData().toInt();
    for (QWidget *w : std::as_const(lottieIdleOnlyWidgets))
        w->setEnabled(hover == LottieHoverNone);
}

// A cancelled dialog returns an empty name, which setLottieFromFilename() turns away.
void SkinProperties::changeLottie()
{
    if (!m_model.toStrongRef())
        return;
    const QString fn = m_host->openFileName(tr("Change Lottie Animation"), lastPath, tr("JSON Files (*.json)"));
    m_host->raiseWindow();
    setLottieFromFilename(fn);
}

// Unlike the picture rows, this path keeps no pending members: the file is read, put into a
// carrier and handed to the controller at once. The file dialog and the components toolbox both
// end here.
void SkinProperties::setLottieFromFilename(const QString &fn)
{
    rememberLastPath(fn);
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller || fn.isEmpty())
        return;
    WzGatedFile file = pickedFileGate(model, fn).openFile(fn);
    const WzCappedRead animation = readLottieFile(file);
    // A refused file is reported and the selected elements keep the animation they have.
    if (!animation.isRead()) {
        m_host->warning(tr("Warning"), animation.refusal);
        return;
    }
    auto carrier = QSharedPointer<SkinElementLottie>::create(model);
    // Gives the new element its own shared pointer, which has to be in place before the carrier is
    // filled and passed on.
    carrier->setSharedThis(carrier);
    // Link and animation are both set, as PropLottieSource stands for the two together; the
    // unlinking code relies on the same id to keep the bytes and drop the link.
    carrier->lottieSourceFile = fn;
    carrier->takeAnimation(animation.bytes);
    controller->slotModifySelectedElements(carrier, PropLottieSource);
}

// Brings the thumbnail, the warning and the tooltip in line with the selection. Loading a preview
// is the costly part, so it is started only when the animation has changed since the last call.
void SkinProperties::refreshLottieSection(const QList<SkinElementSPtr> &elements)
{
    slotLottieHoverChanged();
    // The animation shows only while every Lottie element has the same one.
    const auto lotties = elementsOfKind<SkinElementLottie>(elements);
    // The comparison is by bytes, not by file name. The empty test is needed both for first() and
    // because all_of() is true for an empty list.
    const bool same = !lotties.isEmpty() && std::all_of(lotties.cbegin(), lotties.cend(), [&](const auto &l) {
        return l->lottieData == lotties.first()->lottieData;
    });
    // Set before the early return below, because the link can change while the bytes stay the
    // same, for example when the link to the file is removed.
    lottieRefreshButton->setToolTip(refreshToolTip(same ? lotties.first()->lottieSourceFile : QString()));
    const QByteArray data = same ? lotties.first()->lottieData : QByteArray();
    if (data == m_lottiePreviewData)
        return;
    // Remembered before loading starts, so a further refresh with the same animation does not
    // start it again. Thumbnail and warning of the previous animation are cleared first and come
    // back through lottieStatusChanged().
    m_lottiePreviewData = data;
    lottieThumbnail->setImage(QPixmap(), false);
    lottieWarning->hide();
    // The frame of an animation no longer shown must not arrive after this.
    if (data.isEmpty())
        m_lottiePreview->stop();
    else
        m_lottiePreview->load(data);
}

// Receives the outcome of the preview that refreshLottieSection() started. The thumbnail is set
// with false, as it shows an existing animation and is not an edit.
void SkinProperties::lottieStatusChanged(bool ready)
{
    if (ready) {
        lottieThumbnail->setImage(thumbnail(m_lottiePreview->image(), this), false);
        return;
    }
    const QString refusal = m_lottiePreview->refusal();
    // Not ready and no refusal means that there is nothing to report, so the thumbnail stays empty
    // without a warning. A warning once shown is hidden again by refreshLottieSection() when the
    // animation changes.
    if (refusal.isEmpty())
        return;
    lottieWarning->setWarning(tr("This animation is not previewed: %1").arg(refusal));
    lottieWarning->show();
}

// PDF Document section

void SkinProperties::createPdfSection()
{
    // Builds the PDF section. The rows up to the toolbar options have fixed numbers; from there on
    // "row" counts, so adding an option to the table moves the rows below it by itself.
    QGridLayout *g = grid(PdfSection);
    g->addWidget(logicLabelBox(new QLabel(tr("File:")), LogicPdfFile, 0), 0, 0);
    auto *fileBox = new QHBoxLayout;
    pdfFileLabel = createFileLabel(tr("PDF File"), QStringLiteral("*.pdf"));
    pdfFileLabel->baseFolder = lastPath;
    pdfFileWarning = new WzWarningIcon(tr("This file does not exist!"));
    pdfFileWarning->hide();
    fileBox->addWidget(pdfFileLabel);
    fileBox->addWidget(pdfFileLabel->openButton);
    fileBox->addWidget(pdfFileWarning);
    fileBox->addStretch();
    g->addLayout(fileBox, 0, 1, 1, 3);
    const SkinPropertyField pdfFile =
        makeField(PropPdfFile, member(&SkinElementPdf::pdfFile), W::fileLabel(pdfFileLabel));
    bindField(pdfFileLabel, &WzFileLabelEdit::editingFinished, pdfFile);
    // A dropped file has a signal of its own, which is connected to the common slot so that a drop
    // is stored like a finished edit.
    connect(pdfFileLabel, &WzFileLabelEdit::fileDropped, this, &SkinProperties::slotPropertyModified);
    connect(pdfFileLabel, &WzFileLabelEdit::editingFinished, this, [this] { m_host->raiseWindow(); });
    addRefresher([this](const QList<SkinElementSPtr> &elements) {
        const SkinModel2SPtr model = m_model.toStrongRef();
        bool missing = false;
        // One element with the warning is enough to show the icon. The panel does not look for the
        // file itself but goes by the warnings the model keeps for each element.
        for (const SkinElementSPtr &element : elements)
            missing = missing || (model && model->elementWarnings.value(element).contains(SkinModel2::MissingPdfFile));
        pdfFileWarning->setVisible(missing);
    });

    g->addWidget(new QLabel(tr("Toolbar:")), 1, 0);
    g->addWidget(new QLabel(tr("Enabled:")), 1, 1);
    pdfToolbarCheck = new QCheckBox;
    g->addWidget(pdfToolbarCheck, 1, 2);
    bindField(pdfToolbarCheck, &QCheckBox::stateChanged,
              makeField(PropPdfToolbar, member(&SkinElementPdf::pdfToolbar), W::checkBox(pdfToolbarCheck)));
    connect(pdfToolbarCheck, &QCheckBox::stateChanged, this, &SkinProperties::slotPdfToolbarChanged);

    struct Option
    {
        // The label is only marked for translation in the table; tr() translates it when the row
        // is built.
        const char *label;
        Ids::PropertiesElements id;
        bool SkinElementPdf::*field;
    };
    const Option options[] = {
        {QT_TR_NOOP("Sidebar:"), PropPdfSidebar, &SkinElementPdf::pdfSidebar},
        {QT_TR_NOOP("Text Search:"), PropPdfTextSearch, &SkinElementPdf::pdfTextSearch},
        {QT_TR_NOOP("Allow Fullscreen:"), PropPdfAllowFullscreen, &SkinElementPdf::pdfAllowFullscreen},
        {QT_TR_NOOP("Allow Printing:"), PropPdfAllowPrinting, &SkinElementPdf::pdfAllowPrinting},
        {QT_TR_NOOP("Allow Download:"), PropPdfAllowDownload, &SkinElementPdf::pdfAllowDownload},
        {QT_TR_NOOP("Additional Tools:"), PropPdfTools, &SkinElementPdf::pdfTools},
    };
    // The six options take rows 2 to 7, which puts the external links in row 8, the start page in
    // row 9 and the loading option in row 10.
    int row = 2;
    for (const Option &option : options) {
        auto *label = new QLabel(tr(option.label));
        auto *check = new QCheckBox;
        g->addWidget(label, row, 1);
        g->addWidget(check, row, 2);
        bindField(check, &QCheckBox::stateChanged, makeField(option.id, member(option.field), W::checkBox(check)));
        // Collected for slotPdfToolbarChanged(). The external links, start page and loading
        // widgets are not added, so they stay usable without the toolbar.
        pdfToolbarRows << label << check;
        ++row;
    }
    g->addWidget(new QLabel(tr("External Links:")), row, 0);
    g->addWidget(new QLabel(tr("Enabled:")), row, 1);
    auto *links = new QCheckBox;
    g->addWidget(links, row, 2);
    bindField(links, &QCheckBox::stateChanged,
              makeField(PropPdfEnableLinks, member(&SkinElementPdf::pdfEnableLinks), W::checkBox(links)));
    ++row;
    g->addWidget(new QLabel(tr("Start Page:")), row, 0);
    auto *pageBox = new QHBoxLayout;
    auto *startPage = new QSpinBox;
    startPage->setRange(1, MaxStartPage);
    pageBox->addWidget(startPage);
    pageBox->addStretch();
    g->addLayout(pageBox, row, 1);
    bindField(startPage, &QSpinBox::valueChanged,
              makeField(PropPdfStartPage, member(&SkinElementPdf::pdfStartPage), W::spinBox(startPage)));
    ++row;
    g->addWidget(new QLabel(tr("Loading:")), row, 0);
    auto *unload = new QCheckBox(tr("Unload PDF document on hide"));
    g->addWidget(unload, row, 1);
    bindField(unload, &QCheckBox::stateChanged,
              makeField(PropPdfUnloadOnHide, member(&SkinElementPdf::unloadOnHide), W::checkBox(unload)));
    // The connection above reacts to the check box changing; this one brings the option rows in
    // line again at every refresh of the panel.
    addRefresher([this](const QList<SkinElementSPtr> &) { slotPdfToolbarChanged(); });
}

void SkinProperties::slotPdfToolbarChanged()
{
    // A partly checked box does not count as enabled, so the options are disabled then as well.
    const bool enabled = pdfToolbarCheck->checkState() == Qt::Checked;
    for (QWidget *w : std::as_const(pdfToolbarRows))
        w->setEnabled(enabled);
}

// External Image section

void SkinProperties::createExternalSection()
{
    QGridLayout *g = grid(ExternalImageSection);
    g->addWidget(logicLabelBox(new QLabel(tr("External URL:")), LogicExternalUrl, 0), 0, 0);
    externalUrlEdit = new UrlDropLineEdit;
    g->addWidget(externalUrlEdit, 0, 1, 1, SpanToEnd);
    // The URL is written through setUrl() and not directly into a member, as the other fields of
    // this section are.
    bindField(externalUrlEdit, &QLineEdit::textEdited,
              makeField(PropExternalUrl, accessor(&SkinElementExternal::url, &SkinElementExternal::setUrl),
                        W::lineEdit(externalUrlEdit)));

    g->addWidget(new QLabel(tr("Loading:")), 1, 0);
    auto *unloadBox = new QHBoxLayout;
    auto *unload = new QCheckBox(tr("Unload content on hide"));
    unloadBox->addWidget(unload);
    unloadBox->addStretch();
    g->addLayout(unloadBox, 1, 1, 1, SpanToEnd);
    bindField(unload, &QCheckBox::stateChanged,
              makeField(PropExternalUnloadOnHide, member(&SkinElementExternal::unloadOnHide), W::checkBox(unload)));

    g->addWidget(new QLabel(tr("Content Scaling:")), 2, 0);
    auto *scalingBox = new QHBoxLayout;
    auto *scaling = new QComboBox;
    // The order is the meaning here: each entry's position from None = 0 to Fill = 5 is the stored
    // value, so entries must not be sorted or inserted in between.
    for (const char *text : {QT_TR_NOOP("None"), QT_TR_NOOP("Min"), QT_TR_NOOP("Max"), QT_TR_NOOP("Horizontal"),
                             QT_TR_NOOP("Vertical"), QT_TR_NOOP("Fill")})
        scaling->addItem(tr(text), scaling->count());
    scalingBox->addWidget(scaling);
    scalingBox->addStretch();
    g->addLayout(scalingBox, 2, 1, 1, 2);
    bindField(scaling, &QComboBox::currentIndexChanged,
              makeField(PropExternalScaling, member(&SkinElementExternal::externalScaling), W::comboIndex(scaling)));

    auto *enlarge = new QCheckBox(tr("Never enlarge"));
    g->addWidget(enlarge, 3, 1, 1, 2);
    // Bound without turning the value around: the member is set when "Never enlarge" is checked,
    // although its name may suggest the opposite.
    bindField(enlarge, &QCheckBox::stateChanged,
              makeField(PropExternalEnlarge, member(&SkinElementExternal::externalEnlarge), W::checkBox(enlarge)));
    auto *clipBox = new QHBoxLayout;
    externalClipCheck = new QCheckBox(tr("Clip content"));
    externalScrollbarsCheck = new QCheckBox(tr("Scrollbars"));
    clipBox->addWidget(externalClipCheck);
    clipBox->addWidget(externalScrollbarsCheck);
    clipBox->addStretch();
    g->addLayout(clipBox, 4, 1, 1, 2);
    bindField(externalClipCheck, &QCheckBox::stateChanged,
              makeField(PropExternalClip, member(&SkinElementExternal::externalClip), W::checkBox(externalClipCheck)));
    bindField(externalScrollbarsCheck, &QCheckBox::stateChanged,
              makeField(PropExternalScrollbars, member(&SkinElementExternal::externalScrollbars),
                        W::checkBox(externalScrollbarsCheck)));
    // Scrollbars can be set only when every external element of the selection clips its content.
    // The empty test is needed because all_of() is true for an empty list. Disabling the box does
    // not change the stored value.
    addRefresher([this](const QList<SkinElementSPtr> &elements) {
        const auto externals = elementsOfKind<SkinElementExternal>(elements);
        const bool allClip =
            !externals.isEmpty()
            && std::all_of(externals.cbegin(), externals.cend(), [](const auto &e) { return e->externalClip; });
        externalScrollbarsCheck->setEnabled(allClip);
    });

    auto *alignBox = new QHBoxLayout;
    alignBox->addWidget(new QLabel(tr("Alignment:")));
    auto *alignment = new WzAnchorWidget;
    alignBox->addWidget(alignment);
    alignBox->addStretch();
    g->addLayout(alignBox, 5, 1, 1, 2);
    bindField(alignment, &WzAnchorWidget::idChanged,
              makeField(PropExternalAlignment, member(&SkinElementExternal::externalAlignment), W::anchor(alignment)));

    g->addWidget(new QLabel(tr("Alternative Text:")), 6, 0);
    auto *altText = new QLineEdit;
    g->addWidget(altText, 6, 1, 1, SpanToEnd);
    bindField(altText, &QLineEdit::textEdited,
              makeField(PropExternalAltText, member(&SkinElementExternal::altText), W::lineEdit(altText)));
}
