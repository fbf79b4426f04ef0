#pragma once

#include <string>

#include "Content.h"

// One person's recommendation of a content item, made by a social-media
// plug-in; whoever receives it owns it and deletes it.
class Recommender : public Content {
public:
    Recommender(unsigned int id, Plugin* plugin);
    virtual ~Recommender();

    // Kind 0 is the user's picture.
    bool hasResource(int kind) override;
    Resource* getResource(int kind) override;

    std::string userName;
    std::string userId;
    std::string userImageUri;
    // Passed to the GUI unchanged.
    std::string note;
    // The channel of a recommended programme.
    std::string serviceName;
    std::string contentTitle;
    // For a clip: the URI its streaming plug-in makes the clip from.
    std::string contentUri;
    std::string extra;

private:
    Resource* _picture;
};
