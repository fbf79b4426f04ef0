/*
 * Builds a card face around one list widget whose rows are either social-media plug-ins or
 * recommenders, depending on the mode. createLayout() makes the widgets once; initializeLayout()
 * styles and arranges them and is run again after rows change. Rows are added by addPlugin() or
 * addRecommenders(), each of which does nothing in the other mode, and later login changes find
 * their row by its text. Clicks on plug-in rows leave as signals carrying the plug-in pointer,
 * which is passed along here but never dereferenced.
 */
#include "CtxRecommendationCard.h"

#include "Action.h"
#include "ButtonBase.h"
#include "CardListLayout.h"
#include "CardTheme.h"
#include "FFGraphicsWidget.h"
#include "KineticScroller.h"
#include "ScmPluginListWidgetItem.h"
#include "ScmRecommenderListWidgetItem.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "UITextArea.h"
#include "ViewBarButtonFactory.h"
#include "WebAccess.h"

#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QListWidget>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const int kRowHeight = 44;
const QSize kButtonSize(100, 42);

// The networks listed before any plug-in reports itself: name, icon file and
// the text shown while no plug-in serves them.
struct FixedNetwork {
    const char* name;
    const char* icon;
    const char* text;
};
// QT_TRANSLATE_NOOP only marks the texts for translation; addPlugin() translates them with tr().
// The context given here must stay the class name, as that is where tr() looks them up.
const FixedNetwork kFixedNetworks[] = {
    {"Twitter", "images/icons/twitter_icon_32x32.png", QT_TRANSLATE_NOOP("CtxRecommendationCard", "recommendation.info.errortwitter")},
    {"Facebook", "images/icons/facebook_icon_32x32.png", QT_TRANSLATE_NOOP("CtxRecommendationCard", "recommendation.info.errorfacebook")},
    {"LinkedIn", "images/icons/linkedin_icon_32x32.png", QT_TRANSLATE_NOOP("CtxRecommendationCard", "recommendation.info.errorlinkedin")},
};

// The icon of a network or plug-in by its name. Theme file names are in
// lower case ("twitter_icon_32x32.png"); names as plug-ins give them are not,
// and the theme directory may be on a case-sensitive file system.
QString networkIconFile(const QString& name)
{
    return QStringLiteral("images/icons/") + name.toLower() + QStringLiteral("_icon_32x32.png");
}

} // namespace

// The order matters: initializeLayout() reads the theme, the card's width and the widgets, so all
// three must be there before it runs. With WA_DeleteOnClose, close() deletes the face, so an owner
// that wants to show it again has to hide it instead.
CtxRecommendationCard::CtxRecommendationCard(QGraphicsWidget* parent, CtxRecommendationCard::CardMode mode)
    : CtxAbstractCard(parent)
    , _mode(mode)
{
    _theme = cardTheme(CTX_RELATED_CONTENT_CARD_PROPERTIES);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (parent)
        resize(parent->size());
    setAttribute(Qt::WA_DeleteOnClose);
    createLayout();
    initializeLayout();
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
}

CtxRecommendationCard::~CtxRecommendationCard()
{
    // Rows first: each takes its running download with it.
    _list->clear();
}

void CtxRecommendationCard::createLayout()
{
    _listProxy = new QGraphicsProxyWidget(this);
    _layout = new QGraphicsGridLayout();
    // Made without a parent because a proxy embeds a top-level widget; setWidget() below then
    // hands the list's ownership to the proxy.
    _list = new QListWidget();
    _list->setObjectName(QStringLiteral("CtxRecommendationCard-ListWidget"));
    _scroller = new KineticScroller(this);
    _scroller->setScrollable(_list);
    _listProxy->setWidget(_list);

    _content = new FFGraphicsWidget(this);
    _content->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    _okButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _backButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _okButton->setText(tr("button.ok"));
    _backButton->setText(tr("button.back"));
    // ENTER clicks it; it is never shown.
    _okButton->hide();

    _upArrows = createArrowSpacerLayout(ESG_SVG_FILENAME, QStringLiteral("icon_arrow_up"));
    _downArrows = createArrowSpacerLayout(ESG_SVG_FILENAME, QStringLiteral("icon_arrow_down"));
    _topSpacer = new QGraphicsWidget(this);

    _header = new UITextArea(this);
    if (_mode == MODE_RECOMMEND_VIA)
        _header->setText(tr("recommend.info.via"));
    else if (_mode == MODE_RECOMMENDERS)
        _header->setText(tr("recommend.info.recommenders"));
}

