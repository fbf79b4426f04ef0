#pragma once

#include <string>

#include "Message.h"

class AvContent;

// A message about one content item (not owned).
class MessagePostStatus : public Message {
public:
    MessagePostStatus();
    explicit MessagePostStatus(std::string message);

    void setAvContent(AvContent* content);
    AvContent* getAvContent();

private:
    AvContent* _content;
};
