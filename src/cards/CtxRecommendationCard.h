#pragma once

#include "CtxAbstractCard.h"
#include "SocialMediaRecommendation.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMutex>
#include <QString>

class ButtonBase;
class FFGraphicsWidget;
class KineticScroller;
class Properties;
class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QListWidget;
class QListWidgetItem;
class ScmPluginListWidgetItem;
class ScmRecommenderListWidgetItem;
class UITextArea;

// The face of the social-media cards, in one of two modes fixed when it is
// made. Recommend-via lists the social-media plug-ins with their login
// state: a click recommends through a logged-in plug-in or starts the
// plug-in's login. Recommenders lists who recommended the programme, each
// with the network's icon and, once downloaded, the recommender's picture: a
// click opens the recommender's web page. Addresses from the networks are
// used only when they are web addresses. Its look comes from
// "ctxrelatedcontentcard.properties".
class CtxRecommendationCard : public CtxAbstractCard {
    Q_OBJECT

public:
    enum CardMode {
        MODE_RECOMMEND_VIA = 0,
        MODE_RECOMMENDERS = 1
    };

    CtxRecommendationCard(QGraphicsWidget* parent, CtxRecommendationCard::CardMode mode);
    ~CtxRecommendationCard() override;

    void createLayout() override;
    // May run again: each item and connection is made once.
    void initializeLayout() override;
    void updateContents() override;
    int getCardTypeId() override { return CARD_TYPE_RECOMMENDATION; }
    void handleAction(Action* action) override;

    CardMode getMode() const { return _mode; }

    // Recommenders only: a row per recommendation, appended.
    void addRecommenders(QList<SocialMediaRecommendation> recommendations);
    // Recommend-via only: adds or updates the row of one plug-in (the first
    // call also adds the fixed network rows).
    void addPlugin(void* plugin, QString pluginName, bool loggedIn, QString userName, QString userImageUrl);
    void userLoggedIn(void* plugin, QString pluginName, QString userName, QString userImageUrl);
    void userLoggedOut(void* plugin, QString pluginName, QString userName);
    // Empties the list.
    void reset();
    // Starts the download of the recommender's picture into the row; an
    // address that is not http or https is refused and logged.
    void loadIconFromUrl(ScmRecommenderListWidgetItem* row, QString url);

signals:
    void signal_cancelButtonClicked();
    void signal_recommendViaButtonPressed(void* plugin);
    void signal_socialMediaLoginUser(void* plugin, QString userName);

private slots:
    void slot_okButtonClicked(bool checked);
    void slot_cancelButtonClicked(bool checked);
    void slot_socialMediaItemClicked(QListWidgetItem* item);

private:
    QGraphicsGridLayout* createArrowSpacerLayout(QString svgFile, QString iconId);
    void styleRow(QListWidgetItem* row, const QString& iconFile);
    void readItemLook();
    void selectFirstRow();
    QString pluginRowText(const QString& pluginName, bool loggedIn, const QString& userName) const;
    ScmPluginListWidgetItem* pluginRowStartingWith(const QString& pluginName);

    Properties* _theme = nullptr;
    CardMode _mode;
    UITextArea* _header = nullptr;
    QFont _headerFont;
    QColor _headerColor;
    QFont _itemFont;
    QColor _itemColor;
    // Owned by its proxy.
    QListWidget* _list = nullptr;
    QGraphicsProxyWidget* _listProxy = nullptr;
    KineticScroller* _scroller = nullptr;
    ButtonBase* _okButton = nullptr;
    ButtonBase* _backButton = nullptr;
    QGraphicsWidget* _topSpacer = nullptr;
    QGraphicsGridLayout* _upArrows = nullptr;
    QGraphicsGridLayout* _downArrows = nullptr;
    FFGraphicsWidget* _content = nullptr;
    QGraphicsGridLayout* _layout = nullptr;
    bool _fixedRowsAdded = false;
    QMutex _downloadMutex;
};
