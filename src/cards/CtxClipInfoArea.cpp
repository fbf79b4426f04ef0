/*
 * Shows a clip, recording or scheduling as four lines of text and turns clicks and swipes into the
 * signals of its base class. The constructor makes the lines with the theme's fonts, and
 * initializeLayout() stacks them in two nested grids. From then on setMediaContent() and reset()
 * fill the lines, with showDuration() and showViewCount() writing the two that are built from a
 * translated pattern.
 */
#include "CtxClipInfoArea.h"

#include "CardLayout.h"
#include "CardTheme.h"
#include "ClipObject.h"
#include "MediaObject.h"
#include "SwipeGestureRecognizer.h"
#include "TimeTexts.h"
#include "UITextArea.h"

#include <QGraphicsGridLayout>

namespace {

const QString kNoDuration = QStringLiteral("00:00:00");

} // namespace

CtxClipInfoArea::CtxClipInfoArea(QGraphicsWidget* parent)
    : CtxCardMediaWidget(parent)
    , _duration(kNoDuration)
    , _nameMetrics(QFont())
{
    Properties* theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _programInfoHeight = cardHeight(theme, "program-info-area-height", 70);
    _progressInfoHeight = cardHeight(theme, "progress-info-area-height", 26);
    _componentMargin = cardHeight(theme, "component-margin-size", 4);
    _margin = cardHeight(theme, "margin-size", 4);
    _nameFont = cardFont(theme, "program-name-text-font", "Arial, 18, 1, 0;");
    _nameColor = cardColor(theme, "program-name-text-font-color", "E6E6E6");
    // QFontMetricsF has no default constructor, so the member starts with a plain font; the title
    // is measured and cut with the theme font set here.
    _nameMetrics = QFontMetricsF(_nameFont);
    _timeFont = cardFont(theme, "program-time-text-font", "Arial, 15, 0, 0;");
    _timeColor = cardColor(theme, "program-time-text-font-color", "E6E6E6");
    setFocusPolicy(Qt::NoFocus);
    setClickable(true);

    const qreal timeLineHeight = QFontMetricsF(_timeFont).height();
    _title = new UITextArea(this);
    _title->setFont(_nameFont, _nameColor);
    _title->setPreferredHeight(_nameMetrics.height());
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _uploader = new UITextArea(this);
    _viewCountLine = new UITextArea(this);
    _durationLine = new UITextArea(this);
    for (UITextArea* line : {_uploader, _viewCountLine, _durationLine}) {
        line->setFont(_timeFont, _timeColor);
        line->setPreferredHeight(timeLineHeight);
    }
    _durationLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _durationLine->setContentsMargins(0, 0, 0, 0);
    _viewCountLine->setText(tr("clip.info.viewcount%n", "", 0));

    _swipeRecognizer = new SwipeGestureRecognizer(this);
    installEventFilter(_swipeRecognizer);
    connect(_swipeRecognizer, &SwipeGestureRecognizer::signal_swipeTriggered, this,
            &CtxClipInfoArea::slot_swipeEvent);
}

void CtxClipInfoArea::initializeLayout()
{
    // The grids are made once, so a repeated call works on the same pair.
    if (!_innerLayout) {
        _innerLayout = new QGraphicsGridLayout();
        _outerLayout = new QGraphicsGridLayout();
    }
    const Qt::Alignment cell = Qt::AlignTop | Qt::AlignHCenter;
    UITextArea* const lines[] = {_title, _uploader, _viewCountLine, _durationLine};
    for (int row = 0; row < 4; ++row)
        placeOnce(_innerLayout, lines[row], row, 0, cell);
    _innerLayout->setPreferredHeight(_componentMargin + _programInfoHeight);
    _innerLayout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    placeOnce(_outerLayout, _innerLayout, 1, 0, cell);
    _outerLayout->setContentsMargins(_margin, 0, 0, 0);
    setContentsMargins(_margin, 0, 0, 0);
    // With 26, 70 and 4 this gives 104, while the inner grid asks for 4 + 70 = 74.
    const int height = _progressInfoHeight + _programInfoHeight + 2 * _componentMargin;
    _outerLayout->setPreferredHeight(height);
    setPreferredHeight(height);
    if (layout() != _outerLayout)
        setLayout(_outerLayout);
    // Activating the grid places the lines now instead of at a later pass of the event loop.
    _outerLayout->invalidate();
    _outerLayout->activate();
    updateGeometry();
}

void CtxClipInfoArea::setMediaContent(MediaList*, MediaObject* object)
{
    // The texts are cleared first: a null object leaves title and uploader empty and the duration
    // at 00:00:00, and an object that is no ClipObject gets its title only.
    _title->setText(QString());
    _uploader->setText(QString());
    showDuration(kNoDuration);
    if (object) {
        const bool scheduling = object->getType() == MediaObject::OBJECT_TYPE_SCHEDULING;
        // Set for each object, so that the line comes back when a clip follows a recording.
        _viewCountLine->setVisible(!object->isRecording() && !scheduling);
        qreal left = 0, top = 0, right = 0, bottom = 0;
        getContentsMargins(&left, &top, &right, &bottom);
        // Before the card lays the area out, the width it is meant to have.
        const qreal width = size().width() > 0 ? size().width() : preferredWidth();
        // The left margin is taken off three times, once through the widget's own contents
        // margins: a width of 300 and a margin of 4 leave 300 - 8 - 4 = 288.
        const qreal titleWidth = width - 2 * _margin - left - right;
        _title->setText(_nameMetrics.elidedText(object->getTitle(), Qt::ElideRight, titleWidth));
        if (auto* clip = dynamic_cast<ClipObject*>(object)) {
            _viewCount = clip->getViewCount();
            _uploader->setText(object->isRecording() || scheduling ? recordedWhen(object) : clip->getUploader());
            // A clip without a positive duration gets an empty value here, not the 00:00:00 of the
            // empty state.
            const int seconds = clip->getDuration();
            showDuration(seconds > 0 ? TimeTexts::duration(seconds) : QString());
        }
    }
    showViewCount();
    update();
}

// An invalid start gives an empty text. The end is added only if it lies after the start, and then
// as a time alone, so a recording that runs past midnight does not show its second day.
QString CtxClipInfoArea::recordedWhen(MediaObject* object)
{
    const QDateTime start = object->getStartDateTime();
    if (!start.isValid())
        return QString();
    QString when = TimeTexts::format(start, QStringLiteral("LONGDAY")) + QStringLiteral(", ") + TimeTexts::clock(start);
    const QDateTime end = object->getEndDateTime();
    if (end.isValid() && end > start)
        when += QStringLiteral(" - ") + TimeTexts::clock(end);
    return when;
}

void CtxClipInfoArea::reset()
{
    _viewCount = 0;
    _title->setText(QString());
    _uploader->setText(QString());
    showViewCount();
    showDuration(kNoDuration);
}

void CtxClipInfoArea::showDuration(const QString& duration)
{
    _duration = duration;
    _durationLine->setText(tr("clip.info.duration%1").arg(_duration));
}

void CtxClipInfoArea::showViewCount()
{
    // tr() puts the count in place of %n and picks the plural form that the language has for it.
    _viewCountLine->setText(tr("clip.info.viewcount%n", "", _viewCount));
}

void CtxClipInfoArea::slot_changePageClicked(bool)
{
    emit signal_clicked();
}

void CtxClipInfoArea::slot_swipeEvent(SwipeGesture* gesture, QObject* target)
{
    // The signal names the object that was swiped; a swipe on another one is not passed on.
    if (target == this)
        emit signal_triggerSwipe(gesture);
}
