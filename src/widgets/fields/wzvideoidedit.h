#pragma once

#include "widgets/controls/wzinfoicon.h"

#include <QLabel>
#include <QNetworkReply>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QHBoxLayout;
class QNetworkAccessManager;

// The id label of the video id field: the id as a link, or "-"; its menu clears the id.
class IdLabel : public QLabel
{
    Q_OBJECT

public:
    explicit IdLabel(QWidget *parent = nullptr);

signals:
    void clearId();

public slots:
    void showContextMenu(QPoint point);
};

// Takes the address of a video on a video platform and keeps the video's id. Addresses of
// the one platform that hides the id behind a redirect are asked for it.
class WzVideoIdEdit : public QWidget
{
    Q_OBJECT

public:
    enum Source { YouTube = 2, Vimeo = 3 };

    explicit WzVideoIdEdit(QWidget *parent = nullptr);

    void setVideoSource(int source);
    void setVideoId(const QString &id);
    void setUrl(const QString &url);
    QString videoId() const { return m_id; }

    QLineEdit *urlEdit() const { return m_edit; }
    IdLabel *idLabel() const { return m_label; }
    WzInfoIcon *infoIcon() const { return m_info; }
    // Whether an address is waiting for the platform's redirect.
    bool lookupPending() const { return m_pending != nullptr; }

    // The id a platform address carries, or empty; empty also for ids with characters the
    // platform never uses. Hosts come from the settings (see the .cpp).
    static QString youTubeId(const QString &address);
    static QString vimeoId(const QString &address);
    // The video's page on its platform, or an empty URL.
    static QUrl videoPage(int source, const QString &id);

signals:
    void editingFinished();

public slots:
    void urlEditingFinished();
    void idClicked();
    void idCleared();
    void networkRequestFinished(QNetworkReply *reply);

private:
    enum class Parse { Accepted, Refused, Pending };
    Parse parseUrl();
    void refreshLabel();
    void refuse(const QString &previousUrl, const QString &previousId);

    int m_source = 0;
    QString m_id;
    QString m_lastUrl;
    QHBoxLayout *m_layout = nullptr;
    IdLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QPointer<WzInfoIcon> m_info;
    QNetworkAccessManager *m_network = nullptr;
    // The one lookup whose answer may still change the id, and what to restore if it fails.
    QPointer<QNetworkReply> m_pending;
    QString m_pendingPreviousUrl;
    QString m_pendingPreviousId;
};
