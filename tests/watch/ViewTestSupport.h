#pragma once

#include "GuideTestSupport.h"

#include "AbstractViewControl.h"
#include "Action.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "CtxNotificationCard.h"
#include "FullScreenView.h"
#include "UITextArea.h"

#include <QGraphicsScene>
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
    void keep(QGraphicsScene* scene, const QString& name)
    {
        uitest::keepImage(uitest::renderScene(*scene, QRectF(0, 0, 1280, 720)), name);
    }

    std::unique_ptr<FullScreenView> overlay;
    QObject receiver;
    std::vector<Seen> seen;
};

} // namespace viewtest
