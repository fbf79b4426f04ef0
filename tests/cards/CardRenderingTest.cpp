/*
 * Renders the media, notification, related-content and recommendation cards off a shared stage and
 * checks the images loosely, by size, opacity and the extent of bright pixels, so that small
 * changes of font or layout don't fail the tests. RenderStage sets up the texts, the scene, the
 * hub and one item of each kind. A test then puts a face or content into a card, lets render()
 * crop the scene to that card and keep the image, and passes the result to expectACard().
 */
#include "CardFaces.h"
#include "CardModel.h"
#include "CardNotifiers.h"
#include "CardTestSupport.h"

#include "BasePluginCfgObject.h"
#include "CtxCrossFadeCard.h"
#include "CtxMainCardControl.h"
#include "CtxRecommendationCard.h"
#include "CtxRelatedContentCard.h"
#include "CtxRelatedContentCardCtrl.h"
#include "DictionaryHandler.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Hub = CtxMainCardControl;

// The cards as the program shows them, from the default theme, its style
// sheet and the English texts, kept as images for a person to look at.
struct RenderStage {
    // The order of the members matters here and at the end. The style sheet, dictionary and
    // plug-in are constructed before the content and the hub; on destruction the hub goes first,
    // then the scene, and only then the lists and engine items that the cards were given.
    RenderStage()
        : channel(&plugin, "Globo", 5)
        , clips(&plugin, "Esportes", 1, PlaylistObject::ROLE_DEFAULT)
        , recordings(&plugin, "Gravações", 2, PlaylistObject::ROLE_DEFAULT)
    {
        // Translations are loaded and the language chosen before hub.initialize(), so the texts
        // are ready when the cards are set up.
        dictionary.loadTranslations();
        dictionary.setLanguage(QStringLiteral("en_US"));
        scene.setSceneRect(0, 0, 1280, 720);
        hub.initialize(false);
        // Walks the card ids as consecutive integers, so a card must have its id between these two
        // to get into the scene and be rendered.
        for (int card = Hub::CARD_NOTIFICATION; card <= Hub::CARD_MENU_INFO; ++card)
            scene.addItem(hub.getCardView(card));
        QPixmap logo(64, 64);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x2E, 0xA6, 0xD6));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(4, 4, 56, 56);
        // Ends painting before the pixmap is handed over, because a pixmap should not be copied
        // while a painter is active on it. The circle leaves 4 pixels free on each side: 4 + 56 +
        // 4 = 64.
        painter.end();
        channel.list.setLogo(&channel.list, logo);
        program = channel.addProgram(&plugin, "Jornal Nacional",
                                     "The day's news from Brazil and the world, with reports from every state, "
                                     "the weather for the weekend and the football results of the evening. "
                                     "Presented live from Rio de Janeiro.",
                                     20);
        clip = clips.add<cardtest::ClipContent>(&plugin, "Os gols da rodada: todos os lances do fim de semana",
                                                "Every goal of the weekend's round, with the best saves.",
                                                "Esporte Clube", 15230, 754);
        recording = recordings.add<cardtest::RecordingContent>(&plugin, "Novela das nove", "Chapter 112.", 3120);
    }
    QImage render(QGraphicsWidget* card, const QString& name)
    {
        // Draws the scene within the card's rectangle, not the card alone, so an item lying over
        // the card is part of the image. The stacked notification check relies on this.
        const QImage image = uitest::renderScene(scene, card->sceneBoundingRect());
        uitest::keepImage(image, name);
        return image;
    }
    // Puts the face in front before it sets the media object, then shows the menu card and renders
    // it. The list should be the one that holds the object.
    QImage renderMenuCard(CtxMediaCard* face, MediaList* list, MediaObject* object, const QString& name)
    {
        hub.setFrontCard(face, false);
        hub.setCurrentMediaObject(list, object);
        hub.showCard(Hub::CARD_MENU_INFO, 0);
        return render(hub.getCardView(Hub::CARD_MENU_INFO), name);
    }

    uitest::ThemeStyleSheet styleSheet;
    DictionaryHandler dictionary;
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel;
    cardtest::ClipList clips;
    cardtest::ClipList recordings;
    FFProgram* program = nullptr;
    ClipObject* clip = nullptr;
    ClipObject* recording = nullptr;
    QGraphicsScene scene;
    Hub hub;
};

