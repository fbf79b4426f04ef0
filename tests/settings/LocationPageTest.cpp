// The location page: the table of the plug-in's locations with their flags,
// the preferred location from the scan option, the moves over filler cells,
// the receiver search, and the choice that starts a scan.
#include "SettingsTestSupport.h"

#include "Action.h"
#include "KineticScroller.h"
#include "LocationView.h"
#include "ScreenGeometryUtils.h"
#include "UIOption.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>

#include <memory>

namespace {

// Locations as the broadcast plug-in reads them from its files.
class LocationsNotifier : public NtfScan {
public:
    QMap<QString, QString> getCountriesAndFlags() override { return countries; }
    void setSelectedCountry(std::string) override {}
    QMap<QString, QString> countries;
};

// Twelve locations: on the program's screen (five columns) the last row
// ends in three filler cells.
const int kCount = 12;

QMap<QString, QString> locations(bool withFullScan)
{
    QMap<QString, QString> locations;
    for (const char* city : {"Belem", "Brasilia", "Campinas", "Curitiba", "Fortaleza", "Goiania", "Manaus",
                             "Porto Alegre", "Recife", "Rio de Janeiro", "Salvador", "Sao Paulo"})
        locations.insert(QString::fromLatin1(city), QStringLiteral("br.png"));
    if (withFullScan) {
        locations.remove(QStringLiteral("Sao Paulo"));
        locations.insert(QStringLiteral("Full Scan"), QStringLiteral("fullscan.png"));
    }
    return locations;
}

class LocationPage : public settingstest::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The program's unit grid of the 1280 x 720 screen.
        ScreenGeometryUtils::calculateDefaultUnitWidth(24, 240, 4);
        option = options.wrap(options.add(Option::SCAN_CONFIGURATION, "settings.option.id.location", "",
                                          Option::OPTION_CATEGORY_TELEVISION));
    }
    std::unique_ptr<LocationView> page(bool ready = true)
    {
        return std::make_unique<LocationView>(&notifier, ready, option);
    }
    static QString nameAt(LocationView& view, int row, int column)
    {
        QTableWidgetItem* item = view.getTable()->item(row, column);
        return item ? item->data(LocationView::ROLE_NAME).toString() : QStringLiteral("<none>");
    }
    static QPoint current(LocationView& view)
    {
        return QPoint(view.getTable()->currentColumn(), view.getTable()->currentRow());
    }
    static int send(LocationView& view, Action::Actions code)
    {
        Action action(nullptr, code);
        view.handleAction(&action);
        return action.getAction();
    }
    // The real list's 2,209 locations on a page in a scroll area as the
    // intro frame's, the receiver known.
    LocationView* realListIn(QScrollArea& area)
    {
        notifier.countries.insert(QStringLiteral("Full Scan"), QStringLiteral("fullscan.png"));
        for (int i = 1; i < 2209; ++i)
            notifier.countries.insert(QStringLiteral("City %1").arg(i, 4, 10, QLatin1Char('0')),
                                      QStringLiteral("br.png"));
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(980, 620);
        area.setWidget(page().release());
        area.show();
        auto* location = static_cast<LocationView*>(area.widget());
        location->notifyReceiverStatus(2);
        return location;
    }
    // The selected cell lies wholly in the scroll area's sight.
    static bool inSight(QScrollArea& area, LocationView& location)
    {
        QTableWidget* table = location.getTable();
        const QRect cell = table->visualItemRect(table->currentItem());
        const QRect shown(table->viewport()->mapTo(area.viewport(), cell.topLeft()), cell.size());
        return area.viewport()->rect().contains(shown);
    }

    LocationsNotifier notifier;
    settingstest::OptionFixture options;
    UIOption* option = nullptr;
};

