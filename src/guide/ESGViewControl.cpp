#include "ESGViewControl.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "CtxCardFactory.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "ESGView.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "GuideTheme.h"
#include "MediaListGroup.h"
#include "NtfBroadcastFind.h"
#include "SwipeGestureRecognizer.h"
#include "TimeSelectorView.h"

ESGViewControl::ESGViewControl(QObject* parent)
    : AbstractViewControl(parent)
    , _cardControl(new CtxMainCardControl())
    , _properties(guideTheme(ESG_PROPERTIES_FILENAME))
    , _esgView(new ESGView(nullptr))
    , _scene(new QGraphicsScene())
    , _swipeRecognizer(new SwipeGestureRecognizer(this))
    , _playTimer(new QTimer(this))
{
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    _compositeRendering = guideInt(guideTheme(GUIDE_GENERAL_PROPERTIES_FILENAME), "composite_rendering", 0) != 0;
    // One pending play: a second request within the delay replaces the first.
    _playTimer->setSingleShot(true);
    _playTimer->setInterval(500);
    connect(_playTimer, &QTimer::timeout, this, &ESGViewControl::slot_esgCardControlHideTimeOut);
    setObjectName(QStringLiteral("orvik-program-guide-view-control"));
}

ESGViewControl::~ESGViewControl()
{
    _esgView->removeEventFilter(_swipeRecognizer);
    disconnect(_swipeRecognizer, nullptr, nullptr, nullptr);
    for (QGraphicsItem* item : _scene->items())
        if (!item->parentItem())
            _scene->removeItem(item);
    delete _esgView;
    delete _timeSelector;
    delete _cardControl;
    delete _scene;
}

void ESGViewControl::setMenuCardButtons()
{
    QGraphicsWidget* parent = _cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    if (!parent)
        return;
    _cardControl->setFrontCard(CtxCardFactory::createProgramMenuCard(_cardControl, parent), false);
    _cardControl->setBackCard(CtxCardFactory::createProgramInfoCard(_cardControl, parent), false);
}

void ESGViewControl::initView()
{
    _timeSelector = new TimeSelectorView();
    _cardControl->initialize(_compositeRendering);
    setMenuCardButtons();
    _scene->addItem(_esgView);
    for (int card : {CtxMainCardControl::CardWidgets(4), CtxMainCardControl::CardWidgets(2), CtxMainCardControl::CardWidgets(1)})
        if (QGraphicsWidget* widget = _cardControl->getCardView(card))
            _scene->addItem(widget);
    _scene->addItem(_timeSelector);

    connect(_esgView, &ESGView::signal_play, this, &ESGViewControl::slot_play);
    connect(_esgView, &ESGView::signal_backButtonClicked, this, &ESGViewControl::slot_backButtonClicked);
    connect(_esgView, &ESGView::signal_showProgramInfoCard, this, &ESGViewControl::slot_showProgramInfoCard);
    connect(_esgView, &ESGView::signal_hideProgramInfoCard, this, &ESGViewControl::slot_hideProgramInfoCard);
    connect(_esgView, &ESGView::signal_showTimeSelector, this, &ESGViewControl::slot_showTimeSelector);
    connect(_esgView, &ESGView::signal_newFind, this, &ESGViewControl::slot_newFind);
    connect(_esgView, &ESGView::signal_nextFindClicked, this, &ESGViewControl::slot_nextFind);
    connect(_esgView, &ESGView::signal_previousFindClicked, this, &ESGViewControl::slot_previousFind);
    connect(_esgView, &ESGView::signal_closeFindClicked, this, &ESGViewControl::slot_closeFind);
    connect(_esgView, &ESGView::signal_primeTimeDateChanged, this, &ESGViewControl::slot_primeTimeDateChanged);
    connect(_timeSelector, &TimeSelectorView::signal_timeSelected, this, &ESGViewControl::slot_timeSelected);
    connect(_cardControl, &CtxMainCardControl::signal_extrasButtonPressed, this,
            &ESGViewControl::slot_menucard_extras_btn_pressed);
    connect(_cardControl, &CtxMainCardControl::signal_cardVisibilityStateChanged, this,
            &ESGViewControl::slot_controlCardVisibilityStateChanged);
    connect(_cardControl, &CtxMainCardControl::signal_handleAction, this, &ESGViewControl::slot_actionReceived);

    _esgView->scrollToCurrentService();
    _esgView->scrollToCurrentlyPlayingProgram();
    _esgView->installEventFilter(_swipeRecognizer);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, _esgView, &ESGView::slot_swipeEvent);
    _timeSelector->createLayout();
    _timeSelector->initLayout();
}

void ESGViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    FFServices* services = nullptr;
    for (MediaListGroup* group : std::as_const(*groups))
        if (group && group->getType() == MediaObject::OBJECT_TYPE_SERVICE_GROUP)
            services = qobject_cast<FFServices*>(group);
    if (services) {
        _services = services;
        _esgView->setServices(services);
        _cardControl->setCurrentMediaListGroup(services);
    }
    _cardControl->initContent(groups);
}

void ESGViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration)
            continue;
        const int type = configuration->getPluginType();
        if (type == AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION && configuration->getNotifiers()) {
            for (AbstractNotifier* notifier : std::as_const(*configuration->getNotifiers())) {
                if (!notifier || notifier->getType() != AbstractNotifier::NOTIFIER_BROADCAST_FIND)
                    continue;
                auto* find = qobject_cast<NtfBroadcastFind*>(notifier);
                if (find && find != _findNotifier) {
                    if (_findNotifier)
                        disconnect(_findNotifier, nullptr, this, nullptr);
                    disconnect(this, &ESGViewControl::signal_newProgramsFind, nullptr, nullptr);
                    _findNotifier = find;
                    connect(this, &ESGViewControl::signal_newProgramsFind, find, &NtfBroadcastFind::slot_findPrograms,
                            Qt::QueuedConnection);
                    connect(find, &NtfBroadcastFind::signal_programsFound, this, &ESGViewControl::slot_programsFound,
                            Qt::QueuedConnection);
                }
                break;
            }
        } else if (type == AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING) {
            _esgView->setYouTubePluginExists(true);
        }
    }
    _cardControl->configurationUpdated(configurations);
    setMenuCardButtons();
}

void ESGViewControl::handleAction(Action* action)
{
    if (!action)
        return;
    _cardControl->handleAction(action);
    if (_timeSelector && _timeSelector->isVisible())
        _timeSelector->handleAction(action);
    _esgView->handleAction(action, _cardControl->isAnyCardVisible());
    const bool own = action->getSender() == this;
    const Action::Actions value = action->getAction();
    switch (value) {
    case Action::ACTION_1:
        if (!own)
            _esgView->toggleTimeSelector();
        break;
    case Action::ACTION_2:
        if (!own)
            _esgView->toggleView();
        break;
    case Action::ACTION_3:
        if (!own)
            _esgView->findOpenByKeyboard();
        break;
    case Action::ACTION_4:
        if (!own)
            _esgView->playFocused();
        break;
    case Action::BACK:
        if (!own) {
            if (_cardControl->isAnyCardVisible())
                slot_hideProgramInfoCard();
            else
                _esgView->closeView();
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
            _esgView->moveFocus(value);
        break;
    case Action::SHOW_MMG:
    case Action::SHOW_SETTINGS:
        break;
    case Action::ENTER:
        if (!own)
            _esgView->showFocused();
        break;
    default:
        return;
    }
    action->setAction(Action::NO_ACTION);
}

void ESGViewControl::start(QGraphicsView* view, bool)
{
    _graphicsView = view;
    _esgView->show();
    _esgView->setOnScreen(true);
    _esgView->setFocus(Qt::OtherFocusReason);
    _esgView->update();
    if (view) {
        view->update();
        view->setScene(_scene);
    }
    if (!_cardControl->isAnyCardVisible())
        setBlur(false);
    if (_timeSelector && _timeSelector->isVisible())
        _timeSelector->hide();
    _esgView->updateVisibleColumnsDirectly();
    _esgView->updateLayout();
    _esgView->setAllowMouseClicks(true);
    if (_backFromExtras) {
        _esgView->scrollToCurrentToLastShownItemWidget();
    } else {
        _esgView->scrollToCurrentService();
        _esgView->scrollToCurrentlyPlayingProgram();
        if (_timeSelector)
            _timeSelector->reset();
        _esgView->setPrimeTime(MediaObject::currentDateTime());
    }
    slot_hideProgramInfoCard();
    _backFromExtras = false;
}

void ESGViewControl::stop()
{
    _cardControl->hideCards();
    _esgView->setOnScreen(false);
}

void ESGViewControl::clearContent()
{
    _esgView->clearContent();
    _cardControl->setCurrentMediaObject(nullptr, nullptr);
    _cardControl->setCurrentMediaListGroup(nullptr);
}

void ESGViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _esgView->resizeLayout(QSizeF(size));
}

void ESGViewControl::setBlur(bool on)
{
    if (guideInt(_properties, "enable-blur-effect", 0) == 0)
        return;
    if (on)
        _esgView->enableBlurEffect();
    else
        _esgView->disableBlurEffect();
}

void ESGViewControl::emitAction(int code, MediaObject* object)
{
    auto* action = new Action(this, Action::Actions(code), QVariant());
    if (object)
        action->setMediaObject(object);
    emit signal_handleAction(action);
}

void ESGViewControl::slot_play(FFService* service)
{
    _playTimer->start();
    _cardControl->hideCards();
    _serviceToPlay = service;
}

void ESGViewControl::slot_esgCardControlHideTimeOut()
{
    emitAction(Action::PLAY, _serviceToPlay);
    _cardControl->hideCards();
}

void ESGViewControl::slot_backButtonClicked()
{
    _cardControl->hideCards();
    _backFromExtras = false;
    emitAction(Action::SHOW_PREVIOUS_VIEW);
}

void ESGViewControl::slot_searchButtonClicked()
{
    emitAction(Action::SHOW_SEARCH);
}

