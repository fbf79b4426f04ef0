/*
 * Copies a recommender's texts into the value that the views show, decoding them from UTF-8 so
 * that the result no longer depends on the recommender's lifetime.
 */
#include "SocialMediaRecommendation.h"

#include "Recommender.h"

namespace {

QString utf8(const std::string& text)
{
    // The size goes along with the pointer, so the text's own length decides where decoding ends,
    // not the first zero byte.
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

} // namespace

SocialMediaRecommendation SocialMediaRecommendation::fromRecommender(const Recommender& recommender,
                                                                   const QString& network,
                                                                   const QString& networkIcon)
{
    SocialMediaRecommendation recommendation;
    recommendation.recommenderName = utf8(recommender.userName);
    recommendation.recommenderImage = utf8(recommender.userImageUri);
    recommendation.recommenderProfile = utf8(recommender.note);
    recommendation.socialNetwork = network;
    recommendation.channel = utf8(recommender.serviceName);
    recommendation.programme = utf8(recommender.contentTitle);
    recommendation.clip = utf8(recommender.contentUri);
    recommendation.networkIcon = networkIcon;
    return recommendation;
}
