/*
 * Fills and drives the list of one playlist. setPlaylist() chooses the painter and starts the
 * loading wheel, and populate() then copies the clips into item data, from which the painter
 * draws, and ends with a closing row. Rows carry clip ids rather than pointers, so each click or
 * selection is looked up again in the playlist. Two members tie the methods together:
 * _rememberedRow keeps the selection while the focus is elsewhere, and _requestPending runs from a
 * fetch to the next populate(), holding back further fetches and changes to the remembered row.
 */
#include "PlaylistWidget.h"

#include "ClipItemDelegate.h"
#include "ClipItemRoles.h"
#include "ClipObject.h"
#include "FFListWidget.h"
#include "KineticScroller.h"
#include "Logging.h"
#include "PlaylistObject.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "TitleWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kSource = "src/catalogue/PlaylistWidget";

// Rating 0.0 to 1.0 as filled stars.
int ratingStars(double rating)
{
    // The cast cuts off decimals, so the limits are whole percents: 0.199 becomes 19 and one star,
    // 0.2 becomes 20 and two, 0.8 becomes 80 and five. A rating of 0.0 still gives one star; no
    // stars needs a value of -0.01 or less.
    const int s = int(rating * 100);
    if (s < 0)
        return 0;
    if (s <= 19)
        return 1;
    if (s <= 39)
        return 2;
    if (s <= 59)
        return 3;
    if (s <= 79)
        return 4;
    return 5;
}

// Decides two things that must agree: which theme file the rows use, and that such a list does not
// fetch further pages. The playlist must not be null.
bool isSortedRole(PlaylistObject* playlist)
{
    return playlist->role == PlaylistObject::ROLE_SORTED_ASCENDING ||
           playlist->role == PlaylistObject::ROLE_SORTED_DESCENDING;
}

} // namespace

PlaylistWidget::PlaylistWidget(QWidget* parent)
    : QWidget(parent)
    , _titleBar(new TitleWidget(nullptr))
    , _list(new FFListWidget())
    , _scroller(new KineticScroller(this))
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    layout->addWidget(_list);
    // Both widgets were made without a parent; setting the layout makes them children of this
    // widget.
    setLayout(layout);

    // Qt no longer clears the background before painting, so the painting code has to cover the
    // whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _list->setAttribute(Qt::WA_OpaquePaintEvent);
    // With the proxy, hasFocus() on this widget answers for the list. afterRowChange() and the
    // other focus checks rely on that.
    setFocusProxy(_list);
    _list->setFocusPolicy(Qt::StrongFocus);
    _scroller->passThroughMode = true;
    // Lets eventFilter() see the list's focus changes and key presses before the list does.
    _list->installEventFilter(this);

    connect(_list, &QListWidget::currentItemChanged, this, &PlaylistWidget::slot_currentItemChanged);
    connect(_list, &FFListWidget::signal_mousePressed, this, &PlaylistWidget::slot_mousePressed);
    connect(_list, &FFListWidget::signal_mouseReleased, this, &PlaylistWidget::slot_mouseReleased);
    connect(_list, &FFListWidget::signal_mouseMoved, this, &PlaylistWidget::slot_mouseMoved);
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistWidget::slot_sliderMoved);
    connect(_titleBar, &TitleWidget::signal_mouseReleased, this, &PlaylistWidget::slot_mouseReleased_title);
}

PlaylistWidget::~PlaylistWidget()
{
    // The list goes before its painter, so it never paints with a deleted
    // one, and unfiltered: its own destruction moves the focus.
    _list->removeEventFilter(this);
    // Cuts the list's own signals, so that taking it down cannot call slots of a widget already
    // being destroyed.
    disconnect(_list, nullptr, this, nullptr);
    delete _titleBar;
    delete _list;
    // A view does not own the delegate it is given, so the painter is deleted here; it is null
    // when no painter was made.
    delete _painter;
}

// The cell size is stored before setPlaylist(), but no rows exist until populate() is called.
// Equal minimum and maximum width fix the width, while the height may grow. The widget has no
// parent yet, so it belongs to the caller.
PlaylistWidget* PlaylistWidget::createForRow(PlaylistObject* playlist, int width, int minimumHeight, int cellHeight)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "createPlaylistWidget() - invalid playlist");
        return nullptr;
    }
    auto* widget = new PlaylistWidget(nullptr);
    widget->setMinimumWidth(width);
    widget->setMaximumWidth(width);
    widget->setMinimumHeight(minimumHeight);
    widget->setCellWidth(width);
    widget->setCellHeight(cellHeight);
    widget->setPlaylist(playlist);
    return widget;
}

