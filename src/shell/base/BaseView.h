#pragma once

#include <QGraphicsWidget>
#include <QString>

class QGraphicsObject;

// A named, frameless graphics widget: the root of every full-screen item.
class BaseView : public QGraphicsWidget {
    Q_OBJECT

public:
    BaseView(QString name, QGraphicsObject* parent);

    QString getName() const { return _name; }

private:
    QString _name;
};
