#pragma once

#include "AbstractNotifier.h"
#include "AbstractViewControl.h"
#include "SocialMediaRecommendation.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QTimer>

class ExtrMediaInfoPage;
class ExtrRelatedVideosPage;
class ExtrasView;
class FullScreenView;
class MediaList;
class MediaObjectBar;
class NtfStreaming;
class Properties;
class QGraphicsScene;
class View;

// The control of the extras window, which tells more about one programme
// or clip: a programme window and a clip window, each with an information
// tab and the related-videos tab shared by both, a bar of the related clips
// under the related tab, recommenders from the social-media notifiers and
// related clips from the streaming notifier. Play and close become actions
// for the application controller. GUI thread only; the streaming notifier's
// signal may start on an engine thread and then arrives queued.
class ExtrasViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit ExtrasViewControl(QObject* parent = nullptr);
    ~ExtrasViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>*) override {}
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize size) override;
    void restoreSettings(QSettings*) override {}
    void retranslate() override;

    // Prepares the window for the object; the controller then starts this.
    void setMediaObject(MediaObject* object);
    bool showWindow(View* item, bool show);
    void handleMask();

    ExtrasView* getProgramWindow() const { return _programWindow; }
    ExtrasView* getClipWindow() const { return _clipWindow; }
    ExtrasView* getCurrentWindow() const { return _currentWindow; }
    ExtrMediaInfoPage* getProgramPage() const { return _programPage; }
    ExtrMediaInfoPage* getClipPage() const { return _clipPage; }
    ExtrRelatedVideosPage* getRelatedPage() const { return _relatedPage; }
    MediaObjectBar* getBar() const { return _bar; }
    QGraphicsScene* getScene() const { return _scene; }
    bool isStarted() const { return _started; }
    bool isSocialMediaAvailable() const { return _socialMediaAvailable; }

signals:
    void signal_getSocialMediaRecommendationsForProgram(MediaList* list, MediaObject* object);

public slots:
    void slot_visibilityChanged();
    void slot_pageChanged(QWidget* page);
    void slot_itemSelected(MediaList* list, MediaObject* object);
    void slot_selectedItemClicked(MediaList* list, MediaObject* object);
    void slot_closeButtonClicked();
    void slot_selectNext();
    void slot_selectPrevious();
    void slot_relatedContentUpdated();
    void slot_notifySocialMediaRecommendations(MediaList* list, MediaObject* object,
                                               QList<SocialMediaRecommendation> recommendations);
    void slot_recommendationMessageReceived(QString, QString, QString) {}
    void slot_loginFirstStepCompleted(void*, QString, QString, bool) {}
    void slot_userLoggedIn(void*, QString, QString, QString) {}
    void slot_userLoggedOut(void*, QString, QString) {}
    void slot_socialMediaPluginLoaded(void*, QString, bool, QString, QString) {}

private:
    void raiseBar();

    Properties* _properties;
    bool _maskMode;
    bool _started = false;
    QTimer _visibilityTimer;
    ExtrasView* _programWindow;
    ExtrasView* _clipWindow;
    ExtrasView* _currentWindow = nullptr;
    ExtrMediaInfoPage* _programPage;
    ExtrMediaInfoPage* _clipPage;
    ExtrRelatedVideosPage* _relatedPage;
    QPointer<FullScreenView> _fullScreenView;
    QGraphicsScene* _scene;
    QPointer<NtfStreaming> _streamingNotifier;
    // Guarded: a plug-in handler that goes takes its notifier with it.
    QList<QPointer<AbstractNotifier>> _socialNotifiers;
    bool _broadcastAvailable = false;
    MediaObjectBar* _bar;
    QMutex _mutex;
    bool _socialMediaAvailable = false;
};
