/*
 * Paints and steers a header in which a section's logical index is also the index of its service.
 * The focus is kept in two places, the column number here and the focused flag on the service, and
 * painting looks only at the flag. To change the column from outside, clear the flag with
 * setFocusToCurrent(false), call moveFocusToColumn(), then set the flag again; moveFocusBy() does
 * all of this for the arrow keys. ENTER and the mouse both end in sectionClicked().
 */
#include "ESGServiceHeaderSection.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "Action.h"
#include "FFService.h"
#include "FFServices.h"
#include "GuideTheme.h"

ESGServiceHeaderSection::ESGServiceHeaderSection(FFServices* services, Properties* properties)
    : QHeaderView(Qt::Horizontal, nullptr)
    , _properties(properties)
    , _services(services)
{
    initLayout();
}

void ESGServiceHeaderSection::setServices(FFServices* services)
{
    // The list is only pointed to, not owned. The focused column is carried over unchanged and is
    // fitted to the new list by the next moveFocusBy().
    _services = services;
    if (services)
        initLayout();
}

void ESGServiceHeaderSection::initLayout()
{
    const Properties* p = _properties;
    _channelNameFont = guideFont(p, "channel-name-text-font", "Arial, 20, 0, 0;");
    _channelNameColor = guideColor(p, "channel-name-text-font-color", "E6E6E6");
    _lineColor = guideColor(p, "service-title-area-horizontal-line-color", "FFFFFF");
    _lineWidth = guideHeight(p, "service-title-area-horizontal-line-width", 1);
    _selectedColor = guideColor(p, "selected-color", "FFFFFFFF");
    _watchedColor = guideRgbaColor(p, "watched-color", "2EA6D640");
    _hiliteColor = guideRgbaColor(p, "hilite-color", "FFFFFFFF");
    _recordedColor = guideRgbaColor(p, "recorded-color", "FFFFFFFF");
    _leftMargin = guideWidth(p, "left-margin", 5);
    _topMargin = guideHeight(p, "top-margin", 2);
    _rightMargin = guideWidth(p, "right-margin", 5);
    _bottomMargin = guideHeight(p, "bottom-margin", 2);
    // The logo's width is read through guideHeight() like its height, so equal settings give a
    // square box.
    _iconWidth = guideHeight(p, "channel-icon-width", 42);
    _iconHeight = guideHeight(p, "channel-icon-height", 42);
    _iconAreaWidth = guideHeight(p, "channel-icon-area-width", 55);
    _iconAreaHeight = guideHeight(p, "channel-icon-area-height", 56);
    _spacerWidth = guideWidth(p, "service-title-area-spacer-width", 5);
    _itemFont = guideFont(p, "item-font", "Arial, 12, 0, 0;");
    _unplayableOpacity = 0.17;
    setSectionsClickable(true);
}

void ESGServiceHeaderSection::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    FFService* service = _services ? _services->getService(logicalIndex) : nullptr;
    if (!service)
        return;
    const int L = rect.left(), T = rect.top(), Rt = rect.right(), B = rect.bottom();
    // The 1 makes up for right() and bottom() being the last pixels inside: a section 200 wide
    // with margins of 5 gets a fill of 190. Half the line's width stays free at the bottom.
    const QRectF fill(L + _leftMargin, T + _topMargin, (Rt + 1 - L) - (_leftMargin + _rightMargin),
                      (B + 1 - T) - (_topMargin + _bottomMargin) - _lineWidth / 2);
    painter->save();
    painter->setPen(Qt::NoPen);
    // The watched colour shows only while no service at all is selected. Focus and recorded fills
    // are separate tests and may lie over it.
    FFService* current = _services->getCurrentService();
    // The channel watched is marked, but dimmer than the focused cell: the
    // focus is the one bright highlight of the guide.
    if (current && service->isSelected())
        painter->fillRect(fill, _selectedColor);
    else if (service == current && _services->getSelectedCount() == 0)
        painter->fillRect(fill, _watchedColor);
    if (service->isFocused())
        painter->fillRect(fill, _hiliteColor);
    if (service->isRecorded())
        painter->fillRect(fill, _recordedColor);

    // The fills are done by now, so an unplayable service fades only in its logo and name; the
    // opacity is set back before the bottom line.
    painter->setOpacity(service->isPlayable() ? 1.0 : _unplayableOpacity);
    // A box of 42 in an area of 55 by 56 is set in by 6.5 and 7.
    const QRectF iconBox(fill.x() + (_iconAreaWidth - _iconWidth) / 2, fill.y() + (_iconAreaHeight - _iconHeight) / 2,
                         _iconWidth, _iconHeight);
    paintChannelIcon(painter, iconBox, service);

    const double nameX = int(_spacerWidth) + iconBox.x() + iconBox.width();
    const QRectF nameBox(nameX, iconBox.y(), (fill.x() + fill.width()) - nameX, (B + 1 - _bottomMargin) - iconBox.y());
    const QFontMetricsF metrics(_channelNameFont);
    painter->setFont(_channelNameFont);
    painter->setPen(_channelNameColor);
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(service->getTitle(), Qt::ElideRight, int(nameBox.width())));
    painter->setOpacity(1.0);

    painter->setPen(QPen(QBrush(_lineColor), int(_lineWidth), Qt::SolidLine));
    painter->drawLine(L, B, Rt, B);
    painter->restore();
}

