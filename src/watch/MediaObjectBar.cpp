/*
 * Shows a media list as a horizontal strip of tiles that is walked and played from by keys, mouse
 * and wheel. addMediaList() builds the tiles through updateList() and connects the list, whose
 * signals then refill single tiles through fillItem() or rebuild the strip. The playing row and
 * the selected row are kept apart; the selected tile is also held as a pointer, which has to be
 * renewed whenever the tiles are cleared. Playing a tile means emitting a signal: the bar starts
 * no player. initializeLayout() makes the arrows and the scroller, so code that may run earlier
 * checks them for null.
 */
#include "MediaObjectBar.h"

#include "Action.h"
#include "FFListWidget.h"
#include "FFService.h"
#include "KineticScroller.h"
#include "Logging.h"
#include "MediaList.h"
#include "MediaObjectBarDelegate.h"
#include "PlaylistObject.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "TimeTexts.h"
#include "SvgTool.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"

#include <QGraphicsGridLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneWheelEvent>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

const char* const kSource = "src/MediaObjectBar.cpp";

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

} // namespace

MediaObjectBar::MediaObjectBar(QGraphicsObject* parent)
    : BasicBar(parent)
    , _delegate(new MediaObjectBarDelegate())
    , _listWidget(new FFListWidget())
    , _proxy(new QGraphicsProxyWidget(this))
    , _layout(new QGraphicsGridLayout())
    , _themeFile(ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("mediaobjectbar.properties")))
{
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    // With tap-and-hold, one left click plays a tile. Otherwise the first click selects it and a
    // click on the selected tile, or a double click, plays it.
    _tapAndHold = general->getInt("use_tap_and_hold_mediabar", 0) == 1;
    _alwaysShowTitle = _themeFile->getBoolean("always-show-title", false);
    _itemWidth = _themeFile->getInt("list-item-width", 110);
    _itemHeight = _themeFile->getInt("list-item-height", 80);
    _imageWidth = _themeFile->getInt("list-image-width", 100);
    _imageHeight = _themeFile->getInt("list-image-height", 56);
    _playingItemWidth = _themeFile->getInt("list-playing-item-width", 150);
    _playingImageWidth = _themeFile->getInt("list-playing-image-width", 125);
    _playingImageHeight = _themeFile->getInt("list-playing-image-height", 80);
    _font = ScreenGeometryUtils::getFont(stringOf(_themeFile, "item-font", "Arial, 12, 0, 0;"));
    _textColor = ScreenGeometryUtils::createColorFromRGBHex(stringOf(_themeFile, "item-text-color", "FFFFFF"), Qt::black);
    _playingBackgroundColor =
        ScreenGeometryUtils::createColorFromRGBAHex(stringOf(_themeFile, "item-playing-bg-color", "4C8AA57D"));
    _delegate->setSelectionColor(
        ScreenGeometryUtils::createColorFromRGBAHex(stringOf(_themeFile, "item-selected-bg-color", "2EA6D6B0")));

    // The bar itself takes no focus: the list widget inside the proxy holds it, and hasFocus() and
    // setFocus() work on that widget.
    QGraphicsWidget::setFocusPolicy(Qt::NoFocus);
    setOrientation(BasicBar_Bottom);
    connect(_delegate, &MediaObjectBarDelegate::signal_downloadLogo, this, &MediaObjectBar::slot_downloadLogo);
    _listWidget->setObjectName(QStringLiteral("MediaObjectBar-ListWidget"));
    _listWidget->setFocusPolicy(Qt::WheelFocus);
    _proxy->setAttribute(Qt::WA_OpaquePaintEvent);
    _proxy->setWidget(_listWidget);
}

MediaObjectBar::~MediaObjectBar()
{
    disconnectList();
    // Null when initializeLayout() never ran.
    if (_scroller)
        _scroller->quit();
    // A proxy deletes the widget it embeds. Taking the list widget out first leaves the delete
    // below as the only one.
    _proxy->setWidget(nullptr);
    delete _listWidget;
    delete _scroller;
    // A view does not own its delegate. It goes after the list widget, which refers to it.
    delete _delegate;
}

