/*
 * Couples one window's thumbnail views, filter fields and information fields to a component
 * library it owns, and reports choices to the rest of the editor through signals. Active
 * categories and active items are held as dialog state, set through the public slots and read back
 * through the accessors. Insertion signals carry a parent element, a file name and integer
 * coordinates, so a receiver doesn't depend on the lifetime of a library item. Picking mode is a
 * separate state of the same dialog, with its own signal for the result.
 */
#pragma once

#include "skin/skinelement.h"
#include "skineditor/components/skincomponentitems.h"
#include "widgets/wzdialog.h"

#include <memory>
#include <QDomDocument>
#include <QSharedPointer>
#include <QStringList>
#include <QWeakPointer>

// Forward declarations keep these headers out of every includer. Code that calls into a view
// returned by an accessor must include that view's own header.
class IconsThumbnailView;
class LottiesThumbnailView;
class PreviewWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QTabWidget;
class SkinComponentHost;
class SkinComponentLibrary;
class SkinModel2;
class WidgetsCategoriesView;
class WidgetsThumbnailView;
class WzProject;
class WzTagsWidget;
class WzTextEdit;

// What the toolbox is opened to pick for the property panel.
enum PickGraphicType { PickRasterImage = 0, PickSvgImage = 1, PickLottie = 2 };

// The components toolbox of a skin editor window: the component library as three tabs of
// thumbnails ("Components", "Icons", "Lottie Animations") filtered by categories, tags and
// text, with the active component's information and preview. It inserts items into the skin
// through its signals, manages the library's categories and items, and serves the property
// panel as a picker of graphics. The disk work is SkinComponentLibrary's.
class DialogSkinWidgets : public WzDialog
{
    Q_OBJECT
public:
    // host answers the library's questions; message boxes over the toolbox when null.
    DialogSkinWidgets(QWidget *parent, const QSharedPointer<WzProject> &project,
                      const QSharedPointer<SkinModel2> &model, SkinComponentHost *host = nullptr);
    // Must be defined where SkinComponentHost and SkinComponentLibrary are complete types, because
    // destroying the unique_ptr members deletes them. An inline or defaulted body here would not
    // compile with only the forward declarations.
    ~DialogSkinWidgets() override;

    // The dialog keeps ownership: don't delete the result or hold it longer than the dialog.
    SkinComponentLibrary *library() const { return m_library.get(); }
    void loadLibrary();
    void setGraphicPicking(PickGraphicType kind);
    bool isGraphicPicking() const { return m_graphicPicking; }
    void writeSettings();

    // Returns a copy, so editing the list leaves the dialog unchanged; use setActiveCategories()
    // to change the selection.
    QStringList activeCategories() const { return m_activeCategories; }
    // Null while no widget is active, which is also the initial state. The same holds for
    // activeLottie().
    SkinWidget *activeWidget() const { return m_activeWidget; }
    SkinLottie *activeLottie() const { return m_activeLottie; }

    QString widgetVersion(const QString &file) const;
    QDomDocument widgetXml(const QString &file) const;
    // Hands its results back through category and tags, so the caller supplies both variables.
    void widgetCategoryAndTags(const QString &file, QString &category, QStringList &tags) const;