// "Full Scan" takes the first cell, the others follow in name order, the
// last row ends in filler cells that cannot be chosen; every location shows
// its flag from the theme's flag folder.
TEST_F(LocationPage, TableOfLocationsWithFlags)
{
    for (bool withFullScan : {true, false}) {
        SCOPED_TRACE(withFullScan);
        notifier.countries = locations(withFullScan);
        std::unique_ptr<LocationView> view = page();
        QTableWidget* table = view->getTable();
        const int columns = view->getContentTotalWidth() / 165;
        ASSERT_GE(columns, 2);
        EXPECT_EQ(table->columnCount(), columns);
        EXPECT_EQ(table->rowCount(), (kCount + columns - 1) / columns);
        EXPECT_EQ(view->getFillerCount(), table->rowCount() * columns - kCount);
        EXPECT_GT(view->getFillerCount(), 0);

        QStringList order = notifier.countries.keys();
        if (withFullScan) {
            EXPECT_EQ(nameAt(*view, 0, 0), QStringLiteral("Full Scan"));
            order.removeAll(QStringLiteral("Full Scan"));
            order.prepend(QStringLiteral("Full Scan"));
        }
        for (int i = 0; i < kCount; ++i) {
            QTableWidgetItem* item = table->item(i / columns, i % columns);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(item->data(LocationView::ROLE_NAME).toString(), order.at(i)) << i;
            EXPECT_FALSE(item->data(LocationView::ROLE_FLAG).value<QPixmap>().isNull()) << i;
            EXPECT_EQ(item->data(LocationView::ROLE_FIRST_ROW).toBool(), i < columns) << i;
            EXPECT_EQ(item->data(LocationView::ROLE_LAST_COLUMN).toBool(), i % columns == columns - 1) << i;
        }
        for (int i = kCount; i < table->rowCount() * columns; ++i)
            EXPECT_EQ(table->item(i / columns, i % columns)->flags(), Qt::NoItemFlags) << i;
        // No stored choice: "Full Scan" is chosen and written.
        EXPECT_EQ(option->getValue(), QStringLiteral("Full Scan"));
        if (withFullScan)
            EXPECT_EQ(current(*view), QPoint(0, 0));
        option->setValue(QString());
    }
}

TEST_F(LocationPage, MovesWrapAndSkipFillers)
{
    notifier.countries = locations(true);
    option->setValue(QStringLiteral("Salvador"));
    std::unique_ptr<LocationView> view = page();
    const int columns = view->getTable()->columnCount();
    const int rows = view->getTable()->rowCount();
    const int lastInLastRow = (kCount - 1) % columns;
    ASSERT_GT(view->getFillerCount(), 0);
    // The stored location is the current cell.
    QStringList order = notifier.countries.keys();
    order.removeAll(QStringLiteral("Full Scan"));
    order.prepend(QStringLiteral("Full Scan"));
    const int salvador = int(order.indexOf(QStringLiteral("Salvador")));
    EXPECT_EQ(current(*view), QPoint(salvador % columns, salvador / columns));

    view->getTable()->setCurrentCell(rows - 1, lastInLastRow);
    EXPECT_EQ(send(*view, Action::RIGHT), Action::NO_ACTION);
    // A filler: to the first column of the row.
    EXPECT_EQ(current(*view), QPoint(0, rows - 1));
    EXPECT_EQ(send(*view, Action::LEFT), Action::NO_ACTION);
    // Wrapped to a filler of the last column: to the last location.
    EXPECT_EQ(current(*view), QPoint(columns - view->getFillerCount() - 1, rows - 1));

    view->getTable()->setCurrentCell(0, columns - 1);
    EXPECT_EQ(send(*view, Action::UP), Action::NO_ACTION);
    // The last row's cell there is a filler: the row above it.
    EXPECT_EQ(current(*view), QPoint(columns - 1, rows - 2));
    EXPECT_EQ(send(*view, Action::DOWN), Action::NO_ACTION);
    EXPECT_EQ(current(*view), QPoint(columns - 1, 0));
}

// The real list has 2,209 locations: the page is far taller than the intro
// frame's scroll area that holds it, and every move keeps the selected cell
// in sight, down and up, along a row and across the wraps.
TEST_F(LocationPage, TheSelectedCellStaysInSightOfTheScrollArea)
{
    QScrollArea area;
    LocationView* location = realListIn(area);
    ASSERT_GT(location->height(), 10 * area.viewport()->height());
    struct Step {
        Action::Actions action;
        int times;
    };
    const Step steps[] = {{Action::UP, 1},   {Action::DOWN, 10}, {Action::RIGHT, 7}, {Action::UP, 12},
                          {Action::LEFT, 9}, {Action::UP, 400},  {Action::DOWN, 60}};
    ASSERT_TRUE(inSight(area, *location));
    for (const Step& step : steps) {
        for (int i = 0; i < step.times; ++i) {
            send(*location, step.action);
            ASSERT_TRUE(inSight(area, *location)) << "after " << i + 1 << " of " << step.times << " moves " << step.action
                                   << ", at row " << location->getTable()->currentRow();
        }
    }
}

