/*
 * Routes keys and requests between the card hub, the table view and whoever listens to
 * signal_handleAction. An action coming in passes through the hub, the subclass's passToView and
 * takeScreenKey, then the keys shared by both tables; requests from the cards go out as actions.
 * The scene holds the view and the card widgets, but this class deletes them, so the destructor
 * empties the scene first. A subclass calls setUpScene and connectCardHub before showIn puts the
 * scene on screen.
 */
#include "ProgrammeTableControl.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include "CtxMainCardControl.h"
#include "GuideTheme.h"
#include "ProgrammeTableView.h"
#include "SwipeGestureRecognizer.h"

ProgrammeTableControl::ProgrammeTableControl(ProgrammeTableView* view, const QString& propertiesFile,
                                             const QString& objectName, QObject* parent)
    : AbstractViewControl(parent)
    , _cardControl(new CtxMainCardControl())
    , _properties(guideTheme(propertiesFile))
    , _scene(new QGraphicsScene())
    , _swipeRecognizer(new SwipeGestureRecognizer(this))
    , _tableView(view)
{
    // The scene holds few top-level items, so a plain search through them replaces an index that
    // would need updating whenever one moves.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    _animations = guideInt(guideTheme(GUIDE_GENERAL_PROPERTIES_FILENAME), "composite_rendering", 0) != 0;
    setObjectName(objectName);
}

// The subclass is gone: nothing that is deleted here may reach its slots.
ProgrammeTableControl::~ProgrammeTableControl()
{
    _tableView->removeEventFilter(_swipeRecognizer);
    disconnect(_swipeRecognizer, nullptr, nullptr, nullptr);
    disconnect(_tableView, nullptr, this, nullptr);
    disconnect(_cardControl, nullptr, this, nullptr);
    // Removing a top-level item takes its children along. Without this the scene's destructor
    // would delete the view and cards that are deleted here as well.
    for (QGraphicsItem* item : _scene->items())
        if (!item->parentItem())
            _scene->removeItem(item);
    delete _tableView;
    delete _cardControl;
    delete _scene;
    delete _swipeRecognizer;
}

void ProgrammeTableControl::setUpScene()
{
    _scene->addItem(_tableView);
    for (CtxMainCardControl::CardWidgets card :
         {CtxMainCardControl::CardWidgets(4), CtxMainCardControl::CardWidgets(2), CtxMainCardControl::CardWidgets(1)})
        if (QGraphicsWidget* widget = _cardControl->getCardView(card))
            _scene->addItem(widget);
}

void ProgrammeTableControl::connectCardHub()
{
    connect(_cardControl, &CtxMainCardControl::signal_handleAction, this, &ProgrammeTableControl::slot_actionReceived);
    connect(_cardControl, &CtxMainCardControl::signal_cardVisibilityStateChanged, this,
            &ProgrammeTableControl::slot_controlCardVisibilityStateChanged);
    connect(_cardControl, &CtxMainCardControl::signal_extrasButtonPressed, this,
            &ProgrammeTableControl::slot_menucard_extras_btn_pressed);
}

// Offers one action object to each stage in turn. Its value is read only after the hub and the
// view have had it, so a key they turned into NO_ACTION matches no case below.
void ProgrammeTableControl::handleAction(Action* action)
{
    if (!action)
        return;
    _cardControl->handleAction(action);
    passToView(action);
    // Actions sent by this control itself are not carried out again, yet the shared keys among
    // them are still marked as taken.
    const bool own = action->getSender() == this;
    const Action::Actions value = action->getAction();
    if (takeScreenKey(value, own)) {
        action->setAction(Action::NO_ACTION);
        return;
    }
    switch (value) {
    case Action::ACTION_2:
        if (!own)
            _tableView->toggleView();
        break;
    case Action::ACTION_4:
        if (!own)
            _tableView->playFocused();
        break;
    case Action::BACK:
        if (!own) {
            // With a card open, BACK only closes the cards; the next BACK closes the view.
            if (_cardControl->isAnyCardVisible()) {
                _cardControl->hideCards();
                setBlur(false);
            } else {
                _tableView->closeView();
            }
        }
        break;
    case Action::UP:
    case Action::DOWN:
    case Action::LEFT:
    case Action::RIGHT:
    case Action::NEXT_CHANNEL:
    case Action::PREV_CHANNEL:
    case Action::NEXT_GROUP:
    case Action::PREV_GROUP:
        if (!own)
            _tableView->moveFocus(value);
        break;
    case Action::ENTER:
        if (!own)
            _tableView->showFocused();
        break;
    case Action::SHOW_MMG:
    case Action::SHOW_SETTINGS:
        break;
    default:
        // Unknown actions leave unchanged, so another receiver can still take them.
        return;
    }
    action->setAction(Action::NO_ACTION);
}

