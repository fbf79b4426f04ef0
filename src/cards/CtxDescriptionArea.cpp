/*
 * Paints an object's description as wrapped text and turns arrow keys into swipes.
 * setMediaContent() and reset() only store the text; paint() breaks it into lines anew each time,
 * so no layout has to be kept in step with the size. handleAction() works apart from the text and
 * leaves through signal_triggerSwipe().
 */
#include "CtxDescriptionArea.h"

#include "Action.h"
#include "CardTheme.h"
#include "MediaObject.h"
#include "SwipeGesture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

// The untranslated text stands only until setMediaContent() or reset() replaces it.
CtxDescriptionArea::CtxDescriptionArea(QGraphicsWidget* parent)
    : CtxCardMediaWidget(parent)
    , _text(QStringLiteral("No description available"))
{
    Properties* theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _centerHeight = cardHeight(theme, "center-area-height", 120);
    _margin = cardHeight(theme, "margin-size", 4);
    _font = cardFont(theme, "program-description-font", "Arial, 15, 0, 0;");
    _color = cardColor(theme, "program-description-font-color", "E6E6E6");
    setContentsMargins(_margin, 0, 0, 0);
    setPreferredHeight(_centerHeight);
    setFocusPolicy(Qt::NoFocus);
}

void CtxDescriptionArea::setMediaContent(MediaList*, MediaObject* object)
{
    // A null object and an empty description lead to the same translated notice.
    _text = object ? object->getDescription() : QString();
    if (_text.isEmpty())
        _text = tr("description.info.notavailable");
}

void CtxDescriptionArea::reset()
{
    _text = tr("description.info.notavailable");
    update();
}

void CtxDescriptionArea::handleAction(Action* action)
{
    // An action that this area sent itself must not come back as another swipe.
    if (!action || action->getSender() == this)
        return;
    SwipeGesture::direction direction = SwipeGesture::SWIPE_NONE;
    switch (action->getAction()) {
    case Action::UP:
        direction = SwipeGesture::SWIPE_UP;
        break;
    case Action::DOWN:
        direction = SwipeGesture::SWIPE_DOWN;
        break;
    case Action::LEFT:
        direction = SwipeGesture::SWIPE_LEFT;
        break;
    case Action::RIGHT:
        direction = SwipeGesture::SWIPE_RIGHT;
        break;
    default:
        // Other actions keep their value, so they stay open for another handler.
        return;
    }
    // The card and its controller use the gesture only during the emission.
    SwipeGesture gesture;
    // A key press has no course to follow, so the gesture is reported as already finished.
    gesture.setState(Qt::GestureFinished);
    gesture.setSwipeDirection(direction);
    action->setAction(Action::NO_ACTION);
    emit signal_triggerSwipe(&gesture);
}

void CtxDescriptionArea::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (_text.isEmpty())
        return;
    const qreal w = size().width();
    const qreal h = size().height();
    const int m = _margin;
    painter->save();
    painter->setPen(_color);

    // Line breaks of the text join its lines into one paragraph.
    QString text = _text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    QTextLayout layout(text, _font);
    QTextOption option;
    // A word that is longer than a line is broken inside instead of running over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(_font);
    const int lineWidth = int(w - 4 * m);
    // The limit comes from the theme's height, not from the current size: 120 with a margin of 4
    // gives 116.
    const qreal heightLimit = _centerHeight - m;
    const int leading = metrics.leading();
    const int lineHeight = metrics.height();
    qreal y = 0;
    QString cutLine;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        y += leading;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += lineHeight;
        // With a line height of 20, no leading and a limit of 116 the threshold is 95.5. Lines end
        // at 20, 40, 60, 80 and 100, so the fifth ends the loop. Text left after it is shortened
        // to one line; if none is left, no ellipsis appears.
        if (y >= heightLimit - (lineHeight + 0.5) - leading) {
            const QString rest = text.mid(line.textStart() + line.textLength());
            if (!rest.isEmpty())
                cutLine = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
            break;
        }
    }
    layout.endLayout();

    const qreal x = pos().x();
    layout.draw(painter, QPointF(int(m + x), m), {}, QRectF(m + x, m, w - 4 * m, h - 4 * m));
    if (!cutLine.isEmpty()) {
        QTextLayout last(cutLine, _font);
        last.beginLayout();
        QTextLine line = last.createLine();
        line.setLineWidth(lineWidth);
        // The same leading as above the wrapped lines keeps the spacing even.
        line.setPosition(QPointF(0, leading));
        last.endLayout();
        last.draw(painter, QPointF(int(m + x), int(m + layout.boundingRect().height())));
    }
    painter->restore();
}