// The group keys page through the table a screen at a time (the channel
// keys already continue and go back on this page), stopping at the first
// and the last row; the last row's fillers give its last location.
TEST_F(LocationPage, TheGroupKeysPageThroughTheTable)
{
    QScrollArea area;
    LocationView* location = realListIn(area);
    QTableWidget* table = location->getTable();
    const int rows = table->rowCount();
    const int page = area.viewport()->height() / table->rowHeight(0);
    ASSERT_GE(page, 3);
    ASSERT_GT(location->getFillerCount(), 0);
    const int lastColumn = table->columnCount() - 1;

    struct Step {
        Action::Actions key;
        QPoint at;
    } steps[] = {
        {Action::RIGHT, {1, 0}},
        {Action::NEXT_GROUP, {1, page}},
        {Action::NEXT_GROUP, {1, 2 * page}},
        {Action::PREV_GROUP, {1, page}},
        {Action::PREV_GROUP, {1, 0}},
        {Action::PREV_GROUP, {1, 0}},
        {Action::LEFT, {0, 0}},
        {Action::LEFT, {lastColumn, 0}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(send(*location, step.key), Action::NO_ACTION);
        // The overlay hands the same key to the scene too: the table itself
        // must not move on it (End would go to the row's last cell).
        const int code = step.key == Action::NEXT_GROUP ? int(Qt::Key_End)
                         : step.key == Action::PREV_GROUP ? int(Qt::Key_Home)
                                                          : int(Qt::Key_PageDown);
        QKeyEvent key(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(table, &key);
        EXPECT_EQ(current(*location), step.at);
    }
    // To the end: the last row, on its last location.
    for (int i = 0; i < rows / page + 1; ++i)
        send(*location, Action::NEXT_GROUP);
    EXPECT_EQ(current(*location), QPoint(lastColumn - location->getFillerCount(), rows - 1));
    EXPECT_EQ(nameAt(*location, rows - 1, lastColumn - location->getFillerCount()), QStringLiteral("City 2208"));
    EXPECT_TRUE(inSight(area, *location));
}

// Typed letters go to the first location whose name starts with them,
// accents and case aside; letters within a second make one word, a move or
// a pause starts a new one, and one letter again goes on to its next name.
TEST_F(LocationPage, TypedLettersFindALocation)
{
    for (const char* city : {"Full Scan", "Recife", "Rio Branco - AC", "Rio de Janeiro - RJ", "Salvador - BA",
                             "Santos - SP", "Sao Carlos - SP", "Sao Paulo - SP", "Sao Paulo Do Potengi - RN"})
        notifier.countries.insert(QString::fromLatin1(city), QStringLiteral("br.png"));
    struct Typed {
        const char* text;  // a key's text; "" is the RIGHT key
        qint64 ms;
    };
    struct Case {
        const char* name;
        std::vector<Typed> keys;
        const char* found;
    } cases[] = {
        {"a word", {{"s", 0}, {"a", 150}, {"o", 300}, {" ", 450}, {"p", 600}}, "Sao Paulo - SP"},
        {"accents and case aside", {{"S", 0}, {"\xc3\xa3", 100}, {"O", 200}}, "Sao Carlos - SP"},
        {"a combining accent", {{"sa\xcc\x83o", 0}}, "Sao Carlos - SP"},
        {"a pause starts a new word", {{"r", 0}, {"i", 100}, {"s", 1300}}, "Salvador - BA"},
        {"a move starts a new word", {{"r", 0}, {"i", 100}, {"", 200}, {"s", 300}}, "Salvador - BA"},
        {"one letter again", {{"r", 0}, {"r", 100}, {"r", 200}}, "Rio de Janeiro - RJ"},
        {"one letter again wraps", {{"r", 0}, {"r", 100}, {"r", 200}, {"r", 300}}, "Recife"},
        {"the program's own names", {{"f", 0}, {"u", 100}}, "Full Scan"},
        {"nothing found: no move", {{"s", 0}, {"x", 100}}, "Salvador - BA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        option->setValue(QStringLiteral("Full Scan"));
        std::unique_ptr<LocationView> view = page();
        for (const Typed& key : c.keys) {
            if (!*key.text)
                send(*view, Action::RIGHT);
            else
                EXPECT_TRUE(view->typeAhead(QString::fromUtf8(key.text), key.ms));
        }
        const QPoint at = current(*view);
        EXPECT_EQ(nameAt(*view, at.y(), at.x()), QLatin1String(c.found));
    }

    // Keys without text are not the page's; Return continues afterwards.
    option->setValue(QStringLiteral("Full Scan"));
    std::unique_ptr<LocationView> view = page();
    for (const char* control : {"\r", "\x1b", "\b", ""})
        EXPECT_FALSE(view->typeAhead(QString::fromLatin1(control), 0)) << int(control[0]);
    EXPECT_TRUE(view->typeAhead(QStringLiteral("rio d"), 0));
    EXPECT_EQ(send(*view, Action::ENTER), Action::NEXT_CHANNEL);
    QSignalSpy scans(view.get(), &LocationView::signal_start_scan);
    view->rigthButtonAction();
    ASSERT_EQ(scans.count(), 1);
    EXPECT_EQ(scans.at(0).at(0).toString(), QStringLiteral("Rio de Janeiro - RJ"));

    // In Portuguese the program's own locations are found by their
    // Portuguese names ("Busca completa").
    DictionaryHandler portuguese;
    portuguese.loadTranslations();
    portuguese.setLanguage(QStringLiteral("pt_BR"));
    std::unique_ptr<LocationView> translated = page();
    translated->typeAhead(QStringLiteral("s"), 0);
    translated->typeAhead(QStringLiteral("b"), 2000);
    translated->typeAhead(QStringLiteral("u"), 2100);
    EXPECT_EQ(current(*translated), QPoint(0, 0));
    portuguese.setLanguage(QStringLiteral("en_US"));
}

// Until the receiver is known the arrows only take the page's attention;
// the report builds the same table again, with one scroller.
TEST_F(LocationPage, ReceiverSearchAndFocus)
{
    notifier.countries = locations(true);
    std::unique_ptr<LocationView> view = page(false);
    EXPECT_EQ(view->getInfoLabel()->text(), QStringLiteral("Looking for the TV receiver. Make sure that it is plugged in."));
    EXPECT_EQ(send(*view, Action::RIGHT), Action::NO_ACTION);
    EXPECT_EQ(current(*view), QPoint(0, 0));
    const int fillers = view->getFillerCount();

    for (int report : {2, 2}) {
        view->notifyReceiverStatus(report);
        EXPECT_TRUE(view->isReceiverReady());
        EXPECT_TRUE(view->getInfoLabel()->text().startsWith(QStringLiteral("Choose your location.\n")));
        EXPECT_EQ(view->getFillerCount(), fillers);
        EXPECT_EQ(view->findChildren<KineticScroller*>().size(), 1);
    }
    EXPECT_EQ(send(*view, Action::RIGHT), Action::NO_ACTION);
    EXPECT_EQ(current(*view), QPoint(1, 0));

    // ENTER on the table, while it has the attention, continues as the
    // next-channel key does (the frame's Continue); FOCUS_NEXT hands the
    // attention to the frame's buttons, where ENTER presses the focused one.
    EXPECT_EQ(send(*view, Action::ENTER), Action::NEXT_CHANNEL);
    EXPECT_EQ(send(*view, Action::FOCUS_NEXT), Action::FOCUS_NEXT);
    EXPECT_EQ(send(*view, Action::ENTER), Action::ENTER);
    EXPECT_EQ(send(*view, Action::FOCUS_PREVIOUS), Action::FOCUS_PREVIOUS);
    EXPECT_EQ(send(*view, Action::ENTER), Action::NEXT_CHANNEL);

    settingstest::SceneHost host(view.release(), QSize(900, 500));
    host.keep(QStringLiteral("first-run-location-table"));
}

TEST_F(LocationPage, ChoosingStoresTheLocationAndAsksForAScan)
{
    notifier.countries = locations(true);
    std::unique_ptr<LocationView> view = page();
    QSignalSpy scans(view.get(), &LocationView::signal_start_scan);
    send(*view, Action::RIGHT);
    const QString chosen = nameAt(*view, 0, 1);
    view->rigthButtonAction();
    ASSERT_EQ(scans.count(), 1);
    EXPECT_EQ(scans.at(0).at(0).toString(), chosen);
    EXPECT_EQ(option->getValue(), chosen);

    // Nothing selected: nothing written, no scan.
    view->getTable()->clearSelection();
    option->setValue(QStringLiteral("Recife"));
    view->rigthButtonAction();
    EXPECT_EQ(scans.count(), 1);
    EXPECT_EQ(option->getValue(), QStringLiteral("Recife"));

    // Without a notifier there is nothing to choose.
    LocationView empty(nullptr, true, option);
    EXPECT_EQ(empty.getTable()->rowCount() * empty.getTable()->columnCount(), 0);
    QSignalSpy none(&empty, &LocationView::signal_start_scan);
    empty.rigthButtonAction();
    EXPECT_EQ(none.count(), 0);
}

} // namespace
