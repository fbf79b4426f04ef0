/*
 * Draws toolkit widgets from the default theme into one scene, keeps a picture of each and checks
 * that enough pixels of the expected colour appear. The test builds a widget or a group of them
 * and passes it to render(), which adds it to the scene, takes the pictures, measures them and
 * deletes the item. Only one item is therefore on show at a time, and several can use the same
 * area. The log is captured from the first widget to the last and must stay empty.
 */
#include "BasicBar.h"
#include "DictionaryHandler.h"
#include "ExtrWidgetFactory.h"
#include "FFTextBrowser.h"
#include "GraphicsWidgetBar.h"
#include "IndicatorArea.h"
#include "ProgressInfoArea.h"
#include "ScrollAreaWidget.h"
#include "TabGraphicsWidget.h"
#include "TextIconButton.h"
#include "TextInputWidget.h"
#include "ThemeHandler.h"
#include "UiTestSupport.h"
#include "ViewBarButtonFactory.h"
#include "ViewBarView.h"
#include "VolumeIconButton.h"

#include <QCoreApplication>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The second half of the toolkit drawn from the default theme with its style
// sheet, each widget kept as an image in the build's test output.
class ToolkitRendering : public ::testing::Test {
protected:
    // Theme, translations and language are all in place before a test creates its first widget.
    void SetUp() override
    {
        uitest::restoreDefaultTheme();
        dictionary.loadTranslations();
        dictionary.setLanguage("en_US");
        // The theme's dark panel colour behind everything, as in the program.
        backdrop = scene.addRect(QRectF(-200, -200, 2000, 1200), Qt::NoPen, QColor(0x11, 0x17, 0x22));
        // Items have a z value of 0 unless told otherwise, so -10 keeps the panel behind them.
        backdrop->setZValue(-10);
        // Items in an inactive scene do not hold keyboard focus, which the view bar's picture
        // needs for its focused button.
        uitest::activateScene(scene);
    }

    // Draws the item over the backdrop and keeps the picture; then, without
    // the backdrop, the pixels the test picks (a text's colour, an icon's)
    // must spread at least as wide and as high as what the item shows.
    void render(QGraphicsItem* item, const QRectF& area, const char* name, const std::function<bool(QColor)>& picked,
                QSize spread)
    {
        // The view bar is already in the scene, since it had to take the focus first; the others
        // are added here.
        if (!item->scene())
            scene.addItem(item);
        // Lets pending layout and polish events run, so the picture shows the finished widget.
        QCoreApplication::processEvents();
        const QImage image = uitest::renderScene(scene, area);
        uitest::keepImage(image, QLatin1String(name));
        // The backdrop fills the whole area and is opaque, so drawn() would count it and pass for
        // a widget that shows nothing.
        backdrop->hide();
        const QRect ink = uitest::inkOf(uitest::renderScene(scene, area), picked);
        EXPECT_GE(ink.width(), spread.width()) << name;
        EXPECT_GE(ink.height(), spread.height()) << name;
        backdrop->show();
        // Removing an item hands its ownership to the caller, hence the delete. The caller's
        // pointer, and those to child items, are dangling after render().
        scene.removeItem(item);
        delete item;
    }

    // Texts and light icons; the accent blue; anything drawn at all.
    static bool light(QColor c) { return c.alpha() > 200 && c.red() > 170 && c.green() > 170 && c.blue() > 170; }
    // The theme's accent 2EA6D6 has red 46 and blue 214: the difference of 168 is above 80 and the
    // blue above 150. A light text such as E6EAF2 fails, as its blue exceeds its red by only 12.
    static bool accent(QColor c) { return c.alpha() > 200 && c.blue() - c.red() > 80 && c.blue() > 150; }
    static bool drawn(QColor c) { return c.alpha() > 100; }

    // A plain widget in a proxy, for the widgets that have no wrapper of their own.
    QGraphicsProxyWidget* embed(QWidget* widget)
    {
        // The proxy takes ownership of the widget, so render() deletes both when it deletes the
        // proxy.
        auto* proxy = new QGraphicsProxyWidget();
        proxy->setWidget(widget);
        return proxy;
    }

    uitest::ThemeStyleSheet styleSheet;
    DictionaryHandler dictionary;
    QGraphicsScene scene;
    // Owned by the scene, which deletes it along with its other items.
    QGraphicsRectItem* backdrop = nullptr;
};

