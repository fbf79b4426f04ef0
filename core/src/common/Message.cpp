/*
 * Holds a text and its response as plain strings, handed out as copies; the response stays empty
 * until set.
 */
#include "Message.h"

Message::Message() = default;

Message::Message(std::string message)
    : _message(std::move(message))
{
}

std::string Message::getMessage() { return _message; }
void Message::setMessage(std::string message) { _message = std::move(message); }
std::string Message::getResponse() { return _response; }
void Message::setResponse(std::string response) { _response = std::move(response); }