QGraphicsGridLayout* CtxRecommendationCard::createArrowSpacerLayout(QString svgFile, QString iconId)
{
    return createCardArrowRow(this, svgFile, iconId, QStringLiteral("CtxRecommendationCard-IconWidget"));
}

// Runs at construction and again from addRecommenders(), addPlugin() and updateContents(), so
// whatever is added here must bear repeating. Qt::UniqueConnection works only with member
// functions as slots; a lambda would be connected once more on each run.
void CtxRecommendationCard::initializeLayout()
{
    const QFont buttonFont = cardFont(_theme, "button-text-font", "Arial,15,0,0");
    const int buttonHeight = cardHeight(_theme, "button-height", 42);
    for (ButtonBase* button : {_okButton, _backButton}) {
        button->setFont(buttonFont);
        button->setObjectName(QStringLiteral("CtxRecommendationCard-Button"));
        button->resize(kButtonSize);
        button->setPreferredHeight(buttonHeight);
        button->setMinimumHeight(buttonHeight);
    }
    _layout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _layout->setPreferredWidth(size().width());
    _topSpacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _topSpacer->setPreferredHeight(cardHeight(_theme, "top-spacer-size", 13));

    _headerFont = cardFont(_theme, "header-font", "Arial, 24, 0, 0;");
    // The header is bold whatever weight the theme's font has.
    _headerFont.setWeight(QFont::Bold);
    _headerColor = cardColor(_theme, "header-font-color", "E6E6E6");
    _header->setFont(_headerFont, _headerColor);

    setUpCardList(_list, _listProxy, 188);
    layOutListCard(_layout, _content, this,
                   {_topSpacer, _header, _upArrows, _listProxy, _downArrows, _okButton, _backButton});

    // Laid out again, the face keeps one connection of each.
    connect(_okButton, &ButtonBase::clicked, this, &CtxRecommendationCard::slot_okButtonClicked, Qt::UniqueConnection);
    connect(_backButton, &ButtonBase::clicked, this, &CtxRecommendationCard::slot_cancelButtonClicked,
            Qt::UniqueConnection);
    connect(_list, &QListWidget::itemClicked, this, &CtxRecommendationCard::slot_socialMediaItemClicked,
            Qt::UniqueConnection);
}

void CtxRecommendationCard::updateContents()
{
    initializeLayout();
    update();
}

// Has to run before styleRow(), which uses the font and colour stored here. The adding methods
// call it once for a whole batch of rows.
void CtxRecommendationCard::readItemLook()
{
    _itemFont = cardFont(_theme, "item-font", "Arial, 15, 0, 0;");
    _itemColor = cardColor(_theme, "item-font-color", "CCCCCC");
}

// Sets everything but the text. The size hint takes the list's width at this moment, so a later
// change of width does not reach rows already styled. A missing icon file gives a null pixmap, and
// the row simply shows no icon.
void CtxRecommendationCard::styleRow(QListWidgetItem* row, const QString& iconFile)
{
    row->setData(Qt::DecorationRole, QPixmap(themeDirectory() + iconFile));
    row->setData(Qt::SizeHintRole, QSize(_list->width(), kRowHeight));
    row->setData(Qt::FontRole, _itemFont);
    row->setData(Qt::ForegroundRole, QBrush(_itemColor));
}

