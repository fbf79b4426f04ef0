#pragma once

#include "AbstractViewControl.h"

class QGraphicsScene;

// What the view controls of the screens still to be built share for now:
// an empty scene of the screen's size that start() puts on the overlay, and
// empty bodies for the rest of the interface. Each of them replaces this
// when its screen lands.
class PlaceholderViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit PlaceholderViewControl(const QString& themeId, QObject* parent = nullptr);
    ~PlaceholderViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    // Shows the scene; with playback running the overlay is masked away so
    // the video below shows.
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void updateContent() override;
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget* widget) override;
    void handlePlaybackStart(MediaObject* media, int volume) override;
    void resize(QSize size) override;
    void restoreSettings(QSettings* settings) override;

    QGraphicsScene* getScene() const { return _scene; }

protected:
    QGraphicsScene* _scene;
};
