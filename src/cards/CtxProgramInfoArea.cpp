/*
 * Shows a media object's title and, for a programme, its times, its length and a progress box that
 * keeps itself up to date. setMediaContent() writes the texts and calls setProgressBarStatus(),
 * which starts a one-shot timer for the moment the box will next look different; slot_timeout()
 * then calls it again. This chain runs while the area is laid out and visible, and itemChange()
 * stops and resumes it. initializeLayout() should come before the content, because it settles the
 * width the title is cut to. Clicks and swipes are passed on as signals.
 */
#include "CtxProgramInfoArea.h"

#include "CardTheme.h"
#include "FFProgram.h"
#include "MediaList.h"
#include "ProgressInfoArea.h"
#include "ProgressInfoAreaLogic.h"
#include "SwipeGestureRecognizer.h"
#include "TimeTexts.h"
#include "UITextArea.h"

#include <QGraphicsGridLayout>
#include <QRegularExpression>

namespace {

// A blank or a hyphen: at the end of the brackets the hyphen stands for itself.
const QRegularExpression kSeparator(QStringLiteral("[ -]"));

} // namespace

// The metrics need a font at once and get the theme's in the body. _textWidth starts as the
// parent's full width, or 0 without a parent, until initializeLayout() reduces it.
CtxProgramInfoArea::CtxProgramInfoArea(QGraphicsWidget* parent)
    : CtxCardMediaWidget(parent)
    , _nameMetrics(QFont())
{
    setFocusPolicy(Qt::NoFocus);
    setClickable(true);
    _swipeRecognizer = new SwipeGestureRecognizer(this);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, this,
            &CtxProgramInfoArea::slot_swipeEvent);
    installEventFilter(_swipeRecognizer);

    Properties* theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _timeFormat = themeString(theme, "time-format", "SYSTEM");
    _currentFont = cardFont(theme, "progress-area-current-font", "Arial, 13, 0, 0;");
    _untilFont = cardFont(theme, "progress-area-time-until-font", "Arial, 15, 0, 0;");
    _currentColor = cardColor(theme, "progress-area-current-font-color", "E6E6E6");
    _untilColor = cardColor(theme, "progress-area-time-until-font-color", "666666");
    _infoHeight = cardHeight(theme, "program-info-area-height", 70);
    _progressHeight = cardHeight(theme, "progress-area-height", 26);
    _componentGap = cardHeight(theme, "component-margin-size", 4);
    _nameHeight = cardHeight(theme, "channel-name-area-height", 50);
    _margin = cardHeight(theme, "margin-size", 4);
    _nameFont = cardFont(theme, "program-name-text-font", "Arial, 20, 1, 0;");
    _nameColor = cardColor(theme, "program-name-text-font-color", "E6E6E6");
    _timeFont = cardFont(theme, "program-time-text-font", "Arial, 15, 0, 0;");
    _timeColor = cardColor(theme, "program-time-text-font-color", "E6E6E6");
    _nameMetrics = QFontMetricsF(_nameFont);

    _textWidth = parent ? int(parent->size().width()) : 0;

    _progress = new ProgressInfoArea(QStringLiteral("progressArea"), this);
    _progress->setFont(_currentFont, _currentColor);
    _nameText = new UITextArea(this);
    _timeText = new UITextArea(this);
    _timeText->setText(QString());

    _nameText->setFont(_nameFont, _nameColor);
    _nameText->setContentsMargins(0, 0, 0, 0);
    _nameText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _nameText->setPreferredHeight(_nameHeight);
    _nameText->setText(tr("program.info.name.notavailable"));
    _nameText->setVisible(true);

    _timeText->setFont(_timeFont, _timeColor);
    _timeText->setPreferredHeight(_infoHeight - _nameHeight);

    _progress->setPreferredHeight(_progressHeight);
    _progress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _progress->setContentsMargins(0, 0, 0, 0);
}

