/*
 * Stores the manager pointer and hands out copies of the user texts, which stay empty until a
 * derived class fills them.
 */
#include "AccountSession.h"

AccountSession::AccountSession(AccountManager* manager)
    : _manager(manager)
{
}

AccountSession::~AccountSession() = default;

std::string AccountSession::getUserName() { return _userName; }
std::string AccountSession::getUserId() { return _userId; }
std::string AccountSession::getUserImage() { return _userImage; }
