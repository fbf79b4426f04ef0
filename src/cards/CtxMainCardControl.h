#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class AbstractNotifier;
class AbstractPluginCfgObject;
class Action;
class ButtonBase;
class CtxAbstractServiceCard;
class CtxBaseCardControl;
class CtxMenuInfoCardCtrl;
class CtxNotificationCardControl;
class CtxRecommendationCardCtrl;
class CtxRelatedContentCardCtrl;
class FFServices;
class MediaList;
class MediaListGroup;
class MediaObject;
class NtfRecorder;
class PlaylistGroup;
class QGraphicsWidget;

// The hub of the cards of one view. The TV, playback, guide and recordings
// view controls each make one, hold it for their whole life and reach every
// card of their view through it. It owns the view's four card controllers
// (notification, recommendation, related content, menu and information),
// stacks their cards (the notification on top), turns the buttons of the
// media cards into actions for the application controller, turns recorder
// errors, reminders and receiver statistics into notifications and indicator
// updates, and tells the view which features its plug-ins provide.
//
// Calling order: construct; initialize(); optionally
// setVerticalScrollDirection(true); build the media cards with
// getCardView(CARD_MENU_INFO) as parent and install them with setFrontCard /
// setBackCard; add getCardView(1..4) to the scene; then
// configurationUpdated, initContent, setCurrentMediaListGroup and
// setCurrentMediaObject as content arrives. GUI thread only; notifier signals
// arrive queued.
class CtxMainCardControl : public QObject {
    Q_OBJECT

public:
    // Card slots; every visit of all controllers goes in this order.
    enum CardWidgets {
        CARD_NOTIFICATION = 1,
        CARD_RECOMMENDATION = 2,
        CARD_RELATED_CONTENT = 3,
        CARD_MENU_INFO = 4
    };

    // Creates the four controllers, not yet initialised.
    CtxMainCardControl();
    ~CtxMainCardControl() override;

    // Sets the controllers up and wires them; the card operations need it.
    // With true the controllers' transitions run.
    void initialize(bool enableAnimations);
    // Connects each notifier of the configurations once and sets the
    // feature flags from this list alone.
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations);
    // Keeps the services group and the playlist group of the list; a list
    // without them changes nothing.
    void initContent(QList<MediaListGroup*>* groups);
    void clearContent();
    void setCurrentMediaListGroup(MediaListGroup* group);
    void setCurrentMediaObject(MediaList* list, MediaObject* object);
    // Ignored before initialize(); swipe enables swipe gestures on the face.
    void setFrontCard(CtxAbstractServiceCard* card, bool swipe);
    void setBackCard(CtxAbstractServiceCard* card, bool swipe);
    void setVerticalScrollDirection(bool vertical);
    // The interface language changed: the menu and info faces write their
    // buttons and texts again, also while shown.
    void retranslate();

    // Time-outs: above 0 milliseconds, 0 the fade-out time, -2 no auto-hide,
    // other negatives the long time-out.
    void showCard(CardWidgets card, int autohideMs);
    void hideCard(CardWidgets card);
    void hideCards();
    void hideAllExcept(CardWidgets card);
    // Fills and shows the notification card; empty button texts keep the
    // card's own.
    void notify(QString header, QString subheader, QString text, int autohideMs, bool showCancel, bool showOk,
                bool showIcon, QString cancelText, QString okText);
    // Every controller whose card is visible gets the action, in slot order;
    // one that handled it has set it to NO_ACTION.
    Action* handleAction(Action* action);
    bool isAnyCardVisible();
    bool getVisibilityState();
    // The card container of a slot, the item the view adds to its scene;
    // null before initialize().
    QGraphicsWidget* getCardView(int card);
    void updatePositions();
    void setCardPosition(double x, double y);
    // Stored in every controller; faces made or installed later take it.
    void setBackgroundColor(QColor colour);
    void setCardBackgroundColor(CardWidgets card, QColor colour);

    bool broadcastAvailable() const { return _broadcastAvailable; }
    bool recorderAvailable() const { return _recorderAvailable; }
    bool streamingAvailable() const { return _streamingAvailable; }
    bool socialMediaAvailable() const { return _socialMediaAvailable; }

    void updateContent() {}

signals:
    // An action for the application controller, with the hub as sender; the
    // receiver deletes it.
    void signal_handleAction(Action* action);
    void signal_extrasButtonPressed(MediaList* list, MediaObject* object);
    void signal_selectionChanged(MediaList* list, MediaObject* object);
    void signal_notificationResponse(bool response);
    void signal_visibilityChanged();
    void signal_cardVisibilityStateChanged();
    void signal_updateIndicators(int signalQuality, int batteryLevel, bool isSignalLocked);

public slots:
    void slot_notify(QString header, QString subheader, QString text);
    // From the button areas of the media cards.
    void slot_buttonClicked(ButtonBase* button, MediaList* list, MediaObject* object);
    // From the bottom areas of the media cards.
    void slot_recommendersButtonClicked(MediaList* list, MediaObject* object);
    void slot_statisticsUpdate(quint32 frequency, quint32 bandwidth, bool isSignalLocked, quint32 signalQuality,
                               quint32 batteryLevel);

protected slots:
    void slot_notificationResponse(bool response);
    void slot_visibilityChanged();
    void slot_reminderEvent(MediaObject* object);
    void slot_selectionChanged(MediaList* list, MediaObject* object);
    void slot_recorderError(QString heading, QString subheading, QString text);

private:
    void recordButtonPressed(ButtonBase* button, MediaList* list, MediaObject* object);
    void recommendButtonPressed(ButtonBase* button, MediaList* list, MediaObject* object);
    // Makes the action for the object and emits it.
    void emitAction(int code, MediaList* list, MediaObject* object);
    void applyStackingOrder();
    // Whether a connection was made now (not before).
    bool connectOnce(AbstractNotifier* notifier);
    // This hub's cards are in a scene a visible graphics view shows: its
    // view is the one on screen.
    bool isOnScreen();
    QList<CtxBaseCardControl*> controllersInOrder() const;

    bool _broadcastAvailable = false;
    bool _streamingAvailable = false;
    bool _socialMediaAvailable = false;
    bool _recorderAvailable = false;
    CtxRelatedContentCardCtrl* _relatedContentCtrl;
    CtxMenuInfoCardCtrl* _menuInfoCtrl;
    CtxNotificationCardControl* _notificationCtrl;
    CtxRecommendationCardCtrl* _recommendationCtrl;
    QPointer<NtfRecorder> _recorderNotifier;
    QPointer<PlaylistGroup> _playlistGroup;
    QPointer<FFServices> _servicesGroup;
    // A deleted notifier drops out, so one made later at its address is new.
    QList<QPointer<AbstractNotifier>> _connectedNotifiers;
    QHash<int, CtxBaseCardControl*> _cards;
    QPointer<MediaList> _currentList;
    QPointer<MediaObject> _currentObject;
    bool _initialized = false;
};
