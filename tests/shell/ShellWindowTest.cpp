/*
 * Drives the shell's windows without a user: the overlay that turns keys into actions and masks
 * itself around its views, the main window that remembers its windowed geometry, the background
 * widget, and the controller that builds them. Events are sent directly, and the tests collect the
 * actions and saves a window asks for. A close emits a quit request and succeeds when it has been
 * accepted by the time that request returns. Application names, theme and screen size are shared
 * by the whole process, so tests that change them put them back.
 */
#include "Action.h"
#include "BackgroundWidget.h"
#include "BaseView.h"
#include "DictionaryHandler.h"
#include "FullScreenView.h"
#include "OrvikMainWindow.h"
#include "ScreenGeometryUtils.h"
#include "UIControl.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Takes every action it is given, notes code and param, and deletes it, as
// the controller does.
struct ActionLog {
    QList<QPair<Action::Actions, QVariant>> actions;

    void take(Action* action)
    {
        // Code and param are copied out first, since the action is gone after the delete.
        actions.append({action->getAction(), action->getParam()});
        delete action;
    }
};

// A focusable item that counts the keys the scene hands it.
class KeyItem : public QGraphicsRectItem {
public:
    KeyItem()
        : QGraphicsRectItem(0, 0, 10, 10)
    {
        // Without this flag setFocus has no effect, and the scene hands keys to its focus item.
        setFlag(QGraphicsItem::ItemIsFocusable);
    }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

class FullScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<FullScreenView>(nullptr);
        // The lambda writes to the fixture's log, so TearDown drops the view before the members
        // are destroyed.
        QObject::connect(view.get(), &FullScreenView::signal_keyAction, [this](Action* a) { log.take(a); });
    }
    void TearDown() override
    {
        view.reset();
        uitest::restoreDefaultTheme();
    }

    std::unique_ptr<FullScreenView> view;
    ActionLog log;
};

TEST_F(FullScreenViewTest, KeysBecomeActionsAndNavigationNeverReachesTheScene)
{
    QGraphicsScene scene;
    auto* item = new KeyItem();
    scene.addItem(item);
    QEvent activate(QEvent::WindowActivate);
    // A scene gives an item focus while it is active. No window is shown here that would activate
    // it, so the event is sent by hand before setFocus.
    QCoreApplication::sendEvent(&scene, &activate);
    item->setFocus();
    view->setScene(&scene);

    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        Action::Actions action; // NO_ACTION: none emitted
        QVariant param;
        bool sceneSeesIt;
    };
    // The arrow keys are used up by the view, while Return yields an action and still reaches the
    // scene. Q has no action and just passes through. The keypad 3 carries its digit as the param,
    // and Backspace carries whether the key is auto-repeating, true for a held key and false for a
    // single press. E gives the same action with Shift as with Control.
    const Case cases[] = {
        {Qt::Key_Up, Qt::NoModifier, false, Action::UP, QVariant(), false},
        {Qt::Key_Left, Qt::NoModifier, false, Action::LEFT, QVariant(), false},
        {Qt::Key_Return, Qt::NoModifier, false, Action::ENTER, QVariant(), true},
        {Qt::Key_Q, Qt::NoModifier, false, Action::NO_ACTION, QVariant(), true},
        {Qt::Key_3, Qt::KeypadModifier, false, Action::NUMERIC_INPUT, QVariant(3), true},
        {Qt::Key_E, Qt::ShiftModifier, false, Action::SHOW_ESG, QVariant(), true},
        {Qt::Key_E, Qt::ControlModifier, false, Action::SHOW_ESG, QVariant(), true},
        {Qt::Key_Backspace, Qt::NoModifier, true, Action::BACK, QVariant(true), true},
        {Qt::Key_Backspace, Qt::NoModifier, false, Action::BACK, QVariant(false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        log.actions.clear();
        item->keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
        QCoreApplication::sendEvent(view.get(), &press);
        if (c.action == Action::NO_ACTION) {
            EXPECT_TRUE(log.actions.isEmpty());
        } else {
            ASSERT_EQ(log.actions.size(), 1);
            EXPECT_EQ(log.actions.at(0).first, c.action);
            EXPECT_EQ(log.actions.at(0).second, c.param);
        }
        EXPECT_EQ(item->keys.size(), c.sceneSeesIt ? 1 : 0);
    }

    // Tab and Backtab are taken before Qt's focus chain sees them.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
        log.actions.clear();
        item->keys.clear();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // A true result ends the event at the filter, so the item gets no key, unlike with Return
        // above.
        EXPECT_TRUE(view->eventFilter(view.get(), &press));
        ASSERT_EQ(log.actions.size(), 1);
        EXPECT_EQ(log.actions.at(0).first, key == Qt::Key_Tab ? Action::FOCUS_NEXT : Action::FOCUS_PREVIOUS);
        EXPECT_TRUE(item->keys.isEmpty());
    }
    // The scene is a local and goes before the fixture's view, so the view lets go of it first.
    view->setScene(nullptr);
}