// The mark travels as the text of the event: "6" for Up and PageUp, "7" for other keys.
// eventFilter() accepts either text and takes the direction from the key code, so the two
// functions must keep the same marks.
void PlaylistWidget::sendMarkedKey(QWidget* target, int key)
{
    if (!target)
        return;
    const QString mark = (key == Qt::Key_Up || key == Qt::Key_PageUp) ? QStringLiteral("6") : QStringLiteral("7");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, mark, false, 1);
    // sendEvent() returns after the event is handled, which is why it can live on the stack.
    QApplication::sendEvent(target, &press);
}

void PlaylistWidget::setPlaylist(PlaylistObject* playlist)
{
    // Stored before the check, so that after a null playlist the other methods find none and
    // return early.
    _playlist = playlist;
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPlaylist() - invalid playlist");
        return;
    }
    initPlaylist();
    // The unique connection keeps a second call with the same playlist from handling each logo
    // update twice.
    connect(playlist, &MediaList::signal_logoUpdated, this, &PlaylistWidget::slot_logoUpdated, Qt::UniqueConnection);
    _titleBar->setTitle(playlist->getTitle());
    // The wheel runs until populate() has put the rows in.
    _titleBar->showLoading(true);
}

PlaylistObject* PlaylistWidget::getPlaylist() const
{
    return _playlist;
}

// Relies on the order of the role values: those from ROLE_DEFAULT to ROLE_PLAYLIST_ORDER get a
// clip painter. For other roles the painter stays null and the list keeps the delegate it has.
void PlaylistWidget::initPlaylist()
{
    if (!_playlist)
        return;
    ThemeHandler* theme = ThemeHandler::getInstance();
    PlaylistDelegate* painter = nullptr;
    if (isSortedRole(_playlist)) {
        // The recording cell painter of the recordings view draws these rows
        // once it is there; until then they keep the list's own painter.
        _themeFile = theme->getPropertiesFile(RECVIEW_PROPERTIES_FILENAME);
    } else {
        _themeFile = theme->getPropertiesFile(MMG_PROPERTIES_FILENAME);
        if (_playlist->role >= PlaylistObject::ROLE_DEFAULT && _playlist->role <= PlaylistObject::ROLE_PLAYLIST_ORDER) {
            auto* clipPainter = new ClipItemDelegate(_themeFile);
            connect(clipPainter, &ClipItemDelegate::signal_downloadLogo, this, &PlaylistWidget::slot_downloadLogo);
            painter = clipPainter;
        }
    }
    if (painter) {
        // Hands on a view mode that was chosen before there was a painter.
        painter->setViewMode(_viewMode);
        PlaylistDelegate* old = _painter;
        _painter = painter;
        // The list must have the new painter before the old one is deleted, or it would be left
        // pointing to a deleted delegate.
        _list->setItemDelegate(painter);
        delete old;
    }
    setLookAndFeel(nullptr);
}

// The configuration goes to the painter alone; title and list take their look from the theme file,
// with the defaults given here for absent keys. It can run again at any time, since it sets values
// and adds nothing.
void PlaylistWidget::setLookAndFeel(ThemeConf* configuration)
{
    _configuration = configuration;
    // Before initPlaylist() has chosen a theme file, the catalogue's own one serves.
    Properties* file = _themeFile ? _themeFile : ThemeHandler::getInstance()->getPropertiesFile(MMG_PROPERTIES_FILENAME);
    _separatorColor = ScreenGeometryUtils::createColorFromRGBHex(
        QString::fromStdString(file->getString("top-bottom-separator-line-color", "cecece")), QColor(Qt::black));
    const QFont titleFont =
        ScreenGeometryUtils::getFont(QString::fromStdString(file->getString("playlist-name-text-font", "Arial, 20, 0, 0;")));
    const QColor titleColour = ScreenGeometryUtils::createColorFromRGBHex(
        QString::fromStdString(file->getString("playlist-name-text-font-color", "E6E6E6")), QColor(Qt::black));
    const int titleHeight = file->getInt("title-height", 60);

    if (_painter)
        _painter->setLookAndFeel(configuration);
    _titleBar->setTitleFont(titleFont);
    QPalette palette = _titleBar->palette();
    palette.setColor(QPalette::WindowText, titleColour);
    _titleBar->setPalette(palette);
    _titleBar->setSeparatorColor(_separatorColor);
    // Equal minimum and maximum pin the title bar's height, so the list gets the remaining space.
    _titleBar->setMinimumHeight(titleHeight);
    _titleBar->setMaximumHeight(titleHeight);
    _titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _list->setObjectName(QStringLiteral("PlaylistWidget-ListWidget"));
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Though hidden, the scroll bar still holds the position, and its valueChanged signal is what
    // makes slot_sliderMoved() fetch the next page.
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by pixels lets the list stop between two rows; by items it would jump a whole row
    // at a time.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setAutoScroll(false);
    if (_painter)
        _list->setItemDelegate(_painter);
    _list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _scroller->setScrollable(_list);
    // The list shows no menu of its own; a right click is handled in slot_mouseReleased().
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
}

