#pragma once

#include "SocialMediaRecommendation.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

class AbstractPluginCfgObject;
class MediaListGroup;
class Toast;

// Shows the social-media recommendations that arrive while a view runs, one
// after another in its toast, each for one period of "toast_timeout"
// seconds; a click on the toast drops the rest of the queue.
class ToastCtrl : public QObject {
    Q_OBJECT

public:
    explicit ToastCtrl(QObject* parent = nullptr);
    ~ToastCtrl() override;

    // For the owner to add to its scene.
    Toast* getView() const { return _toast; }
    void initialize(bool animations);
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations);
    void setCurrentMediaListGroup(MediaListGroup* group);
    void start();
    // Freezes the sequence; queue and toast stay as they are.
    void stop();

    // The toast's heading and body for one entry of a queue of the given size.
    static QString headingFor(const SocialMediaRecommendation& entry, int position, int queueSize);
    // Empty when the entry has neither a channel nor a clip.
    static QString bodyFor(const SocialMediaRecommendation& entry);

signals:
    void signal_visibilityChanged();

public slots:
    void slot_notifySocialMediaRecommendations(void* ptr, QList<SocialMediaRecommendation> recommendations);
    void slot_timeout();
    void slot_clicked();
    void slot_hideFinished();
    void slot_visibilityChanged();

private:
    Toast* _toast;
    MediaListGroup* _group = nullptr;
    QList<SocialMediaRecommendation> _queue;
    int _index = 0;
    QTimer _timer;
    int _period;
    QMutex _guard;
    bool _started = false;
    bool _enabled;
};
