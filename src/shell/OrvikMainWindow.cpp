/*
 * Holds the main window and keeps its windowed position, size and always-on-top choice. Values are
 * read from a QSettings store but not written to it here: changes leave through
 * signal_saveSettings. Closing, maximising and double clicks likewise become Action objects sent
 * with signal_handleAction, and the receiver carries them out. restoreSettings should run before
 * setWindowed and restoreLastSizeAndPosition, which use the values it loads; the latter does
 * nothing unless the window is in windowed mode.
 */
#include "OrvikMainWindow.h"

#include "Action.h"
#include "Logging.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>

namespace {

const char* const kSource = "src/shell/OrvikMainWindow";

} // namespace

// These keys serve both for reading the store and as names in signal_saveSettings. Renaming one
// leaves the values users have already stored under the old name unread.
const QString OrvikMainWindow::REGISTRY_ID_X = QStringLiteral("main-window/windowed-mode/x");
const QString OrvikMainWindow::REGISTRY_ID_Y = QStringLiteral("main-window/windowed-mode/y");
const QString OrvikMainWindow::REGISTRY_ID_WIDTH = QStringLiteral("main-window/windowed-mode/w");
const QString OrvikMainWindow::REGISTRY_ID_HEIGHT = QStringLiteral("main-window/windowed-mode/h");
const QString OrvikMainWindow::REGISTRY_ID_ALWAYS_ON_TOP = QStringLiteral("main-window/windowed-mode/always-on-top");

// The store is found by the organisation and application names, so both must be set on
// QCoreApplication before the window is made.
OrvikMainWindow::OrvikMainWindow()
    : QMainWindow(nullptr)
    , _settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                              QCoreApplication::applicationName(), this))
    , _ownSettings(_settings)
{
    setObjectName(QStringLiteral("OrvikMainWindow"));
    setMinimumSize(_minimumSize);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt emit customContextMenuRequested; setWindowed connects that signal in windowed mode
    // only.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

OrvikMainWindow::~OrvikMainWindow() = default;

// Keeps the pointer without taking ownership, so the store must outlive its use by the window.
// Null is logged and changes nothing. Width and height are read later, in
// restoreLastSizeAndPosition.
void OrvikMainWindow::restoreSettings(QSettings* settings)
{
    if (!settings) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "invalid settings");
        return;
    }
    _alwaysOnTop = settings->value(REGISTRY_ID_ALWAYS_ON_TOP, false).toBool();
    _windowedX = settings->value(REGISTRY_ID_X, 0).toInt();
    _windowedY = settings->value(REGISTRY_ID_Y, 0).toInt();
    _settings = settings;
    // The store made by the constructor is no longer read.
    delete _ownSettings;
    // Cleared so that a second call deletes a null pointer, which does nothing.
    _ownSettings = nullptr;
}

void OrvikMainWindow::setWindowed(bool windowed)
{
    if (windowed) {
        // The unique connection keeps a repeated call with true from opening the menu twice per
        // click.
        connect(this, &QWidget::customContextMenuRequested, this, &OrvikMainWindow::slot_showContextMenu,
                Qt::UniqueConnection);
        setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        show();
        if (_alwaysOnTop) {
            setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
            show();
        }
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    } else {
        disconnect(this, &QWidget::customContextMenuRequested, this, &OrvikMainWindow::slot_showContextMenu);
        // Only the window flag is dropped. _alwaysOnTop keeps the user's choice, and the next
        // switch to windowed mode applies it again.
        if (_alwaysOnTop) {
            setWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
            show();
        }
        // Position and size are taken as the windowed ones, so this has to run before the window
        // is enlarged to the full screen.
        _windowedX = x();
        _windowedY = y();
        saveWindowedGeometry(_windowedX, _windowedY, qMax(width(), _minimumSize.width()),
                             qMax(height(), _minimumSize.height()));
    }
    // Set last, so events handled during the calls above still see the earlier mode.
    _windowed = windowed;
}

