/*
 * Lays out the search screen, keeps the result widgets and turns user actions into focus moves or
 * signals. Playlists fed in become widgets that are tracked in a list and shown in the scroll
 * area; the two must change together, which is why adding and resetting work under the mutex.
 * Actions are first judged by where the focus is, on the search text, elsewhere in the bar or on a
 * result, and then move the focus, send a key to the focused list or emit a signal. Selected and
 * tapped items leave through the same play signals.
 */
#include "SearchView.h"

#include "Action.h"
#include "ButtonBase.h"
#include "ClipItemRoles.h"
#include "ClipObject.h"
#include "GraphicsWidgetBar.h"
#include "Logging.h"
#include "PlaylistObject.h"
#include "PlaylistWidget.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ScrollAreaWidget.h"
#include "TextIconButton.h"
#include "TextInputWidget.h"
#include "ThemeHandler.h"
#include "TitleGraphicsWidget.h"
#include "ViewBarButtonFactory.h"

#include <QApplication>
#include <QGraphicsGridLayout>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMutexLocker>

namespace {

const char* const kSource = "src/catalogue/SearchView";

QString themeString(Properties* file, const char* key, const char* fallback)
{
    // The properties file returns a std::string, which is read as UTF-8 here.
    return QString::fromStdString(file->getString(key, fallback));
}

} // namespace

SearchView::SearchView(QGraphicsObject* parent)
    : View(QStringLiteral("SEARCH_VIEW"), parent)
    , _properties(ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("search.properties")))
    , _mainLayout(new QGraphicsGridLayout())
    , _contentLayout(new QGraphicsGridLayout())
    , _bar(new GraphicsWidgetBar(this))
    , _textInput(new TextInputWidget(this))
    , _scrollArea(new ScrollAreaWidget())
{
    _scrollArea->configureKineticScroller(_properties->getInt("kinetic-scroll-animation-duration", 1000),
                                          _properties->getInt("kinetic-scroll-easing-curve", 0),
                                          _properties->getInt("kinetic-scroll-trigger-width", 0));
    _cellHeight = _properties->getInt("cell-height-preview-mode", 158);
    // The painted view is kept as a pixmap and reused until update() is called, so a change in
    // what paint() draws needs that call.
    setCacheMode(QGraphicsItem::ItemCoordinateCache);

    _backButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonBack, nullptr);
    connect(_backButton, &ButtonBase::clicked, this, &SearchView::slot_backButtonClicked);
    _backButton->setVisible(true);

    setObjectName(QStringLiteral("velk-search-view"));
    _textInput->setObjectName(QStringLiteral("velk-search-text-input-widget"));
    _bar->setObjectName(QStringLiteral("velk-search-graphics-widget-bar"));
    _scrollArea->setObjectName(QStringLiteral("velk-search-scroll-area-widget"));
    _backButton->setObjectName(QStringLiteral("velk-search-back-button"));
    // Must be set before the first playlist is added, since each result widget takes its mode from
    // here when it is created.
    _viewMode = ClipViewMode::VIEW_MODE_PREVIEW;

    // Comes after the back button is created because the layout puts that button into the bar.
    createLayout();
    _textInput->setFont(ScreenGeometryUtils::getFont(themeString(_properties, "header-font", "Arial, 20, 1, 0;")));
}

SearchView::~SearchView()
{
    // The result widgets live in the scroll area's row and go with it.
    _widgets.clear();
}

