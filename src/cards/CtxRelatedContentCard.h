#pragma once

#include "CtxAbstractCard.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class ClipObject;
class FFGraphicsWidget;
class KineticScroller;
class PlaylistObject;
class Properties;
class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QListWidget;
class QListWidgetItem;
class QTextEdit;
class TextIconButton;

// A floating card of catalogue clips related to what plays, under an
// editable search line: confirming a text starts a search whose results
// replace the list, confirming a row hands that clip to the card's owner.
// Its look comes from "ctxrelatedcontentcard.properties".
class CtxRelatedContentCard : public CtxAbstractCard {
    Q_OBJECT

public:
    explicit CtxRelatedContentCard(QGraphicsWidget* parent);
    ~CtxRelatedContentCard() override;

    void createLayout() override;
    // May run again: each item and connection is made once.
    void initializeLayout() override;
    void updateContents() override;
    int getCardTypeId() override { return CARD_TYPE_RELATED_CONTENT; }
    void handleAction(Action* action) override;

    // Appends a row per clip of the playlist (other objects are skipped) and
    // selects the first; rows of another playlist stay, those of the same
    // playlist are replaced.
    void setPlaylist(PlaylistObject* playlist);
    // Empties the search line and the list and forgets the playlist.
    void reset();

signals:
    void signal_cancelButtonClicked();
    void signal_clipClicked(ClipObject* clip);
    void signal_newSearch(QString text);

private slots:
    void slot_okButtonClicked(bool checked);
    void slot_cancelButtonClicked(bool checked);
    void slot_clipClicked(QListWidgetItem* item);

private:
    QGraphicsGridLayout* createArrowSpacerLayout(QString svgFile, QString iconId);
    bool searchLineHasFocus() const;
    void search();
    void clearList();
    void scrollToCurrent();

    Properties* _theme = nullptr;
    // Owned by their proxies.
    QTextEdit* _searchLine = nullptr;
    QListWidget* _list = nullptr;
    QGraphicsProxyWidget* _searchProxy = nullptr;
    QGraphicsProxyWidget* _listProxy = nullptr;
    KineticScroller* _scroller = nullptr;
    TextIconButton* _okButton = nullptr;
    TextIconButton* _backButton = nullptr;
    QGraphicsWidget* _topSpacer = nullptr;
    QGraphicsGridLayout* _upArrows = nullptr;
    QGraphicsGridLayout* _downArrows = nullptr;
    FFGraphicsWidget* _content = nullptr;
    QGraphicsGridLayout* _layout = nullptr;
    // Not owned; the clip of each row, in row order.
    QPointer<PlaylistObject> _playlist;
    QList<QPointer<ClipObject>> _rowClips;
    QColor _headerColor;
    QString _searchText;
};