TEST_F(FullScreenViewTest, MaskKeepsTheVisibleViews)
{
    // View and scene have the same size, so scene coordinates equal pixels in the masks below.
    view->resize(400, 300);
    QGraphicsScene scene(0, 0, 400, 300);
    view->setScene(&scene);

    view->slot_handleMask(true);
    // Qt takes an empty region as no mask, which would leave the whole overlay showing. With no
    // view to keep, the mask is therefore a single pixel in the corner.
    EXPECT_EQ(view->mask(), QRegion(0, 0, 1, 1));

    auto* top = new BaseView(QStringLiteral("top"), nullptr);
    top->setGeometry(QRectF(0, 0, 400, 40));
    auto* card = new BaseView(QStringLiteral("card"), nullptr);
    // The left edge at 50.7 becomes 50 in the mask, while the width stays 120.
    card->setGeometry(QRectF(50.7, 100, 120, 80));
    auto* hidden = new BaseView(QStringLiteral("hidden"), nullptr);
    hidden->setGeometry(QRectF(300, 200, 50, 50));
    hidden->setVisible(false);
    auto* plain = new QGraphicsRectItem(200, 200, 30, 30); // not a view: covers nothing
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{top, card, hidden, plain})
        scene.addItem(item);

    view->slot_handleMask(true);
    EXPECT_EQ(view->mask(), QRegion(0, 0, 400, 40) + QRegion(50, 100, 120, 80));

    // Without partial masking the mask stays as it was.
    card->setVisible(false);
    // A fresh mask would lose the area of the hidden card; that it is still there shows that
    // nothing was recomputed.
    view->slot_handleMask(false);
    EXPECT_EQ(view->mask(), QRegion(0, 0, 400, 40) + QRegion(50, 100, 120, 80));

    // In a window half the screen's size the scene is drawn at half its
    // size, and so is the mask; a masked overlay is masked again as it goes.
    card->setVisible(true);
    // The scale is 200/400 = 0.5, so the top view's 400x40 becomes 200x20 and the card's 120x80 at
    // 50,100 becomes 60x40 at 25,50. The mask follows without another call to slot_handleMask, and
    // showOverScreen below undoes both scale and mask.
    view->showOver(QRect(0, 0, 200, 150), QSize(400, 300));
    EXPECT_EQ(view->size(), QSize(200, 150));
    EXPECT_EQ(view->mask(), QRegion(0, 0, 200, 20) + QRegion(25, 50, 60, 40));
    view->showOverScreen(QSize(400, 300));
    EXPECT_TRUE(view->transform().isIdentity());
    EXPECT_EQ(view->mask(), QRegion(0, 0, 400, 40) + QRegion(50, 100, 120, 80));
    view->setScene(nullptr);
}

