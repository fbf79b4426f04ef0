#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <vector>

class Recommender;

// One contact's recommendation, as the views show it. Travels by value in
// lists through queued signals.
class SocialMediaRecommendation {
public:
    SocialMediaRecommendation() = default;
    SocialMediaRecommendation(const SocialMediaRecommendation&) = default;
    SocialMediaRecommendation& operator=(const SocialMediaRecommendation&) = default;
    virtual ~SocialMediaRecommendation() = default;

    // From a plug-in's recommender: its texts in their order (the second and
    // the eighth are not used), the network's name and its icon file.
    static SocialMediaRecommendation fromRecommender(const Recommender& recommender, const QString& network,
                                                     const QString& networkIcon);

    QString recommenderName;
    QString recommenderImage;
    QString recommenderProfile;
    QString socialNetwork;
    QString channel;
    QString programme;
    QString clip;
    QString networkIcon;
};

Q_DECLARE_METATYPE(SocialMediaRecommendation)
