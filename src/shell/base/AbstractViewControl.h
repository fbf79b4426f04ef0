#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>

class AbstractPluginCfgObject;
class Action;
class MediaListGroup;
class MediaObject;
class PlaybackWidget;
class QGraphicsView;
class QSettings;
class ThemeConf;

// The interface of the GUI's view controls. A concrete control's object name
// is its theme id ("orvik-program-guide-view-control"); the theme handler
// finds its configuration by that name.
class AbstractViewControl : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void initView() = 0;
    virtual void initContent(QList<MediaListGroup*>* groups) = 0;
    virtual void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) = 0;
    // The current control sees each action first and consumes it with NO_ACTION.
    virtual void handleAction(Action* action) = 0;
    virtual void start(QGraphicsView* view, bool playing) = 0;
    virtual void stop() = 0;
    virtual void updateContent() = 0;
    virtual void clearContent() = 0;
    virtual void setPlaybackWidget(PlaybackWidget* widget) = 0;
    virtual void handlePlaybackStart(MediaObject* media, int volume) = 0;
    virtual void resize(QSize size) = 0;
    virtual void restoreSettings(QSettings* settings) = 0;
    // The controls keep this body: a configuration handed over is left unused.
    virtual void setThemeConf(ThemeConf* configuration);
    // A notice of the engine (a reminder, a recorder error) over the view
    // while it is current; autohideMs as for notification cards, alert with
    // the alert icon. False where the view's card hub shows them itself.
    virtual bool showNotice(const QString& header, const QString& subheader, const QString& text, int autohideMs,
                            bool alert);
    // The interface language changed: what the control shows, and what it
    // keeps to show later, is made again in the new language.
    virtual void retranslate() {}
    // The program went into a window (true) or back to full screen, the
    // control current and started again.
    virtual void screenModeChanged(bool windowed) { Q_UNUSED(windowed); }

signals:
    void signal_handleAction(Action* action);
    void signal_saveSettings(const QString& key, const QVariant& value);
};
