#pragma once

#include "CtxCardMediaWidget.h"

#include <QPointer>

class IndicatorArea;
class QGraphicsGridLayout;
class TextIconButton;
class UITextArea;

// The bottom strip of every media card. An object that social-media users
// recommended shows a recommenders button (it opens the hub's list of who
// recommended it) and the number of recommendations; otherwise the strip
// shows the receiver's battery level and signal quality, the latter replaced
// by a no-signal text while the tuner has no usable signal.
class CtxRecommendationBottomArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    explicit CtxRecommendationBottomArea(QGraphicsWidget* parent);

    // Chooses and places the pair of widgets to show.
    void initializeLayout() override;
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void reset() override;
    void handleAction(Action*) override {}

    TextIconButton* getRecommendersButton() const { return _recommendersButton; }
    UITextArea* getCountText() const { return _countText; }
    IndicatorArea* getBatteryIndicator() const { return _batteryIndicator; }
    IndicatorArea* getSignalIndicator() const { return _signalIndicator; }

signals:
    void signal_recommendersClicked(MediaList* list, MediaObject* object);

public slots:
    void slot_updateIndicators(int signalQuality, int batteryLevel, bool isSignalLocked);
    void slot_recommendersClicked();

private:
    TextIconButton* _recommendersButton;
    UITextArea* _countText;
    IndicatorArea* _batteryIndicator;
    IndicatorArea* _signalIndicator;
    bool _indicatorsSet = false;
    int _shownBattery = 0;
    int _shownSignal = 0;
    QGraphicsGridLayout* _layout;
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
    int _count = 0;
    // The last battery level reported; full until a receiver says otherwise.
    int _batteryLevel = 100;
    int _margin = 4;
};