QPixmap PlaylistWidget::previewOf(PlaylistObject* playlist, ClipObject* clip) const
{
    // Both sizes are -1 until the painter first asks for a logo through slot_downloadLogo(). Until
    // then rows get an empty preview.
    if (_previewWidth < 0 || _previewHeight < 0 || !playlist)
        return QPixmap();
    const QPixmap logo = playlist->getLogo(clip, 0, 0);
    if (logo.isNull())
        return QPixmap();
    // Fits the logo into the box without distortion: a 200 x 200 logo in a 100 x 50 box becomes 50
    // x 50.
    return logo.scaled(_previewWidth, _previewHeight, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// Rebuilds all rows from the playlist, also when just one page was added. The steps are ordered:
// copy under the lock, fill with signals blocked, restore the selection, then allow the next
// request.
void PlaylistWidget::populate()
{
    if (!_playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "populate() - playlist not set");
        return;
    }
    PlaylistObject* playlist = _playlist;
    playlist->lock();
    QList<MediaObject*>* objects = playlist->getList();
    if (!objects) {
        // The early return has to release the lock as well.
        playlist->unlock();
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "populate() - invalid clip list");
        return;
    }
    // The copy keeps the lock short: the rows are built from it, so the playlist's own list may
    // change meanwhile without upsetting the loop.
    const QList<MediaObject*> shown = *objects;
    playlist->unlock();

    {
        // Clearing and filling can change the current item. Blocked, the list does not report that
        // to slot_currentItemChanged(), which could otherwise overwrite the remembered row.
        const QSignalBlocker listBlocker(_list);
        const QSignalBlocker selfBlocker(this);
        _list->clear();
        MediaObject* current = playlist->getCurrentObject();
        const QSize hint(_cellWidth, _cellHeight);
        for (int i = 0; i < shown.size(); ++i) {
            auto* clip = dynamic_cast<ClipObject*>(shown.at(i));
            if (!clip) {
                errPrintfStyle(msSinceStart(), kSource, __LINE__, "populate() - \"%s\", Clip was NULL",
                               qPrintable(playlist->getTitle()));
                continue;
            }
            auto* item = new QListWidgetItem();
            item->setData(Qt::SizeHintRole, hint);
            item->setData(ClipItemRole::ITEM_ROLE_TITLE, clip->getTitle());
            item->setData(ClipItemRole::ITEM_ROLE_DESCRIPTION, clip->getDescription());
            // A negative duration is raised to 0 first; converted directly to unsigned it would
            // become a huge number.
            item->setData(ClipItemRole::ITEM_ROLE_DURATION, unsigned(std::max(clip->getDuration(), 0)));
            item->setData(ClipItemRole::ITEM_ROLE_ID, clip->getId());
            item->setData(ClipItemRole::ITEM_ROLE_RATING_STARS, ratingStars(clip->getRating()));
            item->setData(ClipItemRole::ITEM_ROLE_PREVIEW, previewOf(playlist, clip));
            item->setData(ClipItemRole::ITEM_ROLE_PLAYLIST_ID, playlist->getId());
            item->setData(ClipItemRole::ITEM_ROLE_UPLOADER, clip->getUploader());
            // Counts places in the playlist, not rows: if the second of three entries is no clip,
            // the two rows get positions 1 and 3.
            item->setData(ClipItemRole::ITEM_ROLE_POSITION, i + 1);
            item->setData(ClipItemRole::ITEM_ROLE_RECOMMENDATION_COUNT, clip->getRecommendationCount());
            QPixmap logo = playlist->getDefaultLogo(clip, 0, 0);
            // A product of 0 means an empty picture; the default logo is then asked for again at
            // 32 x 32.
            if (logo.width() * logo.height() == 0)
                logo = playlist->getDefaultLogo(clip, 32, 32);
            item->setData(ClipItemRole::ITEM_ROLE_LOGO, logo);
            item->setData(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE, false);
            item->setData(ClipItemRole::ITEM_ROLE_ALL_DOWNLOADED, false);
            item->setData(ClipItemRole::ITEM_ROLE_PLAYING_NOW, clip == current);
            _list->addItem(item);
        }
        // The closing row gets no clip id. That is how findClip() and setOnRowsOf() pass over it.
        auto* closing = new QListWidgetItem();
        closing->setData(Qt::SizeHintRole, hint);
        closing->setData(ClipItemRole::ITEM_ROLE_PLAYING_NOW, false);
        // Exactly one of the two flags is set, which is what isClosingRow() tests. With a limit of
        // 100, 40 clips give a row that offers more, and 100 clips one that says all are there.
        const bool more = shown.size() < playlist->fetchLimit;
        closing->setData(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE, more);
        closing->setData(ClipItemRole::ITEM_ROLE_ALL_DOWNLOADED, !more);
        _list->addItem(closing);
    }
    afterRowChange();
    // Reset after the rows are in place and the selection is restored; from here on a new page can
    // be requested and row changes are remembered again.
    _requestPending = false;
    _titleBar->showLoading(false);
    _titleBar->update();
}

