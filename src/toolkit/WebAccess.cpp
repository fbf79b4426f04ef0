/*
 * Checks addresses before they reach the desktop's browser or the network, and puts limits on what
 * a fetch may bring. openUrl() and get() both start with isWebAddress() and log what they turn
 * down. get() ties its size and time limits to the reply through signals, so they go on working
 * after it has returned, and both end in one shared refuse step. The replaceable opener is the
 * only state kept between calls.
 */
#include "WebAccess.h"

#include "Logging.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace {

const char* const kSource = "src/toolkit/WebAccess";

// Returns a reference to the one stored opener, so that setUrlOpener() can replace what openUrl()
// reads.
WebAccess::UrlOpener& urlOpener()
{
    static WebAccess::UrlOpener opener;
    return opener;
}

// The address as logged: without user name, password, query and fragment,
// which may carry tokens (a login page's request token), and cut short.
QByteArray shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).left(200).toUtf8();
}

} // namespace

bool WebAccess::isWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool WebAccess::openUrl(const QUrl& url)
{
    if (!isWebAddress(url)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "refused to open \"%s\": not an http or https address",
                       shown(url).constData());
        return false;
    }
    const UrlOpener& opener = urlOpener();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "the desktop could not open \"%s\"", shown(url).constData());
    return opened;
}

QNetworkReply* WebAccess::get(QNetworkAccessManager* manager, const QUrl& url, qint64 maxBytes, int milliseconds)
{
    if (!manager)
        return nullptr;
    if (!isWebAddress(url)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "refused to fetch \"%s\": not an http or https address",
                       shown(url).constData());
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    const QByteArray where = shown(url);
    // A reply that came whole at once is refused too: its data is dropped
    // before the receiver reads it.
    auto refuse = [reply, where](const char* why, qint64 bytes) {
        // Progress and timeout can both ask for a refusal, and progress repeatedly; the property
        // lets only the first act. It is set before abort(), which itself makes the reply emit
        // signals.
        if (reply->property("orvikRefused").toBool())
            return;
        reply->setProperty("orvikRefused", true);
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "fetch of \"%s\" aborted: %s (%lld bytes)",
                       where.constData(), why, static_cast<long long>(bytes));
        if (reply->isRunning())
            reply->abort();
        else
            reply->close();
    };
    // A server that sends without end, or never ends, is not waited for.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [refuse, maxBytes](qint64 received, qint64 total) {
        // Qt reports a total of -1 while the size is unknown, so then only the received bytes
        // count. With the default limit of 2097152, an announced 3000000 is refused before that
        // much has arrived.
        if (total > maxBytes)
            refuse("it announces more than a picture may have", total);
        else if (received > maxBytes)
            refuse("it brings more than a picture may have", received);
    });
    // As a child of the reply, the timer is destroyed with it and cannot fire for a reply that is
    // gone.
    auto* timeout = new QTimer(reply);
    timeout->setObjectName(QStringLiteral("WebAccess-timeout"));
    timeout->setSingleShot(true);
    QObject::connect(timeout, &QTimer::timeout, reply, [refuse, reply] {
        refuse("it did not come in time", reply->bytesAvailable());
    });
    // A finished reply may wait to be read for any time, so its timer must not run on.
    QObject::connect(reply, &QNetworkReply::finished, timeout, &QTimer::stop);
    timeout->start(milliseconds);
    return reply;
}

WebAccess::UrlOpener WebAccess::setUrlOpener(UrlOpener opener)
{
    return std::exchange(urlOpener(), std::move(opener));
}
