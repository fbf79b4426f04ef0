#pragma once

#include "SocialMediaRecommendation.h"

#include <QList>
#include <QMutex>
#include <QWidget>

class Properties;
class QLabel;
class QListWidget;
class QListWidgetItem;
class ScmRecommenderListWidgetItem;

// The column of social-media users who recommend what an extras page shows:
// under a title, one row per recommender with the network's icon, replaced
// by the recommender's picture once downloaded; a click opens the
// recommender's link in the browser (web addresses only). GUI thread only.
class ScmRecommenderListWidget : public QWidget {
    Q_OBJECT

public:
    ScmRecommenderListWidget(Properties* properties, QWidget* parent);
    ~ScmRecommenderListWidget() override;

    // Replaces every row; downloads of the rows dropped end with them.
    void setRecommenders(const QList<SocialMediaRecommendation>& recommendations);
    void reset();
    // A height not above the title's is refused and logged.
    void setPreferredHeight(int height);
    void loadIconFromUrl(ScmRecommenderListWidgetItem* item, const QString& url);

    QLabel* getTitleLabel() const { return _title; }
    QListWidget* getList() const { return _list; }

public slots:
    void slot_recommenderItemClicked(QListWidgetItem* item);

private:
    void clearRows();

    Properties* _properties;
    QLabel* _title;
    QListWidget* _list;
    QMutex _mutex;
    int _rowHeight;
    int _iconHeight;
};