// With the focus the remembered row is current again; without it nothing
// shows selected.
void PlaylistWidget::afterRowChange()
{
    if (hasFocus()) {
        _list->setCurrentRow(_rememberedRow);
        if (_list->isVisible())
            _list->viewport()->update();
    } else {
        // Clearing the selection leaves the current item as it is, so getSelectedClip() can still
        // answer without the focus.
        _list->clearSelection();
        _list->viewport()->update();
    }
}

// Reached from a click on the closing row, from scrolling to the end and from a list too short to
// scroll. The pending flag makes these one request until populate() resets it.
void PlaylistWidget::tryRequestMoreContent()
{
    if (_requestPending || !_playlist)
        return;
    if (_list->count() >= _playlist->fetchLimit)
        return;
    if (isSortedRole(_playlist))
        return;
    _playlist->setContentUpdated(true);
    _titleBar->showLoading(true);
    _titleBar->update();
    // Set before the fetch, so that a populate() running within fetchClips() would have its reset
    // kept.
    _requestPending = true;
    _playlist->fetchClips();
}

// Compares ids, so a clip listed twice is changed in both rows. The clip must not be null; both
// callers check that.
void PlaylistWidget::setOnRowsOf(ClipObject* clip, int role, const QVariant& value)
{
    const QSignalBlocker listBlocker(_list);
    const QSignalBlocker selfBlocker(this);
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem* item = _list->item(i);
        const QVariant id = item->data(ClipItemRole::ITEM_ROLE_ID);
        // An invalid id would read as 0 and could match a clip with id 0, hence the validity test
        // first.
        if (id.isValid() && id.toInt() == clip->getId())
            item->setData(role, value);
    }
}

// Adds the mark without removing an earlier one; resetPlayingObject() has to be called first if a
// single row is to be marked.
void PlaylistWidget::setPlayingObject(ClipObject* clip)
{
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPlayingObject() - invalid clip");
        return;
    }
    setOnRowsOf(clip, ClipItemRole::ITEM_ROLE_PLAYING_NOW, true);
    afterRowChange();
}

void PlaylistWidget::resetPlayingObject()
{
    {
        const QSignalBlocker listBlocker(_list);
        const QSignalBlocker selfBlocker(this);
        for (int i = 0; i < _list->count(); ++i)
            _list->item(i)->setData(ClipItemRole::ITEM_ROLE_PLAYING_NOW, false);
    }
    afterRowChange();
}

