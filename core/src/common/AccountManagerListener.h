#pragma once

// Declared for account managers of plug-ins; nothing in the engine calls it.
class AccountManagerListener {
public:
    virtual ~AccountManagerListener() {}
};
