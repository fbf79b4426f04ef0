#pragma once

#include "SettingsTestSupport.h"

#include "CtxNotificationCardControl.h"
#include "CtxWifiReceiverCardCtrl.h"
#include "MaintenanceViewControl.h"
#include "ScreenGeometryUtils.h"
#include "UITextArea.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QStringList>
#include <QTextBrowser>
#include <QTimeLine>

#include <memory>

namespace startscreentest {

// A start screen of its own, on the program's unit grid of the 1280 x 720
// screen, its scene active.
class StartScreenTest : public settingstest::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ScreenGeometryUtils::calculateDefaultUnitWidth(24, 240, 4);
        screen = std::make_unique<MaintenanceViewControl>();
        screen->initView();
        uitest::activateScene(*screen->getScene());
    }
    void TearDown() override
    {
        screen.reset();
        SettingsTest::TearDown();
    }

    std::unique_ptr<MaintenanceViewControl> screen;
};

// Graphics items are not QObject children of their parent items: this walks
// the item tree.
template <typename T>
QList<T*> itemsOf(QGraphicsItem* root)
{
    QList<T*> found;
    for (QGraphicsItem* child : root ? root->childItems() : QList<QGraphicsItem*>()) {
        if (QGraphicsObject* object = child->toGraphicsObject()) {
            if (T* match = qobject_cast<T*>(object))
                found.append(match);
        }
        found.append(itemsOf<T>(child));
    }
    return found;
}

// What the start screen's notification card says: its header, sub-header
// and message as plain text, one line each.
inline QStringList cardTexts(MaintenanceViewControl* screen)
{
    QStringList texts;
    QGraphicsItem* card = screen->getNotificationCard()->getCardWidget();
    for (UITextArea* area : itemsOf<UITextArea>(card))
        texts.append(area->getText());
    for (QGraphicsProxyWidget* proxy : itemsOf<QGraphicsProxyWidget>(card)) {
        if (auto* browser = qobject_cast<QTextBrowser*>(proxy->widget()))
            texts.append(browser->toPlainText());
    }
    return texts;
}

inline QString cardHtml(MaintenanceViewControl* screen)
{
    for (QGraphicsProxyWidget* proxy : itemsOf<QGraphicsProxyWidget>(screen->getNotificationCard()->getCardWidget())) {
        if (auto* browser = qobject_cast<QTextBrowser*>(proxy->widget()))
            return browser->toHtml();
    }
    return QString();
}

// Ends the cards' running fades, so that the picture shows them as the
// screen will a moment later.
inline void settleCards(MaintenanceViewControl* screen)
{
    for (QGraphicsItem* card : {screen->getNotificationCard()->getCardWidget(),
                                screen->getReceiverCard()->getCardWidget()}) {
        for (QGraphicsObject* object : itemsOf<QGraphicsObject>(card)) {
            for (QTimeLine* line : object->findChildren<QTimeLine*>()) {
                if (line->state() == QTimeLine::Running)
                    line->setCurrentTime(line->duration());
            }
        }
    }
}

inline void keepScreen(MaintenanceViewControl* screen, const QString& name)
{
    settleCards(screen);
    uitest::keepImage(uitest::renderScene(*screen->getScene(), screen->getScene()->sceneRect()), name);
}

} // namespace startscreentest
