/*
 * Adds a content pointer to a message; it starts null in both constructors and is not deleted
 * here.
 */
#include "MessagePostStatus.h"

MessagePostStatus::MessagePostStatus()
    : _content(nullptr)
{
}

MessagePostStatus::MessagePostStatus(std::string message)
    : Message(std::move(message))
    , _content(nullptr)
{
}

void MessagePostStatus::setAvContent(AvContent* content) { _content = content; }
AvContent* MessagePostStatus::getAvContent() { return _content; }
