#pragma once

#include <QList>
#include <QString>
#include <QTimer>

#include "MediaList.h"

// A list whose objects are lists (the channel list, the playlist groups),
// with a title and a periodic update task: every 100 s, and at each start,
// the group refreshes itself and each contained list marked content-updated
// and not locked, and says which list changed. The task runs in the GUI
// thread; a stop request ends a running pass at its next check.
class MediaListGroup : public MediaList {
    Q_OBJECT

public:
    explicit MediaListGroup(QObject* parent = nullptr);
    // Stops the task; deletes no contained list.
    ~MediaListGroup() override;

    int getType() const override = 0;
    bool init(AvContent* content, int pluginId) override;
    QString getTitle() override;
    int getOrderNumber() const override;
    void clearSelected() override;
    void insertObject(MediaObject* object) override;
    bool removeObject(MediaObject* object) override;

    virtual void setTitle(QString title);
    // Marks the contained list that owns an engine service or playlist.
    virtual void setContentUpdated(AvContent* content);
    virtual void setOrderNumber(int number);
    virtual void startListUpdates();
    // Stored only; the task keeps its 100 s interval.
    virtual void setUpdateInterval(int interval);
    virtual void setUpdateCheckInterval(int interval);
    virtual QList<MediaObject*> findOwningMediaObject(AvContent* content);
    // The same by the engine item's object id, for callers that keep only
    // the id (the item itself may be gone).
    QList<MediaObject*> findObjectsWithId(int id);
    virtual void emitupdatedSignal();
    virtual void emitcontainedListUpdatedSignal(MediaList* list);

    using MediaObject::setContentUpdated;

    // Stops the timer and asks a running pass to end; waits for nothing.
    void waitForUpdaterStop();
    // A pass shortly, while the task runs: marked lists reach the views in
    // about a second rather than at the next 100 s tick. Requests that come
    // while one is pending share it.
    void requestUpdatePass();
    MediaList* getMediaListAt(int index);
    MediaList* getMediaList(int id);
    void clearCurrentObjectsExcept(MediaList* keep);
    int getSelectedCount();
    bool isUpdateTaskRunning() const;

signals:
    void signal_containedListUpdated(MediaListGroup* group, MediaList* list);

protected slots:
    virtual void slot_updateTask();

private:
    QTimer _updateTimer;
    QTimer _passSoonTimer;
    int _orderNumber = 0;
    bool _stopRequested = false;
    QString _title;
    bool _inPass = false;
    int _updateInterval = 0;
    int _updateCheckInterval = 0;
};
