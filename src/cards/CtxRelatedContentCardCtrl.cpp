/*
 * Links the related-content face with the streaming notifier and the owner. initialize() has to
 * run first, since the faces do not exist before it. A confirmed text travels from the face to the
 * notifier's search, and the notifier's update signal brings the first related playlist back to
 * the face. Choosing a clip or cancelling hides the card before the owner is told.
 */
#include "CtxRelatedContentCardCtrl.h"

#include "CtxInvisibleCard.h"
#include "CtxRelatedContentCard.h"
#include "NtfStreaming.h"

#include <QMutexLocker>
#include <QTimer>

CtxRelatedContentCardCtrl::CtxRelatedContentCardCtrl() = default;

CtxRelatedContentCardCtrl::~CtxRelatedContentCardCtrl()
{
    getAutoHideTimer()->stop();
    delete _face;
    delete _emptyFace;
}

void CtxRelatedContentCardCtrl::initialize()
{
    // A second call would make another pair of faces, so it ends here.
    if (_face)
        return;
    _emptyFace = new CtxInvisibleCard(getCard());
    _face = new CtxRelatedContentCard(getCard());
    _face->setZValue(_emptyFace->zValue() + 1);
    _face->View::setBackgroundColor(getBackgroundColor());
    connect(_face, &CtxRelatedContentCard::signal_cancelButtonClicked, this,
            &CtxRelatedContentCardCtrl::slot_closeRelatedContentCard);
    connect(_face, &CtxRelatedContentCard::signal_clipClicked, this, &CtxRelatedContentCardCtrl::slot_clipClicked);
    connect(_face, &CtxRelatedContentCard::signal_newSearch, this, &CtxRelatedContentCardCtrl::slot_newSearch);
    setCards(_emptyFace, _face);
    if (getCard())
        getCard()->hide();
}

void CtxRelatedContentCardCtrl::handleAction(Action* action)
{
    if (_face && getCard() && getCard()->isVisible())
        _face->handleAction(action);
}

void CtxRelatedContentCardCtrl::setNotifier(NtfStreaming* notifier)
{
    // Dropping the old connection first keeps a single one, even when the same notifier is set
    // again; null just ends the listening.
    if (_notifier)
        disconnect(_notifier, &NtfStreaming::signal_relatedContentUpdated, this,
                   &CtxRelatedContentCardCtrl::slot_relatedContentUpdated);
    _notifier = notifier;
    if (notifier)
        connect(notifier, &NtfStreaming::signal_relatedContentUpdated, this,
                &CtxRelatedContentCardCtrl::slot_relatedContentUpdated);
}

void CtxRelatedContentCardCtrl::slot_newSearch(QString text)
{
    _searchTerms = QStringList{text};
    // Emptied before the request, so clips reported while searchClips() still runs are not wiped.
    if (_face)
        _face->reset();
    if (_notifier)
        _notifier->searchClips(_searchTerms, PlaylistObject::ROLE_RELATED_VIDEOS);
}

void CtxRelatedContentCardCtrl::slot_relatedContentUpdated()
{
    // The lock is not recursive: nothing called below may lead back into this slot on the same
    // thread.
    QMutexLocker lock(&_mutex);
    // An update for a hidden face is dropped, not kept for later.
    if (!_face || !_face->isVisible() || !_notifier)
        return;
    const QList<PlaylistObject*> playlists = _notifier->getPlaylistsWithRole(PlaylistObject::ROLE_RELATED_VIDEOS);
    if (playlists.isEmpty())
        return;
    _face->setPlaylist(playlists.first());
    _face->updateContents();
}

void CtxRelatedContentCardCtrl::hideAtOnce()
{
    if (!_face)
        return;
    setCards(_face, _emptyFace);
    if (getCard()) {
        getCard()->animatedHide(CtxContextCard::ANIMATION_CROSSFADE, DIRECTION_LEFT);
        getCard()->View::hide();
    }
    _face->hide();
}

void CtxRelatedContentCardCtrl::slot_clipClicked(ClipObject* clip)
{
    hideAtOnce();
    emit signal_clipClicked(clip);
}

void CtxRelatedContentCardCtrl::slot_closeRelatedContentCard()
{
    hideAtOnce();
    emit signal_visibilityChanged();
}
