#include "VolumeIconButton.h"

#include "ScreenGeometryUtils.h"
#include "VolumeIconButtonLogic.h"

#include <QGraphicsObject>

VolumeIconButton::VolumeIconButton(QList<QString>* ids, QString const& svgFile, QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , _logic(new VolumeIconButtonLogic(ids, svgFile, nullptr))
{
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    setWidget(_logic);
    connect(_logic, &QPushButton::clicked, this, &VolumeIconButton::onClick);
}

// A focused cached item repaints while Qt destroys it and makes a new cache
// that nothing frees: drop the cache first.
VolumeIconButton::~VolumeIconButton()
{
    setCacheMode(QGraphicsItem::NoCache);
}

void VolumeIconButton::setMinimumSize(double width, double height)
{
    _logic->setMinimumSize(int(width), int(height));
}

void VolumeIconButton::setIconAt(int index)
{
    _logic->setIconAt(index);
    setWidget(_logic);
    update();
}

void VolumeIconButton::onClick(bool checked)
{
    emit clicked(checked);
}
