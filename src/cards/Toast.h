#pragma once

#include "View.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QString>

class FFTextBrowser;
class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QPropertyAnimation;

// The small pop-up in the bottom-right corner that shows one social-media
// recommendation: a heading line and a body text, both rich text. It grows
// upward to fit its body, fades in and out when animated and hides when
// clicked. Driven by ToastCtrl.
class Toast : public View {
    Q_OBJECT

public:
    explicit Toast(QGraphicsObject* parent);
    ~Toast() override;

    void enableAnimations(bool on);
    void setDefaultSizeAndPosition();
    void setText(QString heading, QString text);
    QString getHeading() const { return _heading; }
    QString getText() const { return _text; }
    int getCornerRadius() const { return _cornerRadius; }
    void show() override;
    // Ends with signal_hideFinished(), also when the toast was not visible.
    void hide() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_clicked();
    void signal_hideFinished();
    void signal_visibilityChanged();

public slots:
    void slot_animFinished();
    void slot_clicked();
    void slot_fitHeightToDocument();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString _heading;
    QFont _headingFont;
    QColor _headingColor;
    FFTextBrowser* _header;
    QString _text;
    QFont _textFont;
    QColor _textColor;
    FFTextBrowser* _body;
    QColor _backgroundColor;
    QGraphicsProxyWidget* _headerProxy;
    QGraphicsProxyWidget* _bodyProxy;
    QGraphicsGridLayout* _layout;
    QPropertyAnimation* _animation;
    QEasingCurve _easingCurve{QEasingCurve::Linear};
    int _margin;
    int _bottomMargin;
    int _rightMargin;
    int _width;
    int _height;
    int _cornerSize;
    int _cornerRadius = 0;
    bool _animated = false;
};
