#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <string>

class AvContent;

// One item of the GUI's media model: a programme, a service, a recording, a
// recording timer, a clip or a playlist, or in the list subclasses a whole
// list. It wraps one engine content item without owning it, derives its type
// code from it and reads texts, times and states from it on demand. Belongs
// to the GUI thread; only the content-updated mark is guarded (by its own
// mutex), since the list updater and engine-notification handlers set it.
class MediaObject : public QObject {
    Q_OBJECT

public:
    enum MediaObjectType {
        OBJECT_TYPE_NONE = 0x000,
        OBJECT_TYPE_VIDEO_PROGRAM = 0x011,
        OBJECT_TYPE_AUDIO_PROGRAM = 0x012,
        OBJECT_TYPE_CLIP = 0x021,
        OBJECT_TYPE_SERVICE = 0x113,
        OBJECT_TYPE_SCHEDULING = 0x114,
        OBJECT_TYPE_PLAYLIST = 0x122,
        OBJECT_TYPE_SERVICE_GROUP = 0x201,
        OBJECT_TYPE_PLAYLIST_GROUP = 0x202,
        OBJECT_TYPE_RECORDINGS_GROUP = 0x203,
        OBJECT_TYPE_SCHEDULINGS_GROUP = 0x204
    };
    // Families callers test: broadcast items and clips.
    static const int OBJECT_TYPE_BROADCAST_BIT = 0x10;
    static const int OBJECT_TYPE_CLIP_BIT = 0x20;

    static const QString TIME_FORMAT_RESOLUTION_HOURS_MINUTES_SECONDS;
    static const QString TIME_FORMAT_RESOLUTION_MINUTE;

    explicit MediaObject(QObject* parent = nullptr);
    ~MediaObject() override;

    virtual bool operator==(MediaObject& other);
    virtual bool operator<(MediaObject& other);
    virtual bool init(AvContent* content, int pluginId);
    virtual int getPluginId();
    virtual void setPluginId(int pluginId);
    virtual int getId();
    virtual int getType() const;
    virtual QString getTitle();
    virtual QString getDurationTimeString();
    virtual int getDuration();
    virtual QString getDateString(QString format);
    virtual QString getStartTimeString(QString format);
    virtual QDateTime getStartDateTime();
    virtual QString getEndTimeString(QString format);
    virtual QDateTime getEndDateTime();
    virtual QString getDescription();
    virtual QString getLogoUri();
    virtual void downloadLogo();
    virtual AvContent* getAvContent() const;
    virtual MediaObject* getParent() const;
    virtual int getRecommendationCount();
    virtual int getParentalRating();
    virtual bool isFavorite();
    virtual bool isRecorded();
    virtual bool isActiveRecording();
    virtual bool isPlayable();
    virtual bool isBlockedByParentalControl();
    virtual bool isRecommended();
    virtual bool isOftenWatched();
    virtual bool isReminded();
    // A programme that has a reminder or starts late enough for one.
    virtual bool isRemindable();
    // When a programme's reminder comes (local time); invalid for anything else.
    QDateTime getReminderDateTime();
    virtual bool isSelected();
    virtual bool isFocused();
    virtual bool isProtected();
    virtual bool isContentUpdated();
    virtual void setContentUpdated(bool updated);
    // The list that holds this object; hides QObject::setParent, which
    // callers reach as QObject::setParent.
    virtual void setParent(MediaObject* parent);
    virtual bool isPlaying();
    virtual void setSelected(bool on);
    virtual void setFocused(bool on);
    virtual void setFavorite(bool on);
    virtual void setRecorded(bool on);
    virtual void setRecommended(bool on);
    virtual void setOftenWatched(bool on);
    virtual void setReminded(bool on);
    virtual void setRecommendationCount(int count);
    virtual void setLogo(QPixmap logo);
    virtual void setDefaultLogo(QPixmap logo);
    virtual QPixmap getLogo();
    virtual QPixmap getDefaultLogo();

    bool isTimeShift() const;
    void setTimeShift(bool on);
    bool isRecording();

    // An engine time text (ISO 8601; UTC when it names no zone) in local time.
    static QDateTime engineTimeToLocal(const std::string& text);
    // Local now, from the engine's clock (which tests can set).
    static QDateTime currentDateTime();
    // "H:mm:ss" from one hour on (hours counted past 24), else "m:ss".
    static QString formatDuration(int seconds);

private:
    QPointer<MediaObject> _parentObject;
    QMutex _mutex;
    AvContent* _content = nullptr;
    bool _selected = false;
    bool _focused = false;
    bool _recorded = false;
    bool _recommended = false;
    bool _oftenWatched = false;
    bool _contentUpdated = false;
    bool _timeShift = false;
    int _recommendationCount = 0;
    int _parentalRating = -1;
    int _pluginId = -1;
};
