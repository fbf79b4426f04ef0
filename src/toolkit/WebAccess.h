#pragma once

#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The one way the GUI opens an address in the desktop's browser or fetches a
// picture for an address that came from outside (a remote service, a
// plug-in). Only web addresses are used: http or https with a host. Anything
// else (file:, javascript:, a scheme some desktop handler claims) is refused
// and logged, so that a remote answer cannot open local files or programs.
// GUI thread only.
class WebAccess {
public:
    // An absolute http or https address with a host.
    static bool isWebAddress(const QUrl& url);

    // Opens a web address in the desktop's browser; false (logged) for any
    // other address or when the desktop cannot open it.
    static bool openUrl(const QUrl& url);

    // What a fetch takes at most by default: a picture's bytes, and its time.
    static constexpr qint64 kPictureBytes = 2 * 1024 * 1024;
    static constexpr int kPictureMilliseconds = 20000;

    // Starts a GET of a web address on the manager, following only redirects
    // that stay as safe (https never to http); null (logged) for any other
    // address. HTTPS is verified (certificate and host name) as Qt does by
    // default. An answer that announces or brings more than maxBytes, or is
    // not complete within milliseconds (its "WebAccess-timeout" timer, a
    // child of the reply), is aborted and logged: the reply then finishes
    // with an error. The reply belongs to the manager.
    static QNetworkReply* get(QNetworkAccessManager* manager, const QUrl& url, qint64 maxBytes = kPictureBytes,
                              int milliseconds = kPictureMilliseconds);

    // What openUrl hands a web address to; QDesktopServices::openUrl unless
    // replaced. Tests put their own here to see what would be opened; an
    // empty function restores the desktop's. Returns the previous one.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static UrlOpener setUrlOpener(UrlOpener opener);
};
