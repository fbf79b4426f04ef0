#pragma once

#include "CtxAbstractCard.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QList>
#include <QListWidget>
#include <QStringList>
#include <QTimeLine>

#include <cmath>

// Shared by the card tests. The QApplication, the 1280 x 720 screen and the
// default theme come from the GUI tests' environment (UiTestEnvironment.cpp).

namespace cardtest {

// A face with nothing of its own: the base's look and behaviour only.
class PlainFace : public CtxAbstractCard {
public:
    explicit PlainFace(QGraphicsObject* parent = nullptr)
        : CtxAbstractCard(parent)
    {
    }
    void createLayout() override {}
    void initializeLayout() override {}
    void updateContents() override {}
    int getCardTypeId() override { return CARD_TYPE_MEDIA; }
};

// Graphics items are not QObject children of their parent items: these walk
// the item tree.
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

template <typename T>
T* findItem(QGraphicsItem* root)
{
    const QList<T*> found = findItems<T>(root);
    return found.isEmpty() ? nullptr : found.first();
}

// The first widget of that kind a proxy among the item's descendants embeds.
template <typename Widget>
Widget* embeddedWidget(QGraphicsItem* root)
{
    for (QGraphicsProxyWidget* proxy : findItems<QGraphicsProxyWidget>(root)) {
        if (auto* widget = qobject_cast<Widget*>(proxy->widget()))
            return widget;
    }
    return nullptr;
}

inline QStringList rowTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The time line that drives a transition.
inline QTimeLine* timeLineOf(QObject* transition)
{
    return transition ? transition->findChild<QTimeLine*>() : nullptr;
}

// Qt 4's ease-in-out curve, which every transition follows.
inline double easeInOut(double progress)
{
    return 0.5 * (1.0 - std::cos(M_PI * progress));
}

// Steps a running time line to a moment of its run; at its duration it ends.
inline void stepTo(QTimeLine* timeLine, int ms)
{
    timeLine->setCurrentTime(ms);
}

inline void finish(QTimeLine* timeLine)
{
    timeLine->setCurrentTime(timeLine->duration());
}

// A left click at a scene point, as the view would deliver it.
inline void clickAt(QGraphicsScene& scene, QPointF point)
{
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(point);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
        event.setButtonDownScenePos(Qt::LeftButton, point);
        QApplication::sendEvent(&scene, &event);
    }
}

// A left-button drag delivered by the scene, between two points of an item.
inline void dragOver(QGraphicsScene& scene, QGraphicsItem* item, QPointF from, QPointF to)
{
    const QPointF start = item->mapToScene(from);
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        const bool press = type == QEvent::GraphicsSceneMousePress;
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(item->mapToScene(press ? from : to));
        event.setButton(Qt::LeftButton);
        event.setButtons(press ? Qt::LeftButton : Qt::NoButton);
        event.setButtonDownScenePos(Qt::LeftButton, start);
        QApplication::sendEvent(&scene, &event);
    }
}

// Writes a theme of the given files (name, contents) into a fresh directory
// under the build's test output and switches to it; the default theme comes
// back when the object goes.
class ScopedTheme {
public:
    ScopedTheme(const QString& name, const QList<QPair<QString, QByteArray>>& files)
    {
        const QString directory = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/card-themes/") + name + QLatin1Char('/');
        QDir(directory).removeRecursively();
        for (const auto& file : files)
            uitest::writeFile(directory + file.first, file.second);
        // The alert icon is read from the theme's sheet.
        QDir().mkpath(directory + QStringLiteral("icons"));
        QFile::copy(uitest::defaultThemeDir() + QStringLiteral("icons/icons.svg"),
                    directory + QStringLiteral("icons/icons.svg"));
        uitest::useThemeDir(directory);
    }
    ~ScopedTheme() { uitest::restoreDefaultTheme(); }
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;
};

} // namespace cardtest
