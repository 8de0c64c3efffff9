/*
 * Builds a dock's title bar and moves the dock between docked, floating and maximised. The buttons
 * call slotDetach and slotFullscreen, Qt reports the outcome through topLevelChanged and window
 * state events, and changeEvent keeps the maximized flag and the button's icon in step with the
 * real state. m_dockedBeforeMaximize carries from maximising to restoring whether the dock goes
 * back into the window. The icons of stacked tabs are set again whenever a dock lands in an area
 * or becomes visible.
 */
#include "widgets/wzdockwidget.h"

#include "image/widgets/wzhidpipixmap.h"
#include "widgets/controls/wzdarktheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTimer>

namespace {

QPushButton *titleButton(QWidget *parent, const QIcon &icon)
{
    auto *button = new QPushButton(icon, QString(), parent);
    button->setStyleSheet(QStringLiteral("QPushButton{margin: 0px;}"));
    button->setFlat(true);
    button->setContentsMargins(0, 0, 0, 0);
    return button;
}

} // namespace

WzDockWidget::WzDockWidget(const QString &title, const QString &iconPath, QWidget *parent)
    : QDockWidget(title, parent)
    , title(title)
    , m_maxIcon(QStringLiteral(":/images/dockmax.png"))
    , m_maxIconBright(QStringLiteral(":/images/dockmax_bright.png"))
    , m_minIcon(QStringLiteral(":/images/dockmin.png"))
    , m_minIconBright(QStringLiteral(":/images/dockmin_bright.png"))
{
    // No Qt::Dialog window flag: on Qt 6 it turns the dock into a window of its own that
    // starts floating and never docks.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    const bool dark = darkThemeEnabled();
    // Made without a parent: setTitleBarWidget below hands it to the dock, which then owns it and
    // everything in it.
    auto *titleBar = new QWidget;
    auto *layout = new QHBoxLayout(titleBar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->addSpacing(5);
    iconLabel = new QLabel(titleBar);
    // Read once, so a change of the setting reaches only docks constructed afterwards.
    const int iconSize = QSettings().value(QStringLiteral("toolbar/smallicons"), false).toBool() ? 24 : 32;
    const QPixmap icon = hiDpiPixmap(this, iconPath, QSize(iconSize, iconSize), Qt::IgnoreAspectRatio);
    iconLabel->setPixmap(icon);
    // The window icon is also what updateTabIcons puts on the dock's tab.
    setWindowIcon(QIcon(icon));
    layout->addWidget(iconLabel);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(title, titleBar));
    // Left empty for subclasses. The stretch comes first, so controls appended later sit at the
    // right, next to the maximise button.
    titleBarLayout = new QHBoxLayout;
    titleBarLayout->addStretch();
    layout->addLayout(titleBarLayout);
    maximizeButton = titleButton(titleBar, maximizeIcon());
    layout->addWidget(maximizeButton);
    layout->addSpacing(7);
    detachButton = titleButton(titleBar, QIcon(dark ? QStringLiteral(":/images/dockdock_bright.png")
                                                    : QStringLiteral(":/images/dockdock.png")));
    layout->addWidget(detachButton);
    layout->addSpacing(-3);
    closeButton = titleButton(titleBar, QIcon(dark ? QStringLiteral(":/images/dockclose_bright.png")
                                                   : QStringLiteral(":/images/dockclose.png")));
    layout->addWidget(closeButton);
    setTitleBarWidget(titleBar);

    connect(this, &QDockWidget::dockLocationChanged, this, &WzDockWidget::sparklePixieDust);
    // A dock hidden among tabs gets its tab back when it shows, in no new place.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            updateTabIcons();
    });
    connect(this, &QDockWidget::topLevelChanged, this, &WzDockWidget::floatingChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &WzDockWidget::slotAfterDetached);
    connect(detachButton, &QPushButton::clicked, this, &WzDockWidget::slotDetach);
    connect(maximizeButton, &QPushButton::clicked, this, &WzDockWidget::slotFullscreen);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

