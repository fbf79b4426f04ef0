/*
 * Builds and drives a card with an editable search line above a list of clips and OK and Back
 * buttons. The constructor makes the widgets once and lays them out; later refreshes repeat only
 * the layout step. BACK and, outside the search line, ENTER go through button clicks, so keys and
 * mouse share the same slots. The focus of the search line decides whether a confirmation means a
 * search or the selected clip. Rows and _rowClips are filled and emptied together, so a row number
 * finds its clip. Choices leave the card as signals.
 */
#include "CtxRelatedContentCard.h"

#include "Action.h"
#include "CardListLayout.h"
#include "CardTheme.h"
#include "ClipObject.h"
#include "FFGraphicsWidget.h"
#include "KineticScroller.h"
#include "PlaylistObject.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"

#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QListWidget>
#include <QTextEdit>

namespace {

// Height given to each clip row; its width is that of the list at the time the row is made.
const int kRowHeight = 44;
const QSize kButtonSize(100, 42);

} // namespace

CtxRelatedContentCard::CtxRelatedContentCard(QGraphicsWidget* parent)
    : CtxAbstractCard(parent)
{
    // The size is taken from the parent before the layout runs, because initializeLayout() derives
    // the preferred width from it. createLayout() has to come first, as initializeLayout() works
    // on the widgets it makes.
    _theme = cardTheme(CTX_RELATED_CONTENT_CARD_PROPERTIES);
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (parent)
        resize(parent->size());
    createLayout();
    initializeLayout();
}

// The widgets belong to the face's items: proxies own the embedded widgets,
// the content widget its layout and the items in it.
CtxRelatedContentCard::~CtxRelatedContentCard() = default;

void CtxRelatedContentCard::createLayout()
{
    _searchProxy = new QGraphicsProxyWidget(this);
    _listProxy = new QGraphicsProxyWidget(this);
    _layout = new QGraphicsGridLayout();

    _searchLine = new QTextEdit();
    _searchLine->setObjectName(QStringLiteral("CtxRelatedContentCard-Header"));
    _searchLine->setMaximumHeight(35);
    _searchLine->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _searchLine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _searchProxy->setWidget(_searchLine);

    _list = new QListWidget();
    _list->setObjectName(QStringLiteral("CtxRelatedContentCard-ListWidget"));
    _scroller = new KineticScroller(this);
    _scroller->setScrollable(_list);
    _listProxy->setWidget(_list);

    _content = new FFGraphicsWidget(this);
    _content->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    _okButton = new TextIconButton(QStringLiteral("none"), QString(), this);
    _backButton = new TextIconButton(QStringLiteral("none"), QString(), this);
    _okButton->setButtonStyle(Qt::ToolButtonTextOnly);
    _backButton->setButtonStyle(Qt::ToolButtonTextOnly);
    _okButton->setText(tr("button.ok"));
    _backButton->setText(tr("button.back"));
    _okButton->setObjectName(QStringLiteral("CtxRelatedContentCard-Button"));
    _backButton->setObjectName(QStringLiteral("CtxRelatedContentCard-Button"));

    _upArrows = createArrowSpacerLayout(ESG_SVG_FILENAME, QStringLiteral("icon_arrow_up"));
    _downArrows = createArrowSpacerLayout(ESG_SVG_FILENAME, QStringLiteral("icon_arrow_down"));
    _topSpacer = new QGraphicsWidget(this);
}

QGraphicsGridLayout* CtxRelatedContentCard::createArrowSpacerLayout(QString svgFile, QString iconId)
{
    return createCardArrowRow(this, svgFile, iconId, QStringLiteral("CtxRelatedContentCard-IconWidget"));
}

