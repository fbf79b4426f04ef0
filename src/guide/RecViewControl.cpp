#include "RecViewControl.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "CtxCardFactory.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "GuideTheme.h"
#include "MediaListGroup.h"
#include "RecView.h"
#include "SwipeGestureRecognizer.h"

namespace {

// "RRGGBB..." as an opaque colour; a pair that does not parse gives black.
QColor cardBackground(const QString& text)
{
    bool ok = text.size() >= 6;
    int channels[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i)
        channels[i] = text.mid(2 * i, 2).toInt(&ok, 16);
    return ok ? QColor(channels[0], channels[1], channels[2]) : QColor(0, 0, 0);
}

} // namespace

RecViewControl::RecViewControl(QObject* parent)
    : AbstractViewControl(parent)
    , _cardControl(new CtxMainCardControl())
    , _properties(guideTheme(RECVIEW_PROPERTIES_FILENAME))
    , _view(new RecView(nullptr))
    , _scene(new QGraphicsScene())
    , _swipeRecognizer(new SwipeGestureRecognizer(this))
{
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    _animations = guideInt(guideTheme(GUIDE_GENERAL_PROPERTIES_FILENAME), "composite_rendering", 0) != 0;
    setObjectName(QStringLiteral("orvik-rec-view-control"));
}

RecViewControl::~RecViewControl()
{
    _view->removeEventFilter(_swipeRecognizer);
    disconnect(_swipeRecognizer, nullptr, nullptr, nullptr);
    for (QGraphicsItem* item : _scene->items())
        if (!item->parentItem())
            _scene->removeItem(item);
    delete _view;
    delete _cardControl;
    delete _scene;
    delete _swipeRecognizer;
}

void RecViewControl::initView()
{
    _cardControl->initialize(_animations);
    _cardControl->setBackgroundColor(cardBackground(themeString(_properties, "infocard-background-color", "666666FF")));
    makeCards();
    _scene->addItem(_view);
    for (int card : {4, 2, 1})
        if (QGraphicsWidget* widget = _cardControl->getCardView(CtxMainCardControl::CardWidgets(card)))
            _scene->addItem(widget);

    connect(_cardControl, &CtxMainCardControl::signal_handleAction, this, &RecViewControl::slot_actionReceived);
    connect(_view, &RecView::signal_play, this, &RecViewControl::slot_play);
    connect(_view, &RecView::signal_backButtonClicked, this, &RecViewControl::slot_backButtonClicked);
    connect(_view, &RecView::signal_showProgramInfoCard, this, &RecViewControl::slot_showProgramInfoCard);
    connect(_view, &RecView::signal_hideProgramInfoCard, this, &RecViewControl::slot_hideProgramInfoCard);
    connect(_cardControl, &CtxMainCardControl::signal_cardVisibilityStateChanged, this,
            &RecViewControl::slot_controlCardVisibilityStateChanged);
    connect(_cardControl, &CtxMainCardControl::signal_extrasButtonPressed, this,
            &RecViewControl::slot_menucard_extras_btn_pressed);
}

void RecViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    for (MediaListGroup* group : std::as_const(*groups)) {
        if (!group)
            continue;
        if (group->getType() == MediaObject::OBJECT_TYPE_RECORDINGS_GROUP)
            _view->setRecordings(group);
        else if (group->getType() == MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP)
            _view->setSchedulings(group);
    }
    _cardControl->initContent(groups);
}

void RecViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations))
        if (configuration && configuration->getPluginType() == AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING)
            _view->setYouTubePluginExists(true);
    _cardControl->configurationUpdated(configurations);
}

void RecViewControl::handleAction(Action* action)
{
    if (!action)
        return;
    _cardControl->handleAction(action);
    _view->handleAction(action);
    const bool own = action->getSender() == this;
    const Action::Actions value = action->getAction();
    switch (value) {
    case Action::ACTION_2:
        if (!own)
            _view->toggleView();
        break;
    case Action::ACTION_3:
    case Action::SHOW_MMG:
    case Action::SHOW_SETTINGS:
        break;
    case Action::ACTION_4:
        if (!own)
            _view->playFocused();
        break;
    case Action::BACK:
        if (!own) {
            if (_cardControl->isAnyCardVisible())
                _cardControl->hideCards();
            else
                _view->closeView();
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
            _view->moveFocus(value);
        break;
    case Action::ENTER:
        if (!own)
            _view->showFocused();
        break;
    default:
        return;
    }
    action->setAction(Action::NO_ACTION);
}

void RecViewControl::start(QGraphicsView* view, bool)
{
    _graphicsView = view;
    _view->show();
    _view->update();
    if (view) {
        view->update();
        view->setScene(_scene);
    }
    _view->installEventFilter(_swipeRecognizer);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, _view, &RecView::slot_swipeEvent,
            Qt::UniqueConnection);
    if (!_cardControl->isAnyCardVisible())
        _view->disableBlurEffect();
    _view->updateVisibleColumnsDirectly();
    slot_hideProgramInfoCard();
}

void RecViewControl::stop()
{
    _view->removeEventFilter(_swipeRecognizer);
    disconnect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, _view, &RecView::slot_swipeEvent);
    _cardControl->hideCards();
}