// Without a playlist, or while no preview size is known, previewOf() gives an empty picture and
// the row's preview is cleared.
void PlaylistWidget::setPreviewImage(PlaylistObject* playlist, ClipObject* clip)
{
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPreviewImage() - invalid clip");
        return;
    }
    const int current = _list->currentRow();
    setOnRowsOf(clip, ClipItemRole::ITEM_ROLE_PREVIEW, previewOf(playlist, clip));
    {
        const QSignalBlocker listBlocker(_list);
        // Setting the current row also selects it, so without the focus the selection is removed
        // again below.
        _list->setCurrentRow(current);
    }
    if (!hasFocus()) {
        _list->clearSelection();
        _list->viewport()->update();
    }
}

void PlaylistWidget::updateCellHeight(int height)
{
    // Kept for the next populate(), while the loop changes the rows already there.
    _cellHeight = height;
    const int current = _list->currentRow();
    for (int i = 0; i < _list->count(); ++i)
        _list->item(i)->setData(Qt::SizeHintRole, QSize(_list->width(), height));
    _list->setCurrentRow(current);
    if (!hasFocus()) {
        _list->clearSelection();
        _list->viewport()->update();
    }
    // Rows that do not fill the list leave nothing to scroll, so slot_sliderMoved() would not ask
    // for more. Five rows of 100 in a list 600 high make 500, and a page is requested.
    if (height * _list->count() < _list->height())
        tryRequestMoreContent();
}

ClipObject* PlaylistWidget::getSelectedClip() const
{
    QListWidgetItem* item = _list->currentItem();
    return item ? findClip(item) : nullptr;
}

// Gives null for the closing row, for an id the playlist no longer has, and once the playlist
// itself is deleted, as the guarded pointer is null by then.
ClipObject* PlaylistWidget::findClip(QListWidgetItem* item) const
{
    if (!item) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "findClip() - invalid list item");
        return nullptr;
    }
    const QVariant id = item->data(ClipItemRole::ITEM_ROLE_ID);
    if (!_playlist || !id.isValid())
        return nullptr;
    return dynamic_cast<ClipObject*>(_playlist->getObjectWithId(id.toInt()));
}

bool PlaylistWidget::isClosingRow(QListWidgetItem* item)
{
    return item->data(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE).toBool() ||
           item->data(ClipItemRole::ITEM_ROLE_ALL_DOWNLOADED).toBool();
}

// Tells a clip row from the closing row, which can be current like any other.
bool PlaylistWidget::playableItemSelected() const
{
    QListWidgetItem* item = _list->currentItem();
    return item && !isClosingRow(item);
}

int PlaylistWidget::getCurrentRow() const
{
    return _list->currentRow();
}

void PlaylistWidget::restoreSelection()
{
    _list->setCurrentRow(_rememberedRow);
}

void PlaylistWidget::setViewMode(PlaylistDelegate::PlaylistViewMode mode)
{
    _viewMode = mode;
    if (_painter)
        _painter->setViewMode(mode);
}

void PlaylistWidget::setNextViewMode()
{
    // Steps through the values 0 to 2 and wraps round: from the initial 1 to 2, then 0, then 1.
    _viewMode = PlaylistDelegate::PlaylistViewMode((int(_viewMode) + 1) % 3);
    if (_painter)
        _painter->setViewMode(_viewMode);
}

PlaylistDelegate::PlaylistViewMode PlaylistWidget::getViewMode() const
{
    return _painter ? _painter->getViewMode() : _viewMode;
}

void PlaylistWidget::slot_currentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    // While a request is pending the row is left alone, so that the place the user was at survives
    // the rebuild. A null item, as when the list is emptied, is ignored too.
    if (!_requestPending && current)
        _rememberedRow = _list->row(current);
}

void PlaylistWidget::slot_mousePressed(QMouseEvent* event)
{
    if (QListWidgetItem* item = _list->itemAt(event->position().toPoint())) {
        _rememberedRow = _list->row(item);
        // Makes the pressed row current, which slot_mouseReleased() compares with the row under
        // the release.
        _list->setCurrentItem(item);
        emit signal_selected(this);
    }
    emit signal_mousePressed(event);
}

