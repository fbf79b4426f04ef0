#pragma once

#include <string>

class CeHttpQuery;

// Outcomes of an OAuth client's steps, on the client's HTTP worker thread,
// after the token row has been written. The listener owns the query from here
// on and must not delete the client from inside a callback.
class CeOauthListener {
public:
    virtual ~CeOauthListener() {}
    // authorizeUrl: where the user grants access; empty on failure.
    virtual void notifyRequestTokenReceived(CeHttpQuery* query, bool success, std::string authorizeUrl) {}
    virtual void notifyAccessTokenReceived(CeHttpQuery* query, bool success) {}
    virtual void notifyAuthorizedQueryResponse(CeHttpQuery* query, std::string body) {}
};
