#pragma once

#include "View.h"

#include <QString>

class Properties;
class QFontMetricsF;
class QGraphicsAnchorLayout;
class QTimer;
class TextArea;

// A timed pop-up near the top-left corner showing one line over the picture
// ("TV", "Video", the digits of a channel number): it fits itself to the text
// and hides after the display time, fading in and out when animations are on.
class InformationDialogView : public View {
    Q_OBJECT

public:
    explicit InformationDialogView(QGraphicsObject* parent);
    ~InformationDialogView() override;

    // A display time of 0 or less means 5000 ms; a second call while shown
    // replaces the text and restarts the full time.
    void show(QString text, int milliseconds);
    void hide() override;
    void enableAnimations(bool on);
    bool isAnimationsEnabled() const { return _animations; }
    QString getText() const;

    void localizeWindow() override {}
    void unloadImages() override {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_visibilityChanged();

public slots:
    void hideStatePolished() override;

private slots:
    void hideTimerTimeout();
    void opacityAnimationFinished();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void createLayout();
    void initLayout();
    void buildStateMachine();

    Properties* _themeFile;
    QGraphicsAnchorLayout* _layout = nullptr;
    TextArea* _textArea = nullptr;
    QFontMetricsF* _fontMetrics = nullptr;
    int _width = 0;
    int _height = 0;
    int _hiddenX = 11;
    int _hiddenY = 11;
    double _textMargin = 4;
    QTimer* _displayTimer;
    bool _animations = false;
    bool _laidOut = false;
};
