/*
 * Queues incoming recommendations and plays them one at a time through a toast, paced by a
 * repeating timer. An arriving list is appended to _queue and starts the timer; each timeout hides
 * the toast, and the end of that hide moves the sequence on: slot_hideFinished shows the entry at
 * _index and advances, or clears up once the end is reached. The first entry therefore appears one
 * period after it arrives. Nothing is taken in until configurationUpdated has connected a notifier
 * and start() has run.
 */
#include "ToastCtrl.h"

#include "AbstractPluginCfgObject.h"
#include "NtfSocialMediaStatus.h"
#include "Properties.h"
#include "ThemeHandler.h"
#include "Toast.h"

#include <QMutexLocker>

ToastCtrl::ToastCtrl(QObject* parent) : QObject(parent), _toast(new Toast(nullptr))
{
    connect(_toast, &Toast::signal_clicked, this, &ToastCtrl::slot_clicked);
    connect(_toast, &Toast::signal_hideFinished, this, &ToastCtrl::slot_hideFinished);
    connect(_toast, &Toast::signal_visibilityChanged, this, &ToastCtrl::slot_visibilityChanged);
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("toast.properties"));
    // Seconds in the theme, milliseconds for the timer: the default 4 becomes 4000. This key is
    // spelled with an underscore, the next one with a hyphen.
    _period = theme->getInt("toast_timeout", 4) * 1000;
    _enabled = theme->getBoolean("toast-enabled", true);
    // The member is not deleted twice despite its parent: it is destroyed before the QObject base
    // deletes its children, and leaves that list by itself.
    _timer.setParent(this);
    _timer.setSingleShot(false);
    _timer.setInterval(_period);
    connect(&_timer, &QTimer::timeout, this, &ToastCtrl::slot_timeout);
}

ToastCtrl::~ToastCtrl()
{
    _timer.stop();
    // Cut off first, so that nothing the toast emits while it is deleted reaches the slots of an
    // object being destroyed.
    disconnect(_toast, nullptr, this, nullptr);
    delete _toast;
}

void ToastCtrl::initialize(bool animations)
{
    _toast->setDefaultSizeAndPosition();
    _toast->enableAnimations(animations);
}

void ToastCtrl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    for (AbstractPluginCfgObject* configuration : *configurations) {
        if (!configuration || configuration->getPluginType() != AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA)
            continue;
        auto* notifier = qobject_cast<NtfSocialMediaStatus*>(
            configuration->getNotifier(AbstractNotifier::NOTIFIER_SOCIAL_MEDIA_STATUS));
        if (!notifier)
            continue;
        const auto signal = qOverload<void*, QList<SocialMediaRecommendation>>(
            &NtfSocialMediaStatus::signal_notifySocialMediaRecommendations);
        // On a repeated call with the same notifier, connect alone would add a second connection
        // and each list would be queued twice.
        disconnect(notifier, signal, this, &ToastCtrl::slot_notifySocialMediaRecommendations);
        connect(notifier, signal, this, &ToastCtrl::slot_notifySocialMediaRecommendations);
    }
}

void ToastCtrl::setCurrentMediaListGroup(MediaListGroup* group)
{
    if (group)
        _group = group;
}

void ToastCtrl::start()
{
    _started = true;
    // Entries left behind by stop() go on at _index, after a full period.
    if (!_queue.isEmpty() && _enabled)
        _timer.start();
}

void ToastCtrl::stop()
{
    _started = false;
    _timer.stop();
}

void ToastCtrl::slot_notifySocialMediaRecommendations(void*, QList<SocialMediaRecommendation> recommendations)
{
    // Lists that arrive while stopped are dropped, not kept for the next start().
    if (!_enabled || !_started)
        return;
    _queue.append(recommendations);
    // A running sequence just grows and keeps its rhythm: after "1/2", one more entry makes the
    // next heading "2/3".
    if (!_timer.isActive()) {
        _timer.setInterval(_period);
        _timer.start();
    }
}

void ToastCtrl::slot_timeout()
{
    // Every hide ends in slot_hideFinished, which brings up the next entry.
    _toast->hide();
}

QString ToastCtrl::headingFor(const SocialMediaRecommendation& entry, int position, int queueSize)
{
    QString heading = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/></head> <p>");
    heading += QStringLiteral("<body style=\"color:white\">");
    if (!entry.networkIcon.isEmpty()) {
        // Escaping covers the double quote too, so the value cannot end the attribute early.
        const QString icon = entry.networkIcon.toHtmlEscaped();
        heading += QStringLiteral("<img src=\"") + icon + QStringLiteral("\" alt=\"") + icon +
                   QStringLiteral("\" height=\"20\"/>");
    }
    heading += tr("Recommendation %1/%2").arg(position).arg(queueSize);
    heading += QStringLiteral("</p></body></html>");
    return heading;
}

QString ToastCtrl::bodyFor(const SocialMediaRecommendation& entry)
{
    // Names and titles come from outside: shown as text, never as markup.
    QString what;
    // A channel wins over a clip. Each arg() fills its own template and the pieces are joined with
    // +, so a "%1" inside a name is not taken for a placeholder.
    if (!entry.channel.isEmpty())
        what = QStringLiteral("%1").arg(entry.programme.toHtmlEscaped()) +
               tr(" from channel %1").arg(entry.channel.toHtmlEscaped());
    else if (!entry.clip.isEmpty())
        what = tr("Clip %1").arg(entry.clip.toHtmlEscaped());
    else
        return QString();
    QString body = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/></head>");
    body += QStringLiteral("<body style=\"color:white\">");
    body += QStringLiteral("<p>");
    body += QStringLiteral("%1").arg(entry.recommenderName.toHtmlEscaped());
    body += tr(" recommends ");
    body += what;
    body += QStringLiteral("</p></body></html>");
    return body;
}

void ToastCtrl::slot_hideFinished()
{
    if (!_started || !_enabled)
        return;
    QMutexLocker guard(&_guard);
    if (_index >= 0 && _index < _queue.size()) {
        const SocialMediaRecommendation entry = _queue.at(_index);
        const QString body = bodyFor(entry);
        if (!body.isEmpty()) {
            _toast->setText(headingFor(entry, _index + 1, static_cast<int>(_queue.size())), body);
            _toast->show();
        }
        // Also steps over an entry without a text, which then costs one period with no toast
        // shown.
        ++_index;
    } else {
        // Two entries at 4 seconds each, animations aside: shown at 4 and 8, hidden and cleared at
        // 12.
        _queue.clear();
        _index = 0;
        _timer.stop();
    }
}

void ToastCtrl::slot_clicked()
{
    QMutexLocker guard(&_guard);
    // A hide that finishes after this finds the queue empty, and slot_hideFinished merely resets
    // once more.
    _queue.clear();
    _index = 0;
    _timer.stop();
}

void ToastCtrl::slot_visibilityChanged()
{
    emit signal_visibilityChanged();
}