void SearchView::createLayout()
{
    initLayoutDefaults();
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    setGeometry(0, 0, screen.width(), screen.height());
    // Replaces the default of 100 from the class; result widgets added later get this width.
    _widgetWidth = ScreenGeometryUtils::getDefaultUnitWidth();

    const int inputWidth = _properties->getInt("text-input-widget-width", 200);
    // The width is fixed and comes unscaled from the properties, while the height of 58 is
    // converted for the screen in use.
    _textInput->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    _textInput->setPreferredHeight(ScreenGeometryUtils::getHeightFor(58));
    _textInput->setPreferredWidth(inputWidth);
    _textInput->resize(inputWidth, ScreenGeometryUtils::getHeightFor(58));

    auto* title = new TitleGraphicsWidget(this);
    title->setFont(ScreenGeometryUtils::getFont(themeString(_properties, "title-text-font", "Arial, 32, 0, 0;")));
    title->setTextColor(ScreenGeometryUtils::createColorFromRGBHex(
        themeString(_properties, "title-text-font-color", "CCCCCC"), QColor(Qt::black)));
    title->setText(tr("search.title"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setPreferredSize(ScreenGeometryUtils::getWidthFor(110), ScreenGeometryUtils::getHeightFor(58));
    title->setObjectName(QStringLiteral("velk-search-title-widget"));
    title->setFocusPolicy(Qt::NoFocus);

    _bar->addWidget(title, Qt::AlignCenter);
    _bar->addWidget(_textInput, Qt::AlignCenter);
    _bar->addSpacer();
    _bar->addVSeparator();
    _bar->addWidget(_backButton, Qt::AlignCenter);

    auto* leftMargin = new QGraphicsWidget(this);
    auto* rightMargin = new QGraphicsWidget(this);
    // The two margins have a fixed width, so the scroll area in the middle column takes up what is
    // left.
    for (QGraphicsWidget* margin : {leftMargin, rightMargin}) {
        margin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        margin->setPreferredWidth(ScreenGeometryUtils::getMarginWidth());
    }

    _contentLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _contentLayout->addItem(leftMargin, 0, 0);
    _contentLayout->addItem(_scrollArea, 0, 1);
    _contentLayout->addItem(rightMargin, 0, 2);

    _mainLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _mainLayout->setContentsMargins(0, 0, 0, 0);
    _mainLayout->setSpacing(0);
    _mainLayout->addItem(_bar, 0, 0);
    _mainLayout->addItem(_contentLayout, 1, 0);
    _mainLayout->setGeometry(geometry());
    setLayout(_mainLayout);
    _mainLayout->activate();
    update();
}

void SearchView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

void SearchView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    const QSizeF size = event->newSize();
    // createLayout() sets the geometry before it installs the layout, so a resize can arrive while
    // layout() is still null. Empty sizes are skipped as well. The rectangle starts at 0, 0
    // because a layout works in the coordinates of its own item.
    if (layout() && size.width() > 0 && size.height() > 0) {
        layout()->setGeometry(QRectF(0, 0, size.width(), size.height()));
        _mainLayout->setGeometry(QRectF(0, 0, size.width(), size.height()));
    }
    _mainLayout->activate();
    _mainLayout->updateGeometry();
}

PlaylistWidget* SearchView::createPlaylistWidget(PlaylistObject* playlist, int width, int cellHeight)
{
    PlaylistWidget* widget =
        PlaylistWidget::createForRow(playlist, width, _scrollArea->getPreferredWidgetHeight(), cellHeight);
    // Without a widget nothing is tracked or connected, and addPlaylist() leaves the scroll area
    // as it was.
    if (!widget)
        return nullptr;
    // From here on the widget is found by focus checks, preview images and reset(). The caller
    // holds the mutex, so this method must not lock it.
    _widgets.append(widget);
    widget->setViewMode(PlaylistDelegate::PlaylistViewMode(_viewMode));
    connect(widget, &PlaylistWidget::signal_tapGesture, this, &SearchView::slot_tapGesture);
    // Connected by name, so Qt checks the signature at run time: renaming the signal or the slot
    // still compiles, but the connection then fails with just a warning.
    connect(widget, SIGNAL(signal_selected(QWidget*)), _scrollArea, SLOT(slot_currentWidgetChanged(QWidget*)));
    return widget;
}

void SearchView::addPlaylist(PlaylistObject* playlist)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "addPlaylist() - invalid playlist");
        return;
    }
    QMutexLocker locker(&_mutex);
    PlaylistWidget* widget = createPlaylistWidget(playlist, _widgetWidth, _cellHeight);
    if (!widget)
        return;
    // The widget is placed in the row before its content is requested and filled in.
    _scrollArea->addWidget(widget);
    widget->tryRequestMoreContent();
    widget->populate();
    _scrollArea->update();
    // The focus goes to the first result list, not to the one just added, so further lists
    // arriving do not pull it along the row.
    if (!_widgets.isEmpty())
        _scrollArea->setFocusToWidget(_widgets.first(), true);
}

void SearchView::reset()
{
    QMutexLocker locker(&_mutex);
    // The scroll area is reset while its widgets still exist. Clearing the list comes last, so
    // that no pointer to a deleted widget stays behind for the focus checks.
    _scrollArea->reset();
    for (PlaylistWidget* widget : std::as_const(_widgets))
        delete widget;
    _widgets.clear();
}

void SearchView::updatePlaylistWidgets()
{
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        widget->tryRequestMoreContent();
        widget->populate();
    }
    _scrollArea->update();
}

void SearchView::setPreviewImage(PlaylistObject* playlist, ClipObject* clip)
{
    // Images for playlists in another role than the last search are dropped before the lock is
    // taken.
    if (!playlist || playlist->role != PlaylistObject::ROLE_LAST_SEARCH)
        return;
    QMutexLocker locker(&_mutex);
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        // Matched by identity, not by content, and the search ends at the first widget that shows
        // this playlist.
        if (widget->getPlaylist() == playlist) {
            widget->setPreviewImage(playlist, clip);
            return;
        }
    }
}

void SearchView::setInitialFocus()
{
    // Two steps: the bar records the input as its focused widget, which textInputFocused() later
    // asks for, and then the input is told to take the focus itself.
    _bar->setFocusToWidget(_textInput);
    _textInput->forceFocus();
}

void SearchView::playSelected()
{
    QMutexLocker locker(&_mutex);
    QWidget* focused = _scrollArea->getFocusWidget();
    for (PlaylistWidget* widget : std::as_const(_widgets)) {
        if (widget == focused) {
            // The mutex is still held, so a directly connected receiver that calls addPlaylist(),
            // reset() or setPreviewImage() would block for good. Nothing is emitted when no result
            // list has the focus.
            emit signal_play(widget->getSelectedClip());
            return;
        }
    }
}

