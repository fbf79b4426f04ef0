/*
 * Shows one row with a logo, a name and a turn button, and works out the name and logo from the
 * recorded channel or else from the list. The child items are made in the constructor, but
 * initializeLayout() must have run before setMediaContent() has any effect. A click on the button
 * leaves as signal_clicked, which a media card takes as a flip request when this area sits in its
 * top or info slot.
 */
#include "CtxNameAreaWidget.h"

#include "CardLayout.h"
#include "CardTheme.h"
#include "MediaList.h"
#include "PlaylistObject.h"
#include "RecordingClip.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "UITextArea.h"

#include <QFontMetrics>
#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QLabel>

CtxNameAreaWidget::CtxNameAreaWidget(QGraphicsWidget* parent)
    : CtxCardMediaWidget(parent)
{
    Properties* theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _iconSize = cardHeight(theme, "card-flip-icon-size", 32);
    _margin = cardHeight(theme, "margin-size", 4);
    setFocusPolicy(Qt::NoFocus);
    setClickable(true);

    _channelIcon = new QLabel();
    _channelIcon->setObjectName(QStringLiteral("CtxNameAreaWidget-ChannelIcon"));
    _channelIcon->setFocusPolicy(Qt::NoFocus);
    _channelIcon->resize(_iconSize, _iconSize);
    // A QLabel cannot sit in a graphics layout by itself. The proxy carries it, takes ownership of
    // it and is the item that gets placed.
    _iconProxy = new QGraphicsProxyWidget(this);
    _iconProxy->setAttribute(Qt::WA_OpaquePaintEvent);
    _iconProxy->setWidget(_channelIcon);
    _iconProxy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _iconProxy->setPreferredSize(_iconSize, _iconSize);
    _iconProxy->resize(_iconSize, _iconSize);
    _iconProxy->setContentsMargins(0, 0, 0, 0);
    _iconProxy->setFocusPolicy(Qt::NoFocus);

    const QFont nameFont = cardFont(theme, "channel-name-text-font", "Arial, 15, 1, 0;");
    _name = new UITextArea(this);
    _name->setFont(nameFont, cardColor(theme, "channel-name-text-font-color", "E6E6E6"));
    // Limits the name to about one line: a font 20 pixels high allows 25.
    _name->setMaximumHeight(QFontMetrics(nameFont).height() + 5);

    const QSize buttonSize(int(ScreenGeometryUtils::getWidthFor(32)), int(ScreenGeometryUtils::getHeightFor(32)));
    _flipButton = new TextIconButton(QStringLiteral("icon_rotate"), ESG_SVG_FILENAME, buttonSize, buttonSize, this);
    _flipButton->setButtonStyle(Qt::ToolButtonIconOnly);
    _flipButton->setFocusPolicy(Qt::NoFocus);
    _flipButton->setVisible(true);
    _flipButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _flipButton->resize(_iconSize, _iconSize);
    _flipButton->setPreferredSize(_iconSize, _iconSize);
    _flipButton->setContentsMargins(0, 0, 0, 0);
    // Keeps the button at 32 by 32 or more where the theme's icon size is smaller.
    _flipButton->setMinimumSize(32, 32);
    connect(_flipButton, &ButtonBase::clicked, this, &CtxNameAreaWidget::slot_changePageClicked);
}

CtxNameAreaWidget::~CtxNameAreaWidget() = default;

void CtxNameAreaWidget::initializeLayout()
{
    // Made once and reused, so the method can be called again.
    if (!_layout)
        _layout = new QGraphicsGridLayout();
    _layout->setContentsMargins(_margin, 0, 0, 0);
    placeOnce(_layout, _iconProxy, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    placeOnce(_layout, _name, 0, 1, Qt::AlignCenter);
    placeOnce(_layout, _flipButton, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Adds to the grid's own left margin: with a margin of 4 the logo starts 8 from the left and 4
    // from the top.
    setContentsMargins(_margin, _margin, 0, 0);
    if (layout() != _layout)
        setLayout(_layout);
    _layout->invalidate();
    _layout->activate();
    _laidOut = true;
}

void CtxNameAreaWidget::setMediaContent(MediaList* list, MediaObject* object)
{
    // Content that comes too early is dropped, not stored, so it has to be sent again after the
    // layout is done.
    if (!_laidOut)
        return;
    // Set first, so that each path below that finds no name leaves this text standing.
    _name->setText(tr("channel.info.name.notavailable"));
    // A recording or a scheduling is headed by the channel it records, not
    // by the group of the list it is shown in.
    if (auto* recorded = object ? dynamic_cast<RecordingClip*>(object->getAvContent()) : nullptr) {
        const QString channel = QString::fromStdString(recorded->getTargetServiceName());
        // Without a channel name the recording is treated like any other object and headed by its
        // list.
        if (!channel.isEmpty()) {
            _name->setText(channel);
            AvContent* service = recorded->getTargetService();
            // The channel's own logo is tried before the default one. A recording with no service
            // keeps its channel name but gets an empty logo.
            QPixmap logo = service ? SvgTool::getInstance()->getChannelIcon(service, _iconSize, _iconSize) : QPixmap();
            if (logo.isNull() && service)
                logo = SvgTool::getInstance()->getDefaultChannelIcon(service, _iconSize, _iconSize);
            showLogo(logo);
            return;
        }
    }
    if (!list) {
        showLogo(QPixmap());
        return;
    }
    auto* playlist = qobject_cast<PlaylistObject*>(list);
    if (playlist
        && (playlist->role == PlaylistObject::ROLE_SORTED_ASCENDING
            || playlist->role == PlaylistObject::ROLE_SORTED_DESCENDING)) {
        // A sorted view of clips may have no name of its own.
        const QString title = list->getTitle();
        // An empty title leaves the text set above in place, whereas the other lists show their
        // title even if it is empty.
        if (!title.isEmpty())
            _name->setText(title);
    } else {
        _name->setText(list->getTitle());
    }
    QPixmap logo = list->getLogo(list, _iconSize, _iconSize);
    if (logo.isNull())
        logo = list->getDefaultLogo(list, _iconSize, _iconSize);
    showLogo(logo);
}

void CtxNameAreaWidget::reset()
{
    _name->setText(tr("channel.info.name.notavailable"));
    showLogo(QPixmap());
}

void CtxNameAreaWidget::showLogo(const QPixmap& logo)
{
    // A null pixmap clears the label, so no logo from earlier content stays behind.
    _logo = logo;
    _channelIcon->setPixmap(logo);
}

void CtxNameAreaWidget::slot_changePageClicked(bool)
{
    emit signal_clicked();
}