// NoUpdate makes row 0 current without selecting it, and clearSelection() removes any older
// highlight, so the list begins at the top with nothing marked.
void CtxRecommendationCard::selectFirstRow()
{
    _list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    _list->clearSelection();
}

// Rows are added after those already there, so the caller has to call reset() first when the list
// is for another programme.
void CtxRecommendationCard::addRecommenders(QList<SocialMediaRecommendation> recommendations)
{
    if (_mode != MODE_RECOMMENDERS || recommendations.isEmpty())
        return;
    readItemLook();
    for (const SocialMediaRecommendation& recommendation : recommendations) {
        auto* row = new ScmRecommenderListWidgetItem(recommendation.recommenderName, _list);
        styleRow(row, networkIconFile(recommendation.socialNetwork));
        row->recommendation = recommendation;
        row->setText(recommendation.socialNetwork + QLatin1Char('\n') + recommendation.recommenderName);
        // The network's icon set by styleRow() stands in until a picture arrives, and stays when
        // there is no address.
        if (!recommendation.recommenderImage.isEmpty())
            loadIconFromUrl(row, recommendation.recommenderImage);
    }
    selectFirstRow();
    initializeLayout();
}

// Each row gets its own network manager, and the row is the receiver of its finished signal, so
// the connection ends when the row is deleted. It is made before the request starts, so the reply
// cannot be missed.
void CtxRecommendationCard::loadIconFromUrl(ScmRecommenderListWidgetItem* row, QString url)
{
    QMutexLocker lock(&_downloadMutex);
    if (!row)
        return;
    QNetworkAccessManager* manager = row->createNetworkAccessManager();
    connect(manager, &QNetworkAccessManager::finished, row, &ScmRecommenderListWidgetItem::slot_replyFinished);
    // When no request was started, no finished signal will follow, so the manager is deleted here.
    if (!WebAccess::get(manager, QUrl(url)))
        delete manager;
}

// The plug-in's name must stay at the start: pluginRowStartingWith() finds rows by that prefix.
// For example, "Twitter" logged in as "ann" gives "Twitter", a line break, then " ann".
QString CtxRecommendationCard::pluginRowText(const QString& pluginName, bool loggedIn, const QString& userName) const
{
    if (loggedIn)
        return pluginName + QStringLiteral("\n ") + userName;
    return pluginName + QLatin1Char('\n') + tr("recommendation.info.clicktologin");
}

// One report ends in one of three ways: a new row when no text contains the name, the takeover of
// a fixed row, or an update of a row that already belongs to a plug-in. A null plug-in or an empty
// name is ignored before the fixed rows are added.
void CtxRecommendationCard::addPlugin(void* plugin, QString pluginName, bool loggedIn, QString userName,
                                      QString)
{
    if (_mode != MODE_RECOMMEND_VIA || !plugin || pluginName.isEmpty())
        return;
    readItemLook();
    if (!_fixedRowsAdded) {
        for (const FixedNetwork& network : kFixedNetworks) {
            auto* row = new ScmPluginListWidgetItem(QString::fromLatin1(network.name), _list);
            styleRow(row, QString::fromLatin1(network.icon));
            // Marks the row as not yet served by a plug-in, so that the first matching report
            // takes it over instead of appending a second row.
            row->fixedRow = true;
            row->setText(tr(network.text));
        }
        // Never cleared again, not even by reset(): the fixed rows come once.
        _fixedRowsAdded = true;
    }
    ScmPluginListWidgetItem* match = nullptr;
    // The search ignores case and stops at the first hit. A fixed row is found only if its
    // translated text contains the plug-in's name; otherwise the plug-in gets a row of its own.
    for (int i = 0; i < _list->count() && !match; ++i) {
        if (_list->item(i)->text().contains(pluginName, Qt::CaseInsensitive))
            match = dynamic_cast<ScmPluginListWidgetItem*>(_list->item(i));
    }
    const QString text = pluginRowText(pluginName, loggedIn, userName);
    if (!match) {
        auto* row = new ScmPluginListWidgetItem(pluginName, _list);
        styleRow(row, networkIconFile(pluginName));
        row->plugin = plugin;
        row->loggedIn = loggedIn;
        row->setText(text);
        selectFirstRow();
    } else if (match->fixedRow) {
        styleRow(match, networkIconFile(pluginName));
        match->plugin = plugin;
        // Cleared so that the next report for this plug-in takes the last branch, which leaves the
        // icon and the current row alone.
        match->fixedRow = false;
        match->loggedIn = loggedIn;
        match->setText(text);
        selectFirstRow();
    } else {
        // The usual case when the card is opened again, because the controller asks for the loaded
        // plug-ins each time it shows this face.
        match->plugin = plugin;
        match->loggedIn = loggedIn;
        match->setText(text);
    }
    initializeLayout();
}

