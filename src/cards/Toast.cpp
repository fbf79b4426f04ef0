/*
 * Paints a rounded pop-up holding two text browsers, stacked in a grid. setText() returns the
 * toast to its theme size and corner and fills the browsers; the body's change signal then runs
 * slot_fitHeightToDocument(), which stretches the toast around the text. show() and hide() play
 * one opacity animation forward or backward, and slot_animFinished() settles the visibility and
 * reports it; without animation both do this at once. Clicks on the browsers and mouse events on
 * the toast meet in slot_clicked().
 */
#include "Toast.h"

#include "FFTextBrowser.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"

#include <QFontMetrics>
#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

} // namespace

Toast::Toast(QGraphicsObject* parent)
    : View(QStringLiteral("Toast"), parent)
    , _header(new FFTextBrowser(nullptr))
    , _body(new FFTextBrowser(nullptr))
    , _headerProxy(new QGraphicsProxyWidget(this))
    , _bodyProxy(new QGraphicsProxyWidget(this))
    , _layout(new QGraphicsGridLayout())
    , _animation(new QPropertyAnimation(this, "opacity"))
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("toast.properties"));
    _margin = theme->getInt("margin", 24);
    _bottomMargin = theme->getInt("bottom-margin", 12);
    _rightMargin = theme->getInt("right-margin", 24);
    _width = theme->getInt("width", 219);
    _height = theme->getInt("height", 100);
    _cornerSize = theme->getInt("corner-roundness", 12);
    _headingFont = ScreenGeometryUtils::getFont(stringOf(theme, "heading-font", "Arial, 18, 1, 0;"), true);
    _headingColor = ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "heading-color", "E6E6E6"), Qt::black);
    _textFont = ScreenGeometryUtils::getFont(stringOf(theme, "text-font", "Arial, 15, 0, 0;"), true);
    _textColor = ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "text-color", "E6E6E6"), Qt::black);
    _backgroundColor = ScreenGeometryUtils::createColorFromRGBAHex(stringOf(theme, "background-color", "333333CF"));

    _header->setObjectName(QStringLiteral("Toast-Header"));
    connect(_animation, &QPropertyAnimation::finished, this, &Toast::slot_animFinished);
    connect(_header, &FFTextBrowser::signal_clicked, this, &Toast::slot_clicked);
    connect(_body, &FFTextBrowser::signal_clicked, this, &Toast::slot_clicked);
    // Connected before the setText() at the end of this constructor, so that the first text is
    // already fitted.
    connect(_body, &QTextEdit::textChanged, this, &Toast::slot_fitHeightToDocument);
    _headerProxy->setWidget(_header);
    _bodyProxy->setWidget(_body);
    // The toast paints the background; the browsers only their text.
    for (FFTextBrowser* browser : {_header, _body}) {
        browser->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        browser->viewport()->setAutoFillBackground(false);
        browser->setAttribute(Qt::WA_TranslucentBackground);
    }

    const int line = QFontMetrics(_headingFont).lineSpacing();
    _header->setFont(_headingFont);
    QPalette headerPalette = _header->palette();
    headerPalette.setColor(QPalette::Text, _headingColor);
    headerPalette.setColor(QPalette::Base, Qt::transparent);
    _header->setPalette(headerPalette);
    // Leaves room for two heading lines at most: with a line spacing of 22 and a margin of 24 the
    // limit is 68, and the starting height below is 46.
    _header->setMaximumHeight(2 * line + _margin);
    _header->resize(_width - 2 * _margin, line + _margin);
    _header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _header->setFrameShape(QFrame::NoFrame);
    _body->resize(_width - 2 * _margin, line);
    _body->setMinimumHeight(line);
    _body->setFont(_textFont);
    QPalette bodyPalette = _body->palette();
    bodyPalette.setColor(QPalette::Text, _textColor);
    bodyPalette.setColor(QPalette::Base, Qt::transparent);
    // The body is disabled below, and Qt draws disabled text from this colour group, so it has to
    // hold the text colour too.
    bodyPalette.setColor(QPalette::Disabled, QPalette::Text, _textColor);
    _body->setPalette(bodyPalette);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->setFrameShape(QFrame::NoFrame);
    // Clicks on the body reach the toast.
    _body->setEnabled(false);
    _body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    _layout->addItem(_headerProxy, 0, 0, Qt::AlignCenter);
    _layout->addItem(_bodyProxy, 1, 0, Qt::AlignCenter);
    setLayout(_layout);

    setText(QStringLiteral("Heading"), QStringLiteral("text"));
    setVisible(false);
}