// Strict enough for the heading: all three channels must exceed 200, so a grey of 180 is refused
// here but accepted by light().
bool white(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

bool light(QColor c)
{
    return c.red() > 150 && c.green() > 150 && c.blue() > 150;
}

// A card of the theme's size, opaque, with its heading in white across its
// top band (when it has one) and lines of text below it.
void expectACard(const QImage& image, bool heading = true)
{
    // The expectations don't stop the test, so one run can report a wrong size, a missing heading
    // and missing text together. The heading is sought in rows 0 to 49 and the text in rows 50 to
    // 319, which leaves the bottom 60 of the 380 rows unchecked.
    EXPECT_EQ(image.size(), QSize(460, 380));
    EXPECT_EQ(qAlpha(image.pixel(5, 200)), 255);
    if (heading)
        EXPECT_GT(uitest::inkOf(image, white, QRect(0, 0, 460, 50)).width(), 40) << "the heading";
    EXPECT_GT(uitest::inkOf(image, light, QRect(0, 50, 460, 270)).height(), 12) << "the text below";
}

TEST(CardRendering, MediaCardsForAProgrammeAClipAndARecording)
{
    RenderStage stage;
    QGraphicsWidget* parent = stage.hub.getCardView(Hub::CARD_MENU_INFO);
    expectACard(stage.renderMenuCard(cardtest::programInfoCard(parent), &stage.channel.list, stage.program,
                                     QStringLiteral("card-media-programme-info")));
    expectACard(stage.renderMenuCard(cardtest::clipInfoCard(parent), &stage.clips.list, stage.clip,
                                     QStringLiteral("card-media-clip-info")));
    CtxMediaCard* menu = cardtest::menuCard(&stage.hub, {ButtonBase::ButtonExtras, ButtonBase::ButtonRecordRemove,
                                                         ButtonBase::ButtonRecordPlay});
    emit stage.hub.signal_updateIndicators(83, 40, true);
    const QImage recording = stage.renderMenuCard(menu, &stage.recordings.list, stage.recording,
                                                  QStringLiteral("card-media-recording-menu"));
    expectACard(recording);

    // A notification lies over the menu card.
    stage.hub.notify(QStringLiteral("Recording failed"), QStringLiteral("Globo"), QStringLiteral("The disk is full."),
                     0, false, false, true, QString(), QString());
    // Jumps the cross-fade to its end, so the image shows the finished notification without
    // waiting for the event loop. finish() uses the time line unchecked, so the notification card
    // must contain a CtxCrossFadeCard with one.
    cardtest::finish(cardtest::timeLineOf(
        cardtest::findItem<CtxCrossFadeCard>(stage.hub.getCardView(Hub::CARD_NOTIFICATION))));
    const QImage stacked = stage.render(stage.hub.getCardView(Hub::CARD_MENU_INFO), QStringLiteral("card-hub-stacked"));
    // Nothing but the notification was added to the stage since the recording was rendered, so the
    // difference comes from it.
    EXPECT_NE(stacked, recording);
}

TEST(CardRendering, RelatedContentAndRecommendationCards)
{
    RenderStage stage;
    CtxRelatedContentCardCtrl related;
    stage.scene.addItem(related.getCard());
    related.initialize();
    related.showCard(-2);
    auto* face = cardtest::findItem<CtxRelatedContentCard>(related.getCard());
    // With the clip from the stage this makes three entries. They are added before setPlaylist(),
    // so the face is given the complete list.
    stage.clips.add<cardtest::ClipContent>(&stage.plugin, "Melhores momentos", "", "tv", 10, 60);
    stage.clips.add<cardtest::ClipContent>(&stage.plugin, "Entrevista coletiva", "", "tv", 3, 300);
    face->setPlaylist(&stage.clips.list);
    // Three rows of titles, each with its play icon in the accent blue.
    const QImage relatedImage = stage.render(related.getCard(), QStringLiteral("card-related-content"));
    expectACard(relatedImage, false);
    // Asks for a clear surplus of blue over red, which keeps white text out: 255 - 255 is 0, while
    // the blue of the logo gives 214 - 46 = 168 and would pass.
    const auto accent = [](QColor c) { return c.blue() - c.red() > 80 && c.blue() > 150; };
    // More than 80 pixels of height can't come from a single line of text, so the titles must
    // spread over several rows. The icons are checked the same way in the left 60 columns.
    EXPECT_GT(uitest::inkOf(relatedImage, light, QRect(50, 60, 410, 180)).height(), 80) << "three titles";
    EXPECT_GT(uitest::inkOf(relatedImage, accent, QRect(0, 60, 60, 180)).height(), 80) << "three play icons";

    cardtest::SocialNotifier social;
    // Only the addresses of these two integers are used, as distinct plug-in handles; their values
    // are never read.
    int friends = 0;
    int twitter = 0;
    social.plugins = {{&twitter, QStringLiteral("Twitter"), true, QStringLiteral("@orvik_fan")},
                      {&friends, QStringLiteral("Friends"), false, QString()}};
    social.recommendations = {
        cardtest::recommendation(QStringLiteral("Ana Souza"), QString(), QString(), QStringLiteral("twitter")),
        cardtest::recommendation(QStringLiteral("Bruno Lima"), QString(), QString(), QStringLiteral("facebook")),
        cardtest::recommendation(QStringLiteral("Carla Dias"), QString(), QString(), QStringLiteral("linkedin"))};
    BasePluginCfgObject networks;
    networks.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA);
    networks.addNotifier(&social);
    QList<AbstractPluginCfgObject*> configurations{&networks};
    stage.hub.configurationUpdated(&configurations);
    QGraphicsWidget* card = stage.hub.getCardView(Hub::CARD_RECOMMENDATION);
    // The slot is called directly in place of a click. The list and programme passed here matter,
    // as the notifier stays silent when both are null or when it has no recommendations.
    stage.hub.slot_recommendersButtonClicked(&stage.channel.list, stage.program);
    expectACard(stage.render(card, QStringLiteral("card-recommenders")));
    // The recommenders and the choice of network are rendered from the same card view, so the
    // first is hidden before the second is brought up.
    stage.hub.hideCards();
    CtxMediaCard* menu = cardtest::menuCard(&stage.hub, {ButtonBase::ButtonRecommend});
    stage.hub.setFrontCard(menu, false);
    stage.hub.setCurrentMediaObject(&stage.channel.list, stage.program);
    stage.hub.slot_buttonClicked(cardtest::findItem<cardtest::StandInButtonArea>(menu)->buttons[0],
                                 &stage.channel.list, stage.program);
    expectACard(stage.render(card, QStringLiteral("card-recommend-via")));
}

} // namespace