// Gives the first match, ignoring case, or null when no row starts with the name.
ScmPluginListWidgetItem* CtxRecommendationCard::pluginRowStartingWith(const QString& pluginName)
{
    for (int i = 0; i < _list->count(); ++i) {
        if (_list->item(i)->text().startsWith(pluginName, Qt::CaseInsensitive))
            return dynamic_cast<ScmPluginListWidgetItem*>(_list->item(i));
    }
    return nullptr;
}

// Updates an existing row only; a plug-in without one gets its row from addPlugin(). The pointer
// is stored again along with the login state, as later clicks send whichever pointer the row
// holds.
void CtxRecommendationCard::userLoggedIn(void* plugin, QString pluginName, QString userName, QString)
{
    if (_mode != MODE_RECOMMEND_VIA)
        return;
    if (ScmPluginListWidgetItem* row = pluginRowStartingWith(pluginName)) {
        row->plugin = plugin;
        row->loggedIn = true;
        row->setText(pluginRowText(pluginName, true, userName));
    }
    updateContents();
}

// The counterpart of userLoggedIn(): the second line turns back into the invitation to log in, and
// the next click on the row starts a login.
void CtxRecommendationCard::userLoggedOut(void* plugin, QString pluginName, QString)
{
    if (_mode != MODE_RECOMMEND_VIA)
        return;
    if (ScmPluginListWidgetItem* row = pluginRowStartingWith(pluginName)) {
        row->plugin = plugin;
        row->loggedIn = false;
        row->setText(pluginRowText(pluginName, false, QString()));
    }
    updateContents();
}

// clear() deletes the row objects, so no row pointer may be kept across this call.
void CtxRecommendationCard::reset()
{
    _list->clear();
}

void CtxRecommendationCard::handleAction(Action* action)
{
    handleCardListKeys(action, this, _list, _okButton, _backButton);
}

void CtxRecommendationCard::slot_okButtonClicked(bool)
{
    update();
}

// The highlight is removed before the signal goes out, so the face is already back at its first
// row when the controller hides the card.
void CtxRecommendationCard::slot_cancelButtonClicked(bool)
{
    update();
    selectFirstRow();
    emit signal_cancelButtonClicked();
}

void CtxRecommendationCard::slot_socialMediaItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    if (_mode == MODE_RECOMMENDERS) {
        if (auto* row = dynamic_cast<ScmRecommenderListWidgetItem*>(item))
            WebAccess::openUrl(QUrl(row->recommendation.recommenderProfile));
        return;
    }
    auto* row = dynamic_cast<ScmPluginListWidgetItem*>(item);
    // A row that no plug-in serves has nothing to send, so a click on it does nothing.
    if (!row || !row->plugin)
        return;
    if (row->loggedIn)
        emit signal_recommendViaButtonPressed(row->plugin);
    else
        emit signal_socialMediaLoginUser(row->plugin, QString());
}