// Takes effect once. The early return also keeps _textWidth from being reduced again: with a
// margin of 4, a width of 400 becomes 376.
void CtxProgramInfoArea::initializeLayout()
{
    if (_outerLayout)
        return;
    _innerLayout = new QGraphicsGridLayout();
    _innerLayout->setSpacing(0);
    _innerLayout->addItem(_nameText, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    _innerLayout->addItem(_timeText, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    _innerLayout->setPreferredHeight(_infoHeight);
    _innerLayout->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    _outerLayout = new QGraphicsGridLayout();
    _outerLayout->setSpacing(_componentGap);
    _outerLayout->addItem(_innerLayout, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    _outerLayout->addItem(_progress, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    _outerLayout->setContentsMargins(_margin, 0, _margin, 0);
    setContentsMargins(_margin, 0, _margin, 0);

    _outerLayout->setGeometry(geometry());
    _outerLayout->setPreferredWidth(size().width());
    const int height = _progressHeight + _infoHeight + _componentGap;
    _outerLayout->setPreferredHeight(height);
    setPreferredHeight(height);
    setLayout(_outerLayout);
    _outerLayout->invalidate();
    _outerLayout->activate();
    updateGeometry();

    // The area's and the grid's side margins, each counted on both sides.
    _textWidth -= 6 * _margin;
    _innerLayout->setPreferredWidth(_textWidth);
    _nameText->setPreferredWidth(_textWidth);
    _progress->setPreferredWidth(_textWidth);

    connect(&_refreshTimer, &QTimer::timeout, this, &CtxProgramInfoArea::slot_timeout, Qt::UniqueConnection);
    _refreshTimer.setInterval(1000);
    // Single shot, because setProgressBarStatus() starts the timer each time with a new wait.
    _refreshTimer.setSingleShot(true);
    _laidOut = true;
    // If the area became visible before this point, itemChange() started no refresh, so it is done
    // here.
    if (isVisible())
        slot_timeout();
}

QVariant CtxProgramInfoArea::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Laid out (initializeLayout sets the interval) before it refreshes.
    if (change == ItemVisibleHasChanged && _laidOut) {
        if (value.toBool()) {
            // The timer stood still while the area was hidden, so the progress is brought up to
            // date at once.
            slot_timeout();
        } else {
            _refreshTimer.stop();
        }
    }
    return CtxCardMediaWidget::itemChange(change, value);
}

// The casts to FFProgram in this class rest on this test; null gives false.
bool CtxProgramInfoArea::isProgram(MediaObject* object) const
{
    if (!object)
        return false;
    const int type = object->getType();
    return type == MediaObject::OBJECT_TYPE_VIDEO_PROGRAM || type == MediaObject::OBJECT_TYPE_AUDIO_PROGRAM;
}

// Returns a title that fits as it is, otherwise a head of whole words within the width and a tail
// cut with an ellipsis to the same width again. With 10 pixels a character and a width of 100,
// "Late Evening News Special" grows the head to "Late " (50) and "Late Evening " (130), then falls
// back to "Late "; "Evening News Special" becomes the tail and is shortened to 100. A title
// without separators has an empty head and is shortened as a whole.
QString CtxProgramInfoArea::fitTitle(const QString& title, const QFontMetricsF& metrics, int width)
{
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    QString head;
    int headWidth = 0;
    // Whole words until the head no longer fits; the loop ends at the latest
    // when the head is the whole title, which is wider than the width.
    while (headWidth < width && head.size() < title.size()) {
        int found = int(title.indexOf(kSeparator, head.size() + 1));
        found = int(title.indexOf(kSeparator, found));
        if (found >= head.size())
            head += title.mid(head.size(), found - head.size() + 1);
        else
            head += title.mid(head.size());
        headWidth = int(metrics.horizontalAdvance(head));
        if (headWidth == 0)
            break;
    }
    // Keep the words that fit: up to the last separator before the one that
    // ended the head.
    const int cut = int(head.lastIndexOf(kSeparator, head.size() - 2));
    head = cut >= 0 ? head.left(cut + 1) : QString();
    const QString tail = metrics.elidedText(title.mid(head.size()).simplified(), Qt::ElideRight, width);
    return head + tail;
}

void CtxProgramInfoArea::setMediaContent(MediaList* list, MediaObject* object)
{
    QMutexLocker locker(&_guard);
    // Every line is written anew: nothing of the object shown before stays,
    // and the texts come in the interface language of now.
    _nameText->setText(tr("program.info.name.notavailable"));
    _timeText->setText(QString());
    _shownProgress.clear();
    _list = list;
    _object = object;
    if (object)
        _nameText->setText(fitTitle(object->getTitle(), _nameMetrics, _textWidth));
    if (isProgram(object)) {
        auto* program = static_cast<FFProgram*>(object);
        setProgressBarStatus(program);
        setTimeAreaStatus(program);
    } else {
        // An object that is no programme has nothing to refresh, so a timer left from the one
        // before must not go on.
        _refreshTimer.stop();
        _progress->clear();
    }
    update();
}

void CtxProgramInfoArea::reset()
{
    QMutexLocker locker(&_guard);
    _list = nullptr;
    _object = nullptr;
    _nameText->setText(tr("program.info.name.notavailable"));
    _timeText->setText(QString());
    // Forgotten together with the box's content: otherwise a programme in the same state would
    // find its key unchanged and leave the box empty.
    _shownProgress.clear();
    _refreshTimer.stop();
    _progress->clear();
}

// From 23:30 to 00:15 secsTo() gives -83700 seconds, which added to midnight wraps round to 00:45.
// Just times of day are compared, so a run of 24 hours or more loses its whole days. Trimming
// drops the blank that follows the hours when no minutes are left.
void CtxProgramInfoArea::setTimeAreaStatus(FFProgram* program)
{
    if (!program)
        return;
    const QTime start = program->getStartTime();
    const QTime end = program->getEndTime();
    // From midnight, so that a programme across midnight counts right.
    const QTime duration = QTime(0, 0).addSecs(start.secsTo(end));
    QString length;
    if (duration.hour() > 0)
        length += QString::number(duration.hour()) + tr("program.info.progress.hour") + QLatin1Char(' ');
    if (duration.minute() > 0)
        length += QString::number(duration.minute()) + tr("program.info.progress.minute");
    // "SYSTEM" in the format is the interface language's clock.
    _timeText->setText(TimeTexts::format(start, _timeFormat) + QStringLiteral(" - ") + TimeTexts::format(end, _timeFormat) +
                       QStringLiteral(" (") + length.trimmed() + QLatin1Char(')'));
}

// The callers hold _guard. The start belongs to the run, the end does not. From 20:00 to 21:30, at
// 20:45, 2700 of 5400 seconds remain and the bar stands at 50 percent. A programme that is not
// running has a percent of -1, and its seconds count down to the start, or are 0 once it is over.
void CtxProgramInfoArea::setProgressBarStatus(FFProgram* program)
{
    if (!program)
        return;
    const QDateTime now = MediaObject::currentDateTime();
    const QDateTime start = static_cast<MediaObject*>(program)->getStartDateTime();
    const QDateTime end = static_cast<MediaObject*>(program)->getEndDateTime();
    // Started before the comparison below can return, or the refreshes would end at the first tick
    // that changes nothing.
    if (_laidOut && isVisible())
        _refreshTimer.start(msUntilProgressChanges(now, start, end));
    bool current = false;
    bool ended = false;
    int seconds = 0;
    int percent = -1;
    if (start <= now && now < end) {
        const qint64 total = start.secsTo(end);
        const qint64 remaining = now.secsTo(end);
        const double left = qBound(0.0, double(remaining) / double(total) * 100.0, 100.0);
        current = true;
        seconds = int(remaining);
        percent = int(100.0 - left);
    } else if (end <= now) {
        ended = true;
    } else {
        seconds = int(now.secsTo(start));
    }
    // The text counts minutes (seconds in the last one): most ticks would
    // show what is shown.
    const int shownTime = seconds < 60 ? seconds : 60 + seconds / 60;
    // The added 60 keeps minutes apart from seconds: 45 seconds give 45, 45 minutes give 105.
    // Halfway through a run of 90 minutes the key is 10:50:105.
    const QString shown = QString::number(int(current)) + QString::number(int(ended)) + QLatin1Char(':') +
                          QString::number(percent) + QLatin1Char(':') + QString::number(shownTime);
    if (shown == _shownProgress)
        return;
    _shownProgress = shown;
    if (current)
        _progress->setFont(_currentFont, _currentColor);
    else
        _progress->setFont(_untilFont, _untilColor);
    _progress->setTime(seconds, percent);
    // Over: the box says so rather than "starts in" nothing.
    if (ended)
        _progress->setText(tr("program.info.ended"));
}
// Waits for the next change of the text or the next step of the bar, whichever comes first. From
// 20:00 to 21:30, at 20:27:10, 3770 seconds remain, so the minute changes in 50000 ms. The bar
// reaches 31 percent 1674000 ms into the run, 44000 from now, and the result is 44020.
int CtxProgramInfoArea::msUntilProgressChanges(const QDateTime& now, const QDateTime& start, const QDateTime& end)
{
    // A little past the change, so that the tick finds it made.
    const qint64 kPast = 20;
    const qint64 kLongest = 60000;
    if (end <= now)
        return kLongest;
    const bool current = start <= now;
    const qint64 left = now.msecsTo(current ? end : start);
    // The text counts seconds in the last minute, whole minutes before.
    qint64 next = left < 60000 ? left % 1000 : left % 60000;
    if (current) {
        // The bar moves by whole percents of the programme's run.
        const qint64 total = start.msecsTo(end);
        // The total is at least 1 here, because start <= now < end, so the division below is
        // defined.
        const qint64 run = start.msecsTo(now);
        const qint64 percent = run * 100 / total;
        // Rounded up to the first millisecond at which the next whole percent is reached, so that
        // the tick does not come before it.
        const qint64 nextPercentAt = ((percent + 1) * total + 99) / 100;
        next = qMin(next, nextPercentAt - run);
    }
    return int(qBound(qint64(1), next + kPast, kLongest));
}

// A tick on a hidden area returns without starting the timer again; itemChange() resumes the
// refreshes. With no object or one that is no programme the chain ends as well.
void CtxProgramInfoArea::slot_timeout()
{
    if (!isVisible())
        return;
    QMutexLocker locker(&_guard);
    if (isProgram(_object))
        setProgressBarStatus(static_cast<FFProgram*>(_object.data()));
}

void CtxProgramInfoArea::slot_changePageClicked(bool)
{
    emit signal_clicked();
}

// Swipes the recognizer reports for another target are not passed on.
void CtxProgramInfoArea::slot_swipeEvent(SwipeGesture* gesture, QObject* target)
{
    if (target == this)
        emit signal_triggerSwipe(gesture);
}
