#pragma once

#include <string>
#include <vector>

#include "AvContent.h"
#include "PluginListener.h"

class Message;
class MessagePostStatus;
class Recommender;

// What a social-media plug-in reports, on the plug-in's threads. The
// recommenders handed over belong to the listener, which deletes them.
class SocialMediaPluginListener : public PluginListener {
public:
    explicit SocialMediaPluginListener(AvContent::AvType type) : _avType(type) {}

    virtual void notifyMessagesReceived(Plugin* plugin, std::vector<Message*> messages) {}
    virtual void notifyStatusUpdated(Plugin* plugin, MessagePostStatus* status) {}
    virtual void notifyRecommendationsFetched(Plugin* plugin, std::vector<Recommender*> recommenders) {}
    virtual void notifyLoginFirstStepCompleted(Plugin* plugin, std::string text, bool success) {}
    virtual void notifyUserLoggedIn(Plugin* plugin, std::string first, std::string second) {}
    virtual void notifyUserLoggedOut(Plugin* plugin, std::string text) {}
    // The user grants access at the address; the answer is the code the user brings back.
    virtual std::string obtainUserAuthorization(std::string text) { return std::string(); }
    virtual void setAvType(AvContent::AvType type) { _avType = type; }
    virtual AvContent::AvType getAvType() { return _avType; }

private:
    AvContent::AvType _avType;
};
