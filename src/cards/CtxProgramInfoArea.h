#pragma once

#include "CtxCardMediaWidget.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QTimer>

class FFProgram;
class ProgressInfoArea;
class QGraphicsGridLayout;
class SwipeGestureRecognizer;
class UITextArea;

// The info area of the programme cards: the title fitted into two lines
// (whole words, then an elided rest), the start and end times with the
// duration, and a bar of how far the programme has run, or how long until it
// starts. While the area is visible the bar is refreshed when what it shows
// changes (a minute, a second in the last minute, a percent). A
// click turns the card over; a swipe over it moves the card.
class CtxProgramInfoArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    // The title width starts as the parent's width at this moment.
    explicit CtxProgramInfoArea(QGraphicsWidget* parent);

    void initializeLayout() override;
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void reset() override;
    void handleAction(Action*) override {}

    void setTimeAreaStatus(FFProgram* program);
    void setProgressBarStatus(FFProgram* program);

    // How long until the progress shows something else, at `now`.
    static int msUntilProgressChanges(const QDateTime& now, const QDateTime& start, const QDateTime& end);

    // The title as the area fits it into the given width with its font.
    static QString fitTitle(const QString& title, const QFontMetricsF& metrics, int width);

    UITextArea* getNameText() const { return _nameText; }
    UITextArea* getTimeText() const { return _timeText; }
    ProgressInfoArea* getProgress() const { return _progress; }

public slots:
    void slot_timeout();
    void slot_changePageClicked(bool checked);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);

protected:
    // The refresh runs only while the area is shown.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    bool isProgram(MediaObject* object) const;

    UITextArea* _nameText = nullptr;
    UITextArea* _timeText = nullptr;
    ProgressInfoArea* _progress = nullptr;
    QGraphicsGridLayout* _innerLayout = nullptr;
    QGraphicsGridLayout* _outerLayout = nullptr;
    QFont _nameFont;
    QColor _nameColor;
    QFont _timeFont;
    QColor _timeColor;
    QFont _currentFont;
    QColor _currentColor;
    QFont _untilFont;
    QColor _untilColor;
    QFontMetricsF _nameMetrics;
    QString _timeFormat;
    int _textWidth = 0;
    int _margin = 4;
    int _infoHeight = 70;
    int _progressHeight = 26;
    int _componentGap = 4;
    int _nameHeight = 50;
    QTimer _refreshTimer; // single shot, to the next change of the progress
    bool _laidOut = false;
    // What the progress shows (mode, time text, percent): a tick that would
    // show the same leaves the area alone.
    QString _shownProgress;
    QMutex _guard;
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
    SwipeGestureRecognizer* _swipeRecognizer = nullptr;
};
