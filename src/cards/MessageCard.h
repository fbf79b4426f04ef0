#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class CtxNotificationCard;
class QGraphicsScene;
class QGraphicsView;

// The modal question box: a frameless, translucent dialog showing one
// notification card face (header, subheader, message, OK and cancel),
// centred on the screen and widened to fit its header and subheader.
// exec() answers 1 when the user confirms and 0 when the user cancels.
class MessageCard : public QDialog {
    Q_OBJECT

public:
    explicit MessageCard(QWidget* parent = nullptr);
    ~MessageCard() override;

    void setContent(QString header, QString subheader, QString text, bool showCancel, bool showOk, bool showIcon,
                    QString cancelText, QString okText);
    // -1 keeps a value.
    void updateCard(int x, int y, int height, int width);
    void updateSizeAndPosition(int x, int y, int height, int width);

    QString getHeader() const { return _headerText; }
    QString getSubheader() const { return _subheaderText; }
    QString getText() const { return _messageText; }
    CtxNotificationCard* getCard() const { return _card; }
    int getCardWidth() const { return _width; }
    int getCardHeight() const { return _height; }

public slots:
    void slot_notificationResponse(bool response);
    void slot_okButtonClicked() { done(1); }
    void slot_cancelButtonClicked() { done(0); }

private:
    void createCard();

    CtxNotificationCard* _card = nullptr;
    QGraphicsScene* _scene = nullptr;
    QGraphicsView* _view = nullptr;
    int _width = -1;
    int _height = -1;
    int _x = 0;
    int _y = 0;
    int _windowBorder = 0;
    QColor _backgroundColor;
    int _cornerRadius = 12;
    QFont _headerFont;
    QFont _subheaderFont;
    QString _headerText;
    QString _subheaderText;
    QString _messageText;
};
