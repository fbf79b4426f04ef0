/*
 * Shows the clip lists of a playlist group side by side under a button bar and turns keys, clicks,
 * taps and wheel turns into focus moves or signals. Rows get their height from initLayout, which
 * setThemeConf runs; until then _cellHeight is 0. setPlaylistGroup rebuilds _widgets, and
 * playlistUpdated, setPlayingObject and setViewMode then work on the widgets found there. Focus is
 * either on a bar button or in the scroll area, so moveLeft, moveRight and focusNext ask the bar
 * first. Playing, cards, search, back and saving leave as signals for the owner to carry out.
 */
#include "MMGView.h"

#include "ButtonBase.h"
#include "ClipItemRoles.h"
#include "ClipObject.h"
#include "ClockWidget.h"
#include "GraphicsWidgetBar.h"
#include "Logging.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "PlaylistWidget.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ScrollAreaWidget.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "TitleGraphicsWidget.h"
#include "VariableHandler.h"
#include "ViewBarButtonFactory.h"

#include <QApplication>
#include <QGraphicsGridLayout>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QScrollArea>
#include <QSettings>

namespace {

const char* const kSource = "src/catalogue/MMGView";

QString themeString(Properties* file, const char* key, const char* fallback)
{
    return QString::fromStdString(file->getString(key, fallback));
}

// Playlists with these roles get no widget in setPlaylistGroup, so a later playlistUpdated or
// setPlayingObject for one of them finds nothing to change.
bool skippedRole(PlaylistObject* playlist)
{
    return playlist->role == PlaylistObject::ROLE_RELATED_VIDEOS ||
           playlist->role == PlaylistObject::ROLE_SORTED_ASCENDING ||
           playlist->role == PlaylistObject::ROLE_SORTED_DESCENDING;
}

} // namespace

// Shared by saveSettings and restoreSettings. Changing the text makes the view forget the mode
// that users have stored and fall back to the default.
const QString MMGView::REGISTRY_ID_VIEW_MODE = QStringLiteral("video-catalog/view-mode");

// Builds the child items and their connections but no title and no filled bar; those wait for
// initLayout, which needs a theme. The clock, the search button and the back button start without
// a parent, which the destructor has to allow for.
MMGView::MMGView(QGraphicsObject* parent)
    : View(QStringLiteral("RUDA_WINDOW_MMG"), parent)
    , _properties(ThemeHandler::getInstance()->getPropertiesFile(MMG_PROPERTIES_FILENAME))
    , _mainLayout(new QGraphicsGridLayout())
    , _contentLayout(new QGraphicsGridLayout())
    , _leftMargin(new QGraphicsWidget(this))
    , _rightMargin(new QGraphicsWidget(this))
    , _scrollArea(new ScrollAreaWidget())
    , _bar(new GraphicsWidgetBar(this))
    , _clock(new ClockWidget(nullptr))
    , _unitWidth(ScreenGeometryUtils::getDefaultUnitWidth())
    , _marginWidth(ScreenGeometryUtils::getMarginWidth() + ScreenGeometryUtils::getPixelOverhead() / 2)
    , _viewMode(ClipViewMode::VIEW_MODE_DESCRIPTION)
{
    _scrollArea->configureKineticScroller(_properties->getInt("kinetic-scroll-animation-duration", 1000),
                                          _properties->getInt("kinetic-scroll-easing-curve", 0),
                                          _properties->getInt("kinetic-scroll-trigger-width", 0));

    _searchButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonSearch, nullptr);
    _backButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonBack, nullptr);
    _toggleButton = new TextIconButton(QStringLiteral("icon_listview"), ESG_SVG_FILENAME, this);
    for (ButtonBase* button : {static_cast<ButtonBase*>(_toggleButton), _searchButton, _backButton})
        button->setFocusPolicy(Qt::TabFocus);
    connect(_toggleButton, &ButtonBase::clicked, this, &MMGView::slot_toggleClipItemViewMode);
    connect(_searchButton, &ButtonBase::clicked, this, &MMGView::slot_searchButtonClicked);
    connect(_backButton, &ButtonBase::clicked, this, &MMGView::slot_backButtonClicked);

    _toggleButton->setObjectName(QStringLiteral("velk-mmg-toggle-view-mode-button"));
    _searchButton->setObjectName(QStringLiteral("velk-mmg-search-button"));
    _backButton->setObjectName(QStringLiteral("velk-mmg-back-button"));
    _clock->setObjectName(QStringLiteral("velk-mmg-clock-widget"));
    _bar->setObjectName(QStringLiteral("velk-mmg-graphics-widget-bar"));
    _scrollArea->setObjectName(QStringLiteral("velk-mmg-scroll-area-widget"));

    // A null configuration is enough here, because the clock's font and colour come from the
    // property file and no list exists yet that would need the theme.
    setLookAndFeel(nullptr);
    createLayout();
    _clock->start();
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    _scrollArea->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

