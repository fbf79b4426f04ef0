/*
 * Builds and fills a card face that tells the user something and may ask for an answer. The
 * constructor runs createLayout(), which makes the widgets, then initializeLayout(), which applies
 * the theme and stacks them in eight rows. setContent() stores its arguments, writes the texts,
 * measures the message and shows or hides icon, subheader and buttons. neededHeight() then adds up
 * the rows, so that the owner can resize the face and lay it out again. Answers leave as signals;
 * the face does not hide itself.
 */
#include "CtxNotificationCard.h"

#include "ButtonBase.h"
#include "CardLayout.h"
#include "CardTheme.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "UITextArea.h"
#include "ViewBarButtonFactory.h"

#include <QFontMetrics>
#include <QGraphicsGridLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QPalette>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

const Qt::Alignment kLeftCentred = Qt::AlignLeft | Qt::AlignVCenter;

// A Fixed vertical policy makes the preferred height the one the layout gives the row, while the
// width may still grow.
void fixHeight(QGraphicsWidget* widget, int height)
{
    widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    widget->setPreferredHeight(height);
}

// The header row and the message area prefer the card's width less one
// margin, more than the room between the layout's margins of two each side:
// they may shrink to that room instead of running over the right margin.
void fitWidth(QGraphicsWidget* widget, qreal preferredWidth)
{
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    widget->setPreferredWidth(preferredWidth);
}

} // namespace

// The parent's size is taken first because initializeLayout() derives the row width and the body's
// size from size(). createLayout() has to come before it, as it supplies the widgets and the
// theme.
CtxNotificationCard::CtxNotificationCard(QGraphicsWidget* parent)
    : CtxAbstractCard(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (parent)
        resize(parent->size());
    _margin = 4;
    setFocusPolicy(Qt::NoFocus);
    createLayout();
    initializeLayout();
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
}

// Inside the header row the holder has a parent; deleting it here detaches it first, so it is not
// deleted again with the children.
CtxNotificationCard::~CtxNotificationCard()
{
    // The icon holder has no parent while it is out of the header row; the
    // other widgets, the layouts and the buttons go with the face, the
    // browser with its proxy.
    delete _iconHolder;
}

// Has to run once, before initializeLayout(): it makes new widgets without looking for earlier
// ones. The layouts have no owner until initializeLayout() hands them to their widgets.
void CtxNotificationCard::createLayout()
{
    _theme = cardTheme(CTX_NOTIFICATION_CARD_PROPERTIES);
    _margin = cardHeight(_theme, "margin-size", 4);

    _body = new QGraphicsWidget(this);
    for (QGraphicsWidget** spacer : {&_topSpacer, &_subSpacer, &_stretchSpacer, &_bottomSpacer}) {
        *spacer = new QGraphicsWidget(this);
        (*spacer)->setFocusPolicy(Qt::NoFocus);
    }
    _buttonRow = new QGraphicsWidget(this);
    _buttonRow->setFocusPolicy(Qt::NoFocus);
    _buttonLayout = new QGraphicsGridLayout();
    _headerRow = new QGraphicsWidget(this);
    _headerRow->setFocusPolicy(Qt::NoFocus);
    _headerLayout = new QGraphicsGridLayout();
    _body->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _mainLayout = new QGraphicsGridLayout();

    // A pixmap item cannot go into a layout, so a plain widget of its size carries it into the
    // header grid.
    _iconHolder = new QGraphicsWidget();
    _icon = new QGraphicsPixmapItem(_iconHolder);
    const QPixmap alert = SvgTool::getInstance()->loadIconFromSvg(themeDirectory() + ESG_SVG_FILENAME,
                                                                  QStringLiteral("icon_alert"));
    _icon->setPixmap(alert);
    // An icon that could not be loaded leaves a holder of 1 by 1.
    const QSizeF iconSize = alert.isNull() ? QSizeF(1, 1) : QSizeF(alert.size());
    _iconHolder->resize(iconSize);
    _iconHolder->setMinimumSize(iconSize);
    _iconHolder->setMaximumSize(iconSize);
    _iconHolder->setFocusPolicy(Qt::NoFocus);
    _iconHolder->setVisible(false);

    _header = new UITextArea(this);
    _subheader = new UITextArea(this);
    // Made without a parent, as a proxy needs a top-level widget to embed.
    _messageBrowser = new QTextBrowser();
    _messageBrowser->setReadOnly(true);
    _messageBrowser->setTextInteractionFlags(Qt::NoTextInteraction);
    _messageBrowser->setText(QString());
    _messageBrowser->setObjectName(QStringLiteral("CtxNotificationCard-MessageTextArea"));
    _messageProxy = new QGraphicsProxyWidget(this);
    _messageBrowser->setFocusPolicy(Qt::NoFocus);

    _okButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _cancelButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    connect(_okButton, &ButtonBase::clicked, this, &CtxNotificationCard::slot_okButtonClicked);
    connect(_cancelButton, &ButtonBase::clicked, this, &CtxNotificationCard::slot_cancelButtonClicked);
}

