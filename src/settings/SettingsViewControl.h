#pragma once

#include "AbstractViewControl.h"

class NtfReceiver;
class NtfScan;
class NtfSettings;
class NtfUpdate;
class CtxNotificationCardControl;
class QGraphicsScene;
class SettingsView;

// The settings screen's control. Its tabs are built the first time it is
// shown with the settings and update notifiers known, and never again: a
// receiver or scan notifier that comes later is kept but adds no tab.
class SettingsViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit SettingsViewControl(QObject* parent = nullptr);
    ~SettingsViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>*) override {}
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    bool showNotice(const QString& header, const QString& subheader, const QString& text, int autohideMs,
                    bool alert) override;
    void stop() override {}
    void updateContent() override {}
    void clearContent() override {}
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize size) override;
    void restoreSettings(QSettings*) override {}
    virtual void createSettings();
    // Tabs, pages and option texts are made in the language of their day:
    // the screen is made again (edits not applied are dropped).
    void retranslate() override;

    SettingsView* getView() const { return _view; }
    QGraphicsScene* getScene() const { return _scene; }
    bool isCreated() const { return _created; }

public slots:
    void slot_backButtonClicked();
    void slot_discover();
    void slot_saveSettings();

private:
    void makeView();

    SettingsView* _view;
    QGraphicsScene* _scene;
    // Notices over the settings: reminders and recorder errors.
    CtxNotificationCardControl* _noticeCard = nullptr;
    NtfSettings* _settingsNotifier = nullptr;
    NtfUpdate* _updateNotifier = nullptr;
    NtfReceiver* _receiverNotifier = nullptr;
    NtfScan* _scanNotifier = nullptr;
    bool _created = false;
};
