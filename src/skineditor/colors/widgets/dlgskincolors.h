#pragma once

#include "skineditor/model/skinmodel2.h"
#include "widgets/wzdialog.h"

#include <QMultiMap>
#include <QPointer>
#include <QWeakPointer>

#include <memory>

class QGroupBox;
class QSlider;
class QVBoxLayout;
class ScrollAreaColors;
class WzSkinColor;
class WzSkinColorRow;
class WzSkinColorWidget;
class WzSkinColors;
class WzSkinController;

// "Change Colors": every distinct colour that the selected elements (or, with nothing
// selected, all elements) use, one row each, with its original and new colour. The user
// picks new colours, pastes them, shifts hue, saturation and lightness of the selected
// colours, and exposes colours under a title for the outputs to set. "Apply" writes the
// new colours and the exposure edits into the skin as one undo step; "Cancel", Escape and
// closing the window leave the skin as it was.
class DlgSkinColors : public WzDialog
{
    Q_OBJECT

public:
    DlgSkinColors(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model,
                  QWidget *parent = nullptr);
    ~DlgSkinColors() override;

    // The label of a colour property kind; empty for the colour as a whole and unknown kinds.
    static QString colorKindLabel(int kind);

    // The skin's list of exposed colours, which the dialog edits in place.
    void setExternalizedColors(SkinExposedColorList *colors);

    QList<SkinElementSPtr> scopeElements;
    QWeakPointer<WzSkinController> controller;
    QWeakPointer<SkinModel2> model;
    bool nothingToShow = false;
    std::unique_ptr<WzSkinColors> colorCollection;
    QMultiMap<QString, WzSkinColorWidget *> swatchesByColor;
    QList<WzSkinColorWidget *> selectedSwatches;
    QList<WzSkinColorRow *> rows;
    QVBoxLayout *mainLayout = nullptr;
    QVBoxLayout *rowsLayout = nullptr;
    QGroupBox *colorsGroup = nullptr;
    QGroupBox *transformGroup = nullptr;
    ScrollAreaColors *scrollArea = nullptr;
    QSlider *hueSlider = nullptr;
    QSlider *saturationSlider = nullptr;
    QSlider *lightnessSlider = nullptr;

public slots:
    void selectionChanged(WzSkinColorWidget *skinColor, bool ctrl);
    void deselectColors();
    void colorSet(QColor color);
    void sliderValueChanged();
    void applySliders();
    void applyColors();
    void rejectColors();
    void externalizeColor(WzSkinColor *extCol, QString title, bool withAlpha);
    void renameExternalizedColor(QString oldTitle, QString newTitle);
    // Escape and the window's close button end here as well as "Cancel": the exposures
    // edited in the dialog are put back.
    void reject() override;

private:
    void addColorSwatch(WzSkinColor *color);
    void buildLayout();
    void setSwatchSelected(WzSkinColorWidget *swatch, bool selected);
};