void CtxNotificationCard::initializeLayout()
{
    const qreal width = size().width();
    // At a width of 400 and a margin of 4 the rows prefer 392, and the main layout's side margins
    // of 8 leave them 384.
    const qreal rowWidth = width - 2 * _margin;

    const QFont buttonFont = cardFont(_theme, "button-text-font", "Arial,13,0,0");
    for (ButtonBase* button : {_okButton, _cancelButton}) {
        button->setFont(buttonFont);
        button->setObjectName(QStringLiteral("CtxNotificationCard-Button"));
    }

    _mainLayout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _mainLayout->setSpacing(0);

    fixHeight(_topSpacer, cardHeight(_theme, "top-spacer-size", 2));
    fixHeight(_subSpacer, cardHeight(_theme, "sub-spacer-size", 32));
    fixHeight(_bottomSpacer, cardHeight(_theme, "bottom-spacer-size", 2));
    // The one row without a fixed height policy: it takes the height left over and so keeps the
    // buttons at the bottom of a tall card.
    _stretchSpacer->setMinimumHeight(0);

    _headerFont = cardFont(_theme, "header-font", "Arial, 24, 0, 0;");
    _headerColor = cardColor(_theme, "header-font-color", "E6E6E6");
    _header->setFont(_headerFont, _headerColor);

    _subheaderFont = cardFont(_theme, "subheader-font", "Arial, 18, 0, 0;");
    _subheaderColor = cardColor(_theme, "subheader-font-color", "E6E6E6");
    _subheader->setFont(_subheaderFont, _subheaderColor);
    const int subheaderHeight = QFontMetrics(_subheaderFont).height() + 1;
    fixHeight(_subheader, subheaderHeight);
    _subheader->setMinimumHeight(subheaderHeight);

    _messageAreaHeight = cardHeight(_theme, "message-area-size", 216);
    // Before the first setContent() the message height is -1 and the theme's full area applies.
    // Later runs keep the measured height, and 0 is a valid one: an empty message takes no room.
    fixHeight(_messageProxy, _messageHeight >= 0 ? _messageHeight : _messageAreaHeight);
    // After fixHeight(), since both set the size policy and the last call decides its horizontal
    // part.
    fitWidth(_messageProxy, rowWidth);
    _messageProxy->setContentsMargins(0, 0, 0, 0);

    _messageFont = cardFont(_theme, "message-font", "Arial, 15, 0, 0;");
    _messageColor = cardColor(_theme, "message-font-color", "E6E6E6");
    _messageBrowser->setFont(_messageFont);
    QPalette palette = _messageBrowser->palette();
    palette.setColor(QPalette::Text, _messageColor);
    // The message lies on the card's own background.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    _messageBrowser->setPalette(palette);
    _messageBrowser->setFrameShape(QFrame::NoFrame);
    _messageBrowser->viewport()->setAutoFillBackground(false);
    _messageBrowser->setContentsMargins(0, 0, 0, 0);
    _messageBrowser->document()->setDocumentMargin(0);
    _messageBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _messageBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (_messageProxy->widget() != _messageBrowser)
        _messageProxy->setWidget(_messageBrowser);

    _header->setAlignment(kLeftCentred);
    _headerLayout->setSpacing(2);
    _headerLayout->setContentsMargins(0, 0, 0, 0);
    _headerLayout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Column 0 stays free for the icon holder that setContent() adds.
    placeOnce(_headerLayout, _header, 0, 1, kLeftCentred);
    if (_headerRow->layout() != _headerLayout)
        _headerRow->setLayout(_headerLayout);
    _headerRow->setPreferredHeight(cardHeight(_theme, "header-height", 40));
    fitWidth(_headerRow, rowWidth);

    _buttonLayout->setVerticalSpacing(0);
    _buttonLayout->setHorizontalSpacing(10);
    _buttonLayout->setContentsMargins(0, 0, 0, 0);
    _buttonLayout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    placeOnce(_buttonLayout, _okButton, 0, 0, Qt::AlignCenter);
    placeOnce(_buttonLayout, _cancelButton, 0, 1, Qt::AlignCenter);
    if (_buttonRow->layout() != _buttonLayout)
        _buttonRow->setLayout(_buttonLayout);
    fixHeight(_buttonRow, cardHeight(_theme, "button-height", 50));

    _mainLayout->setContentsMargins(2 * _margin, _margin, 2 * _margin, _margin);
    const Qt::Alignment cell = Qt::AlignHCenter | Qt::AlignTop;
    // A new row also needs the loop's bound of 8 raised and, if it has a height of its own, a
    // place in neededHeight().
    QGraphicsLayoutItem* const rows[] = {_topSpacer, _headerRow,     _subSpacer, _subheader,
                                         _messageProxy, _stretchSpacer, _buttonRow, _bottomSpacer};
    for (int row = 0; row < 8; ++row)
        placeOnce(_mainLayout, rows[row], row, 0, cell);
    // A layout built again keeps the buttons the content asks for.
    _buttonRow->setVisible(_showOk || _showCancel);

    _mainLayout->setGeometry(QRectF(QPointF(0, 0), size()));
    if (_body->layout() != _mainLayout)
        _body->setLayout(_mainLayout);
    // The body is sized here and by no outer layout, so whoever resizes the card must run this
    // method again.
    _body->resize(size());
    _mainLayout->invalidate();
    _mainLayout->activate();
}