void CtxRelatedContentCard::initializeLayout()
{
    const QFont buttonFont = cardFont(_theme, "button-text-font", "Arial,15,0,0");
    for (TextIconButton* button : {_okButton, _backButton}) {
        button->setFont(buttonFont);
        button->resize(kButtonSize);
        // The theme has the last word on the height: if cardHeight() returns 50, the button is
        // first resized to 100 x 42 and then gets 50 as its preferred and minimum height.
        const int height = cardHeight(_theme, "button-height", 42);
        button->setPreferredHeight(height);
        button->setMinimumHeight(height);
    }
    _layout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _layout->setPreferredWidth(size().width());
    _topSpacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _topSpacer->setPreferredHeight(cardHeight(_theme, "top-spacer-size", 13));

    QFont headerFont = cardFont(_theme, "header-font", "Arial, 20, 0, 0;");
    headerFont.setWeight(QFont::Bold);
    _headerColor = cardColor(_theme, "header-font-color", "FFFFFF");
    _searchLine->setFont(headerFont);
    _searchLine->setTextColor(_headerColor);
    _searchLine->setMaximumHeight(35);

    setUpCardList(_list, _listProxy, 150);
    // The list takes neither Tab nor the focus; its selection is moved by handleAction() and by
    // clicks on rows.
    _list->setTabKeyNavigation(false);
    _list->setFocusPolicy(Qt::NoFocus);
    layOutListCard(_layout, _content, this,
                   {_topSpacer, _searchProxy, _upArrows, _listProxy, _downArrows, _okButton, _backButton});

    // Laid out again, the face keeps one connection of each.
    connect(_okButton, &ButtonBase::clicked, this, &CtxRelatedContentCard::slot_okButtonClicked, Qt::UniqueConnection);
    connect(_backButton, &ButtonBase::clicked, this, &CtxRelatedContentCard::slot_cancelButtonClicked,
            Qt::UniqueConnection);
    connect(_list, &QListWidget::itemClicked, this, &CtxRelatedContentCard::slot_clipClicked, Qt::UniqueConnection);

    _searchLine->setReadOnly(false);
    _searchLine->setEnabled(true);
    _searchLine->setLineWidth(1);
    // Each layout run empties the search line and asks for the focus, so text typed before
    // updateContents() or setPlaylist() does not survive them.
    _searchLine->clear();
    _searchLine->setFocus(Qt::TabFocusReason);
}

void CtxRelatedContentCard::updateContents()
{
    initializeLayout();
    update();
}

void CtxRelatedContentCard::setPlaylist(PlaylistObject* playlist)
{
    // The playlist shown already comes again when it changed: its rows are
    // made anew rather than added a second time.
    if (playlist && playlist == _playlist)
        clearList();
    // Held weakly: once the playlist is deleted this reads as null, and OK no longer hands out a
    // clip.
    _playlist = playlist;
    if (playlist) {
        const QPixmap logo(themeDirectory() + QStringLiteral("channelicons/youtube-logo.png"));
        QFont itemFont = cardFont(_theme, "item-font", "Arial, 15, 0, 0;");
        itemFont.setWeight(QFont::Bold);
        const QColor itemColor = cardColor(_theme, "item-font-color", "CCCCCC");
        const QList<MediaObject*>* objects = playlist->getList();
        for (MediaObject* object : objects ? *objects : QList<MediaObject*>()) {
            // The cast gives null for a null entry as well as for another kind of object, so both
            // are skipped. Objects clip, other, clip make rows 0 and 1 and two entries in
            // _rowClips.
            auto* clip = dynamic_cast<ClipObject*>(object);
            if (!clip)
                continue;
            auto* row = new QListWidgetItem(clip->getTitle(), _list, QListWidgetItem::Type);
            row->setData(Qt::DecorationRole, QIcon(logo));
            row->setData(Qt::SizeHintRole, QSize(_list->width(), kRowHeight));
            row->setData(Qt::FontRole, itemFont);
            row->setData(Qt::ForegroundRole, QBrush(itemColor));
            // Appended in the same pass as its row, since slot_okButtonClicked() looks the clip up
            // by row number.
            _rowClips.append(clip);
        }
    }
    // On an empty list this leaves the current row at -1.
    _list->setCurrentRow(0);
    initializeLayout();
}

