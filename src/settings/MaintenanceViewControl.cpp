#include "MaintenanceViewControl.h"

#include "BackGroundGraphicsWidget.h"
#include "ScreenGeometryUtils.h"

#include <QGraphicsScene>

MaintenanceViewControl::MaintenanceViewControl()
    : PlaceholderViewControl(QStringLiteral("orvik-maintenance-view-control"))
{
}

void MaintenanceViewControl::initView()
{
    if (_backdrop)
        return;
    // The scene owns it.
    _backdrop = new BackGroundGraphicsWidget(nullptr);
    _scene->addItem(_backdrop);
    _backdrop->resize(_scene->sceneRect().size());
    _backdrop->setDefaultBackground();
}

void MaintenanceViewControl::resize(QSize size)
{
    PlaceholderViewControl::resize(size);
    if (_backdrop)
        _backdrop->resize(QSizeF(size));
}

void MaintenanceViewControl::startIntroView(bool)
{
    _introRunning = true;
}

void MaintenanceViewControl::finishIntro()
{
    if (!_introRunning)
        return;
    _introRunning = false;
    emit signal_introductionFinished();
}

void MaintenanceViewControl::slot_receiverWait()
{
    _waitingForReceiver = true;
}
