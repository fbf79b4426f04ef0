#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include "AbstractViewControl.h"
#include "FFProgram.h"
#include "FFService.h"

class CtxMainCardControl;
class ESGView;
class FFServices;
class MediaList;
class MediaObject;
class NtfBroadcastFind;
class Properties;
class QGraphicsScene;
class QTimer;
class SwipeGestureRecognizer;
class TimeSelectorView;

// The programme guide's view control: owns the guide's scene with the guide
// view, the time selector and the card hub, turns the guide's requests into
// actions (play a service, open the extras window, go back), places the
// programme card and the time selector, and runs finds against the broadcast
// find notifier, showing only the answer to the latest request.
class ESGViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit ESGViewControl(QObject* parent = nullptr);
    ~ESGViewControl() override;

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

    void setMenuCardButtons();

    ESGView* getView() const { return _esgView; }
    TimeSelectorView* getTimeSelector() const { return _timeSelector; }
    CtxMainCardControl* getCardControl() const { return _cardControl; }
    QGraphicsScene* getScene() const { return _scene; }
    int getFindIndex() const { return _findIndex; }
    int getPendingFinds() const { return _pendingFinds; }

signals:
    void signal_newProgramsFind(QString findWords);

public slots:
    void slot_play(FFService* service);
    void slot_esgCardControlHideTimeOut();
    void slot_backButtonClicked();
    void slot_searchButtonClicked();
    void slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object);
    void slot_showProgramInfoCard(FFService* service, FFProgram* program, QRectF itemWidgetRect);
    void slot_hideProgramInfoCard();
    void slot_showTimeSelector();
    void slot_timeSelected(bool status);
    void slot_primeTimeDateChanged();
    void slot_controlCardVisibilityStateChanged();
    void slot_actionReceived(Action* action);
    void slot_newFind(QString text);
    void slot_nextFind();
    void slot_previousFind();
    void slot_closeFind();
    void slot_programsFound(QList<FFProgram*> programs, QString findWords);

private:
    void setBlur(bool on);
    void emitAction(int code, MediaObject* object = nullptr);
    // Steps the find index until a match can be shown or every one was tried.
    void showMatchFrom(int step);

    CtxMainCardControl* _cardControl;
    FFService* _serviceToPlay = nullptr;
    Properties* _properties;
    QList<FFProgram*> _foundPrograms;
    int _findIndex = 0;
    int _wrapGuard = -1;
    int _pendingFinds = 0;
    ESGView* _esgView;
    TimeSelectorView* _timeSelector = nullptr;
    FFServices* _services = nullptr;
    QGraphicsView* _graphicsView = nullptr;
    QGraphicsScene* _scene;
    NtfBroadcastFind* _findNotifier = nullptr;
    bool _backFromExtras = false;
    bool _compositeRendering = false;
    SwipeGestureRecognizer* _swipeRecognizer;
    QTimer* _playTimer;
};