void MediaObjectBar::initializeLayout()
{
    setContentsMargins(0, 0, 0, 0);
    showBorderLine(true);
    _proxy->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _leftArrow = new QGraphicsPixmapItem(this);
    _rightArrow = new QGraphicsPixmapItem(this);

    _listWidget->setMaximumHeight(_itemHeight);
    _listWidget->setFlow(QListView::LeftToRight);
    _listWidget->setViewMode(QListView::IconMode);
    // IconMode would by default let the user drag tiles about; Static movement without wrapping
    // keeps them in one fixed row.
    _listWidget->setMovement(QListView::Static);
    _listWidget->setWrapping(false);
    _listWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    _listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    _listWidget->setWordWrap(true);
    _listWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _listWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling is left to scrollToItem() and the kinetic scroller, so the view's own automatic
    // scrolling is off.
    _listWidget->setAutoScroll(false);
    // The hidden scroll bar still keeps its range and value, from which slot_sliderMoved() works
    // out the arrows.
    _listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _listWidget->setLayoutMode(QListView::Batched);
    // Replaces the WheelFocus set in the constructor: click and wheel no longer move the focus,
    // while explicit setFocus() calls still do.
    _listWidget->setFocusPolicy(Qt::NoFocus);
    _listWidget->setContentsMargins(0, 0, 0, 0);
    _proxy->setContentsMargins(0, 0, 0, 0);
    _listWidget->setAutoFillBackground(false);
    _listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    _listWidget->setItemDelegate(_delegate);

    const QString sheet = VariableHandler::getInstance()
                              ->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true)
                              .toString() +
                          QStringLiteral("icons/icons.svg");
    SvgTool* svg = SvgTool::getInstance();
    _leftArrow->setPixmap(svg->loadIconFromSvg(sheet, QStringLiteral("icon_arrow_left")));
    _rightArrow->setPixmap(svg->loadIconFromSvg(sheet, QStringLiteral("icon_arrow_right")));
    // The arrows are placed from the size the bar has at this moment. In a bar 120 high, an icon
    // 20 high gets y = (120 - 20) * 0.5 = 50.
    const QSizeF own = size();
    _leftArrow->setPos(0, (own.height() - _leftArrow->boundingRect().height()) * 0.5);
    _rightArrow->setPos(own.width() - _rightArrow->boundingRect().width(),
                        (own.height() - _rightArrow->boundingRect().height()) * 0.5);
    _leftArrow->setVisible(false);
    _rightArrow->setVisible(false);

    connect(_listWidget, &FFListWidget::signal_mouseReleased, this, &MediaObjectBar::slot_mouseReleased);
    connect(_listWidget, &QListWidget::itemDoubleClicked, this, &MediaObjectBar::slot_itemDoubleClicked);
    connect(_listWidget->horizontalScrollBar(), &QScrollBar::valueChanged, this, &MediaObjectBar::slot_sliderMoved);
    _scroller = new KineticScroller(nullptr);
    _scroller->setScrollable(_listWidget);

    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addItem(_proxy, 0, 0, 1, 1, Qt::AlignTop | Qt::AlignHCenter);
    setLayout(_layout);
    _layout->activate();
}

void MediaObjectBar::start()
{
    // Has to come before addMediaList(): while stopped, updateList() builds no tiles, and adding
    // the same list again does not rebuild. stop() has dropped the former list, so the strip stays
    // empty until a list is added.
    _stopped = false;
}

void MediaObjectBar::stop()
{
    // Set first, so that updates and clip requests arriving from here on are turned away.
    _stopped = true;
    if (_scroller)
        _scroller->stop();
    clearList();
}

// The former list has to be disconnected before; connecting a list twice would run each slot twice
// per signal.
void MediaObjectBar::connectList(MediaList* list)
{
    connect(list, &MediaList::signal_listUpdated, this, &MediaObjectBar::slot_listUpdated);
    connect(list, &MediaList::signal_logoUpdated, this, &MediaObjectBar::slot_logoUpdated);
    connect(list, &MediaList::signal_currentObjectChanged, this, &MediaObjectBar::slot_currentObjectChanged);
    connect(list, &MediaList::signal_objectStateChanged, this, &MediaObjectBar::slot_objectStateChanged);
}

