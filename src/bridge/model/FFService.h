#pragma once

#include "MediaList.h"

class FFProgram;
class Service;

// The programmes of one broadcast service that have not ended when they
// were read, ordered by start time. Programmes are never removed by a
// refresh; they go when the service is cleared or destroyed.
class FFService : public MediaList {
    Q_OBJECT

public:
    explicit FFService(QObject* parent = nullptr);
    ~FFService() override;

    bool init(AvContent* content, int pluginIndex) override;
    QString getTitle() override;
    bool isRecorded() override;
    bool isBlockedByParentalControl() override;
    int getOrderNumber() const override;
    bool updateList() override;
    void insertObject(MediaObject* object) override;
    MediaObject* getCurrentObject() override;
    void setRecorded(MediaObject* object, bool on) override;
    using MediaList::setRecorded;

    virtual QPixmap loadLogo(MediaObject* object, int width, int height) const;

    Service* getService() const { return _service; }
    int getChannelNumber();
    FFProgram* getProgram(int index);
    FFProgram* getProgramWithId(int id);
    // Moves the current object to the engine's programme on air.
    void updateCurrentProgram();
    void clearSelectedPrograms();

    static bool lessThan(MediaObject* a, MediaObject* b);

private:
    Service* _service = nullptr;
};
