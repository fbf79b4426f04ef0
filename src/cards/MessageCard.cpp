/*
 * Hosts one notification face in a graphics scene inside a frameless dialog. The constructor reads
 * the theme and builds the face, then puts the scene and view around it. setContent() measures the
 * header and subheader and, if the card is too narrow, lets updateCard() resize the face, scene
 * and window before the texts go in. The face's answer closes the dialog. All these steps share
 * the size and position members.
 */
#include "MessageCard.h"

#include "CtxNotificationCard.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QVBoxLayout>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

QString styleSheetFor(int radius)
{
    return QStringLiteral("background: transparent; border-style: none; border-radius: ") + QString::number(radius) +
           QStringLiteral(";");
}

// Width of a text set plainly in the font.
double measure(const QString& text, const QFont& font)
{
    // The bounding rectangle includes the text document's margin, so the result is a little wider
    // than the glyphs alone.
    QGraphicsTextItem item;
    item.setFont(font);
    item.setPlainText(text);
    return item.boundingRect().width();
}

} // namespace

MessageCard::MessageCard(QWidget* parent) : QDialog(parent)
{
    // Must run first: the connection needs the card, and the scene and view use the size and
    // radius read there.
    createCard();
    connect(_card, &CtxNotificationCard::signal_notificationResponse, this, &MessageCard::slot_notificationResponse);
    _scene = new QGraphicsScene(this);
    _scene->addItem(_card);
    _scene->setSceneRect(0, 0, _width, _height);
    _view = new QGraphicsView();
    _view->setStyleSheet(styleSheetFor(_cornerRadius));
    _view->setScene(_scene);
    auto* layout = new QVBoxLayout();
    layout->addWidget(_view, 0);
    setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
}

MessageCard::~MessageCard()
{
    // A scene deletes the items it still holds, so the card is taken out first; otherwise the
    // delete below would free it a second time.
    if (_card && _card->scene())
        _scene->removeItem(_card);
    delete _view;
    delete _scene;
    delete _card;
}

void MessageCard::createCard()
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("ctxbasecard.properties"));
    _backgroundColor = ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "background-color", "00FF00"), Qt::black);
    _cornerRadius = theme->getInt("rounded_corner_radius", 12);
    _headerFont = ScreenGeometryUtils::getFont(stringOf(theme, "header-font", "Arial, 24, 0, 0;"));
    _subheaderFont = ScreenGeometryUtils::getFont(stringOf(theme, "subheader-font", "Arial, 18, 0, 0;"));
    const int width = theme->getInt("width", -1);
    const int height = theme->getInt("height", -1);
    const int border = theme->getInt("window_border", -1);
    // The default of -1 marks a missing entry and leaves the member as it was.
    if (width >= 0)
        _width = width;
    if (height >= 0)
        _height = height;
    if (border >= 0)
        _windowBorder = border;

    setStyleSheet(styleSheetFor(_cornerRadius));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    // Centres the card: 400 wide on a screen of 1280, it gets x = 640 - 200 = 440.
    _x = screen.width() / 2 - _width / 2;
    _y = screen.height() / 2 - _height / 2;
    move(_x, _y);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_LayoutOnEntireRect);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContentsMargins(0, 0, 0, 0);

    _card = new CtxNotificationCard(nullptr);
    _card->resize(_width, _height);
    _card->setPos(0, 0);
    _card->initializeLayout();
    _card->setBackgroundColor(_backgroundColor);
    _card->setOpacity(1);
    _card->setContent(QString(), QString(), QString(), true, true, false, QString(), QString());
    _card->setVisible(true);
}

void MessageCard::setContent(QString header, QString subheader, QString text, bool showCancel, bool showOk,
                             bool showIcon, QString cancelText, QString okText)
{
    // Finds the width that the wider of the two lines needs. With a border of 20 and a header of
    // 300.5, need is 320, or 340 with an icon; a subheader of 350 then raises it to 370. The card
    // only grows here, so a shorter text later keeps the wider size.
    int need = 0;
    const double headerWidth = measure(header, _headerFont);
    if (_windowBorder + headerWidth > 0) {
        need = static_cast<int>(_windowBorder + headerWidth);
        if (showIcon)
            need += _windowBorder;
    }
    const double subheaderWidth = measure(subheader, _subheaderFont);
    if (_windowBorder + subheaderWidth > need)
        need = static_cast<int>(_windowBorder + subheaderWidth);
    if (_width < need)
        updateCard(-1, -1, -1, need);

    _headerText = header;
    _subheaderText = subheader;
    _messageText = text;
    _card->setContent(header, subheader, text, showCancel, showOk, showIcon, cancelText, okText);
    _card->setVisible(true);
    _card->show();
}

// A negative height or width keeps the current one, and a larger one than the screen is cut to it.
// A negative x or y centres the card, as does one that would bring it to the screen's edge: with
// width 400 on 1280, x = 879 is kept but 880 becomes 440.
void MessageCard::updateSizeAndPosition(int x, int y, int height, int width)
{
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    if (height >= 0)
        _height = std::min(height, screen.height());
    if (width >= 0)
        _width = std::min(width, screen.width());
    _x = x >= 0 && x + _width < screen.width() ? x : screen.width() / 2 - _width / 2;
    _y = y >= 0 && y + _height < screen.height() ? y : screen.height() / 2 - _height / 2;
}

void MessageCard::updateCard(int x, int y, int height, int width)
{
    // Comes first, because the resize, the scene rectangle and the move below all read the members
    // it sets.
    updateSizeAndPosition(x, y, height, width);
    _card->resize(_width, _height);
    _card->setPos(0, 0);
    _card->initializeLayout();
    _card->setBackgroundColor(_backgroundColor);
    _card->setOpacity(1);
    if (!_card->scene())
        _scene->addItem(_card);
    _scene->setSceneRect(0, 0, _width, _height);
    move(_x, _y);
}

void MessageCard::slot_notificationResponse(bool response)
{
    // The result set here is what exec() returns. The face is hidden as well, which is why
    // setContent() makes it visible again.
    done(response ? 1 : 0);
    _card->hide();
}
