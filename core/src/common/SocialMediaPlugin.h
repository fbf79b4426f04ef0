#pragma once

#include <string>
#include <vector>

#include "AvContent.h"
#include "CeTimer.h"
#include "Plugin.h"

class Message;
class Recommender;
class SocialMediaPluginListener;

// A content plug-in of a social network (type 3): two-step login, posting
// recommendations and messages, and who recommended what. The base keeps the
// received messages and the listeners (no lock: the GUI registers from its own
// thread) and owns a timer whose expiries the derived plug-in handles.
class SocialMediaPlugin : public Plugin, public TimerListener {
public:
    SocialMediaPlugin();
    // Deletes the timer first; neither listeners nor messages are deleted.
    virtual ~SocialMediaPlugin();

    PluginType getType() override;
    bool configure(CeProperties* properties) override;

    // Derived plug-ins override these; the bodies answer true.
    virtual bool sendRecommendation(AvContent* content, std::string message) = 0;
    virtual bool sendComment(Message* message) = 0;
    virtual bool sendStatus(Message* message) = 0;
    virtual std::string getUserName();
    virtual std::string getUserId();
    virtual std::string getUserImage();
    // A copy of the list: the pointers, not the messages.
    virtual std::vector<Message*> receiveMessages();
    virtual bool receiveRecommendations(std::string filter) = 0;
    virtual bool startLogin(std::string text) = 0;
    virtual bool finalizeLogin(std::string text) = 0;
    virtual bool isLoggedIn() = 0;
    // The recommenders belong to the caller.
    virtual std::vector<Recommender*> getRecommendations(AvContent* content, int option, std::string filter) = 0;
    virtual std::vector<Recommender*> getRecommendationsByType(AvContent::AvType type, int option,
                                                               std::string filter) = 0;
    virtual int getRecommendationsCount(AvContent* content, int option, std::string filter) = 0;

    // Runs on the timer's thread.
    void timerExpired(CeTimer* timer, void* cookie) override = 0;

    // A null listener is ignored; duplicates are allowed.
    void addSocialMediaPluginListener(SocialMediaPluginListener* listener);
    // Removes the first registration.
    void removeSocialMediaPluginListener(SocialMediaPluginListener* listener);

protected:
    std::vector<Message*> _messages;
    std::vector<SocialMediaPluginListener*> _socialListeners;
    // For the derived plug-in; the base never reads it.
    std::string _text;
    CeTimer* _timer;
};
