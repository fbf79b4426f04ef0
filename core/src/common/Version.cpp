/*
 * Joins the build id, the middleware's version and the build stamp into one line of text.
 */
#include "Version.h"

#include <algorithm>

#include "velk_version.h"

namespace {

const char* const buildId = "Orvik_TV_for_SBTVD-HD_Dedarid_-_pid_KX47RW";
const char* const buildStamp = "20120514T1148Z";

// "20120514T1148Z" -> "2012-05-14 11:48".
std::string readableStamp(const std::string& stamp)
{
    std::string text = stamp.substr(0, stamp.find('Z'));
    // The offsets below reach index 12, so a shorter stamp is returned as it stands.
    if (text.size() < 13)
        return text;
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + " " + text.substr(9, 2) + ":" +
           text.substr(11, 2);
}

}

std::string Version::getVersionString()
{
    velk_version_info info{};
    if (velk_version_info_get(&info) != 0)
        return std::string();
    std::string release = std::string("Release: ") + buildId;
    std::replace(release.begin(), release.end(), '_', ' ');
    // Ends the field even when the middleware filled it to its last byte.
    info.version[sizeof info.version - 1] = '\0';
    return release + " " + info.version + " Built on " + readableStamp(buildStamp);
}
