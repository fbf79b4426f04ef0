/*
 * Lets a widget push button with switchable icons sit in a graphics scene, passing size and icon
 * calls to it and sending its clicks on as a signal.
 */
#pragma once

#include <QGraphicsProxyWidget>
#include <QList>
#include <QString>

class VolumeIconButtonLogic;

// Embeds a VolumeIconButtonLogic in the scene.
class VolumeIconButton : public QGraphicsProxyWidget {
    Q_OBJECT

public:
    // The list stays the caller's.
    VolumeIconButton(QList<QString>* ids, QString const& svgFile, QGraphicsObject* parent);
    ~VolumeIconButton() override;

    virtual void setMinimumSize(double width, double height);
    virtual void setIconAt(int index);

    VolumeIconButtonLogic* getLogic() const { return _logic; }

signals:
    void clicked(bool checked);

public slots:
    void onClick(bool checked);

private:
    // Owned by the proxy once the constructor has called setWidget().
    VolumeIconButtonLogic* _logic;
};