// The arguments are stored so that updateContents() can replay them. The message is measured with
// the margin, the font and the area height read earlier from the theme.
void CtxNotificationCard::setContent(QString header, QString subheader, QString text, bool showCancel, bool showOk,
                                     bool showIcon, QString cancelText, QString okText)
{
    _headerText = header;
    _subheaderText = subheader;
    _text = text;
    _showCancel = showCancel;
    _showOk = showOk;
    _showIcon = showIcon;
    _cancelText = cancelText;
    _okText = okText;

    _header->setText(header);
    _subheader->setText(subheader);
    _subheader->setVisible(!subheader.isEmpty());
    _messageBrowser->setText(text);
    // The message area is as tall as its text, within the theme's height.
    QTextDocument* document = _messageBrowser->document();
    // Wrapped at the width between the main layout's margins: 384 for a card of 400 with a margin
    // of 4. A document without text still measures one line, hence the separate 0 below.
    document->setTextWidth(size().width() - 4 * _margin);
    const int textHeight = text.isEmpty() ? 0 : int(std::ceil(document->size().height()));
    // With an area of 216, a text 100.3 high gets 101 and one 300 high gets 216.
    _messageHeight = std::min(_messageAreaHeight, textHeight);
    fixHeight(_messageProxy, _messageHeight);

    if (showIcon) {
        // The holder may still sit in the row from the content before; then showing it is enough.
        if (!layoutHolds(_headerLayout, _iconHolder))
            _headerLayout->addItem(_iconHolder, 0, 0, kLeftCentred);
        _iconHolder->setVisible(true);
    } else {
        _iconHolder->setVisible(false);
        removeFromLayout(_headerLayout, _iconHolder);
    }

    _buttonRow->setVisible(showOk || showCancel);
    if (showOk) {
        // The default text is looked up here and not stored, so updateContents() fetches it in the
        // language of the moment.
        _okButton->setText(okText.isEmpty() ? tr("notificationcard.button.ok") : okText);
        _okButton->setVisible(true);
    } else {
        _okButton->setVisible(false);
    }
    if (showCancel) {
        _cancelButton->setText(cancelText.isEmpty() ? tr("notificationcard.button.cancel") : cancelText);
        _cancelButton->setVisible(true);
    } else {
        _cancelButton->setVisible(false);
    }

    _headerLayout->invalidate();
    _headerLayout->activate();
    _mainLayout->invalidate();
    _mainLayout->activate();
    update();
}

// Needs setContent() first, which settles the rows shown and the message height. With a margin of
// 4, rows of 2, 40, 32, 28, 50 and 2 and a message of 100 the result is 262. Without the
// subheader's 28 it is 234, as the spacer above it still counts. The stretch row is left out: it
// asks for no height.
int CtxNotificationCard::neededHeight() const
{
    // The rows shown, each at its own height; the layout would count hidden
    // rows too.
    qreal height = 2 * _margin;
    const QGraphicsWidget* rows[] = {_topSpacer, _headerRow, _subSpacer, _subheader, _buttonRow, _bottomSpacer};
    for (const QGraphicsWidget* row : rows) {
        // Asks about visibility within the card: the control measures the face while it may still
        // be hidden, and isVisible() would then skip every row.
        if (row->isVisibleTo(this))
            height += row->effectiveSizeHint(Qt::PreferredSize).height();
    }
    height += _messageProxy->effectiveSizeHint(Qt::PreferredSize).height();
    return int(std::ceil(height));
}

// Before any setContent() this replays empty texts, no icon and no buttons.
void CtxNotificationCard::updateContents()
{
    setContent(_headerText, _subheaderText, _text, _showCancel, _showOk, _showIcon, _cancelText, _okText);
    initializeLayout();
}

void CtxNotificationCard::slot_okButtonClicked()
{
    emit signal_notificationResponse(true);
}

void CtxNotificationCard::slot_cancelButtonClicked()
{
    emit signal_notificationResponse(false);
}

// While a button is shown, a click beside it emits nothing.
void CtxNotificationCard::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (!_showOk && !_showCancel)
        emit signal_clicked();
}
