/*
 * Supplies the do-nothing defaults behind the account interface. Requests return at once without
 * telling the listener, and queries answer 0, null or an empty string, so a derived manager
 * overrides just the operations it supports. The stored listener is the one piece of state here,
 * kept for derived classes to report through.
 */
#include "AccountManager.h"

AccountManager::AccountManager()
    : _listener(nullptr)
{
}

AccountManager::~AccountManager() = default;

int AccountManager::getSupportedFeatures() { return 0; }
void AccountManager::loginWithPassword(std::string, std::string) {}
void AccountManager::loginWithAuthorize() {}
void AccountManager::verifyClient(std::string) {}
void AccountManager::logout(AccountSession*) {}
AccountSession* AccountManager::getCurrentSession() { return nullptr; }
void AccountManager::saveSession(AccountSession*) {}
AccountSession* AccountManager::readSavedSession() { return nullptr; }
void AccountManager::loginWithSavedSession(AccountSession*) {}
int AccountManager::createAccount(std::string) { return 0; }
int AccountManager::deleteAccount(AccountSession*) { return 0; }
std::string AccountManager::getAccountAttributes() { return std::string(); }
int AccountManager::changePassword(AccountSession*, std::string, std::string) { return 0; }

// Replaces the previous listener without notifying it; null detaches.
void AccountManager::setListener(AccountManagerListener* listener)
{
    _listener = listener;
}
