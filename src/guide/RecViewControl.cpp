/*
 * Stands between the recordings view and the card hub. The view's signals arrive at the slots
 * connected in initView: a play request leaves as an action, and a request for a card ends with
 * the hub showing faces that suit the object. Groups and plugin configurations flow the other way,
 * to both the view and the hub. The card faces can be deleted between two showings, so missing
 * ones are remade before new faces are set.
 */
#include "RecViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "CtxCardFactory.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "GuideTheme.h"
#include "MediaListGroup.h"
#include "RecView.h"

namespace {

// "RRGGBB..." as an opaque colour; a pair that does not parse gives black.
QColor cardBackground(const QString& text)
{
    // Three hex pairs need six characters, and the rest is ignored: "666666FF" gives 102, 102, 102
    // and the FF is not read. The first pair that fails clears ok, which ends the loop and
    // discards the channels already read.
    bool ok = text.size() >= 6;
    int channels[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i)
        channels[i] = text.mid(2 * i, 2).toInt(&ok, 16);
    return ok ? QColor(channels[0], channels[1], channels[2]) : QColor(0, 0, 0);
}

} // namespace

RecViewControl::RecViewControl(QObject* parent)
    : ProgrammeTableControl(new RecView(nullptr), RECVIEW_PROPERTIES_FILENAME,
                            QStringLiteral("orvik-rec-view-control"), parent)
    , _view(static_cast<RecView*>(tableView()))
{
}

RecViewControl::~RecViewControl() = default;

void RecViewControl::initView()
{
    // The hub is initialised before makeCards asks it for the container in which the faces are
    // created.
    _cardControl->initialize(_animations);
    _cardControl->setBackgroundColor(cardBackground(themeString(_properties, "infocard-background-color", "666666FF")));
    makeCards();
    setUpScene();

    connectCardHub();
    connect(_view, &RecView::signal_play, this, &RecViewControl::slot_play);
    connect(_view, &RecView::signal_backButtonClicked, this, &RecViewControl::slot_backButtonClicked);
    connect(_view, &RecView::signal_showProgramInfoCard, this, &RecViewControl::slot_showProgramInfoCard);
    connect(_view, &RecView::signal_hideProgramInfoCard, this, &RecViewControl::slot_hideProgramInfoCard);
}

void RecViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    // Null entries are skipped. If two groups share a type, the later one is the last the view
    // receives. The hub gets the whole list, other types included.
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

void RecViewControl::passToView(Action* action)
{
    _view->handleAction(action);
}

// The find key does nothing here.
bool RecViewControl::takeScreenKey(Action::Actions value, bool)
{
    return value == Action::ACTION_3;
}

void RecViewControl::start(QGraphicsView* view, bool)
{
    showIn(view);
    watchSwipes(true);
    _view->updateVisibleColumnsDirectly();
    // Called directly as a function, so that a start hides a card still showing and allows button
    // clicks again.
    slot_hideProgramInfoCard();
}

void RecViewControl::stop()
{
    watchSwipes(false);
    _cardControl->hideCards();
}

void RecViewControl::resize(QSize size)
{
    resizeScene(size);
    _view->resizeLayout(size);
}

void RecViewControl::setRecordingViewMode(bool schedulings)
{
    _view->setRecordingViewMode(schedulings);
}

void RecViewControl::focusObject(MediaObject* object)
{
    _view->focusObject(object);
}

bool RecViewControl::getRecordingViewMode() const
{
    return _view->getRecordingViewMode();
}

void RecViewControl::slot_play(MediaObject* object)
{
    emitAction(Action::PLAY, object);
}

void RecViewControl::slot_showProgramInfoCard(MediaList* list, MediaObject* object, QRectF itemWidgetRect)
{
    const QPoint position = menuCardPosition(itemWidgetRect, _view->getViewOffset());
    setBlur(true);
    _view->stopScrolling();
    _cardControl->setCurrentMediaObject(list, object);
    setMenuCardButtons(object);
    // Hiding comes after the new faces are set and may delete the ones they replaced. The
    // QPointers then read null, and the next makeCards fills them again.
    _cardControl->hideCards();
    _lastCardPosition = position;
    _cardControl->setCardPosition(position.x(), position.y());
    _cardControl->showCard(CtxMainCardControl::CardWidgets(4), -1);
}

// The card hub deletes a face it was given once that face is replaced and the
// card hides; such a face is made again.
void RecViewControl::makeCards()
{
    // Without a container nothing is made, and setMenuCardButtons stops at its own null check. A
    // QPointer turns null when its face is deleted, so repeated calls create only what is missing.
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
    // The scheduling faces are the default for an object that is neither kind of recording. Two of
    // the five faces are set and the other three hidden. The active test wins: a running recording
    // gets _activeRecordingMenuCard in front and _recordingInfoCard behind, while
    // _recordingMenuCard and both scheduling faces are hidden.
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
        _cardControl->hideCards();
        setBlur(false);
    }
    // Stays outside the check, so clicks are allowed again even when no card was visible.
    _view->setAllowButtonClicks(true);
}