void SearchView::sendKey(int key)
{
    // The scroll area moves between lists; moving within a list is done by sending it a key, which
    // is how focusNext() and focusPrevious() work.
    PlaylistWidget::sendMarkedKey(_scrollArea->getFocusProxyWidget(), key);
}

void SearchView::focusNext()
{
    sendKey(Qt::Key_Down);
}

void SearchView::focusPrevious()
{
    sendKey(Qt::Key_Up);
}

bool SearchView::textInputFocused() const
{
    return _bar->getFocusedWidget() == _textInput;
}

PlaylistWidget* SearchView::focusedResultWidget() const
{
    // Takes no lock, and neither does handleAction(), so that its ENTER branch can go on to
    // playSelected(), which locks the mutex itself. Null means that the focus is not on a result
    // list.
    QWidget* focused = _scrollArea->getFocusWidget();
    for (PlaylistWidget* widget : _widgets) {
        if (widget == focused)
            return widget;
    }
    return nullptr;
}

void SearchView::handleAction(Action* action)
{
    // An action sent by this view is left untouched, so the view does not answer itself.
    if (!action || action->getSender() == this)
        return;
    const Action::Actions code = action->getAction();
    if (code == Action::CLOSE_ORVIK)
        return;
    // Both are read once before the switch, because the branches move the focus and must decide by
    // where it was when the action arrived.
    const bool inputFocused = textInputFocused();
    PlaylistWidget* result = focusedResultWidget();
    switch (code) {
    case Action::BACK:
        // From the search text, BACK leaves the view only if the text is empty and the action's
        // parameter is false. With "abc" typed the button is not clicked, yet the action is still
        // consumed below. From anywhere else it clicks the button at once.
        if (!inputFocused || (_textInput->getText().isEmpty() && !action->getParam().toBool()))
            _backButton->click();
        break;
    case Action::UP:
        if (result && !inputFocused) {
            // Row 0 is the top of a list, so UP leaves the results for the search text; from row 3
            // it just sends the key on to the list.
            if (result->getCurrentRow() == 0) {
                _scrollArea->clearFocus();
                _bar->setFocusToWidget(_textInput);
                _textInput->forceFocus();
            } else {
                focusPrevious();
            }
        }
        break;
    case Action::DOWN:
        if (!inputFocused && result) {
            _bar->resetFocus();
            // Within a result list DOWN moves one row; from the search text it enters the first
            // list, whichever had the focus before.
            focusNext();
        } else if (inputFocused && !_widgets.isEmpty()) {
            _bar->resetFocus();
            _scrollArea->setFocusToWidget(_widgets.first(), true);
        }
        break;
    case Action::LEFT:
        // A focused bar widget keeps LEFT inside the bar; otherwise the focus moves to the
        // previous list in the row.
        if (_bar->getFocusedWidget())
            _bar->focusPrevious();
        else
            _scrollArea->focusPrevious();
        break;
    case Action::RIGHT:
        if (inputFocused) {
            // The focus moves on to the next bar widget only from the end of the text.
            if (_textInput->isCursorAtEnd())
                _bar->focusNext();
            else
                _scrollArea->focusNext();
        } else if (_bar->getFocusedWidget()) {
            _bar->focusNext();
        } else {
            _scrollArea->focusNext();
        }
        break;
    case Action::ENTER:
        if (inputFocused) {
            // The bar gives up its focus even when the text is empty and no search is sent.
            _bar->resetFocus();
            const QString text = _textInput->getText();
            if (!text.isEmpty())
                emit signal_newSearch(text);
        } else if (_bar->getFocusedWidget() == _backButton) {
            _backButton->click();
        } else if (result) {
            playSelected();
        }
        break;
    default:
        break;
    }
    // Reached for unknown codes too, so an action that had no effect here is also marked as
    // handled. CLOSE_ORVIK returned earlier and keeps its code for other receivers.
    action->setAction(Action::NO_ACTION);
}

bool SearchView::event(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneWheel) {
        // Only the sign counts, so one wheel event is one step whatever its size: 120 sends Up,
        // -120 sends Down. The base class gets the event afterwards as well.
        if (static_cast<QGraphicsSceneWheelEvent*>(event)->delta() > 0)
            focusPrevious();
        else
            focusNext();
    }
    return View::event(event);
}

void SearchView::slot_backButtonClicked(bool)
{
    emit signal_backButtonClicked();
}

void SearchView::slot_tapGesture(MediaObject* media)
{
    if (!media)
        return;
    // The static type of the pointer picks the signal overload, so clips and playlists need a cast
    // each; other media are ignored. Unlike in playSelected(), this method takes no lock before
    // emitting.
    if (auto* clip = dynamic_cast<ClipObject*>(media))
        emit signal_play(clip);
    else if (auto* playlist = qobject_cast<PlaylistObject*>(media))
        emit signal_play(playlist);
}