void OrvikMainWindow::restoreLastSizeAndPosition()
{
    if (!_windowed)
        return;
    int width = _settings->value(REGISTRY_ID_WIDTH, _windowedSize.width()).toInt();
    int height = _settings->value(REGISTRY_ID_HEIGHT, _windowedSize.height()).toInt();
    const QRect screen = screenGeometry();
    // A size as large as the screen was saved from full-screen mode.
    if (width < 0 || height < 0 || width >= screen.width() || height >= screen.height()) {
        // One bad side replaces both: on a 1920 by 1080 screen, a saved 1920 by 700 fails on its
        // width, and the default size is used whole.
        width = _windowedSize.width();
        height = _windowedSize.height();
    }
    setWindowState(Qt::WindowActive);
    resize(width, height);
    QPoint position(_windowedX, _windowedY);
    if (!screen.contains(position))
        position = QPoint(0, 0);
    moveWindow(position);
    if (_alwaysOnTop) {
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
        show();
    }
}

void OrvikMainWindow::moveWindow(const QPoint& position)
{
    // The second argument asks for a point strictly inside, so one on the screen's edge fails. (0,
    // 0) on a screen that starts there takes the path below and ends at the same place.
    if (screenGeometry().contains(position, true)) {
        move(position);
        return;
    }
    move(0, 0);
    _windowedX = 0;
    _windowedY = 0;
}

void OrvikMainWindow::screenResolutionChanged()
{
    if (_windowed) {
        _windowedX = 0;
        _windowedY = 0;
        resize(_windowedSize);
        move(0, 0);
    }
    // Sent in full-screen mode as well, so that the stored geometry no longer comes from the old
    // resolution.
    saveWindowedGeometry(0, 0, _windowedSize.width(), _windowedSize.height());
}

void OrvikMainWindow::setAlwaysOnTop(bool on)
{
    _alwaysOnTop = on;
    if (on)
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    else
        setWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
    show(); // changing the flags hides the window
    emit signal_saveSettings(REGISTRY_ID_ALWAYS_ON_TOP, on);
}

bool OrvikMainWindow::event(QEvent* event)
{
    // Turns maximising a windowed window into a request for full screen. The event still goes on
    // to QMainWindow.
    if (event->type() == QEvent::WindowStateChange && _windowed && isMaximized())
        emit signal_handleAction(new Action(this, Action::SET_FULLSCREEN));
    return QMainWindow::event(event);
}

void OrvikMainWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    if (_windowed)
        emit signal_handleAction(new Action(this, Action::SET_FULLSCREEN));
}

void OrvikMainWindow::closeEvent(QCloseEvent* event)
{
    // Saved before the close action goes out, since handling that may end the program. Outside
    // windowed mode the size is not the windowed one and is not saved.
    if (_windowed)
        saveWindowedGeometry(x(), y(), width(), height());
    // _closeAccepted is read right after this, so a receiver has to settle it before the signal
    // returns.
    emit signal_handleAction(new Action(this, Action::CLOSE_ORVIK));
    // The controller may have asked the user; when the program runs on, so
    // does its window.
    event->setAccepted(_closeAccepted);
}

void OrvikMainWindow::slot_showContextMenu(const QPoint& position)
{
    QMenu menu;
    QAction* alwaysOnTop = menu.addAction(tr("Always on top"));
    alwaysOnTop->setCheckable(true);
    alwaysOnTop->setChecked(_alwaysOnTop);
    // exec returns null when the menu is dismissed, and then nothing changes. A click has already
    // toggled the entry, so isChecked gives the new state.
    if (menu.exec(mapToGlobal(position)) == alwaysOnTop)
        setAlwaysOnTop(alwaysOnTop->isChecked());
}

QRect OrvikMainWindow::screenGeometry() const
{
    const QScreen* current = screen();
    // An empty rectangle has width 0 and contains no point, so without a screen
    // restoreLastSizeAndPosition falls back to the default size at (0, 0).
    return current ? current->geometry() : QRect();
}

void OrvikMainWindow::saveWindowedGeometry(int x, int y, int width, int height)
{
    emit signal_saveSettings(REGISTRY_ID_X, x);
    emit signal_saveSettings(REGISTRY_ID_Y, y);
    emit signal_saveSettings(REGISTRY_ID_WIDTH, width);
    emit signal_saveSettings(REGISTRY_ID_HEIGHT, height);
}
