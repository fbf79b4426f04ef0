/*
 * Keeps one empty graphics scene for the object's whole life and lends it to whichever view is
 * passed to start(). Only construction, start() and resize() do any work; the other interface
 * calls are accepted and ignored, so they may come in any order.
 */
#include "PlaceholderViewControl.h"

#include "FullScreenView.h"
#include "ScreenGeometryUtils.h"

#include <QGraphicsScene>
#include <QGraphicsView>

PlaceholderViewControl::PlaceholderViewControl(const QString& themeId, QObject* parent)
    : AbstractViewControl(parent), _scene(new QGraphicsScene())
{
    setObjectName(themeId);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
}

PlaceholderViewControl::~PlaceholderViewControl()
{
    // The scene was created without a parent and a view does not take ownership in setScene(), so
    // it has to be deleted here.
    delete _scene;
}

void PlaceholderViewControl::initView() {}
void PlaceholderViewControl::initContent(QList<MediaListGroup*>*) {}
void PlaceholderViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>*) {}
void PlaceholderViewControl::handleAction(Action*) {}

void PlaceholderViewControl::start(QGraphicsView* view, bool playing)
{
    if (!view)
        return;
    view->setScene(_scene);
    auto* overlay = qobject_cast<FullScreenView*>(view);
    // Both branches are needed: a mask left by an earlier start during playback would otherwise
    // still hide the scene when nothing plays.
    if (overlay && playing)
        overlay->slot_handleMask(true);
    else if (overlay)
        overlay->clearMask();
}

void PlaceholderViewControl::stop() {}
void PlaceholderViewControl::updateContent() {}
void PlaceholderViewControl::clearContent() {}
void PlaceholderViewControl::setPlaybackWidget(PlaybackWidget*) {}
void PlaceholderViewControl::handlePlaybackStart(MediaObject*, int) {}

void PlaceholderViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
}

void PlaceholderViewControl::restoreSettings(QSettings*) {}