MMGView::~MMGView()
{
    // Drops the pointers without deleting the widgets, unlike reset, which deletes them itself.
    _widgets.clear();
    // Until the bar is built the clock and the factory's buttons have no parent.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(_clock), static_cast<QGraphicsItem*>(_searchButton),
                                static_cast<QGraphicsItem*>(_backButton)}) {
        if (!item->parentItem())
            delete item;
    }
}

// Nests two grids: the bar in row 0 of the main grid and the content grid in row 1, which holds
// left margin, scroll area and right margin side by side. The margins are fixed in width and the
// scroll area takes the rest.
void MMGView::createLayout()
{
    initLayoutDefaults();
    _clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (QGraphicsWidget* margin : {_leftMargin, _rightMargin})
        margin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->setSpacing(0);
    _contentLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _contentLayout->addItem(_leftMargin, 0, 0);
    _contentLayout->addItem(_scrollArea, 0, 1);
    _contentLayout->addItem(_rightMargin, 0, 2);

    _mainLayout->setSpacing(0);
    _mainLayout->setContentsMargins(0, 0, 0, 0);
    _mainLayout->addItem(_bar, 0, 0);
    _mainLayout->addItem(_contentLayout, 1, 0);
    _scrollArea->setContentsMargins(0, 0, 0, 0);
    _mainLayout->setGeometry(geometry());
    // The view owns the layout from here on and becomes the parent of the items in it. That gives
    // the scroll area its parent, so the destructor need not delete it.
    setLayout(_mainLayout);
    _mainLayout->activate();
}

// A null theme is logged and leaves the layout and the current configuration as they were. The
// call may be repeated for a new theme, since initLayout fills the bar just once.
void MMGView::setThemeConf(ThemeConf* configuration)
{
    if (!configuration) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setTheme() - invalid theme");
        return;
    }
    initLayout();
    setLookAndFeel(configuration);
}