void ProgrammeTableControl::showIn(QGraphicsView* view)
{
    _graphicsView = view;
    _tableView->show();
    _tableView->update();
    if (view) {
        view->update();
        view->setScene(_scene);
    }
    if (!_cardControl->isAnyCardVisible())
        setBlur(false);
}

void ProgrammeTableControl::watchSwipes(bool on)
{
    if (on) {
        _tableView->installEventFilter(_swipeRecognizer);
        // The unique connection keeps a repeated call from delivering each swipe twice.
        connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, _tableView,
                &ProgrammeTableView::slot_swipeEvent, Qt::UniqueConnection);
    } else {
        _tableView->removeEventFilter(_swipeRecognizer);
        disconnect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, _tableView,
                   &ProgrammeTableView::slot_swipeEvent);
    }
}

void ProgrammeTableControl::clearContent()
{
    _tableView->clearContent();
    _cardControl->setCurrentMediaObject(nullptr, nullptr);
    _cardControl->setCurrentMediaListGroup(nullptr);
}

void ProgrammeTableControl::resizeScene(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
}

// With a view 1280 wide, an offset of 40 and a card 400 wide, a cell at x 200 and 300 wide ends at
// 500; 1200 > 900, so the card goes to 540. A cell at 800 ends at 1100; 1200 is not above 1500, so
// the card goes to 800 + 40 - 400 = 440. A missing card counts as size 0.
QPoint ProgrammeTableControl::menuCardPosition(QRectF cell, double offset) const
{
    QGraphicsWidget* card = _cardControl->getCardView(CtxMainCardControl::CardWidgets(4));
    const int cardWidth = card ? int(card->size().width()) : 0;
    const int cardHeight = card ? int(card->size().height()) : 0;
    const QSizeF view = _tableView->size();
    const double right = cell.x() + cell.width();
    const int x = int(view.width() - 2 * offset) > right + cardWidth ? int(right + offset)
                                                                     : int(cell.x() + offset - cardWidth);
    return QPoint(x, int((view.height() - cardHeight) / 2));
}

// Read anew each time, as the theme may change.
void ProgrammeTableControl::setBlur(bool on)
{
    // A theme without this key reads as 0, which leaves the view's blur untouched in both
    // directions.
    if (guideInt(_properties, "enable-blur-effect", 0) == 0)
        return;
    if (on)
        _tableView->enableBlurEffect();
    else
        _tableView->disableBlurEffect();
}

void ProgrammeTableControl::emitAction(int code, MediaObject* object)
{
    // The sender set here is what handleAction compares to recognise its own actions.
    auto* action = new Action(this, Action::Actions(code), QVariant());
    if (object)
        action->setMediaObject(object);
    emit signal_handleAction(action);
}

void ProgrammeTableControl::slot_backButtonClicked()
{
    _cardControl->hideCards();
    emitAction(Action::SHOW_PREVIOUS_VIEW);
}

void ProgrammeTableControl::slot_menucard_extras_btn_pressed(MediaList*, MediaObject* object)
{
    emitAction(Action::SHOW_EXTRAS, object);
}

void ProgrammeTableControl::slot_controlCardVisibilityStateChanged()
{
    // Buttons come back only once the hub reports no visible card.
    if (!_cardControl->getVisibilityState())
        _tableView->setAllowButtonClicks(true);
}

void ProgrammeTableControl::slot_actionReceived(Action* action)
{
    emit signal_handleAction(action);
}

void ProgrammeTableControl::retranslate()
{
    _tableView->retranslate();
}
