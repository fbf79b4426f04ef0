#pragma once

#include <string>

// A posted or received text and the service's response to it.
class Message {
public:
    Message();
    explicit Message(std::string message);

    std::string getMessage();
    void setMessage(std::string message);
    std::string getResponse();
    void setResponse(std::string response);

private:
    std::string _message;
    std::string _response;
};
