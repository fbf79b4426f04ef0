#pragma once

#include "CtxBaseCardControl.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>

class ClipObject;
class CtxInvisibleCard;
class CtxRelatedContentCard;
class NtfStreaming;

// Places the related-content face in its container beside an empty face and
// feeds it from the streaming notifier: a text confirmed on the face starts
// a catalogue search, and while the face is visible each update of the
// related clips replaces its list. The chosen clip goes to the owner. It has
// no show operation of its own. GUI thread only.
class CtxRelatedContentCardCtrl : public CtxBaseCardControl {
    Q_OBJECT

public:
    CtxRelatedContentCardCtrl();
    ~CtxRelatedContentCardCtrl() override;

    void initialize() override;
    // Goes to the face while the card is visible; the base's closing keys do
    // not apply.
    void handleAction(Action* action) override;
    // Listens to this notifier's related-content updates instead of the last one's.
    void setNotifier(NtfStreaming* notifier);

signals:
    void signal_clipClicked(ClipObject* clip);

public slots:
    void slot_clipClicked(ClipObject* clip);
    void slot_closeRelatedContentCard();
    void slot_relatedContentUpdated();
    void slot_newSearch(QString text);

private:
    void hideAtOnce();

    QMutex _mutex;
    // At most the one last text.
    QStringList _searchTerms;
    QPointer<NtfStreaming> _notifier;
    // Children of the container, which the owner's scene may delete first.
    QPointer<CtxRelatedContentCard> _face;
    QPointer<CtxInvisibleCard> _emptyFace;
};