void RecViewControl::clearContent()
{
    _view->clearContent();
    _cardControl->setCurrentMediaObject(nullptr, nullptr);
    _cardControl->setCurrentMediaListGroup(nullptr);
}

void RecViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _view->resizeLayout(size);
}

void RecViewControl::setRecordingViewMode(bool schedulings)
{
    _view->setRecordingViewMode(schedulings);
}

bool RecViewControl::getRecordingViewMode() const
{
    return _view->getRecordingViewMode();
}

void RecViewControl::emitAction(int code, MediaObject* object)
{
    auto* action = new Action(this, Action::Actions(code), QVariant());
    if (object)
        action->setMediaObject(object);
    emit signal_handleAction(action);
}

void RecViewControl::slot_actionReceived(Action* action)
{
    emit signal_handleAction(action);
}

void RecViewControl::slot_play(MediaObject* object)
{
    emitAction(Action::PLAY, object);
}

void RecViewControl::slot_backButtonClicked()
{
    _cardControl->hideCards();
    emitAction(Action::SHOW_PREVIOUS_VIEW);
}

void RecViewControl::slot_menucard_extras_btn_pressed(MediaList*, MediaObject* object)
{
    emitAction(Action::SHOW_EXTRAS, object);
}

// The card opens to the right of the cell when it fits, else to its left,
// centred vertically in the view.
void RecViewControl::slot_showProgramInfoCard(MediaList* list, MediaObject* object, QRectF itemWidgetRect)
{
    const bool blur = guideInt(_properties, "enable-blur-effect", 0) != 0;
    QGraphicsWidget* card = _cardControl->getCardView(CtxMainCardControl::CardWidgets(4));
    const int cardWidth = card ? int(card->geometry().width()) : 0;
    const int cardHeight = card ? int(card->geometry().height()) : 0;
    const double viewWidth = _view->geometry().width();
    const double viewHeight = _view->geometry().height();
    const int offset = _view->getViewOffset();
    const double right = itemWidgetRect.x() + itemWidgetRect.width();
    const int x = int(viewWidth - 2 * offset) > right + cardWidth ? int(right + offset)
                                                                  : int(itemWidgetRect.x() + offset - cardWidth);
    const int y = int((viewHeight - cardHeight) * 0.5);
    if (blur)
        _view->enableBlurEffect();
    _view->stopScrolling();
    _cardControl->setCurrentMediaObject(list, object);
    setMenuCardButtons(object);
    _cardControl->hideCards();
    _lastCardPosition = QPoint(x, y);
    _cardControl->setCardPosition(x, y);
    _cardControl->showCard(CtxMainCardControl::CardWidgets(4), -1);
}

// The card hub deletes a face it was given once that face is replaced and the
// card hides; such a face is made again.
void RecViewControl::makeCards()
{
    QGraphicsWidget* parent = _cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    if (!parent)
        return;
    if (!_recordingMenuCard)
        _recordingMenuCard = CtxCardFactory::createRecordingMenuCard(_cardControl, parent);
    if (!_activeRecordingMenuCard)
        _activeRecordingMenuCard = CtxCardFactory::createRecordingActiveMenuCard(_cardControl, parent);
    if (!_schedulingMenuCard)
        _schedulingMenuCard = CtxCardFactory::createSchedulingMenuCard(_cardControl, parent);
    if (!_recordingInfoCard)
        _recordingInfoCard = CtxCardFactory::createClipInfoCard(_cardControl, parent);
    if (!_schedulingInfoCard)
        _schedulingInfoCard = CtxCardFactory::createClipInfoCard(_cardControl, parent);
}

// A running recording can be stopped, a finished one removed or played, a
// scheduling removed.
void RecViewControl::setMenuCardButtons(MediaObject* object)
{
    makeCards();
    if (!object || !_recordingMenuCard || !_activeRecordingMenuCard || !_schedulingMenuCard || !_recordingInfoCard
        || !_schedulingInfoCard)
        return;
    CtxMediaCard* front = _schedulingMenuCard;
    CtxMediaCard* back = _schedulingInfoCard;
    QList<CtxMediaCard*> hidden{_recordingMenuCard, _activeRecordingMenuCard, _recordingInfoCard};
    if (object->isActiveRecording() || object->isRecording()) {
        front = object->isActiveRecording() ? _activeRecordingMenuCard : _recordingMenuCard;
        back = _recordingInfoCard;
        hidden = {object->isActiveRecording() ? _recordingMenuCard : _activeRecordingMenuCard, _schedulingMenuCard,
                  _schedulingInfoCard};
    }
    _cardControl->setFrontCard(front, false);
    _cardControl->setBackCard(back, false);
    for (CtxMediaCard* card : std::as_const(hidden))
        card->hide();
}

void RecViewControl::slot_hideProgramInfoCard()
{
    if (_cardControl->isAnyCardVisible()) {
        const bool blur = guideInt(_properties, "enable-blur-effect", 0) != 0;
        _cardControl->hideCards();
        if (blur)
            _view->disableBlurEffect();
    }
    _view->setAllowButtonClicks(true);
}

void RecViewControl::slot_controlCardVisibilityStateChanged()
{
    if (!_cardControl->getVisibilityState())
        _view->setAllowButtonClicks(true);
}

void RecViewControl::retranslate()
{
    _view->retranslate();
}
