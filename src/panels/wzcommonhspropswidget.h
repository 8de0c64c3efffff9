#pragma once

#include "project/wzobjectproject.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWeakPointer>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class HotspotPropertiesWidget;
class WzColorButton;
class WzDataFromVideo;
class WzFileLabelEdit;
class WzMarkdownHtmlLineEdit;
class WzVideoIdEdit;
enum class VideoDataItem : qint32;

// The fields every hotspot has (id, link, texts, target), the colours of a polygon hotspot and
// the custom image of a point hotspot. It lays its rows into the hotspot panel's grid, shows
// only what applies to the hotspot's kind and link type, and reports edits by a signal: the
// panel reads the editors and makes the undo command. It never changes the element itself.
class WzCommonHsPropsWidget : public QObject
{
    Q_OBJECT

public:
    WzCommonHsPropsWidget(const WzObjectProjectSPtr &project, QGridLayout *layout, int *row,
                          HotspotPropertiesWidget *panel);
    ~WzCommonHsPropsWidget() override;

    // The custom image rows; the panel puts its reuse rows before them.
    void addCustomImageFields(int *row);
    void setElement(const WzObjectElementHotspotSPtr &element) { m_element = element; }
    WzObjectElementHotspotSPtr element() const { return m_element; }
    void updateValues();
    void requestVideoTitle(const QString &id, bool youTube);
    // How many video titles the panel has asked the video site for.
    int videoTitleRequests() const { return m_videoTitleRequests; }
    // The natural size of the custom image, or (-1, -1).
    QSize customImageSize() const;
    // The Skin-ID placeholder the player uses for a link type, and for a video source.
    static QString linkTypeSkinName(int linkType);
    static QString linkSubTypeSkinName(int linkSubType);

    QLabel *idLabel = nullptr;
    QLineEdit *idEdit = nullptr;
    QLabel *typeLabel = nullptr;
    QComboBox *typeList = nullptr;
    QLabel *sourceLabel = nullptr;
    QComboBox *sourceList = nullptr;
    QLabel *skinIdLabel = nullptr;
    QComboBox *skinIdBox = nullptr;
    QLabel *titleLabel = nullptr;
    WzMarkdownHtmlLineEdit *titleEdit = nullptr;
    QLabel *descriptionLabel = nullptr;
    WzMarkdownHtmlLineEdit *descriptionEdit = nullptr;
    QLabel *linkLabel = nullptr;
    QComboBox *urlBox = nullptr;
    WzFileLabelEdit *fileLabel = nullptr;
    QPushButton *fileButton = nullptr;
    WzVideoIdEdit *videoIdEdit = nullptr;
    QLineEdit *videoUrlEdit = nullptr;
    QLabel *targetLabel = nullptr;
    QComboBox *targetBox = nullptr;
    QLabel *colorLabel = nullptr;
    QCheckBox *useDefaultColor = nullptr;
    QLabel *backgroundLabel = nullptr;
    WzColorButton *backgroundButton = nullptr;
    QLabel *borderLabel = nullptr;
    WzColorButton *borderButton = nullptr;
    QLabel *customImageLabel = nullptr;
    WzFileLabelEdit *customImageEdit = nullptr;
    QPushButton *customImageButton = nullptr;
    // Why the chosen picture is not drawn, under the field; hidden while it is.
    QLabel *customImageRefusal = nullptr;
    QLabel *widthLabel = nullptr;
    QSpinBox *widthBox = nullptr;
    QLabel *heightLabel = nullptr;
    QSpinBox *heightBox = nullptr;
    QToolButton *resetButton = nullptr;

signals:
    void signalPropertyEdited();
    void signalTitleFromVideo(const QString &id, const QString &value);

public slots:
    void slotPropertyEdited();
    void slotLinkTypeChanged(int index);
    void videoSourceChanged(bool clearFields);
    void videoSourceChanged() { videoSourceChanged(true); }
    void receiveTitleFromVideo(const QString &id, VideoDataItem dataItem, const QString &value);
    void defaultColorToggled();
    void takeImageSize();

private:
    void layoutLinkFields(int linkType);
    void showCustomImageRefusal();
    void setCustomImageSizeVisible(bool visible);
    // Whether the sender is a text editor whose value still equals the element's.
    bool senderUnchanged() const;

    QWidget *m_panel = nullptr;
    QWeakPointer<WzObjectProject> m_project;
    WzObjectElementHotspotSPtr m_element;
    QGridLayout *m_layout = nullptr;
    WzDataFromVideo *m_videoLookup = nullptr;
    int m_videoTitleRequests = 0;
    bool m_updating = false;
};