QIcon WzDockWidget::maximizeIcon() const
{
    // The theme is asked at each call, so the next icon change follows it, while the detach and
    // close icons keep the choice made in the constructor.
    return darkThemeEnabled() ? m_maxIconBright : m_maxIcon;
}

QIcon WzDockWidget::restoreIcon() const
{
    return darkThemeEnabled() ? m_minIconBright : m_minIcon;
}

void WzDockWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // The state is a set of flags, so the maximised bit is tested by itself. This also catches
        // a window maximised or restored by the window system and not by the button.
        const bool now = windowState() & Qt::WindowMaximized;
        if (!maximized && now) {
            maximizeButton->setIcon(restoreIcon());
            maximized = true;
        } else if (maximized && !now) {
            maximizeButton->setIcon(maximizeIcon());
            maximized = false;
        }
    }
    QDockWidget::changeEvent(event);
}

void WzDockWidget::floatingChanged(bool floating)
{
    // Docked by hand (the detach button, a drag back into the window): nothing to return to.
    if (!floating)
        m_dockedBeforeMaximize = false;
}

void WzDockWidget::slotAfterDetached(bool detached)
{
    if (detached)
        move(pos() + QPoint(15, 15));
}

void WzDockWidget::slotFullscreen()
{
    if (maximized) {
        // Read before the window changes: setFloating(false) emits topLevelChanged, and
        // floatingChanged then clears the member.
        const bool redock = m_dockedBeforeMaximize;
        // The maximized flag is not touched here; changeEvent clears it when the window state
        // changes.
        showNormal();
        if (redock)
            setFloating(false);
        return;
    }
    // Only a window can be maximised: a docked dock floats first, and restoring puts it back
    // where it was docked.
    const bool docked = !isFloating();
    if (docked)
        setFloating(true);
    // False for a dock that was already floating, so restoring that one leaves it floating.
    m_dockedBeforeMaximize = docked;
    showMaximized();
}

void WzDockWidget::slotDetach()
{
    if (maximized) {
        // A maximised dock is a floating one, so the toggle below docks it. The flag and icon are
        // reset by hand first, and changeEvent then finds nothing left to switch.
        setGeometry(savedGeometry);
        maximizeButton->setIcon(maximizeIcon());
        maximized = false;
    }
    setFloating(!isFloating());
    if (isFloating()) {
        QPointer<WzDockWidget> self(this);
        // The geometry is read 200 ms later, once the window system has had time to place the new
        // window. Until then savedGeometry keeps its earlier value, at first 400 by 600.
        QTimer::singleShot(200, this, [self] {
            if (self)
                self->savedGeometry = self->geometry();
        });
    }
}

void WzDockWidget::sparklePixieDust(Qt::DockWidgetArea dwa)
{
    // No area means the dock belongs to no side of the window, so there is no tab to mark.
    if (dwa != Qt::NoDockWidgetArea)
        updateTabIcons();
}

// Qt keeps the dock a stacked tab belongs to only in private tab data, so the tab is
// matched through public means: the tab bar shows each stacked dock's window title.
void WzDockWidget::updateTabIcons()
{
    auto *window = qobject_cast<QMainWindow *>(parentWidget());
    if (!window)
        return;
    // Direct children only: the tab bars of stacked docks belong to the main window itself, and
    // those inside a dock's contents must keep their own icons.
    const QList<QDockWidget *> docks = window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QTabBar *> bars = window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTabBar *bar : bars) {
        for (int i = 0; i < bar->count(); ++i) {
            for (QDockWidget *dock : docks) {
                // A floating dock has no tab here, though its title may equal one. Of docked ones
                // with the same title, the first in the list gives its icon to each such tab.
                if (dock->windowTitle() == bar->tabText(i) && !dock->isFloating()) {
                    bar->setTabIcon(i, dock->windowIcon());
                    break;
                }
            }
        }
    }
}
