/*
 * Builds the windows and the start scene, shows them, and takes them down again in a fixed order.
 * init() must succeed before slot_start() has any effect, because the slots test _initialised,
 * which is set as its last step. Key and window actions arrive in slot_actionReceived() and end in
 * handleAction(), which deletes them and turns the first close request into quit(). The main
 * window itself survives quit() and is deleted in the destructor.
 */
#include "UIControl.h"

#include "Action.h"
#include "BackGroundGraphicsWidget.h"
#include "BackgroundWidget.h"
#include "DictionaryHandler.h"
#include "FullScreenView.h"
#include "Logging.h"
#include "OrvikMainWindow.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "SvgTool.h"
#include "ThemeHandler.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QScreen>

namespace {

const char* const kSource = "src/UIControl";

} // namespace

UIControl::UIControl(QSettings::Scope scope)
    : _settingsScope(scope)
    , _settings(new QSettings(scope, QCoreApplication::organizationName(), QCoreApplication::applicationName(), this))
{
}

// A view does not own its scene, so the scene is deleted separately; after quit() that pointer is
// already null.
UIControl::~UIControl()
{
    // The overlay and the background widget go with the main window.
    delete _mainWindow;
    _mainWindow = nullptr;
    delete _startScene;
}

// Keeps the dictionary pointer, which quit() later deletes, so it must come from new and the
// caller must not delete it after a quit.
bool UIControl::init(DictionaryHandler* dictionary)
{
    _dictionary = dictionary;
    if (!_dictionary || _dictionary->getTranslations().isEmpty()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Could not load any translation files!");
        return false;
    }
    _dictionary->setLanguage(_dictionary->getDefaultLanguage());

    _mainWindow = new OrvikMainWindow();
    _mainWindow->setWindowTitle(tr("Orvik"));
    _mainWindow->setWindowedSize(QSize(640, 480));
    connect(_mainWindow, &OrvikMainWindow::signal_handleAction, this, &UIControl::slot_actionReceived);
    connect(_mainWindow, &OrvikMainWindow::signal_saveSettings, this, &UIControl::slot_saveSettings);

    const QScreen* screen = _mainWindow->screen() ? _mainWindow->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1280, 720);
    // The screen size must be set before calculateDefaultUnitWidth(), which refuses to work
    // without it. The theme size falls back to the real screen size, which gives a scale of 1.
    ScreenGeometryUtils::setScreenSize(screenSize);
    Properties* screenFile = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("screen.properties"));
    ScreenGeometryUtils::setThemeScreenSize(
        QSize(screenFile->getInt("width", screenSize.width()), screenFile->getInt("height", screenSize.height())));
    ScreenGeometryUtils::calculateDefaultUnitWidth(screenFile->getInt("margin-width", 24),
                                                   screenFile->getInt("minimum-default-unit-width", 240),
                                                   screenFile->getInt("spacer", 4));

    // No parent is needed: setCentralWidget() hands ownership to the main window.
    _backgroundWidget = new BackgroundWidget(nullptr);
    _mainWindow->setCentralWidget(_backgroundWidget);
    _mainWindow->resize(screenSize);
    _mainWindow->setVisible(true);
    _mainWindow->raise();
    _mainWindow->setWindowState(Qt::WindowFullScreen | Qt::WindowActive);
    _mainWindow->showFullScreen();
    // Events run here and below while init() is unfinished. A slot_start() or slot_activateUrl()
    // delivered now returns at once, as _initialised is still false.
    processEvents();

    _fullScreenView = new FullScreenView(_mainWindow);
    _fullScreenView->setWindowTitle(tr("Orvik"));
    processEvents();
    _fullScreenView->resize(screenSize);
    _fullScreenView->showFullScreen();
    _fullScreenView->raise();
    _fullScreenView->move(_mainWindow->pos());
    _fullScreenView->setVisible(true);
    processEvents();
    // Keyboard focus given to the main window goes to the overlay, whose key actions are connected
    // below.
    _mainWindow->setFocusProxy(_fullScreenView);
    processEvents();
    // A direct connection runs the slot inside the emit, and the slot deletes the action, so the
    // emitter must not touch it afterwards.
    connect(_fullScreenView, &FullScreenView::signal_keyAction, this, &UIControl::slot_actionReceived,
            Qt::DirectConnection);

    // The scene starts at (0, 0) and is as large as the screen in pixels, so scene units match
    // pixels in an unscaled view. addItem() makes the scene the owner of the backdrop.
    _startScene = new QGraphicsScene(QRectF(QPointF(0, 0), QSizeF(screenSize)));
    _backdrop = new BackGroundGraphicsWidget(nullptr);
    _startScene->addItem(_backdrop);
    _backdrop->resize(QSizeF(screenSize));
    _backdrop->setDefaultBackground();

    _initialised = true;
    return true;
}