// Reads sizes and icons from the theme and then applies them through setViewMode. The order
// matters: cell heights and icons must be loaded before that call, or the lists would get height 0
// and the toggle button an empty icon.
void MMGView::initLayout()
{
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    setGeometry(0, 0, screen.width(), screen.height());
    _listCellHeight = _properties->getInt("cell-height-list-mode", 50);
    _descriptionCellHeight = _properties->getInt("cell-height-description-mode", 108);
    _previewCellHeight = _properties->getInt("cell-height-preview-mode", 158);

    const QString sheet =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString() +
        ESG_SVG_FILENAME;
    SvgTool* svg = SvgTool::getInstance();
    _descriptionIcon = svg->getIcon(sheet, QStringLiteral("icon_descview"), QSize(32, 32));
    _listIcon = svg->getIcon(sheet, QStringLiteral("icon_listview"), QSize(32, 32));
    _previewIcon = svg->getIcon(sheet, QStringLiteral("icon_preview"), QSize(32, 32));

    _clock->setPreferredWidth(ScreenGeometryUtils::getWidthFor(110));
    _clock->resize(ScreenGeometryUtils::getWidthFor(110), ScreenGeometryUtils::getHeightFor(58));

    // Half of the pixel overhead goes to each side, so the content stays centred. With a margin of
    // 40 and an overhead of 30, both margins become 40 + 30 / 2 = 55. resizeEvent repeats this sum
    // and must be kept in step.
    _marginWidth = ScreenGeometryUtils::getMarginWidth() + ScreenGeometryUtils::getPixelOverhead() / 2;
    _unitWidth = ScreenGeometryUtils::getDefaultUnitWidth();
    for (QGraphicsWidget* margin : {_leftMargin, _rightMargin}) {
        margin->setPreferredWidth(_marginWidth);
        margin->resize(_marginWidth, margin->size().height());
    }

    // The bar is filled on the first pass alone; a second theme would otherwise add another title
    // and add the same buttons and clock again. Adding them here also ends the time in which the
    // destructor must delete the parentless ones.
    if (!_barBuilt) {
        auto* title = new TitleGraphicsWidget(this);
        title->setFont(ScreenGeometryUtils::getFont(themeString(_properties, "title-text-font", "Arial, 32, 1, 0;")));
        title->setTextColor(ScreenGeometryUtils::createColorFromRGBHex(
            themeString(_properties, "title-text-font-color", "CCCCCC"), QColor(Qt::black)));
        title->setText(tr("videocatalog.title"));
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        title->setPreferredSize(ScreenGeometryUtils::getWidthFor(110), ScreenGeometryUtils::getHeightFor(58));
        title->setFocusPolicy(Qt::NoFocus);
        title->setObjectName(QStringLiteral("velk-mmg-title-widget"));

        _bar->addWidget(title, Qt::AlignCenter);
        _bar->addSpacer();
        for (ButtonBase* button : {static_cast<ButtonBase*>(_toggleButton), _searchButton, _backButton}) {
            _bar->addVSeparator();
            _bar->addWidget(button, Qt::AlignCenter);
        }
        _toggleButton->resize(_backButton->size());
        _bar->addVSeparator();
        _bar->addWidget(_clock, Qt::AlignCenter);
        _barBuilt = true;
    }

    // Applies the stored mode again with the heights just read. This is what makes restoreSettings
    // work before the first theme: it can set the mode early, and the real row height follows
    // here.
    setViewMode(_viewMode);
    resize(QSizeF(screen));
    update();
}

// The configuration is kept as a plain pointer and not deleted here, so it must outlive its use by
// createPlaylistWidget, which hands it to new lists. Null means that new lists get no theme.
void MMGView::setLookAndFeel(ThemeConf* configuration)
{
    _configuration = configuration;
    _clock->setFont(ScreenGeometryUtils::getFont(themeString(_properties, "time-text-font", "")));
    _clock->setTextColor(ScreenGeometryUtils::createColorFromRGBHex(
        themeString(_properties, "time-text-font-color", "CCCCCC"), QColor(Qt::black)));
}

void MMGView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

// Unit and margin widths are computed afresh from the screen geometry, while the bar's width and
// the margins' height follow the new size in the event.
void MMGView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    View::resizeEvent(event);
    const QSizeF size = event->newSize();
    _bar->resize(size.width(), _bar->size().height());
    _unitWidth = ScreenGeometryUtils::getDefaultUnitWidth();
    _marginWidth = ScreenGeometryUtils::getMarginWidth() + ScreenGeometryUtils::getPixelOverhead() / 2;
    for (QGraphicsWidget* margin : {_leftMargin, _rightMargin}) {
        margin->setPreferredWidth(_marginWidth);
        margin->resize(_marginWidth, size.height());
    }
    // Minimum and maximum are set to the same value, which pins a list to one unit of width;
    // resizing alone would leave the old limits in force. The scroll area is told afterwards, when
    // the new widths are in place.
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        widget->setMinimumWidth(_unitWidth);
        widget->setMaximumWidth(_unitWidth);
        widget->resize(_unitWidth, widget->height());
    }
    _scrollArea->updateWidth();
}