TEST_F(ToolkitRendering, EveryWidgetDrawsSomething)
{
    // Starts before any widget is built, because an icon or file may be looked up as early as a
    // constructor.
    QtLogCapture log;

    auto* viewBar = new ViewBarView(nullptr);
    QList<ButtonBase*> buttons;
    for (ButtonBase::ButtonType type : {ButtonBase::ButtonTvToVideo, ButtonBase::ButtonProgramGuide,
                                        ButtonBase::ButtonChannels, ButtonBase::ButtonRecordings,
                                        ButtonBase::ButtonSearch, ButtonBase::ButtonSettings, ButtonBase::ButtonExit})
        buttons.append(ViewBarButtonFactory::getButton(type, viewBar));
    viewBar->setButtons(buttons);
    // Added ahead of render() so that the button below can receive the focus in the active scene.
    scene.addItem(viewBar);
    viewBar->show();
    // Index 2 is the Channels button; the picture then includes the look of a focused button.
    buttons.at(2)->setFocus(Qt::TabFocusReason);
    // Seven buttons' labels and icons along the bar.
    render(viewBar, QRectF(0, 0, 1280, 80), "viewbar", light, QSize(700, 30));

    // Every button of the factory on a grid.
    auto* grid = new QGraphicsWidget();
    for (int type = ButtonBase::ButtonVideoCatalog; type <= ButtonBase::ButtonEsgFind; ++type) {
        TextIconButton* button = ViewBarButtonFactory::getButton(ButtonBase::ButtonType(type), grid);
        // Ten buttons to a row, counting types from 1: type 12 lands at column 1, row 1, which is
        // x 120, y 70. The area below holds four such rows, so types beyond 40 would fall outside
        // the picture.
        button->setPos((type - 1) % 10 * 120, (type - 1) / 10 * 70);
    }
    render(grid, QRectF(0, 0, 1200, 280), "buttons", light, QSize(1000, 200));

    // The test sets no position, yet the picture is taken from y 640 to 720: the bar has to place
    // itself at the bottom of a 1280 by 720 view.
    auto* bar = new BasicBar(nullptr);
    bar->showBorderLine(true);
    bar->show();
    // The border line across the whole bar.
    render(bar, QRectF(0, 640, 1280, 80), "basicbar", accent, QSize(1280, 1));

    auto* widgetBar = new GraphicsWidgetBar(nullptr);
    widgetBar->addWidget(ViewBarButtonFactory::getButton(ButtonBase::ButtonBack, nullptr), Qt::AlignCenter);
    widgetBar->addVSeparator();
    widgetBar->addWidget(ViewBarButtonFactory::getButton(ButtonBase::ButtonPlayerBackward, nullptr), Qt::AlignCenter);
    widgetBar->addWidget(ViewBarButtonFactory::getButton(ButtonBase::ButtonPlayerPause, nullptr), Qt::AlignCenter);
    widgetBar->addWidget(ViewBarButtonFactory::getButton(ButtonBase::ButtonPlayerForward, nullptr), Qt::AlignCenter);
    // Sets the Ok button apart from the player buttons; the 900 columns asked for below depend on
    // the buttons being spread along the bar.
    widgetBar->addSpacer();
    widgetBar->addWidget(ViewBarButtonFactory::getButton(ButtonBase::ButtonOk, nullptr), Qt::AlignCenter);
    render(widgetBar, QRectF(0, 640, 1280, 80), "widgetbar", light, QSize(900, 30));

    // The buttons are given the address of this list, so it has to outlive them. It does, as
    // render() deletes them while the list is still in scope.
    QList<QString> volumeIds{"icon_mute", "icon_vol_0", "icon_vol_1", "icon_vol_2", "icon_vol_3"};
    auto* volumes = new QGraphicsWidget();
    for (int i = 0; i < volumeIds.size(); ++i) {
        auto* volume = new VolumeIconButton(&volumeIds, "icons/icons.svg", volumes);
        volume->setIconAt(i);
        // The fifth button starts at x 160, so the 180 columns required below cannot be reached
        // unless the last icon is drawn.
        volume->setPos(i * 40, 0);
    }
    render(volumes, QRectF(0, 0, 200, 32), "volumeiconbuttons", drawn, QSize(180, 16));

    auto* progress = new ProgressInfoArea("Card-Progress", nullptr);
    progress->setFont(QFont("DejaVu Sans", 12), QColor(0xE6, 0xEA, 0xF2));
    progress->setTime(1500, 93);
    progress->resize(400, 24);
    // 93 % of the bar gone, in red: the programme nears its end.
    render(progress, QRectF(0, 0, 400, 24), "progressinfoarea_onair",
           [](QColor c) { return c.alpha() > 200 && c.red() > 180 && c.green() < 100 && c.blue() < 100; }, QSize(120, 2));
    auto* startsIn = new ProgressInfoArea("Card-Progress", nullptr);
    startsIn->setFont(QFont("DejaVu Sans", 12), QColor(0x2E, 0xA6, 0xD6));
    startsIn->setTime(86400 + 3600 + 61, -1);
    startsIn->resize(400, 24);
    // "Starts in 1 day 1 h" in the accent blue, no bar.
    render(startsIn, QRectF(0, 0, 400, 24), "progressinfoarea_startsin", accent, QSize(100, 8));

    auto* indicators = new QGraphicsWidget();
    const int levels[] = {10, 40, 80};
    for (int i = 0; i < 3; ++i) {
        // The first indicator is a battery, the other two are antennas. The icon names must match
        // the elements of the icon file exactly, odd spelling included.
        auto* indicator = new IndicatorArea(i == 0 ? "icon_battery" : "icon_atenna", "icons/icons.svg", indicators);
        indicator->setValue(levels[i]);
        indicator->setPos(i * 100, 0);
    }
    auto* noSignal = new IndicatorArea("icon_atenna", "icons/icons.svg", indicators);
    // The error text is set before the negative value, so it is already there when that value is
    // applied.
    noSignal->setErrorText("No signal");
    noSignal->setValue(-1);
    // Placed last in the row, at x 300: the 360 columns required below can only be reached if this
    // indicator draws something.
    noSignal->setPos(300, 0);
    render(indicators, QRectF(0, 0, 460, 32), "indicatorareas", drawn, QSize(360, 16));

    auto* tabs = new TabGraphicsWidget(ThemeHandler::getInstance()->getPropertiesFile("extras.properties"), nullptr);
    const char* titles[] = {"Programme", "Related", "Friends"};
    // A QPointer turns null when its widget is deleted, so the pages can be deleted after the tabs
    // are gone: one that went with the tabs is null and deleting it does nothing, and one that
    // survived is freed.
    QList<QPointer<QWidget>> pages;
    for (const char* title : titles) {
        QWidget* page = ExtrWidgetFactory::createFeatureNotSupportedWidget(
            title, "Not available on this receiver", "Try again later",
            ThemeHandler::getInstance()->getPropertiesFile("extras.properties"));
        pages.append(page);
        tabs->addTab(title, page);
    }
    QToolButton* close = ExtrWidgetFactory::createToolButton("icon_exit", "icons/icons.svg");
    close->setText("Close");
    tabs->setCornerWidget(close);
    tabs->resize(800, 300);
    render(tabs, QRectF(0, 0, 800, 300), "tabgraphicswidget", light, QSize(300, 100));
    for (const QPointer<QWidget>& page : pages)
        delete page.data();

    auto* row = new ScrollAreaWidget();
    for (const char* name : {"Jornal", "Novela", "Futebol", "Filme"}) {
        QListWidget* list = ExtrWidgetFactory::createListWidget(ThemeHandler::getInstance()->getPropertiesFile("mmg.properties"));
        list->addItems({QString(name) + " 1", QString(name) + " 2", QString(name) + " 3"});
        // Four lists of 200 pixels need at least 800, more than the row's 600, so the picture
        // covers a row that cannot show all its lists at once.
        list->setFixedSize(200, 150);
        row->addWidget(list);
    }
    row->resize(600, 170);
    render(row, QRectF(0, 0, 600, 170), "scrollareawidget", light, QSize(450, 40));

    auto* input = new TextInputWidget(nullptr);
    input->getLineEdit()->setText("jornal");
    input->resize(300, 36);
    render(input, QRectF(0, 0, 300, 36), "textinputwidget", drawn, QSize(250, 20));

    auto* browser = new FFTextBrowser(nullptr);
    browser->resize(300, 60);
    browser->setScaleMode(FFTextBrowser::FitHeight);
    browser->setText("The evening news with the day's headlines and the weather for the weekend.");
    // The height is read back after the text is set, because FitHeight may have changed the 60
    // pixels given above.
    render(embed(browser), QRectF(0, 0, 300, browser->height()), "fftextbrowser", drawn, QSize(200, 20));

    auto* labels = new QWidget();
    // A container that painted its own background would satisfy drawn() by itself; transparent,
    // only the widgets in it count.
    labels->setStyleSheet("background: transparent");
    auto* column = new QVBoxLayout(labels);
    column->addWidget(ExtrWidgetFactory::createTextLabel("Label from the factory", QFont("DejaVu Sans", 14), Qt::darkCyan));
    column->addWidget(ExtrWidgetFactory::createPushButton("Apply", nullptr));
    column->addWidget(ExtrWidgetFactory::createHSeparator(labels));
    column->addWidget(ExtrWidgetFactory::createToolButton("", "icons/icons.svg"));
    labels->resize(300, 160);
    render(embed(labels), QRectF(0, 0, 300, 160), "extrwidgetfactory", drawn, QSize(150, 100));

    // The default theme is complete: nothing above logged a missing file or element.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

} // namespace
