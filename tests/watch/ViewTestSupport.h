#pragma once

#include "GuideTestSupport.h"

#include "AbstractViewControl.h"
#include "Action.h"
#include "BasePluginCfgObject.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "CtxNotificationCard.h"
#include "FullScreenView.h"
#include "NtfBroadcastStatistics.h"
#include "NtfRecorderImpl.h"
#include "NtfScanImpl.h"
#include "NtfUpdateImpl.h"
#include "TextIconButton.h"
#include "UITextArea.h"
#include "Updater.h"

#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QSettings>
#include <QTextBrowser>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Shared by the live and playback view tests: the guide tests' set-up (the
// 1280 x 720 screen, the theme's fonts, style sheet and English texts, the
// channel model, the engine's clock), the overlay window the views draw
// into, and what a view asks of the controller.
namespace viewtest {

template <typename T>
QList<T*> findItems(QGraphicsItem* root)
{
    QList<T*> found;
    for (QGraphicsItem* child : root->childItems()) {
        if (QGraphicsObject* object = child->toGraphicsObject()) {
            if (T* match = qobject_cast<T*>(object))
                found.append(match);
        }
        found.append(findItems<T>(child));
    }
    return found;
}

// A text both video views show: channel search and update cards.
inline QString videoText(const char* id, int n = -1)
{
    return QCoreApplication::translate("VideoViewControl", id, n < 0 ? nullptr : "", n);
}

inline QString cardButton(const char* id)
{
    return QCoreApplication::translate("CtxNotificationCard", id);
}

inline QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// The broadcast plug-in's notifiers as its handler makes them, in the
// configuration the controller hands the views.
struct BroadcastNotifiers {
    BroadcastNotifiers()
    {
        configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
        for (AbstractNotifier* notifier : std::initializer_list<AbstractNotifier*>{&recorder, &scan, &statistics})
            configuration.addNotifier(notifier);
    }
    NtfRecorderImpl recorder{nullptr};
    NtfScanImpl scan{nullptr};
    NtfBroadcastStatistics statistics;
    BasePluginCfgObject configuration;
    QList<AbstractPluginCfgObject*> configurations{&configuration};
};

// The update notifier over an engine updater with a data directory of its
// own; the package folder is that of the directory.
struct UpdateNotifier {
    UpdateNotifier()
        : directory(QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/watch/update-%1").arg(QCoreApplication::applicationPid()))
        , updater(directory.toStdString())
        , notifier(&updater)
    {
        QDir(directory).removeRecursively();
        QDir().mkpath(NtfUpdateImpl::packageFolderOf(directory));
        notifier.setPackageFolder(NtfUpdateImpl::packageFolderOf(directory));
        notifier.provideSettings(&settings);
        QObject::connect(&notifier, &NtfUpdate::signal_stateChanged, &notifier,
                         [this] { states.append(notifier.currentState()); });
    }
    ~UpdateNotifier()
    {
        for (const QString& key : {NtfUpdateImpl::REGISTRY_ID_UPDATEPACKAGE, NtfUpdateImpl::REGISTRY_ID_UPDATEVERSION,
                                   NtfUpdateImpl::REGISTRY_ID_UPDATELASTCHECK, NtfUpdateImpl::REGISTRY_ID_UPDATEDIGEST})
            settings.remove(key);
        QDir(directory).removeRecursively();
    }
    // The engine's answers, from its HTTP worker thread.
    void updateFound()
    {
        bridgetest::onEngineThread([this] { notifier.updateCheckFinished(true, true, updater.getCurrentVersion() + 1); });
        bridgetest::processEvents();
    }
    QString packageArrived()
    {
        const QString package = NtfUpdateImpl::packageFolderOf(directory) + QStringLiteral("/orvik-setup.exe");
        QFile file(package);
        if (file.open(QIODevice::WriteOnly))
            file.write("installer");
        file.close();
        bridgetest::onEngineThread(
            [&] { notifier.downloadFinished(true, package.toStdString(), updater.getCurrentVersion() + 1); });
        bridgetest::processEvents();
        return package;
    }

    QString directory;
    QSettings settings;
    Updater updater;
    NtfUpdateImpl notifier;
    QList<int> states;
};

// What the notification card shows: header, subheader and text, the
// texts of its visible buttons, and whether its alert icon shows.
struct Notice {
    QStringList lines;
    QStringList buttons;
    bool icon = false;
};

struct Seen {
    int code;
    MediaObject* object;
    MediaObject* list;
    QVariant param;
};

class ViewTest : public guidetest::GuideTest {
protected:
    void SetUp() override
    {
        GuideTest::SetUp();
        overlay = std::make_unique<FullScreenView>(nullptr);
        overlay->resize(1280, 720);
    }
    void TearDown() override
    {
        bridgetest::processEvents();
        overlay.reset();
        GuideTest::TearDown();
    }
    // Collects and deletes the actions the view emits.
    void collect(AbstractViewControl* view)
    {
        QObject::connect(view, &AbstractViewControl::signal_handleAction, view,
            [this](Action* action) {
                seen.push_back({action->getAction(), action->getMediaObject(), action->getMediaList(),
                                action->getParam()});
                delete action;
            });
    }
    std::vector<int> codes() const
    {
        std::vector<int> found;
        for (const Seen& each : seen)
            found.push_back(each.code);
        return found;
    }
    // Hands an action from elsewhere to the view as the controller does;
    // true when the view consumed it.
    template <typename View>
    bool send(View& view, Action::Actions code, QVariant param = QVariant())
    {
        Action action(&receiver, code, param);
        view.handleAction(&action);
        settle();
        return action.getAction() == Action::NO_ACTION;
    }
    // Bars and cards show and hide through zero-time timers.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            bridgetest::processEvents();
    }
    // Ends the card transitions that run (the notification card always
    // fades), as if their time had passed.
    static void finishTransitions(CtxMainCardControl* hub)
    {
        // A transition that ends may replay one that waited for it.
        for (int pass = 0; pass < 4; ++pass)
            finishRunningTransitions(hub);
    }
    static void finishRunningTransitions(CtxMainCardControl* hub)
    {
        for (int slot = CtxMainCardControl::CARD_NOTIFICATION; slot <= CtxMainCardControl::CARD_MENU_INFO; ++slot) {
            QGraphicsWidget* view = hub->getCardView(slot);
            if (!view)
                continue;
            for (QGraphicsObject* item : findItems<QGraphicsObject>(view)) {
                for (QTimeLine* line : item->findChildren<QTimeLine*>()) {
                    if (line->state() == QTimeLine::Running)
                        line->setCurrentTime(line->duration());
                }
            }
        }
        settle();
    }
    // The object the menu/info card shows, null when the card is hidden.
    static MediaList* cardList(CtxMainCardControl* hub)
    {
        QGraphicsWidget* view = hub->getCardView(CtxMainCardControl::CARD_MENU_INFO);
        if (!view || !view->isVisible())
            return nullptr;
        for (CtxMediaCard* card : findItems<CtxMediaCard>(view)) {
            if (card->getMediaList())
                return card->getMediaList();
        }
        return nullptr;
    }
    // The notification card's texts, header and subheader first; empty
    // while it is hidden.
    static QStringList notification(CtxMainCardControl* hub)
    {
        QStringList texts;
        QGraphicsWidget* view = hub->getCardView(CtxMainCardControl::CARD_NOTIFICATION);
        if (!view || !view->isVisible())
            return texts;
        const QList<CtxNotificationCard*> faces = findItems<CtxNotificationCard>(view);
        if (faces.isEmpty())
            return texts;
        for (UITextArea* text : findItems<UITextArea>(faces.first()))
            texts.append(text->getText());
        return texts;
    }
    static CtxNotificationCard* notificationFace(CtxMainCardControl* hub)
    {
        QGraphicsWidget* view = hub->getCardView(CtxMainCardControl::CARD_NOTIFICATION);
        if (!view || !view->isVisible())
            return nullptr;
        const QList<CtxNotificationCard*> faces = findItems<CtxNotificationCard>(view);
        return faces.isEmpty() ? nullptr : faces.first();
    }
    static void collectPixmaps(QGraphicsItem* root, QList<QGraphicsPixmapItem*>* found)
    {
        for (QGraphicsItem* child : root->childItems()) {
            if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(child))
                found->append(pixmap);
            collectPixmaps(child, found);
        }
    }
    // The whole notification card; empty while it is hidden.
    static Notice notice(CtxMainCardControl* hub)
    {
        Notice shown;
        CtxNotificationCard* face = notificationFace(hub);
        if (!face)
            return shown;
        for (UITextArea* text : findItems<UITextArea>(face))
            shown.lines.append(text->getText());
        for (QGraphicsProxyWidget* proxy : findItems<QGraphicsProxyWidget>(face)) {
            if (auto* browser = qobject_cast<QTextBrowser*>(proxy->widget()))
                shown.lines.append(browser->toPlainText());
        }
        for (TextIconButton* button : findItems<TextIconButton>(face)) {
            if (button->isVisibleTo(face))
                shown.buttons.append(button->getText());
        }
        QList<QGraphicsPixmapItem*> pixmaps;
        collectPixmaps(face, &pixmaps);
        for (QGraphicsPixmapItem* pixmap : pixmaps) {
            if (pixmap->parentItem() && pixmap->parentItem()->isVisibleTo(face))
                shown.icon = true;
        }
        return shown;
    }
    // Presses the notification card's button with this text, as the user does.
    static bool press(CtxMainCardControl* hub, const QString& text)
    {
        CtxNotificationCard* face = notificationFace(hub);
        for (TextIconButton* button : face ? findItems<TextIconButton>(face) : QList<TextIconButton*>()) {
            if (button->isVisibleTo(face) && button->getText() == text) {
                button->click();
                settle();
                return true;
            }
        }
        return false;
    }
    void keep(QGraphicsScene* scene, const QString& name)
    {
        uitest::keepImage(uitest::renderScene(*scene, QRectF(0, 0, 1280, 720)), name);
    }

    std::unique_ptr<FullScreenView> overlay;
    QObject receiver;
    std::vector<Seen> seen;
};

} // namespace viewtest