// Makes one list, gives it the current theme, mode and row height, and registers it in _widgets.
// The caller adds it to the scroll area. A null result means no list could be made, and nothing
// has been registered or connected then.
PlaylistWidget* MMGView::createPlaylistWidget(PlaylistObject* playlist)
{
    PlaylistWidget* widget =
        PlaylistWidget::createForRow(playlist, _unitWidth, _scrollArea->getPreferredWidgetHeight(), _cellHeight);
    if (!widget)
        return nullptr;
    if (_configuration)
        widget->setLookAndFeel(_configuration);
    // setViewMode can have stored a number outside 0 to 2. With a stored 7, for example, the cast
    // is skipped and the new list keeps the mode it was created with.
    if (_viewMode >= 0 && _viewMode <= 2)
        widget->setViewMode(PlaylistDelegate::PlaylistViewMode(_viewMode));
    _widgets.append(widget);
    connect(widget, &PlaylistWidget::signal_tapGesture, this, &MMGView::slot_tapGesture);
    connect(widget, &PlaylistWidget::signal_tapAndHoldGesture, this, &MMGView::slot_tapAndHoldGesture);
    // This text-based connection is checked at run time, so renaming the signal or slot still
    // compiles. It is made before the next one, so the scroll area learns of the new current
    // widget before slot_currentWidgetChanged moves the focus.
    connect(widget, SIGNAL(signal_selected(QWidget*)), _scrollArea, SLOT(slot_currentWidgetChanged(QWidget*)));
    connect(widget, &PlaylistWidget::signal_selected, this, &MMGView::slot_currentWidgetChanged);
    connect(widget, &PlaylistWidget::signal_mouseMoved, this, &MMGView::slot_mouseMovedOnPlaylistWidget);
    connect(widget, &PlaylistWidget::signal_mousePressed, this, &MMGView::slot_mousePressedOnPlaylistWidget);
    connect(widget, &PlaylistWidget::signal_mouseReleased, this, &MMGView::slot_mouseReleasedOnPlaylistWidget);
    return widget;
}

// Replaces the whole row: old lists are deleted first, and a null group therefore leaves the view
// empty. Lists appear in the order of the group, without the roles that skippedRole names.
void MMGView::setPlaylistGroup(PlaylistGroup* group)
{
    // Must run before the lock is taken, because reset locks the same non-recursive mutex and
    // would otherwise block for good.
    reset();
    if (!group)
        return;
    QMutexLocker locker(&_mutex);
    for (int i = 0; i <= group->getSize(); ++i) {
        PlaylistObject* playlist = group->getPlaylistAt(i);
        if (!playlist || skippedRole(playlist))
            continue;
        if (PlaylistWidget* widget = createPlaylistWidget(playlist))
            _scrollArea->addWidget(widget);
    }
    _scrollArea->update();
}

// Refills the one list that shows this playlist and leaves the others alone. Playlists are matched
// by pointer, so a different object with equal content does not count, and a playlist without a
// list is passed over silently.
void MMGView::playlistUpdated(PlaylistObject* playlist)
{
    QMutexLocker locker(&_mutex);
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "playlistUpdated() - invalid playlist");
        return;
    }
    if (playlist->role == PlaylistObject::ROLE_RELATED_VIDEOS)
        return;
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        if (widget->getPlaylist() == playlist) {
            widget->populate();
            return;
        }
    }
}

// Moves the playing mark to the list that holds the clip. Invalid arguments and related videos
// return early and leave the old mark standing. A valid playlist without a list still clears the
// old mark, and then no list carries one.
void MMGView::setPlayingObject(PlaylistObject* playlist, ClipObject* clip)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPlayingObject() - invalid playlist");
        return;
    }
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPlayingObject() - invalid clip");
        return;
    }
    if (playlist->role == PlaylistObject::ROLE_RELATED_VIDEOS)
        return;
    if (_playingWidget)
        _playingWidget->resetPlayingObject();
    _playingWidget = nullptr;
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        if (widget->getPlaylist() == playlist) {
            widget->setPlayingObject(clip);
            _playingWidget = widget;
            return;
        }
    }
}

// May be called when nothing is marked, and twice in a row, since the pointer is cleared after the
// first call.
void MMGView::handlePlaybackStop()
{
    if (_playingWidget)
        _playingWidget->resetPlayingObject();
    _playingWidget = nullptr;
}

