/*
 * Sits between the guide view and the rest of the program: view signals arrive in slots here,
 * which emit actions, move the cards or call back into the view. initView must run first, as it
 * creates the time selector and makes the connections; initContent then hands over the services
 * and configurationUpdated finds the notifier that answers finds. A find travels from slot_newFind
 * through the queued notifier to slot_programsFound, which sorts the matches and lets
 * slot_nextFind show one. The card and the time selector share one blur of the scene, so the code
 * that shows or hides them also sets the blur.
 */
#include "ESGViewControl.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>

#include <algorithm>

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "CtxCardFactory.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "ESGView.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "MediaListGroup.h"
#include "NtfBroadcastFind.h"
#include "ThemeFiles.h"
#include "TimeSelectorView.h"

// The view is created in the call to the base class and fetched back through tableView(); the
// static_cast holds because the object passed up is an ESGView.
ESGViewControl::ESGViewControl(QObject* parent)
    : ProgrammeTableControl(new ESGView(nullptr), ESG_PROPERTIES_FILENAME,
                            QStringLiteral("orvik-program-guide-view-control"), parent)
    , _esgView(static_cast<ESGView*>(tableView()))
    , _playTimer(new QTimer(this))
{
    // One pending play: a second request within the delay replaces the first.
    _playTimer->setSingleShot(true);
    _playTimer->setInterval(500);
    connect(_playTimer, &QTimer::timeout, this, &ESGViewControl::slot_esgCardControlHideTimeOut);
}

ESGViewControl::~ESGViewControl()
{
    // Disconnecting first keeps signals sent during the deletion from reaching a half-destroyed
    // control. A deleted graphics item leaves its scene, so a scene destroyed later does not
    // delete the selector again.
    if (_timeSelector)
        disconnect(_timeSelector, nullptr, this, nullptr);
    delete _timeSelector;
}

void ESGViewControl::setMenuCardButtons()
{
    // Both cards are created with this card view as parent, so without it there is nothing to
    // attach them to.
    QGraphicsWidget* parent = _cardControl->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    if (!parent)
        return;
    _cardControl->setFrontCard(CtxCardFactory::createProgramMenuCard(_cardControl, parent), false);
    _cardControl->setBackCard(CtxCardFactory::createProgramInfoCard(_cardControl, parent), false);
}

void ESGViewControl::initView()
{
    _timeSelector = new TimeSelectorView();
    _cardControl->initialize(_animations);
    setMenuCardButtons();
    // The scene has to be set up before the selector can be added to it.
    setUpScene();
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
    connectCardHub();

    _esgView->scrollToCurrentService();
    _esgView->scrollToCurrentlyPlayingProgram();
    watchSwipes(true);
    _timeSelector->createLayout();
    _timeSelector->initLayout();
}

void ESGViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    FFServices* services = nullptr;
    // The loop does not stop at a match, so of several service groups the last one counts. If
    // there is none, the view keeps the services it had and the card hub still receives the
    // groups.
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
            // The search ends at the first notifier of the find type, even if it is the one
            // already connected.
            for (AbstractNotifier* notifier : std::as_const(*configuration->getNotifiers())) {
                if (!notifier || notifier->getType() != AbstractNotifier::NOTIFIER_BROADCAST_FIND)
                    continue;
                auto* find = qobject_cast<NtfBroadcastFind*>(notifier);
                if (find && find != _findNotifier) {
                    if (_findNotifier)
                        disconnect(_findNotifier, nullptr, this, nullptr);
                    // Without this the former notifier would go on receiving find requests
                    // although its answers are no longer heard.
                    disconnect(this, &ESGViewControl::signal_newProgramsFind, nullptr, nullptr);
                    _findNotifier = find;
                    // Queued, so that slot_newFind returns before the search runs and an answer
                    // cannot arrive in the middle of a request.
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

void ESGViewControl::passToView(Action* action)
{
    // A visible selector gets the action first, and the view receives it as well.
    if (_timeSelector && _timeSelector->isVisible())
        _timeSelector->handleAction(action);
    _esgView->handleAction(action, _cardControl->isAnyCardVisible());
}

// With own set, the two keys are still reported as taken but open nothing: ACTION_3 then returns
// true without a find bar.
bool ESGViewControl::takeScreenKey(Action::Actions value, bool own)
{
    switch (value) {
    case Action::ACTION_1:
        if (!own)
            _esgView->toggleTimeSelector();
        return true;
    case Action::ACTION_3:
        if (!own)
            _esgView->findOpenByKeyboard();
        return true;
    default:
        return false;
    }
}

void ESGViewControl::start(QGraphicsView* view, bool)
{
    showIn(view);
    _esgView->setOnScreen(true);
    _esgView->setFocus(Qt::OtherFocusReason);
    if (_timeSelector && _timeSelector->isVisible())
        _timeSelector->hide();
    _esgView->updateVisibleColumnsDirectly();
    _esgView->updateLayout();
    _esgView->setAllowMouseClicks(true);
    // Coming back from the extras window leads to the cell shown last; any other start goes to the
    // current service and programme and to the present time.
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
    // Cleared after use, so that the next start is a fresh one unless the extras window is opened
    // again.
    _backFromExtras = false;
}

void ESGViewControl::stop()
{
    _cardControl->hideCards();
    _esgView->setOnScreen(false);
}

void ESGViewControl::resize(QSize size)
{
    resizeScene(size);
    _esgView->resizeLayout(QSizeF(size));
}

void ESGViewControl::slot_play(FFService* service)
{
    // Starting a running timer begins its interval anew: requests at 0 ms and 300 ms give one PLAY
    // at about 800 ms, for the second service.
    _playTimer->start();
    _cardControl->hideCards();
    _serviceToPlay = service;
}

void ESGViewControl::slot_esgCardControlHideTimeOut()
{
    emitAction(Action::PLAY, _serviceToPlay);
    // Hidden a second time because a card may have been opened during the delay.
    _cardControl->hideCards();
}

void ESGViewControl::slot_backButtonClicked()
{
    _backFromExtras = false;
    ProgrammeTableControl::slot_backButtonClicked();
}

void ESGViewControl::slot_searchButtonClicked()
{
    emitAction(Action::SHOW_SEARCH);
}

void ESGViewControl::slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object)
{
    _backFromExtras = true;
    ProgrammeTableControl::slot_menucard_extras_btn_pressed(list, object);
}

void ESGViewControl::slot_showProgramInfoCard(FFService* service, FFProgram* program, QRectF itemWidgetRect)
{
    _cardControl->setCurrentMediaObject(service, program);
    const QPoint position = menuCardPosition(itemWidgetRect, _esgView->getChannelsViewOffset());
    setBlur(true);
    // The card is placed once and does not follow the table, so the table has to stand still under
    // it.
    _esgView->stopScrolling();
    _cardControl->setCardPosition(position.x(), position.y());
    _cardControl->setCurrentMediaObject(service, program);
    _cardControl->showCard(CtxMainCardControl::CardWidgets(4), -1);
}

void ESGViewControl::slot_hideProgramInfoCard()
{
    // With no card visible the blur is left alone, since it may belong to the time selector.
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
    // Centres the panel: in a view of 1280 by 720 a panel of 600 by 400 lands at 340, 160.
    _timeSelector->setPos((view.width() - panel.width()) / 2, (view.height() - panel.height()) / 2);
    _timeSelector->show();
    setBlur(true);
    _esgView->setAllowMouseClicks(false);
}

void ESGViewControl::slot_timeSelected(bool status)
{
    // On false the slot in view stays as it is; the selector closes either way.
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

// A request is counted only when it is sent, so that an answer is never
// waited for that cannot come.
void ESGViewControl::slot_newFind(QString text)
{
    QString empty;
    // This must come before the clear below, as the list names the programmes whose marking is
    // removed.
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
    // Of two quick requests the first answer lowers the count from 2 to 1 and is dropped, and the
    // second brings it to 0 and is shown. The test keeps the count from going below zero.
    if (_pendingFinds > 0)
        --_pendingFinds;
    if (_pendingFinds > 0)
        return;
    // The matches in the order of their starts; the first shown is the
    // first on now or to come (the earlier ones are steps back).
    std::stable_sort(programs.begin(), programs.end(), [](FFProgram* a, FFProgram* b) {
        // The sort is stable, so programmes with the same start keep the order in which they were
        // delivered.
        return a && b && a->getStartDateTime() < b->getStartDateTime();
    });
    _foundPrograms.append(programs);
    _esgView->highlightProgramText(programs, findWords, true);
    const QDateTime now = MediaObject::currentDateTime();
    int first = 0;
    while (first < _foundPrograms.size() && _foundPrograms.at(first) &&
           _foundPrograms.at(first)->getEndDateTime() <= now)
        ++first;
    // Set one short because slot_nextFind steps before it shows: with five matches, two of them
    // over, first is 2, the index becomes 1 and the step leads to 2. If all are over, -1 leads to
    // match 0, the earliest.
    _findIndex = first < _foundPrograms.size() ? first - 1 : -1;
    slot_nextFind();
}

// Needs a non-empty list and a valid index, which both callers ensure. The guard remembers the
// first match that could not be shown, and the loop ends on reaching it again: with three matches,
// none showable, and index 1, it tries 1, 2 and 0 and stops back at 1.
void ESGViewControl::showMatchFrom(int step)
{
    const int count = int(_foundPrograms.size());
    _wrapGuard = -1;
    for (;;) {
        if (_esgView->scrollToProgram(_foundPrograms.at(_findIndex), true, _findIndex))
            break;
        if (_wrapGuard < 0)
            _wrapGuard = _findIndex;
        // Adding count keeps the remainder from going negative on a step back: index 0 of 3 gives
        // (0 - 1 + 3) % 3 = 2.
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
        // Lets the view show that nothing was found.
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
    // Steps back from the first match, or from no match at all, to the last one: with five
    // matches, 0 and -1 both lead to 4.
    _findIndex = _findIndex <= 0 ? int(_foundPrograms.size()) - 1 : _findIndex - 1;
    showMatchFrom(-1);
}

// Takes away the marking but keeps the matches and the index, which the next slot_newFind clears.
void ESGViewControl::slot_closeFind()
{
    QString empty;
    _esgView->highlightProgramText(_foundPrograms, empty, false);
}

void ESGViewControl::retranslate()
{
    ProgrammeTableControl::retranslate();
    if (_timeSelector)
        _timeSelector->retranslate();
}
