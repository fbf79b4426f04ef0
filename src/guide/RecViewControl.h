#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>

#include "AbstractViewControl.h"

class CtxMainCardControl;
class CtxMediaCard;
class MediaList;
class MediaObject;
class Properties;
class QGraphicsScene;
class RecView;
class SwipeGestureRecognizer;

// The recordings screen's view control: owns the recordings view, its scene
// and card hub, places the card of a recording beside its cell and turns the
// view's and the cards' requests into actions (play, extras, back, remove or
// stop a recording).
class RecViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit RecViewControl(QObject* parent = nullptr);
    ~RecViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize size) override;
    void restoreSettings(QSettings*) override {}
    void retranslate() override;
    // False shows the recordings, true the scheduled recordings.
    virtual void setRecordingViewMode(bool schedulings);
    bool getRecordingViewMode() const;

    RecView* getView() const { return _view; }
    CtxMainCardControl* getCardControl() const { return _cardControl; }
    QGraphicsScene* getScene() const { return _scene; }
    QPoint getLastCardPosition() const { return _lastCardPosition; }

public slots:
    void slot_actionReceived(Action* action);
    void slot_play(MediaObject* object);
    void slot_backButtonClicked();
    void slot_showProgramInfoCard(MediaList* list, MediaObject* object, QRectF itemWidgetRect);
    void slot_hideProgramInfoCard();
    void slot_controlCardVisibilityStateChanged();
    void slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object);

private:
    void emitAction(int code, MediaObject* object = nullptr);
    void makeCards();
    // Puts the faces that fit the object on the menu/info card.
    void setMenuCardButtons(MediaObject* object);

    CtxMainCardControl* _cardControl;
    Properties* _properties;
    RecView* _view;
    QGraphicsView* _graphicsView = nullptr;
    QGraphicsScene* _scene;
    bool _animations = false;
    SwipeGestureRecognizer* _swipeRecognizer;
    QPoint _lastCardPosition;
    // The faces live in the card hub's container.
    QPointer<CtxMediaCard> _recordingMenuCard;
    QPointer<CtxMediaCard> _activeRecordingMenuCard;
    QPointer<CtxMediaCard> _schedulingMenuCard;
    QPointer<CtxMediaCard> _recordingInfoCard;
    QPointer<CtxMediaCard> _schedulingInfoCard;
};