void MediaObjectBar::disconnectList()
{
    // Cuts the connections from the list to this bar; those to other receivers stay. The pointer
    // must still name the old list at this point.
    if (_currentList)
        disconnect(_currentList, nullptr, this, nullptr);
}

void MediaObjectBar::addMediaList(MediaList* list)
{
    if (list && list != _currentList) {
        disconnectList();
        _currentList = list;
        updateList();
        // Connected after the tiles are built, so signals sent by the list during the build do not
        // start a second one.
        connectList(list);
    }
    // Also runs for the list already shown, whose strip may still be too short.
    tryRequestMoreContent();
}

void MediaObjectBar::clearList()
{
    _listWidget->clear();
    // clear() has deleted the tile it pointed to. The selected index is kept, and the next
    // updateList() applies it to the new tiles.
    _selectedItem = nullptr;
    disconnectList();
    _currentList = nullptr;
}

MediaList* MediaObjectBar::getCurrentList() const
{
    return _currentList;
}

int MediaObjectBar::tileCount() const
{
    return _listWidget->count();
}

MediaObject* MediaObjectBar::getSelectedObject()
{
    // The index may be left over from a longer list: row 7 in a list of 5 objects gives null.
    if (!_currentList || _selectedIndex >= _currentList->getSize())
        return nullptr;
    return _currentList->getObjectAt(_selectedIndex);
}

// Rebuilds the strip from the current list: one normal tile per object, then the playing one
// filled again in its larger form, then arrow and selection. Without a list the strip ends up
// empty.
void MediaObjectBar::updateList()
{
    if (_stopped)
        return;
    QMutexLocker guard(&_guard);
    // Keeps listeners from seeing the half-built strip. _updating does the same for
    // selectObject(), which returns while it is set.
    _listWidget->blockSignals(true);
    _updating = true;
    _listWidget->clear();
    _selectedItem = nullptr;
    if (_leftArrow) {
        _leftArrow->setVisible(false);
        _rightArrow->setVisible(false);
    }
    if (_currentList) {
        const int objects = _currentList->getSize();
        for (int i = 0; i < objects; ++i) {
            MediaObject* object = _currentList->at(i);
            if (!object)
                continue;
            // Passing the list widget as parent appends the tile and makes the widget its owner.
            auto* item = new QListWidgetItem(_listWidget, TILE_TYPE);
            fillItem(item, object, false);
            // Positions count from 1 and include skipped null objects: objects at 0 and 2 get
            // positions 1 and 3.
            item->setData(PositionRole, i + 1);
            item->setData(ClipRole, object->getType() == MediaObject::OBJECT_TYPE_CLIP);
        }
        MediaObject* current = _currentList->getCurrentObject();
        const int row = current ? _currentList->indexOf(current) : -1;
        // The current object may be missing from the list or have no tile; no tile is then marked
        // as playing.
        if (row >= 0 && row < tileCount()) {
            _playingIndex = row;
            fillItem(_listWidget->item(row), current, true);
        }
        if (tileCount() > 0 && _rightArrow) {
            // QRect::right() is one less than the true edge, hence the + 1. A last tile at x 990
            // with width 110 ends at 1100, so a bar 1000 wide shows the arrow.
            const QRect last = _listWidget->visualItemRect(_listWidget->item(tileCount() - 1));
            if (last.right() + 1 > size().width())
                _rightArrow->setVisible(true);
        }
    }
    _updating = false;
    _listWidget->blockSignals(false);
    // Done after the signals are released, so the widget reports the restored row. A row beyond
    // the last tile leaves no current tile.
    _listWidget->setCurrentRow(_selectedIndex);
    // The tiles are new: the selection stays where it was, on its new tile
    // (a programme or recording change rebuilds the strip while it is
    // walked, and Return then played nothing).
    if (_selectedIndex >= 0 && _selectedIndex < tileCount())
        _selectedItem = _listWidget->item(_selectedIndex);
    update();
    // A rebuild opens the way for the next clip request; until then tryRequestMoreContent() does
    // not ask again.
    _moreRequested = false;
}

