#pragma once

#include "CtxCardMediaWidget.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>

class QGraphicsGridLayout;
class SwipeGestureRecognizer;
class UITextArea;

// The info area of the clip, recording and scheduling cards: the title (cut
// with an ellipsis to the area's width), the clip's uploader or, for
// recordings and schedulings, their day and times, the view count (not for
// recordings and schedulings) and the duration. A click turns the
// card over; a swipe over it moves the card.
class CtxClipInfoArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    explicit CtxClipInfoArea(QGraphicsWidget* parent);

    void initializeLayout() override;
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void reset() override;
    void handleAction(Action*) override {}

public slots:
    void slot_changePageClicked(bool checked);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);

private:
    void showDuration(const QString& duration);
    void showViewCount();
    // "Thursday, December 17, 19:00 - 20:30" in the interface language.
    static QString recordedWhen(MediaObject* object);

    UITextArea* _title = nullptr;
    UITextArea* _uploader = nullptr;
    UITextArea* _viewCountLine = nullptr;
    UITextArea* _durationLine = nullptr;
    QGraphicsGridLayout* _innerLayout = nullptr;
    QGraphicsGridLayout* _outerLayout = nullptr;
    SwipeGestureRecognizer* _swipeRecognizer = nullptr;
    int _viewCount = 0;
    QString _duration;
    QFont _nameFont;
    QColor _nameColor;
    QFontMetricsF _nameMetrics;
    QFont _timeFont;
    QColor _timeColor;
    int _programInfoHeight = 70;
    int _progressInfoHeight = 26;
    int _componentMargin = 4;
    int _margin = 4;
};