TEST_F(FullScreenViewTest, CompositeRenderingNeverMasks)
{
    TempDir dir;
    const QString theme = QString::fromStdString(dir.path()) + QLatin1Char('/');
    uitest::writeFile(theme + "general.properties", "int:composite_rendering:1\n");
    uitest::useThemeDir(theme);
    // The theme property is in place before this overlay is built. The fixture's view was built
    // under the earlier theme and stays non-transparent, as the last check shows: a change of
    // theme does not reach an existing view.
    FullScreenView translucent(nullptr);
    EXPECT_TRUE(translucent.isTransparent());
    EXPECT_TRUE(translucent.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(translucent.windowFlags() & Qt::Tool);
    EXPECT_TRUE(translucent.windowFlags() & Qt::FramelessWindowHint);
    translucent.resize(100, 100);
    translucent.slot_handleMask(true);
    EXPECT_TRUE(translucent.mask().isEmpty());
    EXPECT_FALSE(view->isTransparent());
}

// Embedded in the main window the overlay is a native child window; a
// translucent one turns masked, since nothing blends a child window over the
// video's.
TEST_F(FullScreenViewTest, EmbeddedItIsAMaskedNativeChild)
{
    TempDir dir;
    const QString theme = QString::fromStdString(dir.path()) + QLatin1Char('/');
    uitest::writeFile(theme + "general.properties", "int:composite_rendering:1\n");
    uitest::useThemeDir(theme);
    QWidget owner;
    // The parent owns the overlay, so the test does not delete it.
    auto* overlay = new FullScreenView(&owner);
    ASSERT_TRUE(overlay->isTransparent());
    overlay->embedInParent();
    EXPECT_FALSE(overlay->isWindow());
    EXPECT_EQ(overlay->parentWidget(), &owner);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(overlay->isTransparent());
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_NoSystemBackground));
    overlay->resize(100, 100);
    // Embedding has turned transparency off, so the call that leaves a translucent overlay
    // unmasked now sets a mask. With no scene there is no view to keep, which gives the single
    // pixel.
    overlay->slot_handleMask(true);
    EXPECT_EQ(overlay->mask(), QRegion(0, 0, 1, 1));
}

// Closing asks for the quit; the window goes only when the quit goes ahead.
TEST_F(FullScreenViewTest, CloseAsksForTheQuitAndWaitsForIt)
{
    view->show();
    EXPECT_FALSE(view->close());
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(log.actions.size(), 1);
    EXPECT_EQ(log.actions.at(0).first, Action::CLOSE_ORVIK);

    // The handler from SetUp has to go first, because it deletes the action too and two handlers
    // would delete it twice. The new one accepts the close from inside the signal, and close()
    // then succeeds in the same call: the flag is read after the request has been emitted.
    QObject::disconnect(view.get(), &FullScreenView::signal_keyAction, nullptr, nullptr);
    QObject::connect(view.get(), &FullScreenView::signal_keyAction, [this](Action* a) {
        view->setCloseAccepted(true);
        delete a;
    });
    EXPECT_TRUE(view->close());
    EXPECT_FALSE(view->isVisible());
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settingsDir = QString::fromStdString(dir.path());
        // A default-built QSettings derives its place from this path and the two names below, so
        // the tests write to the temporary directory and not to the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
        savedOrganisation = QCoreApplication::organizationName();
        savedApplication = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("MainWindow"));
    }
    void TearDown() override
    {
        QCoreApplication::setOrganizationName(savedOrganisation);
        QCoreApplication::setApplicationName(savedApplication);
    }

    // Records what the window asks for, in order.
    void watch(OrvikMainWindow* window, QStringList* events, QSettings* store = nullptr)
    {
        // Actions become strings such as "action 43" and saves such as "x=20", named by the last
        // part of the settings key. One list thus shows the order of requests and saves. The
        // receiver deletes the action.
        QObject::connect(window, &OrvikMainWindow::signal_handleAction, [events](Action* a) {
            *events << QStringLiteral("action %1").arg(int(a->getAction()));
            delete a;
        });
        QObject::connect(window, &OrvikMainWindow::signal_saveSettings,
                         [events, store](const QString& key, const QVariant& value) {
                             *events << key.section(QLatin1Char('/'), -1) + QLatin1Char('=') + value.toString();
                             if (store)
                                 store->setValue(key, value);
                         });
    }

    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

    TempDir dir;
    QString settingsDir;
    QString savedOrganisation;
    QString savedApplication;
};