void UIControl::restoreSettings(const QString&, const QString&)
{
    if (_mainWindow)
        _mainWindow->restoreSettings(_settings);
}

void UIControl::slot_start()
{
    if (!_initialised)
        return;
    _fullScreenView->setScene(_startScene);
    _fullScreenView->update();
    setFullScreen();
    processEvents();
    _uiBusy = false;
}

void UIControl::slot_quit()
{
    if (!_initialised) {
        // Nothing was started that would need stopping.
        QCoreApplication::quit();
        return;
    }
    // Goes through handleAction() rather than straight to quit(), so the settings are synced and a
    // repeated request is ignored.
    handleAction(new Action(this, Action::CLOSE_ORVIK));
}

void UIControl::slot_activateUrl(const QString&)
{
    // Once a quit has begun, bringing the windows forward would show them again after they were
    // closed.
    if (!_initialised || _quitRequested)
        return;
    setFullScreen();
}

void UIControl::slot_actionReceived(Action* action)
{
    handleAction(action);
}

void UIControl::slot_saveSettings(const QString& key, const QVariant& value)
{
    if (value.isValid() && !value.isNull())
        _settings->setValue(key, value);
}

// Owns the action on every path. Actions other than the first close request are just deleted.
void UIControl::handleAction(Action* action)
{
    if (!action)
        return;
    if (!_quitRequested && action->getAction() == Action::CLOSE_ORVIK) {
        // Set before quit(), which delivers posted events and closes windows: a second close
        // action arriving meanwhile falls through to the plain delete instead of starting another
        // shut-down.
        _quitRequested = true;
        _settings->sync();
        delete action;
        quit();
        return;
    }
    delete action;
}

void UIControl::quit()
{
    QCoreApplication::sendPostedEvents();
    if (_fullScreenView) {
        // Closing is permitted first, then requested, for the overlay as for the main window.
        _fullScreenView->setCloseAccepted(true);
        _fullScreenView->close();
    }
    if (_mainWindow) {
        _mainWindow->setCloseAccepted(true);
        _mainWindow->close();
    }
    // The backdrop draws from the theme caches, so it goes before them.
    delete _startScene;
    _startScene = nullptr;
    // The backdrop was an item of the scene and was deleted with it, so the pointer is only reset.
    _backdrop = nullptr;
    SvgTool::getInstance()->cleanup();
    ThemeHandler::cleanup();
    delete _dictionary;
    _dictionary = nullptr;
    QFontDatabase::removeAllApplicationFonts();
    QCoreApplication::quit();
}

// Uses both windows without a null test, so callers check _initialised first. The overlay is
// placed and raised after the main window; in the other order the main window would cover it.
void UIControl::setFullScreen()
{
    _mainWindow->setWindowed(false);
    _mainWindow->showFullScreen();
    _mainWindow->raise();
    _fullScreenView->move(_mainWindow->pos());
    _fullScreenView->resize(ScreenGeometryUtils::getScreenSize());
    _fullScreenView->show();
    _fullScreenView->raise();
    _fullScreenView->activateWindow();
}

void UIControl::processEvents()
{
    QCoreApplication::processEvents();
}
