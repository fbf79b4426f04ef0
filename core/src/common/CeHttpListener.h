#pragma once

#include <string>

class CeHttpQuery;

// Outcome of the requests of a CeHttpClient. Every call runs on the client's
// worker thread with no client lock held.
class CeHttpListener {
public:
    virtual ~CeHttpListener() {}
    // A plain request succeeded (any HTTP status).
    virtual void httpResponse(std::string url, void* userData, std::string body) {}
    // A plain request failed below HTTP.
    virtual void httpError(std::string url, void* userData, std::string errorText, int errorCode) {}
    // A query failed with no retry left; text is " ", the error is in the query.
    // The listener owns the query from here on.
    virtual void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) {}
    // A query succeeded; the listener owns it from here on.
    virtual void httpQueryResponse(CeHttpQuery* query, std::string body) {}
    virtual void httpProgressMessage(CeHttpQuery* query, double downloaded, double total) {}
    // A resolve query ended at finalUrl; the listener owns the query.
    virtual void notifyResolveUrl(CeHttpQuery* query, std::string finalUrl) {}
    // An attempt failed and the query waits for its next attempt (the client keeps it).
    virtual void notifyQueryRetry(CeHttpQuery* query, std::string errorText, int errorCode) {}
};