TEST_F(MainWindowTest, DoubleClickAndMaximizeAskForFullScreenOnlyWhileWindowed)
{
    OrvikMainWindow window;
    QStringList events;
    watch(&window, &events);
    EXPECT_EQ(window.objectName(), QStringLiteral("OrvikMainWindow"));
    EXPECT_EQ(window.minimumSize(), QSize(160, 120));

    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &doubleClick);
    // A new window is not in windowed mode, so neither the double click nor maximizing may ask for
    // full screen yet.
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(events.contains("action 43"));

    // The maximized state is taken back first, or setting it again below would be no change and
    // would send no event.
    window.setWindowState(Qt::WindowNoState);
    window.setWindowed(true);
    events.clear();
    QCoreApplication::sendEvent(&window, &doubleClick);
    EXPECT_EQ(events, QStringList{"action 43"});
    events.clear();
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(events, QStringList{"action 43"});
}

TEST_F(MainWindowTest, LeavingAndClosingSaveTheWindowedGeometry)
{
    OrvikMainWindow window;
    QStringList events;
    watch(&window, &events);
    window.setWindowed(true);
    window.resize(300, 200);
    window.moveWindow(QPoint(20, 30));
    // Resizing and moving may have logged saves of their own; only those made on leaving windowed
    // mode are to be compared.
    events.clear();

    window.setWindowed(false);
    EXPECT_EQ(events, (QStringList{"x=20", "y=30", "w=300", "h=200"}));
    EXPECT_EQ(window.getWindowedPosition(), QPoint(20, 30));

    // Closing while windowed saves first; in full-screen mode it only asks to quit.
    window.setWindowed(true);
    events.clear();
    EXPECT_FALSE(window.close());
    // The geometry is saved before the quit request goes out, so it is stored even if the receiver
    // quits at once.
    EXPECT_EQ(events, (QStringList{"x=20", "y=30", "w=300", "h=200", "action 29"}));
    EXPECT_TRUE(window.isVisible()); // the quit did not go ahead
    window.setWindowed(false);
    events.clear();
    // Accepting beforehand does not silence the request: action 29 is still sent. No save comes
    // with it, as windowed mode was left before.
    window.setCloseAccepted(true);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(events, QStringList{"action 29"});
}

