/*
 * Fills a list with recommender rows and lets each row fetch its own picture. A row is built with
 * the network's local icon first; then a download is started whose reply goes straight to the row,
 * so this widget handles no image data. A click reads the link back from the recommendation stored
 * in the row. Rows are removed in one place, shared by the destructor, a refill and a reset.
 */
#include "ScmRecommenderListWidget.h"

#include "ExtrWidgetFactory.h"
#include "ExtrasTheme.h"
#include "Logging.h"
#include "Properties.h"
#include "ScmRecommenderListWidgetItem.h"
#include "VariableHandler.h"
#include "WebAccess.h"

#include <QLabel>
#include <QListWidget>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVBoxLayout>

namespace {

const char* const kSource = "src/catalogue/ScmRecommenderListWidget";

// Theme file names are in lower case; plug-ins name themselves as they like.
QString networkIconPath(const QString& network)
{
    const QString theme =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
    return theme + QStringLiteral("/images/icons/") + network.toLower() + QStringLiteral("_icon_32x32.png");
}

} // namespace

ScmRecommenderListWidget::ScmRecommenderListWidget(Properties* properties, QWidget* parent)
    : QWidget(parent)
    , _properties(properties)
    , _title(new QLabel())
    , _list(new QListWidget())
    , _rowHeight(properties->getInt("recommenders-list-item-height", 44))
    , _iconHeight(properties->getInt("recommenders-list-item-icon-height", 32))
{
    setObjectName(QStringLiteral("ScmRecommenderListWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_title);
    layout->addWidget(_list);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    _list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    // The factory styles the list before the icon size is set, so the configured size has the last
    // word.
    ExtrWidgetFactory::setLookAndFeel(_list, _properties);
    _list->setIconSize(QSize(_iconHeight, _iconHeight));
    setMaximumWidth(_properties->getInt("list-width", 210));
    _title->setTextFormat(Qt::PlainText);
    ExtrWidgetFactory::setLookAndFeel(_title, ExtrasTheme::font(properties, "service-text-font", "Arial, 15, 1, 0;"),
                                      ExtrasTheme::color(properties, "service-text-font-color", "FFFFFF"));
    connect(_list, &QListWidget::itemClicked, this, &ScmRecommenderListWidget::slot_recommenderItemClicked);
}

ScmRecommenderListWidget::~ScmRecommenderListWidget()
{
    // Rows go while the list still exists, because they are taken out of it one by one.
    clearRows();
    delete _title;
    delete _list;
}

// Taking an item out hands its ownership to the caller, hence the delete. Index 0 is used until
// the list is empty because the remaining rows move up after each removal.
void ScmRecommenderListWidget::clearRows()
{
    // Deleting a row deletes its download's manager, which ends the download.
    while (_list->count() > 0)
        delete _list->takeItem(0);
}

void ScmRecommenderListWidget::setRecommenders(const QList<SocialMediaRecommendation>& recommendations)
{
    clearRows();
    const QFont font = ExtrasTheme::font(_properties, "item-font", "Arial, 15, 0, 0;");
    const QBrush brush(ExtrasTheme::color(_properties, "item-font-color", "CCCCCC"), Qt::SolidPattern);
    for (const SocialMediaRecommendation& recommendation : recommendations) {
        QPixmap icon(networkIconPath(recommendation.socialNetwork));
        // A network without an icon in the theme gives a null pixmap, which must not be scaled;
        // its row is built all the same, without an icon.
        if (!icon.isNull())
            icon = icon.scaledToHeight(_iconHeight, Qt::FastTransformation);
        // No addItem call follows: the list passed as parent is what puts the row into it.
        auto* row = new ScmRecommenderListWidgetItem(recommendation.recommenderName, _list,
                                                     ScmRecommenderListWidgetItem::ItemType);
        row->iconEdge = _iconHeight;
        row->setData(Qt::DecorationRole, icon);
        row->setData(Qt::SizeHintRole, QSize(_list->width(), _rowHeight));
        row->setData(Qt::FontRole, font);
        row->setData(Qt::ForegroundRole, brush);
        // The row keeps its own recommendation so that a later click finds the profile link
        // without looking back at the list passed in.
        row->recommendation = recommendation;
        // Replaces the text given to the constructor with two lines, the network above the name.
        row->setText(recommendation.socialNetwork + QLatin1Char('\n') + recommendation.recommenderName);
        if (!recommendation.recommenderImage.isEmpty())
            loadIconFromUrl(row, recommendation.recommenderImage);
    }
    // Makes the first row current without selecting it, and the next call removes any selection
    // left, so a fresh list shows no row as chosen. With no rows this changes nothing.
    _list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    _list->clearSelection();
    _title->setText(tr("recommend.info.recommenders"));
}

void ScmRecommenderListWidget::reset()
{
    clearRows();
    _title->setText(tr("recommend.info.recommenders"));
}

void ScmRecommenderListWidget::setPreferredHeight(int height)
{
    // The title keeps its height and the list takes the rest: 300 with a title of 30 leaves 270.
    // Equal minimum and maximum heights then pin both the list and this widget, so the layout
    // cannot stretch them.
    const int listHeight = height - _title->height();
    if (listHeight <= 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setPreferredHeight() - invalid height");
        return;
    }
    _list->setMinimumHeight(listHeight);
    _list->setMaximumHeight(listHeight);
    _list->resize(_list->width(), listHeight);
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(_list->width(), height);
}

void ScmRecommenderListWidget::loadIconFromUrl(ScmRecommenderListWidgetItem* item, const QString& url)
{
    // Not recursive: nothing called from here may come back into this method on the same thread.
    QMutexLocker lock(&_mutex);
    if (!item)
        return;
    QNetworkAccessManager* manager = item->createNetworkAccessManager();
    // Connected before the request is sent, so the reply cannot be missed. With the row as
    // receiver, Qt drops the connection when the row is deleted.
    connect(manager, &QNetworkAccessManager::finished, item, &ScmRecommenderListWidgetItem::slot_replyFinished);
    // Refused addresses (not http or https) are logged there; the icon stays.
    if (!WebAccess::get(manager, QUrl(url)))
        delete manager;
}

void ScmRecommenderListWidget::slot_recommenderItemClicked(QListWidgetItem* item)
{
    // The signal delivers the base item type; an item of another class, or null, gives a null row
    // and the click is ignored.
    auto* row = dynamic_cast<ScmRecommenderListWidgetItem*>(item);
    if (!row)
        return;
    // Only web addresses are opened; anything else is refused and logged.
    WebAccess::openUrl(QUrl(row->recommendation.recommenderProfile));
}
