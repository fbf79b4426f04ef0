#pragma once

#include "ProgressWheelLogic.h"

#include <QVariantAnimation>

// A progress wheel that animates itself: it loops over frames 1 .. n-1, about
// 100 ms each, and shows frame 0 while stopped. The widget is its own
// animation, so it carries two QObject parts; it declares no signals or
// slots of its own and is used through its two bases.
class BusyWheelLogic : public ProgressWheelLogic, public QVariantAnimation {
public:
    BusyWheelLogic(QString elementBase, int frameCount, QString svgFile, QSize frameSize, QWidget* parent);
    ~BusyWheelLogic() override;

    using QVariantAnimation::start;
    using QVariantAnimation::stop;
    using QVariantAnimation::state;
    using QVariantAnimation::pause;

protected:
    // The wheel turns only while it is on screen: hidden (itself, a parent or
    // the window), a running wheel pauses, and it goes on when shown again.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void updateCurrentValue(const QVariant& value) override;
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;

private:
    int _lastFrame = 0;
    bool _destroying = false;
};
