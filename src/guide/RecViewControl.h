#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>

#include "ProgrammeTableControl.h"

class CtxMediaCard;
class MediaList;
class MediaObject;
class RecView;

// The recordings screen's view control: owns the recordings view, its scene
// and card hub, places the card of a recording beside its cell and turns the
// view's and the cards' requests into actions (play, extras, back, remove or
// stop a recording).
class RecViewControl : public ProgrammeTableControl {
    Q_OBJECT

public:
    explicit RecViewControl(QObject* parent = nullptr);
    ~RecViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void resize(QSize size) override;
    // False shows the recordings, true the scheduled recordings.
    virtual void setRecordingViewMode(bool schedulings);
    // The keys' focus on the object's cell (the recording just played).
    void focusObject(MediaObject* object);
    bool getRecordingViewMode() const;

    RecView* getView() const { return _view; }
    QPoint getLastCardPosition() const { return _lastCardPosition; }

public slots:
    void slot_play(MediaObject* object);
    void slot_showProgramInfoCard(MediaList* list, MediaObject* object, QRectF itemWidgetRect);
    void slot_hideProgramInfoCard();

protected:
    void passToView(Action* action) override;
    bool takeScreenKey(Action::Actions value, bool own) override;

private:
    void makeCards();
    // Puts the faces that fit the object on the menu/info card.
    void setMenuCardButtons(MediaObject* object);

    RecView* _view;
    QPoint _lastCardPosition;
    // The faces live in the card hub's container.
    QPointer<CtxMediaCard> _recordingMenuCard;
    QPointer<CtxMediaCard> _activeRecordingMenuCard;
    QPointer<CtxMediaCard> _schedulingMenuCard;
    QPointer<CtxMediaCard> _recordingInfoCard;
    QPointer<CtxMediaCard> _schedulingInfoCard;
};
