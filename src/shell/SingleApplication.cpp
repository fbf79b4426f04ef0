/*
 * Wraps an instance channel that is made on demand and replaced whenever the key changes. Sending
 * goes through that channel, and its incoming messages are re-emitted as the application's own
 * signal; handing over to another channel needs no channel here.
 */
#include "SingleApplication.h"

#include "InstanceChannel.h"

SingleApplication::SingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

SingleApplication::~SingleApplication() = default;

QString SingleApplication::instanceKey(const QString& organisation, const QString& application)
{
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same key.
    return organisation + QLatin1Char('\n') + application;
}

void SingleApplication::setInstanceKey(const QString& organisation, const QString& application)
{
    delete _channel;
    _channel = new InstanceChannel(instanceKey(organisation, application), this);
    connect(_channel, &InstanceChannel::messageReceived, this, &SingleApplication::messageReceived);
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    // Without an explicit key the application's names are used, so they must be set before this
    // point.
    if (!_channel)
        setInstanceKey(organizationName(), applicationName());
    return _channel->sendMessage(message, timeoutMs);
}

QString SingleApplication::instanceChannelName() const
{
    return (_channel && _channel->isInstance()) ? _channel->serverName() : QString();
}

QString SingleApplication::channelName() const
{
    return _channel ? _channel->serverName() : QString();
}

bool SingleApplication::handOverTo(const QString& channelName, const QString& message, int timeoutMs)
{
    return InstanceChannel::deliverTo(channelName, message, timeoutMs);
}
