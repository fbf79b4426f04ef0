/*
 * Makes the bridge's pointer and container types known to Qt's meta-type system by name, so that
 * queued signals can store copies of such arguments. For the pointer types only the pointer is
 * copied, never the object behind it.
 */
#include "BridgeMetaTypes.h"

#include "Action.h"
#include "AvContent.h"
#include "Clip.h"
#include "ClipObject.h"
#include "FFProgram.h"
#include "FFService.h"
#include "MediaList.h"
#include "MediaListGroup.h"
#include "MediaObject.h"
#include "Playlist.h"
#include "PlaylistObject.h"
#include "Plugin.h"
#include "Program.h"
#include "Service.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

#include <mutex>
#include <vector>

void registerBridgeMetaTypes()
{
    // call_once lets several threads call this together: the others wait until the first has
    // registered everything.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Action*>("Action*");
        qRegisterMetaType<MediaObject*>("MediaObject*");
        qRegisterMetaType<MediaList*>("MediaList*");
        qRegisterMetaType<MediaListGroup*>("MediaListGroup*");
        qRegisterMetaType<FFService*>("FFService*");
        qRegisterMetaType<FFProgram*>("FFProgram*");
        qRegisterMetaType<ClipObject*>("ClipObject*");
        qRegisterMetaType<PlaylistObject*>("PlaylistObject*");
        qRegisterMetaType<QList<FFProgram*>>("QList<FFProgram*>");
        qRegisterMetaType<QList<int>>("QList<int>");
        qRegisterMetaType<Plugin*>("Plugin*");
        qRegisterMetaType<Service*>("Service*");
        qRegisterMetaType<AvContent*>("AvContent*");
        qRegisterMetaType<std::vector<Service*>*>("std::vector<Service*>*");
        qRegisterMetaType<TdProgramsList*>("TdProgramsList*");
        // Registered under an alias, not the C++ spelling; a signature that uses "ClipMetaType" is
        // resolved by this name, and the same holds for "PlaylistMetaType".
        qRegisterMetaType<std::vector<Clip*>>("ClipMetaType");
        qRegisterMetaType<std::vector<Playlist*>>("PlaylistMetaType");
    });
}
