#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include "FFProgram.h"
#include "FFService.h"
#include "ProgrammeTableControl.h"

class ESGView;
class FFServices;
class MediaList;
class MediaObject;
class NtfBroadcastFind;
class QTimer;
class TimeSelectorView;

// The programme guide's view control: owns the guide's scene with the guide
// view, the time selector and the card hub, turns the guide's requests into
// actions (play a service, open the extras window, go back), places the
// programme card and the time selector, and runs finds against the broadcast
// find notifier, showing only the answer to the latest request.
class ESGViewControl : public ProgrammeTableControl {
    Q_OBJECT

public:
    explicit ESGViewControl(QObject* parent = nullptr);
    ~ESGViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void resize(QSize size) override;
    void retranslate() override;

    void setMenuCardButtons();

    ESGView* getView() const { return _esgView; }
    TimeSelectorView* getTimeSelector() const { return _timeSelector; }
    int getFindIndex() const { return _findIndex; }
    int getPendingFinds() const { return _pendingFinds; }

signals:
    void signal_newProgramsFind(QString findWords);

public slots:
    void slot_play(FFService* service);
    void slot_esgCardControlHideTimeOut();
    void slot_backButtonClicked() override;
    void slot_searchButtonClicked();
    void slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object) override;
    void slot_showProgramInfoCard(FFService* service, FFProgram* program, QRectF itemWidgetRect);
    void slot_hideProgramInfoCard();
    void slot_showTimeSelector();
    void slot_timeSelected(bool status);
    void slot_primeTimeDateChanged();
    void slot_newFind(QString text);
    void slot_nextFind();
    void slot_previousFind();
    void slot_closeFind();
    void slot_programsFound(QList<FFProgram*> programs, QString findWords);

protected:
    void passToView(Action* action) override;
    bool takeScreenKey(Action::Actions value, bool own) override;

private:
    // Steps the find index until a match can be shown or every one was tried.
    void showMatchFrom(int step);

    ESGView* _esgView;
    FFService* _serviceToPlay = nullptr;
    QList<FFProgram*> _foundPrograms;
    int _findIndex = 0;
    int _wrapGuard = -1;
    int _pendingFinds = 0;
    TimeSelectorView* _timeSelector = nullptr;
    FFServices* _services = nullptr;
    NtfBroadcastFind* _findNotifier = nullptr;
    bool _backFromExtras = false;
    QTimer* _playTimer;
};