// The button names the mode that the next press leads to, not the current one: list offers
// description, description offers preview, preview offers list. The label holds as long as
// PlaylistWidget::setNextViewMode steps in that same order.
void MMGView::setViewMode(int mode)
{
    switch (mode) {
    case ClipViewMode::VIEW_MODE_LIST:
        _cellHeight = _listCellHeight;
        _toggleButton->setText(tr("videocatalog.viewmode.description"));
        _toggleButton->setIcon(_descriptionIcon);
        break;
    case ClipViewMode::VIEW_MODE_DESCRIPTION:
        _cellHeight = _descriptionCellHeight;
        _toggleButton->setText(tr("videocatalog.viewmode.preview"));
        _toggleButton->setIcon(_previewIcon);
        break;
    case ClipViewMode::VIEW_MODE_PREVIEW:
        _cellHeight = _previewCellHeight;
        _toggleButton->setText(tr("videocatalog.viewmode.list"));
        _toggleButton->setIcon(_listIcon);
        break;
    default:
        // The lists' painters know the three modes only.
        _viewMode = mode;
        return;
    }
    _viewMode = mode;
    // Remembered before the lists change, because new row heights can shift what is shown. The
    // same widget is given the focus again once all lists have their new height.
    QWidget* focused = _scrollArea->getFocusWidget();
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        widget->setViewMode(PlaylistDelegate::PlaylistViewMode(mode));
        widget->updateCellHeight(_cellHeight);
    }
    if (focused)
        _scrollArea->setFocusToWidget(focused, false);
}

void MMGView::restoreSettings(QSettings* settings)
{
    if (!settings) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "invalid settings");
        return;
    }
    // Without a stored value the view starts in mode 2, preview. A stored text that is no number
    // converts to 0 and so gives list mode.
    setViewMode(settings->value(REGISTRY_ID_VIEW_MODE, 2).toInt());
}

void MMGView::saveSettings()
{
    emit signal_saveSettings(REGISTRY_ID_VIEW_MODE, QVariant(_viewMode));
}

// Deletes the lists and leaves the view ready for a new group. Takes the mutex itself, so callers
// must not hold it.
void MMGView::reset()
{
    QMutexLocker locker(&_mutex);
    // The scroll area lets go of its content while the widgets still exist. _playingWidget is
    // cleared below for the same reason: it points at one of them, and setPlayingObject would call
    // into a deleted object.
    _scrollArea->reset();
    for (PlaylistWidget* widget : std::as_const(_widgets))
        delete widget;
    _widgets.clear();
    _playingWidget = nullptr;
}

void MMGView::setInitialFocus()
{
    if (!_widgets.isEmpty())
        _scrollArea->setFocusToWidget(_widgets.first(), true);
}

// Brings the focus back from the bar to the list that had it last, then restores that list's
// selected row. Without a remembered widget the scroll area merely gets the focus.
void MMGView::restoreFocus()
{
    _bar->resetFocus();
    _scrollArea->setFocus(Qt::OtherFocusReason);
    QWidget* focused = _scrollArea->getFocusWidget();
    if (!focused)
        return;
    _scrollArea->setFocusToWidget(focused, true);
    if (auto* widget = qobject_cast<PlaylistWidget*>(focused))
        widget->restoreSelection();
}

// With a bar button in focus, left walks along the bar and an open card stays. Otherwise the focus
// goes to the previous list, and the card is hidden first because it belongs to a clip of the list
// being left.
void MMGView::moveLeft()
{
    if (_bar->getFocusedWidget()) {
        _bar->focusPrevious();
        return;
    }
    emit signal_hideCard();
    _scrollArea->focusPrevious();
}

void MMGView::moveRight()
{
    if (_bar->getFocusedWidget()) {
        _bar->focusNext();
        return;
    }
    emit signal_hideCard();
    _scrollArea->focusNext();
}

