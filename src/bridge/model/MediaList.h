#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRecursiveMutex>

#include <atomic>
#include <functional>

#include "MediaObject.h"

// A media object that holds others in display order, with an index by id,
// one current object, the marks wrapped in operations that tell the views
// what changed, and its own logo and placeholder. The recursive mutex guards
// the object list and the index; readers on other threads iterate getList()
// between lock() and unlock(). Signals are emitted with the mutex released;
// receivers in the GUI thread get them queued when emitted elsewhere.
class MediaList : public MediaObject {
    Q_OBJECT

public:
    explicit MediaList(QObject* parent = nullptr);
    // Clears the list (deleting its objects) when it wraps an engine item.
    ~MediaList() override;

    bool init(AvContent* content, int pluginId) override = 0;

    virtual void lock();
    virtual void unlock();
    virtual bool isLocked();
    virtual int getOrderNumber() const = 0;
    // Refreshes the list from the engine; true when something changed.
    virtual bool updateList() = 0;
    virtual void clearList();
    // Lets go of every object without deleting it or telling anyone: for a
    // list whose objects another list owns and is about to delete.
    void forgetObjects();
    virtual void clearSelected();
    virtual void insertObject(MediaObject* object);
    // Takes the object out without deleting it.
    virtual bool removeObject(MediaObject* object);
    virtual MediaObject* getObjectAt(int index);
    virtual MediaObject* at(int index);
    virtual int indexOf(MediaObject* object);
    virtual MediaObject* getObjectWithId(int id);
    virtual bool contains(int id);
    virtual int getSize();
    virtual int count();
    virtual MediaObject* getOwningMediaObject(AvContent* content);
    virtual MediaObject* getNextObject(MediaObject* object);
    virtual MediaObject* getPreviousObject(MediaObject* object);
    virtual void setCurrentObject(MediaObject* object);
    virtual MediaObject* getCurrentObject();
    virtual void clearCurrentObject();
    virtual void setFavorite(MediaObject* object, bool on, bool notify);
    virtual void setRecorded(MediaObject* object, bool on);
    virtual void setRecommended(MediaObject* object, bool on);
    virtual void setOftenWatched(MediaObject* object, bool on);
    virtual void setReminded(MediaObject* object, bool on);
    virtual void setSelected(MediaObject* object, bool on);
    virtual void setRecommendationCount(MediaObject* object, int count);
    virtual MediaObject* getSelected();
    virtual QList<MediaObject*>* getList();
    virtual QPixmap getLogo(MediaObject* object, int width, int height);
    virtual QPixmap getDefaultLogo(MediaObject* object, int width, int height);
    virtual void setLogo(MediaObject* object, QPixmap logo);
    virtual void setDefaultLogo(MediaObject* object, QPixmap logo);

    void setLogo(QPixmap logo) override;
    void setDefaultLogo(QPixmap logo) override;
    QPixmap getLogo() override;
    QPixmap getDefaultLogo() override;

    using MediaObject::setFavorite;
    using MediaObject::setOftenWatched;
    using MediaObject::setRecommendationCount;
    using MediaObject::setRecommended;
    using MediaObject::setRecorded;
    using MediaObject::setReminded;
    using MediaObject::setSelected;

    // The list may be extended on request (the playlist views offer more
    // items only while it is set).
    bool moreContentEnabled = true;

    // The logo scaling rule of the lists: to a width, to a height, into a box.
    static QPixmap scaleLogo(const QPixmap& logo, int width, int height);

signals:
    void signal_objectUpdated(MediaList* list, MediaObject* object);
    void signal_objectStateChanged(MediaList* list, MediaObject* object);
    void signal_objectInserted(MediaList* list, MediaObject* object);
    void signal_objectIsToRemoved(MediaList* list, MediaObject* object);
    void signal_listUpdated(MediaList* list);
    void signal_logoUpdated(MediaList* list, MediaObject* object);
    void signal_currentObjectChanged(MediaList* list, MediaObject* object);

protected:
    using LessThan = std::function<bool(MediaObject*, MediaObject*)>;
    // Indexes the object and puts it before the first object that is not
    // less than it, then emits signal_objectInserted with the mutex released.
    void insertOrdered(MediaObject* object, const LessThan& lessThan, bool setParentList, bool markUpdated);
    // Applies one mark through getter and setter and emits the two signals.
    void applyMark(MediaObject* object, bool acceptSelf, const std::function<bool()>& read,
                   const std::function<void()>& write, bool notify = true);
    bool holds(MediaObject* object);
    // Makes the object current without a signal.
    void storeCurrentObject(MediaObject* object) { _currentObject = object; }

    QRecursiveMutex* _mutex;
    QList<MediaObject*> _objects;
    QHash<int, MediaObject*> _index;

private:
    QPointer<MediaObject> _currentObject;
    std::atomic<bool> _locked{false};
    QPixmap _logo;
    QPixmap _defaultLogo;
};