Toast::~Toast()
{
    _animation->stop();
    delete _animation;
    // A proxy and its embedded widget destroy each other, so they are separated first. The
    // browsers are then deleted here, and the proxies go as children of the toast.
    _headerProxy->setWidget(nullptr);
    _bodyProxy->setWidget(nullptr);
    delete _header;
    delete _body;
}

void Toast::enableAnimations(bool on)
{
    _animated = on;
    // Corners are rounded only while animation is on; otherwise the radius is 0.
    _cornerRadius = on ? _cornerSize : 0;
}

void Toast::setDefaultSizeAndPosition()
{
    resize(_width, _height);
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    // Measured from the bottom-right corner: with the default sizes on a screen of 1280 by 720, x
    // = 1280 - (24 + 219) = 1037 and y = 720 - (12 + 100) = 608.
    setPos(screen.width() - (_rightMargin + _width), screen.height() - (_bottomMargin + _height));
    updateGeometry();
    _layout->activate();
}

void Toast::setText(QString heading, QString text)
{
    // The reset comes first, because the fit triggered by the body text changes only the height
    // and y and relies on x and the width being right.
    setDefaultSizeAndPosition();
    _body->clear();
    _heading = heading;
    _text = text;
    // Filled before the body, since the fit adds the header's height to the total.
    _header->setHtml(heading);
    _body->clear();
    _body->setHtml(text);
    _layout->activate();
}

void Toast::slot_fitHeightToDocument()
{
    QTextDocument* document = _body->document();
    // The document has to wrap at the visible width before its height means anything.
    document->setTextWidth(_body->viewport()->width());
    const int height = static_cast<int>(std::lround(document->size().height()));
    // The raised minimum keeps the layout from pressing the body below the height of its text.
    _body->setMinimumHeight(height);
    _body->resize(_width, height);
    // Three margins go with the two texts. A body of 60, a header of 46 and a margin of 24 give
    // 178; on a screen 720 high with a bottom margin of 12, y becomes 530. The lower edge stays
    // put and the toast grows upward.
    const int total = height + _header->height() + 3 * _margin;
    resize(size().width(), total);
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    setPos(x(), screen.height() - (total + _bottomMargin));
}

void Toast::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(_backgroundColor);
    painter->drawRoundedRect(QRectF(QPointF(0, 0), size()), _cornerRadius, _cornerRadius, Qt::AbsoluteSize);
}

void Toast::show()
{
    setVisible(true);
    if (!_animated) {
        setOpacity(1);
        emit signal_visibilityChanged();
        return;
    }
    // Set in the same call that makes the toast visible, so no opaque frame appears before the
    // fade.
    setOpacity(0);
    // start() has no effect on a running animation, so one still in progress is stopped first and
    // the fade begins anew.
    _animation->stop();
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDirection(QAbstractAnimation::Forward);
    _animation->setEasingCurve(_easingCurve);
    _animation->start();
}

void Toast::hide()
{
    if (!_animated) {
        setVisible(false);
        emit signal_hideFinished();
        emit signal_visibilityChanged();
        return;
    }
    setOpacity(1);
    _animation->stop();
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    // The same 0 to 1 range played backward, which fades from 1 to 0. A hide() in the middle of a
    // fade-in jumps to full opacity and fades out from there. The direction also tells
    // slot_animFinished() which fade has ended.
    _animation->setDirection(QAbstractAnimation::Backward);
    _animation->start();
}

void Toast::slot_animFinished()
{
    if (_animation->direction() == QAbstractAnimation::Backward) {
        // Made invisible before the opacity returns to 1, so the toast does not flash up again.
        setVisible(false);
        setOpacity(1);
        emit signal_hideFinished();
    } else {
        setOpacity(1);
        setVisible(true);
    }
    emit signal_visibilityChanged();
}

void Toast::slot_clicked()
{
    // The click first, so that the owner drops its queue before a hide that
    // ends at once could bring up the next entry.
    emit signal_clicked();
    hide();
}

void Toast::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepted, so that the release and moves come here.
    event->accept();
}

void Toast::mouseMoveEvent(QGraphicsSceneMouseEvent*)
{
    // A move after the press dismisses the toast just as a release does.
    slot_clicked();
}

void Toast::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    slot_clicked();
}