// Sends a key to the widget that really takes input inside the focused list, which is the focus
// proxy, not the PlaylistWidget around it. The card is hidden afterwards since the selected row
// may have changed. Without a target nothing happens and the card stays.
void MMGView::sendKey(int key)
{
    QWidget* target = _scrollArea->getFocusProxyWidget();
    if (!target)
        return;
    PlaylistWidget::sendMarkedKey(target, key);
    emit signal_hideCard();
}

void MMGView::focusPrevious()
{
    auto* list = qobject_cast<QListWidget*>(_scrollArea->getFocusProxyWidget());
    if (!list)
        return;
    // Row 0 is the top, and -1 means that no row is current; both lead up into the bar. From row 3
    // the test fails and the list gets a plain up key instead.
    if (list->currentRow() <= 0 && !_bar->getFocusedWidget()) {
        if (QGraphicsWidget* first = _bar->getInitialWidget()) {
            _bar->setFocusToWidget(first);
            if (auto* button = qobject_cast<ButtonBase*>(first))
                button->setFocus(Qt::OtherFocusReason);
            _bar->setFocused(true);
            _scrollArea->clearFocus();
        }
        return;
    }
    sendKey(Qt::Key_Up);
}

// Counterpart of focusPrevious. Leaving the bar just moves the focus back into the list and sends
// no key, so the first press down keeps the selected row; the next one moves it.
void MMGView::focusNext()
{
    auto* button = qobject_cast<ButtonBase*>(_bar->getFocusedWidget());
    if (button && button->hasButtonFocus()) {
        _bar->resetFocus();
        _scrollArea->setFocus(Qt::OtherFocusReason);
        if (QWidget* focused = _scrollArea->getFocusWidget())
            _scrollArea->setFocusToWidget(focused, true);
        return;
    }
    sendKey(Qt::Key_Down);
}

void MMGView::pageUp()
{
    sendKey(Qt::Key_PageUp);
}

void MMGView::pageDown()
{
    sendKey(Qt::Key_PageDown);
}

// Compares the focused widget with the entries of _widgets, so callers get null for no focus as
// well as for a widget that is not a list of this view.
PlaylistWidget* MMGView::focusedResultWidget() const
{
    QWidget* focused = _scrollArea->getFocusWidget();
    for (PlaylistWidget* widget : _widgets) {
        if (widget == focused)
            return widget;
    }
    return nullptr;
}

// Plays the selected clip at once, where invokeActionOnSelectedItem shows its card. A row that
// cannot be played serves as a request for more content.
void MMGView::itemSelected()
{
    PlaylistWidget* widget = focusedResultWidget();
    if (!widget)
        return;
    if (widget->playableItemSelected())
        emit signal_play(widget->getSelectedClip());
    else
        widget->tryRequestMoreContent();
}

void MMGView::invokeActionOnSelectedItem()
{
    auto* button = qobject_cast<TextIconButton*>(_bar->getFocusedWidget());
    if (button && button->hasButtonFocus()) {
        button->click();
        // The click may have run setViewMode, which gives the focus back to a list. Setting it on
        // the button again lets the user press the same button repeatedly.
        _bar->setFocusToWidget(button);
        button->setFocus(Qt::OtherFocusReason);
        _bar->setFocused(true);
        _scrollArea->clearFocus();
        return;
    }
    PlaylistWidget* widget = focusedResultWidget();
    if (!widget)
        return;
    if (widget->playableItemSelected() && widget->getSelectedClip())
        invokeCardOnSelected();
    else
        widget->tryRequestMoreContent();
}

// Turns the widget's place in the scrolled content into its place on screen. A list at x 900 with
// the row scrolled by 600 is seen at 300. The row moves sideways, so y is taken as it is.
QRectF MMGView::visibleRect(PlaylistWidget* widget)
{
    return QRectF(widget->x() - _scrollArea->getHorizontalScrollValue(), widget->y(), widget->width(),
                  widget->height());
}

void MMGView::invokeCardOnSelected()
{
    PlaylistWidget* widget = focusedResultWidget();
    if (!widget)
        return;
    emit signal_showCard(widget->getPlaylist(), widget->getSelectedClip(), visibleRect(widget));
}