void ESGViewControl::slot_menucard_extras_btn_pressed(MediaList*, MediaObject* object)
{
    _backFromExtras = true;
    emitAction(Action::SHOW_EXTRAS, object);
}

void ESGViewControl::slot_showProgramInfoCard(FFService* service, FFProgram* program, QRectF itemWidgetRect)
{
    _cardControl->setCurrentMediaObject(service, program);
    QGraphicsWidget* card = _cardControl->getCardView(CtxMainCardControl::CardWidgets(4));
    const int cardWidth = card ? int(card->size().width()) : 0;
    const int cardHeight = card ? int(card->size().height()) : 0;
    const double viewWidth = _esgView->size().width();
    const double viewHeight = _esgView->size().height();
    const double offset = _esgView->getChannelsViewOffset();
    const double right = itemWidgetRect.x() + itemWidgetRect.width();
    const int x = int(viewWidth - 2 * offset) > right + cardWidth ? int(right + offset)
                                                                  : int(itemWidgetRect.x() + offset - cardWidth);
    const int y = int((viewHeight - cardHeight) / 2);
    setBlur(true);
    _esgView->stopScrolling();
    _cardControl->setCardPosition(x, y);
    _cardControl->setCurrentMediaObject(service, program);
    _cardControl->showCard(CtxMainCardControl::CardWidgets(4), -1);
}

void ESGViewControl::slot_hideProgramInfoCard()
{
    if (!_cardControl->isAnyCardVisible())
        return;
    _cardControl->hideCards();
    setBlur(false);
}

void ESGViewControl::slot_showTimeSelector()
{
    if (!_timeSelector)
        return;
    if (_timeSelector->isVisible()) {
        _timeSelector->hide();
        setBlur(false);
        _esgView->setAllowMouseClicks(true);
        return;
    }
    if (_services)
        _services->clearSelectedPrograms();
    _cardControl->hideCards();
    const QSizeF view = _esgView->size();
    const QSizeF panel = _timeSelector->size();
    _timeSelector->setPos((view.width() - panel.width()) / 2, (view.height() - panel.height()) / 2);
    _timeSelector->show();
    setBlur(true);
    _esgView->setAllowMouseClicks(false);
}

void ESGViewControl::slot_timeSelected(bool status)
{
    if (status)
        _esgView->setPrimeTime(_timeSelector->getSelectedTime());
    _timeSelector->hide();
    setBlur(false);
    _esgView->setAllowMouseClicks(true);
}

void ESGViewControl::slot_primeTimeDateChanged()
{
    if (_timeSelector)
        _timeSelector->reset();
}

void ESGViewControl::slot_controlCardVisibilityStateChanged()
{
    if (!_cardControl->getVisibilityState())
        _esgView->setAllowButtonClicks(true);
}

void ESGViewControl::slot_actionReceived(Action* action)
{
    emit signal_handleAction(action);
}

// A request is counted only when it is sent, so that an answer is never
// waited for that cannot come.
void ESGViewControl::slot_newFind(QString text)
{
    QString empty;
    _esgView->highlightProgramText(_foundPrograms, empty, false);
    _foundPrograms.clear();
    _findIndex = -1;
    if (!_findNotifier)
        return;
    ++_pendingFinds;
    emit signal_newProgramsFind(text);
}

void ESGViewControl::slot_programsFound(QList<FFProgram*> programs, QString findWords)
{
    if (_pendingFinds > 0)
        --_pendingFinds;
    if (_pendingFinds > 0)
        return;
    _foundPrograms.append(programs);
    _esgView->highlightProgramText(programs, findWords, true);
    slot_nextFind();
}

void ESGViewControl::showMatchFrom(int step)
{
    const int count = int(_foundPrograms.size());
    _wrapGuard = -1;
    for (;;) {
        if (_esgView->scrollToProgram(_foundPrograms.at(_findIndex), true, _findIndex))
            break;
        if (_wrapGuard < 0)
            _wrapGuard = _findIndex;
        _findIndex = (_findIndex + step + count) % count;
        if (_findIndex == _wrapGuard)
            break;
    }
    _wrapGuard = -1;
}

void ESGViewControl::slot_nextFind()
{
    if (_esgView->isScrolling())
        return;
    if (_foundPrograms.isEmpty()) {
        _findIndex = -1;
        _esgView->scrollToProgram(nullptr, true, -1);
        return;
    }
    _findIndex = (_findIndex + 1 >= _foundPrograms.size() || _findIndex < -1) ? 0 : _findIndex + 1;
    showMatchFrom(1);
}

void ESGViewControl::slot_previousFind()
{
    if (_foundPrograms.isEmpty()) {
        _findIndex = -1;
        return;
    }
    _findIndex = _findIndex <= 0 ? int(_foundPrograms.size()) - 1 : _findIndex - 1;
    showMatchFrom(-1);
}

void ESGViewControl::slot_closeFind()
{
    QString empty;
    _esgView->highlightProgramText(_foundPrograms, empty, false);
}

void ESGViewControl::retranslate()
{
    _esgView->retranslate();
    if (_timeSelector)
        _timeSelector->retranslate();
}