    QTabWidget *tabs() const { return m_tabs; }
    WidgetsThumbnailView *widgetsView() const { return m_widgetsView; }
    IconsThumbnailView *iconsView() const { return m_iconsView; }
    LottiesThumbnailView *lottiesView() const { return m_lottiesView; }
    WidgetsCategoriesView *categoriesView() const { return m_categoriesView; }
    QLineEdit *filterField() const { return m_filterText; }
    WzTagsWidget *filterTagsField() const { return m_filterTags; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *authorField() const { return m_author; }
    QGroupBox *informationBox() const { return m_informationBox; }

signals:
    void signalInsertWidgetIntoSkin(const SkinElementSPtr &parent, const QString &widgetFile, int x, int y);
    void signalInsertIconIntoSkin(const SkinElementSPtr &parent, const QString &iconFile, int x, int y);
    void signalInsertLottieIntoSkin(const SkinElementSPtr &parent, const QString &lottieFile, int x, int y);
    // Carries a list, so a receiver should not assume exactly one name.
    void signalGraphicPicked(const QStringList &filenames);

public slots:
    void setActiveCategories(const QStringList &categories);
    void currentTabChanged();
    void clearInfoFields();
    void setActiveWidget(SkinWidget *widget);
    void setActiveIcon(SkinIcon *icon);
    void setActiveLottie(SkinLottie *lottie);
    void renameCategory(const QString &oldName, const QString &newName);
    void addCategory(const QString &categoryTitle);
    // Shares its name with the slot taking a title, so a connection by member pointer has to
    // choose one with qOverload.
    void addCategory();
    void removeCategories();
    void createWidget(const QString &title, const QString &category, const QByteArray &skinXML, const QImage &preview,
                      bool openToolbox);
    void moveWidget(const QString &filename, const QString &category);
    void removeWidget(SkinWidget *widget);
    void insertWidgetIntoSkin(const SkinElementSPtr &parent, SkinWidget *widget, int x, int y);
    void removeIcon(SkinIcon *icon);
    void insertIconIntoSkin(const SkinElementSPtr &parent, SkinIcon *icon, int x, int y);
    void removeLottie(SkinLottie *lottie);
    void insertLottieIntoSkin(const SkinElementSPtr &parent, SkinLottie *lottie, int x, int y);
    void addWidgets(const QStringList &files);
    void cellSizeChanged(int value);
    void informationEdited();
    void previewImageChanged(const QString &imageFile);
    void filterEdited();
    void resetFilter();
    // QDialog's accept() and reject() both finish in done(), so closing work placed here covers
    // either route as long as the two overrides call the base class.
    void done(int r) override;
    void accept() override;
    void reject() override;

protected:
    // QDialog's handler turns Escape into reject() and Enter into a click on the default button;
    // keys not forwarded to it lose that behaviour.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildSideColumn();
    void showWidgets();
    void showIcons();
    void showLotties();
    void showActiveItem();
    // The two flags differ for the user: text in a read-only line edit can still be selected and
    // copied, whereas a disabled one takes no input at all.
    void setInfoFieldsEnabled(bool enabled, bool readOnly);

    // Weak references, so an open toolbox doesn't keep a closed project or model alive. Each use
    // needs a strong reference first and a null check.
    QWeakPointer<WzProject> m_project;
    QWeakPointer<SkinModel2> m_model;
    std::unique_ptr<SkinComponentHost> m_ownHost;
    // A plain pointer that deletes nothing; a host passed in by the caller stays the caller's to
    // destroy and must outlive its use here.
    SkinComponentHost *m_host = nullptr;
    // Declared after m_ownHost, so it is destroyed first and an owned host still exists while the
    // library shuts down. Child widgets go later still, in the QWidget destructor, so their
    // destructors must not reach for the library.
    std::unique_ptr<SkinComponentLibrary> m_library;

    QTabWidget *m_tabs = nullptr;
    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_sideSplitter = nullptr;
    QGroupBox *m_informationBox = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QSlider *m_slider = nullptr;
    WidgetsThumbnailView *m_widgetsView = nullptr;
    IconsThumbnailView *m_iconsView = nullptr;
    LottiesThumbnailView *m_lottiesView = nullptr;
    WidgetsCategoriesView *m_categoriesView = nullptr;
    QLineEdit *m_filterText = nullptr;
    WzTagsWidget *m_filterTags = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_author = nullptr;
    QLineEdit *m_copyright = nullptr;
    WzTagsWidget *m_infoTags = nullptr;
    WzTextEdit *m_description = nullptr;
    PreviewWidget *m_preview = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_closeButton = nullptr;

    // Raw pointers to the current items don't become null when an item is deleted, so they must be
    // reset before the item goes away.
    SkinWidget *m_activeWidget = nullptr;
    SkinIcon *m_activeIcon = nullptr;
    SkinLottie *m_activeLottie = nullptr;
    QStringList m_activeCategories;
    bool m_updatingInfo = false;
    bool m_graphicPicking = false;
    // The initial value, 0, is itself a valid kind (PickRasterImage), so it can't show that
    // picking is off; m_graphicPicking tells that.
    int m_graphicKind = PickRasterImage;
};