// Clicks the button instead of emitting the signals, so that a key and the pointer take the same
// path through slot_backButtonClicked. toggleView and openSearchView work alike.
void MMGView::closeView()
{
    _backButton->click();
}

void MMGView::toggleView()
{
    _toggleButton->click();
}

void MMGView::openSearchView()
{
    _searchButton->click();
}

void MMGView::slot_backButtonClicked(bool)
{
    emit signal_hideCard();
    emit signal_backButtonClicked();
}

void MMGView::slot_searchButtonClicked(bool)
{
    emit signal_hideCard();
    emit signal_searchButtonClicked();
}

// The first list works out the next mode and setViewMode spreads it to the others, which keeps
// them equal. With no lists there is nothing to ask, and the mode stays.
void MMGView::slot_toggleClipItemViewMode(bool)
{
    if (_widgets.isEmpty())
        return;
    PlaylistWidget* first = _widgets.first();
    first->setNextViewMode();
    setViewMode(int(first->getViewMode()));
}

// A tap that arrives during a scroll, or just before one, belongs to the swipe and must not start
// playback. A clip is sent as itself; for a playlist the receiver picks what to play.
void MMGView::slot_tapGesture(MediaObject* object)
{
    if (!object || _scrollArea->isScrolling() || _scrollArea->isAboutToScroll())
        return;
    if (auto* clip = dynamic_cast<ClipObject*>(object))
        emit signal_play(clip);
    else if (auto* playlist = qobject_cast<PlaylistObject*>(object))
        emit signal_play(playlist);
}

// The rectangle passed in is ignored in favour of the sender's visible one, so this path and
// invokeCardOnSelected place the card by the same measure. Without a sender the rectangle is
// empty.
void MMGView::slot_tapAndHoldGesture(MediaList* list, MediaObject* object, QRectF, PlaylistWidget* sender)
{
    emit signal_showCard(list, object, sender ? visibleRect(sender) : QRectF());
}

void MMGView::slot_currentWidgetChanged(QWidget*)
{
    _bar->resetFocus();
    _scrollArea->setFocus(Qt::OtherFocusReason);
    emit signal_hideCard();
}

// Passes mouse events that landed on a list to the scroll area as well, so that it can see a drag
// that begins there. sendEvent delivers before it returns, which is why a copy on the stack is
// enough, and the list's own event is left untouched.
void MMGView::forwardMouse(QMouseEvent* event)
{
    if (!event)
        return;
    QMouseEvent copy(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                     event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(_scrollArea->getScrollArea(), &copy);
}

void MMGView::slot_mouseMovedOnPlaylistWidget(QMouseEvent* event)
{
    forwardMouse(event);
}

void MMGView::slot_mousePressedOnPlaylistWidget(QMouseEvent* event)
{
    forwardMouse(event);
}

void MMGView::slot_mouseReleasedOnPlaylistWidget(QMouseEvent* event)
{
    forwardMouse(event);
}

// Handles the wheel itself and leaves other events to the base class. Returning true marks the
// wheel event as used, even when the pointer is over no list.
bool MMGView::event(QEvent* event)
{
    if (event->type() != QEvent::GraphicsSceneWheel)
        return View::event(event);
    auto* wheel = static_cast<QGraphicsSceneWheelEvent*>(event);
    const QPoint point = _scrollArea->mapFromItem(this, wheel->pos()).toPoint();
    auto* widget = _scrollArea->widgetAt(point);
    if (!widget)
        return true;
    if (wheel->orientation() == Qt::Vertical) {
        // The focus must move first, because sendKey goes to the focused list and not to the one
        // under the pointer. One event gives one key whatever its size: a delta of 120 and one of
        // 240 both send a single up key.
        _scrollArea->setFocusToWidget(widget, true);
        sendKey(wheel->delta() > 0 ? Qt::Key_Up : Qt::Key_Down);
    } else if (wheel->delta() > 0) {
        _scrollArea->scrollToNextPage();
    } else {
        _scrollArea->scrollToPreviousPage();
    }
    return true;
}