// Writes the data the delegate draws from into one tile. Called again for a tile whose state or
// logo changed, so it has to set both outcomes of a choice. A null tile is accepted, which lets
// callers pass the result of item() unchecked.
void MediaObjectBar::fillItem(QListWidgetItem* item, MediaObject* object, bool playing)
{
    if (!item || !object || !_currentList)
        return;
    const int boxWidth = playing ? _playingImageWidth : _imageWidth;
    const int boxHeight = playing ? _playingImageHeight : _imageHeight;
    const QPixmap logo = _currentList->getLogo(object, boxWidth, boxHeight);
    const int tileWidth = playing ? _playingItemWidth : _itemWidth;

    item->setData(Qt::BackgroundRole, QBrush());
    if (playing) {
        item->setData(Qt::BackgroundRole, QBrush(_playingBackgroundColor, Qt::SolidPattern));
        item->setData(ShowTitleRole, false);
    } else {
        item->setData(Qt::BackgroundRole, QBrush(Qt::transparent, Qt::SolidPattern));
        item->setBackground(QColor(Qt::transparent));
    }
    if (logo.isNull()) {
        // Without a logo the title has to identify the object, even on the playing tile.
        item->setData(ShowTitleRole, true);
        // The default logo gets about two thirds of the box height: 56 gives 36 and 80 gives 52,
        // with fractions cut off.
        const QPixmap fallback =
            _currentList->getDefaultLogo(object, boxWidth, static_cast<int>(boxHeight * 0.66));
        // Without a default logo the tile keeps whatever picture it had before.
        if (!fallback.isNull())
            item->setData(LogoRole, fallback);
        item->setData(TitleRole, object->getTitle());
        item->setData(Qt::FontRole, _font);
        item->setData(OwnLogoRole, false);
    } else {
        item->setData(TitleRole, object->getTitle());
        const bool titled = object->isRecording() || object->getType() == MediaObject::OBJECT_TYPE_SCHEDULING;
        // A tile with its own logo shows the title for recordings and schedulings, or when the
        // theme asks for titles everywhere.
        item->setData(ShowTitleRole, titled || _alwaysShowTitle);
        item->setData(Qt::FontRole, _font);
        item->setData(LogoRole, logo);
        item->setData(OwnLogoRole, true);
    }
    item->setData(ProtectedRole, object->isProtected());
    const int seconds = object->getDuration();
    // An unknown or zero duration becomes an empty text, which also replaces an earlier one.
    item->setData(DurationRole, seconds > 0 ? TimeTexts::duration(seconds) : QString());
    item->setData(ObjectIdRole, object->getId());
    item->setData(PlayingRole, playing);
    item->setData(PlayableRole, object->isPlayable());
    item->setData(RecordedRole, object->isRecorded());
    if (auto* service = qobject_cast<FFService*>(object))
        item->setData(ChannelNumberRole, service->getChannelNumber());
    // A playing tile is wider but not higher: with the default sizes 150 x 80 instead of 110 x 80.
    item->setData(Qt::SizeHintRole, QSize(tileWidth, _itemHeight));
    item->setData(Qt::ForegroundRole, QBrush(_textColor, Qt::SolidPattern));
}

void MediaObjectBar::slot_listUpdated(MediaList* list)
{
    // An update with an unchanged count rebuilds nothing here. If a fetch brought no new clip,
    // _moreRequested therefore stays set and the fetch is not repeated.
    if (list == _currentList && list->getSize() != tileCount())
        updateList();
}

// Moves the selection from code: signal_itemSelected is not emitted, and the strip scrolls no
// further than needed to show the tile. Ignored during a rebuild and for a list or object not
// shown here.
void MediaObjectBar::selectObject(MediaList* list, MediaObject* object)
{
    if (!list || list != _currentList || _updating || !object || !list->contains(object->getId()))
        return;
    const int row = list->indexOf(object);
    if (row < 0 || row >= tileCount())
        return;
    _selectedIndex = row;
    _selectedItem = _listWidget->item(row);
    _listWidget->setCurrentRow(row);
    _listWidget->scrollToItem(_selectedItem, QAbstractItemView::EnsureVisible);
}

