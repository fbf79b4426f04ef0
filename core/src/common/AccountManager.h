/*
 * Declares the account interface as virtual methods with harmless defaults, plus one listener slot
 * that derived managers read directly. Sessions travel through it as raw pointers: a derived
 * manager hands them out and callers pass them back to save, log in again, log out or delete the
 * account.
 */
#pragma once

#include <string>

class AccountManagerListener;
class AccountSession;

// The account operations a plug-in may offer (Plugin::getAccountManager);
// the base does nothing and answers 0, null or an empty text.
class AccountManager {
public:
    AccountManager();

    virtual int getSupportedFeatures();
    virtual void loginWithPassword(std::string user, std::string password);
    virtual void loginWithAuthorize();
    virtual void verifyClient(std::string code);
    virtual void logout(AccountSession* session);
    virtual AccountSession* getCurrentSession();
    virtual void saveSession(AccountSession* session);
    virtual AccountSession* readSavedSession();
    virtual void loginWithSavedSession(AccountSession* session);
    virtual int createAccount(std::string name);
    virtual int deleteAccount(AccountSession* session);
    virtual std::string getAccountAttributes();
    virtual int changePassword(AccountSession* session, std::string oldPassword, std::string newPassword);
    virtual ~AccountManager();

    void setListener(AccountManagerListener* listener);

protected:
    // Borrowed: the destructor does not delete it, so the listener must outlive its use here. It
    // is null until setListener is called.
    AccountManagerListener* _listener;
};
