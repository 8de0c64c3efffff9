#include "panels/wzprojecttranslationspanel.h"

#include "panels/panellayout.h"
#include "translations/widgets/translationstable.h"
#include "translations/widgets/wzlanguageselector.h"
#include "translations/widgets/wztranslationsgeneratordialogs.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int generateIconSize = 24;

// The widgets of one grid cell side by side, pushed to the left.
QHBoxLayout *cellRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

// A table whose cells stay whole may be wider than the dock: it scrolls sideways on its own, so
// that the panel's captions and fields keep the dock's width. As high as the table, and its
// scroll bar when it shows.
class SidewaysScroll : public QScrollArea
{
public:
    SidewaysScroll(QWidget *table, QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setWidgetResizable(true);
        setWidget(table);
        table->installEventFilter(this);
        fitHeight();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            fitHeight();
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight()
    {
        const bool sideways = widget()->minimumWidth() > width();
        setFixedHeight(widget()->minimumHeight() + (sideways ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

} // namespace

WzProjectTranslationsPanel::WzProjectTranslationsPanel(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : QWidget(parent)
    , WzObjectAccess(controller)
    , languageSelector(new WzLanguageSelector(this))
    , translateHotspotMedia(new QCheckBox(tr("Hotspots"), this))
    , translationsFolder(new WzFileLabelEdit(QString(), this))
    , generateButton(new QPushButton(this))
    , translationsTable(new TranslationsTable(controller, this))
    , leftOutNote(new QLabel(this))
{
    leftOutNote->setTextFormat(Qt::PlainText);
    leftOutNote->setWordWrap(true);
    translationsFolder->selectFolder = true;
    translationsFolder->dialogCaption = tr("Translations Folder");
    translationsFolder->clearable = false;
    chooseForProject(translationsFolder, project());
    if (const WzObjectProjectSPtr p = project())
        translationsFolder->baseFolder = p->basePath(true);
    translationsFolder->openButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    translationsFolder->openButton->setText(QString());

    generateButton->setIcon(QIcon(QStringLiteral(":/images/translate.png")));
    generateButton->setIconSize(QSize(generateIconSize, generateIconSize));

    auto *hotspotInfo =
        new WzInfoIcon(tr("This includes all media and URLs used in hotspots."), QString(), QString(), this);

    // Captions beside their fields where the dock is wide enough; in a narrow dock a field that
    // does not fit beside its caption goes below it, so that neither is cut.
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Project Language:"), cellRow({languageSelector}));
    form->addRow(tr("Include Files:"), cellRow({translateHotspotMedia, hotspotInfo}));
    form->addRow(tr("Translations Folder:"), cellRow({translationsFolder, translationsFolder->openButton}));
    form->addRow(tr("Generate Translations Template:"), cellRow({generateButton}));
    form->addRow(new QLabel(tr("Translations:"), this));
    form->addRow(new SidewaysScroll(translationsTable, this));
    form->addRow(leftOutNote);
    showLeftOut(translationsTable->leftOutNote());

    connect(languageSelector, &WzLanguageSelector::languageSelected, this,
            &WzProjectTranslationsPanel::slotEmitLanguageSelected);
    connect(translateHotspotMedia, &QCheckBox::stateChanged, this,
            &WzProjectTranslationsPanel::slotEmitTranslationsSettingsChanged);
    connect(translationsFolder, &WzFileLabelEdit::editingFinished, this,
            &WzProjectTranslationsPanel::slotEmitTranslationsFolderChanged);
    connect(translationsFolder, &WzFileLabelEdit::fileDropped, this,
            &WzProjectTranslationsPanel::slotEmitTranslationsFolderChanged);
    connect(generateButton, &QPushButton::clicked, this, &WzProjectTranslationsPanel::slotGenerateTranslations);
    connect(translationsTable, &TranslationsTable::leftOutChanged, this, &WzProjectTranslationsPanel::showLeftOut);
}

void WzProjectTranslationsPanel::showLeftOut(const QString &note)
{
    leftOutNote->setText(note);
    leftOutNote->setVisible(!note.isEmpty());
}

void WzProjectTranslationsPanel::setTranslationsFolder(const QString &path)
{
    translationsFolder->setFile(path);
    const WzObjectProjectSPtr p = project();
    translationsTable->setFolder(p ? p->expandFilename(path, true) : QString());
}

void WzProjectTranslationsPanel::slotEmitLanguageSelected()
{
    emit languageSelected();
}

void WzProjectTranslationsPanel::slotEmitTranslationsSettingsChanged()
{
    emit translationsSettingsChanged();
}

void WzProjectTranslationsPanel::slotEmitTranslationsFolderChanged()
{
    emit translationsFolderChanged();
}

void WzProjectTranslationsPanel::slotGenerateTranslations()
{
    const WzObjectProjectSPtr p = project();
    // The template takes what the project's fields hold, a typed title too.
    if (!p || !commitPendingEdits(this))
        return;
    // One generator per template; its dialog is modal, so it is done when the call returns.
    WzTranslationsGeneratorDialogs generator;
    generator.createProjectTemplate(p);
}