void MediaObjectBar::scrollToPlaying()
{
    if (!_currentList)
        return;
    MediaObject* current = _currentList->getCurrentObject();
    if (!current)
        return;
    const int row = _currentList->indexOf(current);
    if (row < 0 || row >= tileCount())
        return;
    _selectedIndex = row;
    _selectedItem = _listWidget->item(row);
    _listWidget->setCurrentRow(row);
    // Centres the tile, unlike selectObject(), so its neighbours on both sides come into view
    // where the strip allows it.
    _listWidget->scrollToItem(_selectedItem, QAbstractItemView::PositionAtCenter);
}

// Moves the playing mark to another tile. The old tile is found by _playingIndex and the new one
// by its row in the list; if the new object has no tile, the old mark stays.
void MediaObjectBar::setPlayingObject(MediaList* list, MediaObject* object)
{
    if (list != _currentList || !list) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPlayingObject called with wrong list");
        return;
    }
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPlayingObject called without object");
        return;
    }
    MediaObject* old = list->at(_playingIndex);
    // The mark is already there, so the refill and the new layout are spared.
    if (old == object)
        return;
    const int row = list->indexOf(object);
    if (row < 0 || row >= tileCount())
        return;
    // Returns the old tile to normal size and colours; skipped when the list no longer has an
    // object at that row.
    if (old)
        fillItem(_listWidget->item(_playingIndex), old, false);
    _playingIndex = row;
    fillItem(_listWidget->item(row), object, true);
    // Lays the tiles out anew with their changed widths.
    _listWidget->setFlow(QListView::LeftToRight);
}

void MediaObjectBar::slot_currentObjectChanged(MediaList* list, MediaObject* object)
{
    if (list != _currentList)
        return;
    // A null object is logged there and ignored by selectObject(), so both mark and selection
    // stay.
    setPlayingObject(list, object);
    selectObject(list, object);
}

void MediaObjectBar::focusTo(int target)
{
    // False for an empty strip, where even target 0 has no tile: the selection stays and no signal
    // goes out.
    if (target < tileCount()) {
        _selectedIndex = target;
        _listWidget->setCurrentRow(target);
        _selectedItem = _listWidget->item(target);
        _listWidget->scrollToItem(_selectedItem, QAbstractItemView::PositionAtCenter);
        // focusBackward() and focusForward() hold _guard here, so a directly connected slot runs
        // under that lock.
        emit signal_itemSelected(_currentList, _currentList ? _currentList->getObjectAt(target) : nullptr);
    }
    update();
}

void MediaObjectBar::startFocusMove()
{
    // A kinetic scroll still running would carry the strip away from the tile about to be focused.
    if (_scroller)
        _scroller->stop();
    if (!hasFocus())
        _listWidget->setFocus(Qt::ShortcutFocusReason);
    // An index left from a longer strip starts again at the first tile. One equal to the count
    // passes: with 5 tiles and index 5, a step either way lands on row 4.
    if (_selectedIndex < 0 || _selectedIndex > tileCount())
        _selectedIndex = 0;
}

void MediaObjectBar::focusBackward(int count)
{
    QMutexLocker guard(&_guard);
    startFocusMove();
    focusTo(std::max(0, _selectedIndex - count));
}

void MediaObjectBar::focusForward(int count)
{
    QMutexLocker guard(&_guard);
    startFocusMove();
    // With 20 tiles, row 18 and a count of 9 the target 27 becomes 19, the last row. An empty
    // strip gives 0, which focusTo() turns down.
    int target = _selectedIndex + count;
    if (target >= tileCount())
        target = std::max(0, tileCount() - 1);
    focusTo(target);
}

// Announces the selected tile's object as the one to play and returns it, or null when nothing was
// announced. Mouse clicks and the ENTER key both end up here.
MediaObject* MediaObjectBar::playSelected()
{
    if (_stopped || !_currentList)
        return nullptr;
    const QList<QListWidgetItem*> selected = _listWidget->selectedItems();
    // The widget's selection and _selectedItem have to agree; otherwise the tile the user sees
    // marked might not be the one played.
    if (selected.isEmpty() || selected.first() != _selectedItem)
        return nullptr;
    const int row = _listWidget->row(_selectedItem);
    if (row >= 0 && row < tileCount()) {
        _selectedIndex = row;
        _listWidget->setCurrentRow(row);
    }
    MediaObject* object = _currentList->getObjectAt(row);
    if (object)
        emit signal_selectedItemClicked(_currentList, object);
    return object;
}