void ESGServiceHeaderSection::alignIcon(QRectF& box, const QRectF& size) const
{
    if (box.width() > size.width()) {
        const double dx = (box.width() - size.width()) / 2;
        // setX() moves the left edge and keeps the right one, so the box also shrinks: 42 wide
        // with a logo of 30 it starts 6 further in and is 36 wide. Only its top left corner is
        // meant for drawing.
        box.setX(box.x() + dx);
    }
    if (box.height() > size.height()) {
        const double dy = (box.height() - size.height()) / 2;
        box.setY(box.y() + dy);
    }
}

void ESGServiceHeaderSection::paintChannelIcon(QPainter* painter, QRectF box, FFService* service) const
{
    if (!service)
        return;
    // The "$" sign hangs on the right edge of the full box, not on that of a smaller logo.
    const double right = box.x() + box.width();
    QPixmap logo = service->getLogo(service, int(box.width()), int(box.height()));
    if (logo.isNull())
        logo = service->getDefaultLogo(service, int(box.width()), int(box.height()));
    if (!logo.isNull()) {
        alignIcon(box, QRectF(0, 0, logo.width(), logo.height()));
        painter->drawPixmap(box.topLeft(), logo);
    }
    if (!service->isProtected())
        return;
    const QFontMetrics metrics(_itemFont);
    const int width = metrics.horizontalAdvance(QStringLiteral("$"));
    const QRect textBox(int(right - width), int(box.y()), width, metrics.lineSpacing());
    const QPoint centre(textBox.left() + textBox.width() / 2, textBox.top() + textBox.height() / 2);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 50));
    // QRect includes both corner points, so -10 to +9 makes a disc 20 pixels across. It is drawn
    // before the sign, which would otherwise be darkened by it.
    painter->drawEllipse(QRect(QPoint(centre.x() - 10, centre.y() - 10), QPoint(centre.x() + 9, centre.y() + 9)));
    painter->setPen(Qt::white);
    painter->setFont(_itemFont);
    painter->drawText(textBox, Qt::AlignLeft, QStringLiteral("$"));
    painter->restore();
}

void ESGServiceHeaderSection::setFocusToCurrent(bool focused)
{
    if (_services) {
        if (MediaObject* service = _services->at(_focusedColumn))
            service->setFocused(focused);
    }
    viewport()->update();
}

void ESGServiceHeaderSection::moveFocusBy(int step)
{
    if (!_services)
        return;
    // The old service's flag has to go before the column changes, or two sections would show the
    // focus.
    if (MediaObject* service = _services->at(_focusedColumn))
        service->setFocused(false);
    // The inner max() keeps the upper bound at 0 for an empty list, since std::clamp needs bounds
    // in order. In the last of three columns a step of 1 gives 3, which is held at 2.
    _focusedColumn = std::clamp(_focusedColumn + step, 0, std::max(0, _services->count() - 1));
    if (MediaObject* service = _services->at(_focusedColumn))
        service->setFocused(true);
    viewport()->update();
}

void ESGServiceHeaderSection::handleAction(Action* action)
{
    if (!action)
        return;
    switch (action->getAction()) {
    case Action::LEFT:
        moveFocusBy(-1);
        break;
    case Action::RIGHT:
        moveFocusBy(1);
        break;
    case Action::ENTER:
        emit sectionClicked(_focusedColumn);
        break;
    // Nothing moves up or down inside the header, yet both keys count as handled.
    case Action::UP:
    case Action::DOWN:
        break;
    default:
        return;
    }
    // Tells the caller that the action is used up; the default branch returns earlier and leaves
    // other actions as they were.
    action->setAction(Action::NO_ACTION);
}

void ESGServiceHeaderSection::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // The base handler is not called, so a click is reported just once. Beyond the last section
    // logicalIndexAt() gives -1, and the signal carries that value.
    emit sectionClicked(logicalIndexAt(orientation() == Qt::Horizontal ? position.x() : position.y()));
}
