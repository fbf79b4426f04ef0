#pragma once

#include <string>

class AccountManager;

// A logged-in account of a plug-in's account manager; derived classes fill it.
class AccountSession {
public:
    explicit AccountSession(AccountManager* manager);
    virtual ~AccountSession();

    std::string getUserName();
    std::string getUserId();
    std::string getUserImage();

protected:
    std::string _userName;
    std::string _userId;
    std::string _userImage;
    AccountManager* _manager;
};