// Both are emptied together; clearing the list alone would leave row 0 tied to a clip of the
// earlier filling.
void CtxRelatedContentCard::clearList()
{
    _list->clear();
    _rowClips.clear();
}

void CtxRelatedContentCard::reset()
{
    _searchLine->clear();
    clearList();
    _playlist = nullptr;
}

bool CtxRelatedContentCard::searchLineHasFocus() const
{
    return _searchLine->hasFocus();
}

// The text is copied before the signal, because a receiver may call reset() while handling it, as
// CtxRelatedContentCardCtrl does, and that empties the line. An empty text is sent too.
void CtxRelatedContentCard::search()
{
    _searchLine->clearFocus();
    _searchText = _searchLine->toPlainText();
    emit signal_newSearch(_searchText);
    _searchLine->clear();
}

void CtxRelatedContentCard::scrollToCurrent()
{
    if (QListWidgetItem* current = _list->currentItem())
        _list->scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

// Actions sent by this card itself are ignored. What reaches the end of the switch, unknown kinds
// included, is marked NO_ACTION as used up; an early return leaves the action as it was for the
// owner.
void CtxRelatedContentCard::handleAction(Action* action)
{
    if (!action || action->getSender() == this)
        return;
    switch (action->getAction()) {
    case Action::BACK:
        // The search line keeps its own BACK (the owner sees it).
        if (searchLineHasFocus())
            return;
        _backButton->click();
        break;
    case Action::UP:
        // At row 0, or at -1 in an empty list, UP leaves the list for the search line.
        if (_list->currentRow() <= 0)
            _searchLine->setFocus(Qt::TabFocusReason);
        else
            _list->setCurrentRow(_list->currentRow() - 1);
        scrollToCurrent();
        break;
    case Action::DOWN:
        if (searchLineHasFocus() && _list->count() > 0)
            _searchLine->clearFocus();
        // Stops at the last row without wrapping: with 3 rows, row 1 moves to 2 because 2 < 3, and
        // row 2 stays because 3 < 3 fails.
        if (_list->currentRow() + 1 < _list->count())
            _list->setCurrentRow(_list->currentRow() + 1);
        scrollToCurrent();
        break;
    case Action::ENTER:
        if (searchLineHasFocus())
            search();
        else
            _okButton->click();
        break;
    case Action::CLOSE_ORVIK:
        return;
    default:
        break;
    }
    action->setAction(Action::NO_ACTION);
}

void CtxRelatedContentCard::slot_okButtonClicked(bool)
{
    // Without rows there is nothing to choose, so OK counts as a search even when the line has
    // lost the focus.
    if (_list->count() == 0 || searchLineHasFocus()) {
        search();
        return;
    }
    if (!_playlist || _playlist->getSize() == 0)
        return;
    const int row = _list->currentRow();
    // currentRow() is -1 without a selection, hence the range check; a clip deleted in the
    // meantime reads as null and ends the slot without a signal.
    ClipObject* clip = row >= 0 && row < _rowClips.size() ? _rowClips.at(row).data() : nullptr;
    if (!clip)
        return;
    // The clip goes out before reset() empties the list. This card still runs after the signal
    // returns, so a directly connected receiver must not delete it.
    emit signal_clipClicked(clip);
    reset();
}

void CtxRelatedContentCard::slot_cancelButtonClicked(bool)
{
    update();
    // Emptied before the signal, so listeners find the card blank.
    reset();
    emit signal_cancelButtonClicked();
}

// A click only selects the row; the clip goes out when OK or ENTER confirms it.
void CtxRelatedContentCard::slot_clipClicked(QListWidgetItem* item)
{
    if (item)
        _list->setCurrentItem(item);
}
