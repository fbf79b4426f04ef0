#include "CardTestSupport.h"

#include "Action.h"
#include "CtxInvisibleCard.h"

#include <QGraphicsScene>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using cardtest::PlainFace;
using cardtest::ScopedTheme;

// Renders a 200 x 100 face alone onto a transparent image.
QImage renderFace(const QString& imageName)
{
    QGraphicsScene scene;
    auto* face = new PlainFace();
    face->resize(200, 100);
    scene.addItem(face);
    const QImage image = uitest::renderScene(scene, QRectF(0, 0, 200, 100));
    if (!imageName.isEmpty())
        uitest::keepImage(image, imageName);
    return image;
}

struct PaintingCase {
    const char* name;
    QByteArray general;
    QByteArray baseCard;
    QByteArray view;
    QRgb corner;  // pixel (0, 0)
    QRgb edge;    // pixel (0, 50), on the left edge
    QRgb centre;  // pixel (100, 50)
};

// Corners are rounded only with composite rendering exactly 1; the outline
// and background come from "ctxbasecard.properties", with defaults for a
// missing file and black for a colour that does not parse.
TEST(CardFace, PaintsTheSharedLookSquareOrRoundedByCompositeRendering)
{
    const QRgb transparent = qRgba(0, 0, 0, 0);
    const QRgb blue = qRgb(0x11, 0x22, 0x33);
    const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
    const QRgb green = qRgb(0x00, 0xFF, 0x00);
    const QByteArray look = "int:rounded_corner_radius:30\nstring:background-color:112233\n"
                            "string:outline-color:FFFFFF\nint:paint-outline:1\n";
    const QByteArray noGradients = "int:paint-background-gradient:0\nint:paint-top-gradient:0\n";
    const PaintingCase cases[] = {
        // Square: the outline runs through the corner.
        {"composite-absent", "", look, noGradients, white, white, blue},
        {"composite-0", "int:composite_rendering:0\n", look, noGradients, white, white, blue},
        {"composite-2", "int:composite_rendering:2\n", look, noGradients, white, white, blue},
        {"composite-1", "int:composite_rendering:1\n", look, noGradients, transparent, white, blue},
        {"composite-1-radius-0", "int:composite_rendering:1\n",
         "int:rounded_corner_radius:0\nstring:background-color:112233\nstring:outline-color:FFFFFF\n"
         "int:paint-outline:1\n",
         noGradients, white, white, blue},
        // The gradient switch with type 0 fills the background colour again.
        {"gradient-type-0", "int:composite_rendering:1\n", look,
         "int:paint-background-gradient:1\nint:background-gradient-type:0\nint:paint-top-gradient:0\n", transparent,
         white, blue},
        {"colour-not-hex", "", "string:background-color:1G2233\nint:paint-outline:0\n", noGradients,
         qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"no-card-file", "", QByteArray(), noGradients, green, green, green},
    };
    for (const PaintingCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QString, QByteArray>> files = {{"general.properties", c.general}, {"view.properties", c.view}};
        if (!c.baseCard.isNull())
            files.append({"ctxbasecard.properties", c.baseCard});
        ScopedTheme theme(QString::fromLatin1(c.name), files);
        const QImage image = renderFace(QStringLiteral("card-face-") + QLatin1String(c.name));
        EXPECT_EQ(image.pixel(0, 0), c.corner);
        EXPECT_EQ(image.pixel(0, 50), c.edge);
        EXPECT_EQ(image.pixel(100, 50), c.centre);
    }
}

TEST(CardFace, DefaultThemeLook)
{
    // The default theme's outline ("3A4660") on the edge, its background
    // ("151C2A", under its gradients) inside.
    const QImage image = renderFace(QStringLiteral("card-face-default-theme"));
    EXPECT_EQ(qAlpha(image.pixel(100, 50)), 255);
    EXPECT_EQ(image.pixel(0, 50), qRgb(0x3A, 0x46, 0x60));
    const QColor inside = image.pixelColor(100, 50);
    EXPECT_NEAR(inside.red(), 0x15, 12);
    EXPECT_NEAR(inside.green(), 0x1C, 12);
    EXPECT_NEAR(inside.blue(), 0x2A, 12);
}

// A press on a face stays there: the item below sees nothing and the face is
// neither selected nor moved; the base's action handling changes nothing.
TEST(CardFace, SwallowsMousePressesAndIgnoresActions)
{
    struct Catcher : QGraphicsRectItem {
        Catcher()
            : QGraphicsRectItem(0, 0, 200, 100)
        {
        }
        void mousePressEvent(QGraphicsSceneMouseEvent* event) override
        {
            ++presses;
            event->accept();
        }
        int presses = 0;
    };
    QGraphicsScene scene;
    auto* catcher = new Catcher();
    scene.addItem(catcher);
    auto* face = new PlainFace();
    face->resize(200, 100);
    face->setZValue(1);
    scene.addItem(face);

    cardtest::clickAt(scene, QPointF(50, 50));
    EXPECT_EQ(catcher->presses, 0);
    EXPECT_EQ(face->pos(), QPointF(0, 0));
    EXPECT_FALSE(face->isSelected());
    EXPECT_EQ(face->focusPolicy(), Qt::NoFocus);

    Action action(nullptr, Action::ENTER);
    face->handleAction(&action);
    EXPECT_EQ(action.getAction(), Action::ENTER);
}

// The empty face takes its parent's size, draws nothing whatever the theme's
// colours and leaves events unhandled, but still goes when deleted later.
TEST(CardFace, InvisibleCardIsEmpty)
{
    QGraphicsScene scene;
    auto* parent = new QGraphicsWidget();
    parent->resize(400, 300);
    scene.addItem(parent);
    QPointer<CtxInvisibleCard> card = new CtxInvisibleCard(parent);
    EXPECT_EQ(card->size(), QSizeF(400, 300));
    EXPECT_EQ(card->getCardTypeId(), 0);

    const QImage image = uitest::renderScene(scene, QRectF(0, 0, 400, 300));
    uitest::keepImage(image, QStringLiteral("card-invisible"));
    EXPECT_TRUE(uitest::isBlank(image));
    EXPECT_EQ(image.pixel(200, 150), qRgba(0, 0, 0, 0));

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    EXPECT_FALSE(card->event(&press));

    card->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull());
}

} // namespace
