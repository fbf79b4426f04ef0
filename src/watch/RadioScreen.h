#pragma once

#include "View.h"

#include <QColor>
#include <QPixmap>

class TextArea;

// What the live view shows while a radio service plays, which brings no
// picture: over the backdrop a panel that says it is radio, with the
// service's logo and name and the programme on now.
class RadioScreen : public View {
    Q_OBJECT

public:
    explicit RadioScreen(QGraphicsObject* parent);

    // The service's name and logo and the programme's title (empty when
    // none is known); centred on a scene of that size.
    void showService(const QString& service, const QPixmap& logo, const QString& programme, QSizeF screen);
    void retranslate();
    QString getLabel() const;
    QString getServiceName() const;
    QString getProgramme() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void layOut();

    TextArea* _label;
    TextArea* _name;
    TextArea* _programme;
    QPixmap _logo;
    QColor _background;
    QSizeF _screen;
    int _width = 640;
    int _padding = 24;
    int _logoSize = 96;
};
