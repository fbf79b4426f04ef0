#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QTimer>

#include <vector>

#include "MediaListGroup.h"

#include "FFProgram.h"
#include "FFService.h"

class Program;
class Service;

// The channel model: one FFService per broadcast service of every broadcast
// plug-in, in channel order (video by channel number, then audio). The
// update task creates the missing services from the lists the engine handler
// hands over, refreshes the programmes of services marked changed and tracks
// each service's programme on air, which also moves on when the soonest of
// them ends. Nothing is removed by a refresh. GUI thread.
class FFServices : public MediaListGroup {
    Q_OBJECT

public:
    explicit FFServices(QObject* parent = nullptr);
    ~FFServices() override;

    int getType() const override;
    bool updateList() override;
    void clearSelected() override;
    void insertObject(MediaObject* object) override;
    QPixmap getDefaultLogo(MediaObject* object, int width, int height) override;
    using MediaList::getDefaultLogo;

    virtual void updateCurrentPrograms();
    // Runs until the soonest end of a programme on air.
    const QTimer* onAirTimer() const { return &_onAirTimer; }

    // Keeps a copy of the plug-in's complete service list; always 0.
    int updateContent(std::vector<Service*> services, std::vector<Service*>* notified, int pluginIndex);
    FFService* getCurrentService();
    void setCurrentService(AvContent* content);
    FFService* getService(int index);
    int getIndexOfService(FFService* service);
    int getSelectedCount();
    void clearSelectedPrograms();
    QList<FFProgram*> getFFPrograms(std::vector<Program*> programs);

signals:
    void signal_programStateChanged(FFService* service, FFProgram* program);
    void signal_setLogo(FFService* service);
    void signal_setDefaultLogos();

private slots:
    void slot_programStateChanged(MediaList* list, MediaObject* object);
    void slot_setLogo(FFService* service);
    void slot_setDefaultLogos();

private:
    FFService* createService(Service* service, int pluginIndex);
    void armOnAirTimer();

    QHash<int, std::vector<Service*>*> servicesHash;
    bool _defaultLogosLoaded = false;
    QPixmap _defaultVideoLogo;
    QPixmap _defaultAudioLogo;
    QTimer _onAirTimer;
};
