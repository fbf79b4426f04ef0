#pragma once

#include "SocialMediaRecommendation.h"

#include <QListWidgetItem>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// A row of a list of recommenders: one recommendation, shown with the
// network's icon until the recommender's picture has been downloaded. The
// download's manager is a child of the row, so deleting the row ends it.
class ScmRecommenderListWidgetItem : public QObject, public QListWidgetItem {
    Q_OBJECT

public:
    static constexpr int ItemType = 1002;

    ScmRecommenderListWidgetItem(const QString& text, QListWidget* list, int type = ItemType);

    // A new manager, child of the row.
    QNetworkAccessManager* createNetworkAccessManager();

    SocialMediaRecommendation recommendation;
    // The picture is fitted into a square of this edge.
    int iconEdge = 32;

public slots:
    // GUI thread. A failure is logged and leaves the decoration as it was;
    // the reply and the manager go in every case.
    void slot_replyFinished(QNetworkReply* reply);
};
