#pragma once

#include "image/wzprogress.h"
#include "skin/skin.h"
#include "widgets/wzdialog.h"

#include <memory>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

class QTemporaryDir;
class QThread;
class QTimer;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class SkinModel2;
class UpdatePreviewWorker;
class WzProgressDialog;
class WzProject;
class WzWebPage;
class WzWebPageNotes;

// The live preview of a skin editor window: the edited skin running in the player inside an
// embedded web view, regenerated at most every 200 ms after the skin changed.
//
// Each regeneration works on a copy of the skin that shares nothing the editor changes,
// taken here in the GUI thread (a copy in memory, a small part of what writing the files
// costs) and handed to a worker on the preview's own thread, which writes the files into a
// temporary folder that the page reads through a URL scheme confined to it. The copy is kept
// for the next regeneration: moves and size changes are taken into it element by element
// once the worker is done with it, any other change of the skin makes a new one; a change of
// the editor's selection regenerates nothing. Closing the window deletes the preview; the
// folder goes once the worker has ended.
class SkinPreview : public WzDialog
{
    Q_OBJECT
public:
    SkinPreview(const QString &fileName, const QSharedPointer<SkinModel2> &model, bool mobile,
                const QSharedPointer<WzProject> &project, QWidget *parent = nullptr);
    ~SkinPreview() override;

    void setMobile(bool mobile);
    // The skin's file name as the title shows it; empty for a skin without a file.
    void setFileName(const QString &fileName);
    void updateWindowTitle();
    void setPreviewTitle(const QString &fileName, const QString &sizeText);
    // The skin changed: the next tick regenerates the files.
    void markSkinChanged();
    // The worker holds a copy it has not reported back on: ticks hand it no other meanwhile.
    bool hasCopyInHand() const { return m_snapshotInFlight; }

    QString previewFolder() const;
    QWebEnginePage *page() const;
    // The question whether to open a link the page asked for, while it is open.
    QMessageBox *linkQuestion() const { return m_linkQuestion; }
    // What the page's script would have shown in dialogs.
    WzWebPageNotes *pageNotes() const { return m_notes; }

public slots:
    void reloadPage();
    void slotTimer();

signals:
    void signalUpdateFiles(const QSharedPointer<Skin> &snapshot);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tells the page of the user's clicks and key presses in the view.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks whether the desktop's browser may open the address, showing it; one question at a
    // time, so that a page cannot pile them up.
    void askToOpenLink(const QUrl &url);
    void noteModelChange();
    // The copy for the worker: the kept one brought up to date, or a new one.
    QSharedPointer<Skin> snapshotOf(const SkinModel2 &model);
    // Takes the moved elements' values into their copies; false when one has none.
    bool takeMovesIntoSnapshot(const QSet<SkinElementSPtr> &moved);

    QWeakPointer<WzProject> m_project;
    QString m_fileName;
    QWeakPointer<SkinModel2> m_model;
    std::unique_ptr<QTemporaryDir> m_folder;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    WzWebPage *m_page = nullptr;
    WzWebPageNotes *m_notes = nullptr;
    QThread *m_thread = nullptr;
    UpdatePreviewWorker *m_worker = nullptr;
    bool m_filesOutdated = true;
    // The worker has a snapshot it is not done with: the next one waits for it, so that edits
    // made meanwhile cost one copy, and no copies pile up before the worker.
    bool m_snapshotInFlight = false;
    // The kept copy, the document revision it was taken at, the copy of each element of the
    // edited skin, and the elements moved or resized since it was brought up to date.
    QSharedPointer<Skin> m_snapshot;
    quint64 m_snapshotRevision = 0;
    QHash<const SkinElement *, SkinElementSPtr> m_snapshotElements;
    QSet<SkinElementSPtr> m_movedSinceSnapshot;
    bool m_inTimer = false;
    WzProgressSPtr m_progress;
    WzProgressDialog *m_progressDialog = nullptr;
    WzProgressSPtr m_dialogProgress;
    bool m_mobile = false;
    // Loads of the page so far; each load names the folder anew.
    quint64 m_generation = 0;
    QTimer *m_timer = nullptr;
    QPointer<QMessageBox> m_linkQuestion;
};
