#pragma once

#include "CtxAbstractCard.h"

#include <QColor>
#include <QFont>
#include <QString>

class ButtonBase;
class Properties;
class QGraphicsGridLayout;
class QGraphicsPixmapItem;
class QGraphicsProxyWidget;
class QTextBrowser;
class UITextArea;

// The notification face: a header with an optional alert icon, a subheader,
// a message (plain or rich text, cut off at the message area's height) and
// up to two buttons, OK and cancel. Its look comes from
// "ctxnotificationcard.properties". Laid out for the size it has when
// initializeLayout() runs: the parent's size at construction.
class CtxNotificationCard : public CtxAbstractCard {
    Q_OBJECT

public:
    explicit CtxNotificationCard(QGraphicsWidget* parent);
    ~CtxNotificationCard() override;

    void createLayout() override;
    // May run again: it applies the same settings and puts each item once.
    void initializeLayout() override;
    void updateContents() override;
    int getCardTypeId() override { return CARD_TYPE_NOTIFICATION; }

    // Empty button texts take the translated defaults.
    void setContent(QString header, QString subheader, QString text, bool showCancel, bool showOk, bool showIcon,
                    QString cancelText, QString okText);
    // The height the content asks for: its rows, the message as tall as its
    // text up to the theme's message area.
    int neededHeight() const;

signals:
    // true from OK, false from cancel.
    void signal_notificationResponse(bool response);
    // A click on a face that shows no button.
    void signal_clicked();

public slots:
    void slot_okButtonClicked();
    void slot_cancelButtonClicked();

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Properties* _theme = nullptr;
    QGraphicsWidget* _body = nullptr;
    QGraphicsGridLayout* _mainLayout = nullptr;
    QGraphicsWidget* _topSpacer = nullptr;
    QGraphicsWidget* _subSpacer = nullptr;
    QGraphicsWidget* _stretchSpacer = nullptr;
    QGraphicsWidget* _bottomSpacer = nullptr;
    int _margin = 4;
    // Without a parent while it is out of the header row.
    QGraphicsWidget* _iconHolder = nullptr;
    QGraphicsPixmapItem* _icon = nullptr;
    UITextArea* _header = nullptr;
    QColor _headerColor;
    QFont _headerFont;
    QGraphicsWidget* _headerRow = nullptr;
    QGraphicsGridLayout* _headerLayout = nullptr;
    UITextArea* _subheader = nullptr;
    QColor _subheaderColor;
    QFont _subheaderFont;
    // Owned by its proxy once embedded.
    QTextBrowser* _messageBrowser = nullptr;
    QGraphicsProxyWidget* _messageProxy = nullptr;
    QColor _messageColor;
    QFont _messageFont;
    int _messageAreaHeight = 216;
    // The message's own height once content is set.
    int _messageHeight = -1;
    QGraphicsWidget* _buttonRow = nullptr;
    QGraphicsGridLayout* _buttonLayout = nullptr;
    ButtonBase* _okButton = nullptr;
    ButtonBase* _cancelButton = nullptr;

    QString _headerText;
    QString _subheaderText;
    QString _text;
    bool _showOk = false;
    bool _showCancel = false;
    bool _showIcon = false;
    QString _okText;
    QString _cancelText;
};
