#include "SocialMediaPlugin.h"

#include <algorithm>

SocialMediaPlugin::SocialMediaPlugin()
    : _timer(new CeTimer())
{
    _timer->addTimerListener(this);
}

SocialMediaPlugin::~SocialMediaPlugin()
{
    delete _timer;
}

Plugin::PluginType SocialMediaPlugin::getType() { return SOCIAL_MEDIA_PLUGIN; }
bool SocialMediaPlugin::configure(CeProperties*) { return true; }
bool SocialMediaPlugin::sendRecommendation(AvContent*, std::string) { return true; }
bool SocialMediaPlugin::sendComment(Message*) { return true; }
bool SocialMediaPlugin::sendStatus(Message*) { return true; }
std::string SocialMediaPlugin::getUserName() { return std::string(); }
std::string SocialMediaPlugin::getUserId() { return std::string(); }
std::string SocialMediaPlugin::getUserImage() { return std::string(); }
std::vector<Message*> SocialMediaPlugin::receiveMessages() { return _messages; }

void SocialMediaPlugin::addSocialMediaPluginListener(SocialMediaPluginListener* listener)
{
    if (listener)
        _socialListeners.push_back(listener);
}

void SocialMediaPlugin::removeSocialMediaPluginListener(SocialMediaPluginListener* listener)
{
    if (!listener)
        return;
    auto found = std::find(_socialListeners.begin(), _socialListeners.end(), listener);
    if (found != _socialListeners.end())
        _socialListeners.erase(found);
}