TEST_F(MainWindowTest, StoredSizeAndPositionAreCheckedAgainstTheScreen)
{
    struct Case {
        const char* name;
        int x, y, width, height;
        QPoint position;
        QSize size;
    };
    const QRect s = screen();
    // Size and position are judged apart. A width equal to the screen's, or a negative one,
    // replaces both dimensions by 640x480 and leaves the position alone. A position outside the
    // screen becomes 0,0 and leaves the size alone. The edge counts as outside: x = 0 with y = 20
    // gives 0,0, so y is dropped as well.
    const Case cases[] = {
        {"kept", 10, 20, 300, 200, QPoint(10, 20), QSize(300, 200)},
        {"as wide as the screen", 10, 20, s.width(), 200, QPoint(10, 20), QSize(640, 480)},
        {"negative", 10, 20, -5, 200, QPoint(10, 20), QSize(640, 480)},
        {"outside the screen", s.width() + 50, 20, 300, 200, QPoint(0, 0), QSize(300, 200)},
        {"on the screen's edge", 0, 20, 300, 200, QPoint(0, 0), QSize(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings store;
        // The cases share one store, so the values of the previous one are removed first.
        store.clear();
        store.setValue(OrvikMainWindow::REGISTRY_ID_X, c.x);
        store.setValue(OrvikMainWindow::REGISTRY_ID_Y, c.y);
        store.setValue(OrvikMainWindow::REGISTRY_ID_WIDTH, c.width);
        store.setValue(OrvikMainWindow::REGISTRY_ID_HEIGHT, c.height);
        OrvikMainWindow window;
        window.restoreSettings(&store);
        window.setWindowed(true);
        window.restoreLastSizeAndPosition();
        EXPECT_EQ(window.size(), c.size);
        EXPECT_EQ(window.pos(), c.position);
    }

    QtLogCapture log;
    OrvikMainWindow window;
    window.restoreSettings(nullptr);
    EXPECT_TRUE(log.contains("invalid settings"));
}

// What one run stores through the controller, the next run reads back.
TEST_F(MainWindowTest, GeometryAndAlwaysOnTopAreKeptAcrossRuns)
{
    {
        // Each block is one run. This controller and window are gone before the next ones are
        // built, so the second run can get the values just from the settings.
        UIControl control(QSettings::UserScope);
        OrvikMainWindow window;
        window.restoreSettings(control.getSettings());
        QObject::connect(&window, &OrvikMainWindow::signal_saveSettings, &control, &UIControl::slot_saveSettings);
        window.setWindowed(true);
        window.restoreLastSizeAndPosition();
        window.resize(500, 400);
        window.moveWindow(QPoint(30, 40));
        window.setAlwaysOnTop(true);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // Closing in windowed mode saves the geometry as it is now, 500x400 at 30,40.
        window.close();
        // Invalid and null values are not stored.
        control.slot_saveSettings(QStringLiteral("test/invalid"), QVariant());
        // This variant has a type and counts as valid, so a check for validity alone would let it
        // through; null has to be tested as well.
        control.slot_saveSettings(QStringLiteral("test/null"), QVariant::fromValue(nullptr));
    }
    {
        UIControl control(QSettings::UserScope);
        EXPECT_FALSE(control.getSettings()->contains(QStringLiteral("test/invalid")));
        EXPECT_FALSE(control.getSettings()->contains(QStringLiteral("test/null")));
        OrvikMainWindow window;
        window.restoreSettings(control.getSettings());
        // The flag is back as soon as the settings are read, before the window enters windowed
        // mode.
        EXPECT_TRUE(window.isAlwaysOnTop());
        window.setWindowed(true);
        window.restoreLastSizeAndPosition();
        EXPECT_EQ(window.size(), QSize(500, 400));
        EXPECT_EQ(window.pos(), QPoint(30, 40));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

TEST_F(MainWindowTest, ResolutionChangeStoresTheDefaultPlacement)
{
    OrvikMainWindow window;
    QStringList events;
    watch(&window, &events);
    window.setWindowed(true);
    window.moveWindow(QPoint(40, 40));
    events.clear();
    // The position 40,40 is given up: the window goes to 0,0 with 640x480, and the same values are
    // stored, so a later start does not return to a place chosen for the old resolution.
    window.screenResolutionChanged();
    EXPECT_EQ(events, (QStringList{"x=0", "y=0", "w=640", "h=480"}));
    EXPECT_EQ(window.size(), QSize(640, 480));
    EXPECT_EQ(window.pos(), QPoint(0, 0));
}

TEST(BackgroundWidget, ShowsTheThemesBackgroundOverBlack)
{
    BackgroundWidget widget;
    EXPECT_EQ(widget.size(), ScreenGeometryUtils::getScreenSize());
    EXPECT_EQ(widget.getDefaultBackground(), uitest::defaultThemeDir() + QStringLiteral("images/velk_background.png"));
    EXPECT_EQ(widget.getPicture().size(), widget.size());
    const QImage drawn = widget.grab().toImage();
    uitest::keepImage(drawn, QStringLiteral("shell-background-widget"));
    EXPECT_FALSE(uitest::isBlank(drawn));

    // A file that cannot be loaded leaves a null picture and not the previous one, and the widget
    // then paints plain black.
    widget.setBackgroundUrl(QStringLiteral("/nonexistent.png"));
    EXPECT_TRUE(widget.getPicture().isNull());
    const QImage black = widget.grab().toImage();
    EXPECT_TRUE(uitest::isBlank(black));
    EXPECT_EQ(black.pixelColor(0, 0), QColor(Qt::black));

    widget.setDefaultBackground();
    EXPECT_FALSE(widget.getPicture().isNull());
    widget.clearBackGround();
    EXPECT_TRUE(widget.getPicture().isNull());
    EXPECT_TRUE(widget.getCurrentBackground().isEmpty());

    QSignalSpy pressed(&widget, &BackgroundWidget::signal_mousePressEvent);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_NE(widget.getSwipeRecognizer(), nullptr);
}

TEST(UIControl, WithoutTranslationsNothingIsBuilt)
{
    QtLogCapture log;
    // Nothing has been loaded into this dictionary, so init fails and there is no main window. It
    // can live on the stack because no quit runs here that would delete it.
    DictionaryHandler empty;
    UIControl control(QSettings::UserScope);
    EXPECT_FALSE(control.init(&empty));
    EXPECT_TRUE(log.contains("Could not load any translation files!"));
    EXPECT_EQ(control.getMainWindow(), nullptr);
}

// The windows of a start, drawn offscreen, and the quit a close asks for.
TEST(UIControl, StartsWithItsWindowsAndQuitsWhenTheMainWindowCloses)
{
    const QSize savedScreen = ScreenGeometryUtils::getScreenSize();
    // It is on the heap because the quit deletes it; the QPointer turns null when that happens.
    QPointer<DictionaryHandler> dictionary = new DictionaryHandler();
    dictionary->loadTranslations();
    {
        UIControl control(QSettings::UserScope);
        ASSERT_TRUE(control.init(dictionary));
        OrvikMainWindow* window = control.getMainWindow();
        FullScreenView* overlay = control.getFullScreenView();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->parentWidget(), window);
        // Focus given to the main window goes on to the overlay, where keys are turned into
        // actions.
        EXPECT_EQ(window->focusProxy(), overlay);
        EXPECT_NE(qobject_cast<BackgroundWidget*>(window->centralWidget()), nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvik"));

        control.slot_start();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(overlay->isVisible());
        // Both native windows ask the window manager for full screen, the
        // overlay too, or it lies below the main window.
        for (QWidget* shown : {static_cast<QWidget*>(window), static_cast<QWidget*>(overlay)}) {
            ASSERT_NE(shown->windowHandle(), nullptr);
            EXPECT_TRUE(shown->windowHandle()->windowStates() & Qt::WindowFullScreen) << shown->metaObject()->className();
        }
        ASSERT_NE(overlay->scene(), nullptr);
        EXPECT_EQ(overlay->size(), ScreenGeometryUtils::getScreenSize());
        uitest::keepImage(window->grab().toImage(), QStringLiteral("shell-main-window-offscreen"));
        // The overlay is a native window of its own, so it is drawn and checked apart from the
        // main window.
        const QImage drawn = overlay->grab().toImage();
        uitest::keepImage(drawn, QStringLiteral("shell-overlay-offscreen"));
        EXPECT_FALSE(uitest::isBlank(drawn));

        // The test itself never accepts the close: the controller answers the quit request while
        // close() is running. By the time it returns, both windows are hidden and the dictionary
        // is gone.
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_TRUE(dictionary.isNull()); // the quit released it
    }
    ScreenGeometryUtils::setScreenSize(savedScreen);
    uitest::restoreDefaultTheme();
}

} // namespace