void PlaylistWidget::slot_mouseReleased(QMouseEvent* event)
{
    QListWidgetItem* item = _list->itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A left release counts as a tap on the current row alone; on another row or beside the
        // rows it is merely passed on at the end.
        if (item && item == _list->currentItem()) {
            _rememberedRow = _list->row(item);
            _list->setCurrentItem(item);
            if (item->data(ClipItemRole::ITEM_ROLE_DOWNLOAD_MORE).toBool()) {
                tryRequestMoreContent();
            } else if (ClipObject* clip = findClip(item)) {
                emit signal_tapGesture(clip);
            }
        }
    } else if (event->button() == Qt::RightButton) {
        if (item && !isClosingRow(item)) {
            _rememberedRow = _list->row(item);
            _list->setCurrentItem(item);
            emit signal_selected(this);
            // The rectangle is in the coordinates of the list's viewport, so a receiver has to map
            // it before placing anything beside the row.
            if (ClipObject* clip = findClip(item))
                emit signal_tapAndHoldGesture(_playlist, clip, QRectF(_list->visualItemRect(item)), this);
        }
    }
    emit signal_mouseReleased(event);
}

void PlaylistWidget::slot_mouseReleased_title(QMouseEvent*)
{
    emit signal_selected(this);
    // A tap on the title stands for the whole playlist; an empty one is selected but sends no tap.
    if (_playlist && _playlist->count() > 0)
        emit signal_tapGesture(_playlist);
}

void PlaylistWidget::slot_mouseMoved(QMouseEvent* event)
{
    // A drag that scrolls the list is the scroller's, not a pointer move.
    if (_scroller->isDragging() && !_scroller->getVelocity().isNull())
        return;
    emit signal_mouseMoved(event);
}

// The painter asks by clip id for a missing logo. The answer comes back through
// slot_logoUpdated(), and the size stored here is the one previewOf() scales to for all rows.
void PlaylistWidget::slot_downloadLogo(int clipId, QSize previewImageSize)
{
    if (_playlist) {
        _playlist->lock();
        const QList<MediaObject*> objects = _playlist->getList() ? *_playlist->getList() : QList<MediaObject*>();
        _playlist->unlock();
        for (MediaObject* object : objects) {
            if (object && object->getId() == clipId)
                object->downloadLogo();
        }
    }
    _previewWidth = previewImageSize.width();
    _previewHeight = previewImageSize.height();
}

void PlaylistWidget::slot_logoUpdated(MediaList* list, MediaObject* object)
{
    // A failed cast gives null: setPreviewImage() logs a missing clip and returns.
    setPreviewImage(qobject_cast<PlaylistObject*>(list), dynamic_cast<ClipObject*>(object));
}

void PlaylistWidget::slot_sliderMoved(int value)
{
    // The end of the list is reached when the bar is at its maximum; whether a page is really
    // fetched is decided in tryRequestMoreContent().
    if (value == _list->verticalScrollBar()->maximum())
        tryRequestMoreContent();
}

bool PlaylistWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _list)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
        // The selection vanishes but _rememberedRow stays, so the FocusIn case below can bring the
        // same row back.
        _list->clearSelection();
        _scroller->stop();
        update();
        return false;
    case QEvent::FocusIn:
        _list->setCurrentRow(_rememberedRow);
        emit signal_selected(this);
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key, so ordinary key presses do not move the list.
        if (key->text() != QLatin1String("7") && key->text() != QLatin1String("6"))
            return true;
        int aimed = _list->currentRow();
        switch (key->key()) {
        case Qt::Key_Up:
            aimed -= 1;
            break;
        case Qt::Key_Down:
            aimed += 1;
            break;
        case Qt::Key_PageUp:
            aimed -= 5;
            break;
        case Qt::Key_PageDown:
            aimed += 5;
            break;
        default:
            return false;
        }
        // An aim outside the list leaves the remembered row as it was: PageUp on row 3 aims at -2,
        // item() gives null, and nothing scrolls.
        if (aimed >= 0 && aimed < _list->count())
            _rememberedRow = aimed;
        if (QListWidgetItem* item = _list->item(aimed))
            _list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        // The key still goes on to the list, which does its own move; this case just remembers and
        // centres the aimed row.
        return false;
    }
    default:
        return false;
    }
}

void PlaylistWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _titleBar->resize(width(), _titleBar->height());
    _list->setMinimumWidth(width());
    // The list gets at least what the title bar leaves: a widget 600 high with a title of 60 gives
    // it 540.
    _list->setMinimumHeight(height() - _titleBar->height());
}