void MediaObjectBar::handleAction(Action* action)
{
    // A hidden bar leaves the action untouched for other handlers.
    if (!action || !isVisible())
        return;
    // A page is the number of normal tiles that fit the screen: 1920 / 110 gives 17. The lower
    // bound of 1 prevents a division by zero when the theme sets the width to 0.
    const int page = ScreenGeometryUtils::getScreenSize().width() / std::max(1, _itemWidth);
    switch (action->getAction()) {
    case Action::LEFT:
        focusBackward(1);
        // Overwriting the action in place tells the caller that it has been used.
        action->setAction(Action::NO_ACTION);
        break;
    case Action::RIGHT:
        focusForward(1);
        action->setAction(Action::NO_ACTION);
        break;
    // NEXT_CHANNEL pages towards the start of the strip and PREV_CHANNEL towards its end.
    case Action::NEXT_CHANNEL:
        focusBackward(page);
        action->setAction(Action::NO_ACTION);
        break;
    case Action::PREV_CHANNEL:
        focusForward(page);
        action->setAction(Action::NO_ACTION);
        break;
    case Action::ENTER:
        // Without the focus, ENTER is left to others. With it, the action is used up even when
        // nothing could be played. On success two signals go out: first the one from
        // playSelected(), then the one for ENTER.
        if (hasFocus()) {
            if (MediaObject* object = playSelected())
                emit signal_selectedItemEnterAction(_currentList, object);
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::FOCUS_NEXT:
    case Action::FOCUS_PREVIOUS:
        // These two actions bring the focus to the strip but stay unconsumed.
        _listWidget->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void MediaObjectBar::hide()
{
    if (_scroller)
        _scroller->stop();
    BasicBar::hide();
}

bool MediaObjectBar::hasFocus() const
{
    // Also while the overlay is not the active window: the keys then come
    // through the main window, and the scene keeps its focus item passive.
    return _listWidget->hasFocus() || (scene() && scene()->focusItem() == _proxy);
}

void MediaObjectBar::setFocus(Qt::FocusReason reason)
{
    _listWidget->setFocus(reason);
}

// Selection by mouse: keeps pointer, index and widget in step before the signal, so a slot that
// asks getSelectedObject() gets the new object. The tile must not be null.
void MediaObjectBar::selectItem(QListWidgetItem* item)
{
    _selectedItem = item;
    _selectedIndex = _listWidget->row(item);
    _listWidget->setCurrentItem(item);
    emit signal_itemSelected(_currentList, _currentList ? _currentList->getObjectAt(_selectedIndex) : nullptr);
}

void MediaObjectBar::slot_mouseReleased(QMouseEvent* event)
{
    QListWidgetItem* item = _listWidget->itemAt(event->position().toPoint());
    if (!item)
        return;
    if (event->button() == Qt::LeftButton) {
        // Has to be read before selectItem(), which makes the clicked tile the selected one; read
        // afterwards, it would be true on the first click and play at once.
        const bool wasSelected = item == _selectedItem;
        selectItem(item);
        if (_tapAndHold || wasSelected)
            playSelected();
    } else if (event->button() == Qt::RightButton) {
        // A right click selects the tile but never plays it.
        selectItem(item);
    }
}

void MediaObjectBar::slot_itemDoubleClicked(QListWidgetItem* item)
{
    // With tap-and-hold the first release has already played the tile.
    if (_tapAndHold || !item)
        return;
    selectItem(item);
    playSelected();
}

// Turns vertical wheel movement into steps of one tile, forward for positive values. The size does
// not matter beyond the threshold: 120 and 240 both move one tile, while 60 is swallowed without a
// move. Purely horizontal movement goes to the base class.
bool MediaObjectBar::event(QEvent* e)
{
    if (e->type() == QEvent::GraphicsSceneWheel) {
        auto* wheel = static_cast<QGraphicsSceneWheelEvent*>(e);
        if (wheel->orientation() == Qt::Vertical) {
            if (wheel->delta() >= 101)
                focusForward(1);
            else if (wheel->delta() <= -101)
                focusBackward(1);
            return true;
        }
    } else if (e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        const int delta = wheel->angleDelta().y();
        // False only for purely horizontal movement; an event without movement on either axis is
        // taken here.
        if (delta != 0 || wheel->angleDelta().x() == 0) {
            if (delta >= 101)
                focusForward(1);
            else if (delta <= -101)
                focusBackward(1);
            return true;
        }
    }
    return QGraphicsWidget::event(e);
}

void MediaObjectBar::showEvent(QShowEvent* event)
{
    // Gives the strip the focus whenever it is shown, so the keys work on it without a click.
    _listWidget->setFocus(Qt::OtherFocusReason);
    BasicBar::showEvent(event);
}

void MediaObjectBar::slot_sliderMoved(int value)
{
    QScrollBar* bar = _listWidget->horizontalScrollBar();
    // The arrows are made together, so checking one is enough.
    if (!_leftArrow)
        return;
    if (value == bar->minimum())
        _leftArrow->setVisible(false);
    if (value == bar->maximum())
        _rightArrow->setVisible(false);
    // Equal ends mean that the tiles fit and both arrows stay hidden. With a range of 0 to 500,
    // value 0 shows the right arrow, 200 shows both and 500 the left one.
    if (bar->minimum() != bar->maximum()) {
        if (value > bar->minimum() && !_leftArrow->isVisible())
            _leftArrow->setVisible(true);
        if (value < bar->maximum() && !_rightArrow->isVisible())
            _rightArrow->setVisible(true);
    }
    // Reaching the end of the strip is the moment to ask for further clips.
    if (value == bar->maximum())
        tryRequestMoreContent();
}

void MediaObjectBar::tryRequestMoreContent()
{
    if (_stopped || !_currentList || _moreRequested)
        return;
    // The type is tested as a bit mask, so a list of mixed types qualifies if it includes clips.
    if (!(_currentList->getType() & MediaObject::OBJECT_TYPE_CLIP_BIT) || !_currentList->moreContentEnabled)
        return;
    // Enough tiles are one and a half screens: at 1920 wide the limit is 2880, so 26 tiles of 110
    // (2860) still ask for more and 27 (2970) do not.
    if (tileCount() * _itemWidth >= 1.5 * ScreenGeometryUtils::getScreenSize().width())
        return;
    if (auto* playlist = qobject_cast<PlaylistObject*>(_currentList.data())) {
        // Set before the call: should the list update while fetchClips() runs, the rebuild clears
        // the flag, and setting it afterwards would block later requests.
        _moreRequested = true;
        playlist->fetchClips();
    }
}

void MediaObjectBar::slot_logoUpdated(MediaList* list, MediaObject* object)
{
    if (_stopped || list != _currentList || !object)
        return;
    // Makes selectObject() ignore calls while tiles are being refilled.
    _updating = true;
    {
        QMutexLocker guard(&_guard);
        const int count = list->count();
        for (int i = 0; i < count; ++i) {
            QListWidgetItem* item = _listWidget->item(i);
            if (!item)
                continue;
            // Tiles are matched by id and not by row, so each tile carrying this id gets the logo.
            if (item->data(ObjectIdRole).toInt() == object->getId())
                fillItem(item, object, object == list->getCurrentObject());
        }
    }
    _updating = false;
}

void MediaObjectBar::slot_objectStateChanged(MediaList* list, MediaObject* object)
{
    if (_stopped)
        return;
    if (!list || list != _currentList || !object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "objectStateChanged for object which was not contained here");
        return;
    }
    // An object missing from the list gives row -1 and thus a null tile. The id check below covers
    // a strip that is out of step with the list, where that row may show another object.
    QListWidgetItem* item = _listWidget->item(list->indexOf(object));
    if (item && item->data(ObjectIdRole).toInt() == object->getId())
        fillItem(item, object, object == list->getCurrentObject());
}

void MediaObjectBar::slot_downloadLogo(int id)
{
    if (!_currentList)
        return;
    const int size = _currentList->getSize();
    for (int i = 0; i < size; ++i) {
        MediaObject* object = _currentList->getObjectAt(i);
        // The loop goes on after a match, so objects sharing an id are each asked to load their
        // logo.
        if (object && object->getId() == id)
            object->downloadLogo();
    }
}
