/*
 * Checks the look, names, sizes and signals of the toolkit's widgets and buttons. The tests go
 * from the plain widgets of ExtrWidgetFactory, through the scene buttons TextIconButton and
 * VolumeIconButton that wrap a Qt widget, up to ViewBarButtonFactory, which turns a button type
 * into a finished button. Icons are compared with elements drawn from the default theme's SVG
 * sheet, and theme entries come from small files written into a temporary directory. Log capture
 * begins before the calls under test, so the counts cover what those calls report. The theme
 * directory is shared between tests, so the factory fixture restores it after each of its tests.
 */
#include "DictionaryHandler.h"
#include "ExtrWidgetFactory.h"
#include "KineticScroller.h"
#include "Properties.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "UiTestSupport.h"
#include "ViewBarButtonFactory.h"
#include "VolumeIconButton.h"
#include "VolumeIconButtonLogic.h"

#include "TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Relative to the theme directory. The widgets are given this short form, while the helpers below
// compare against the full path.
const QString kSheet = QStringLiteral("icons/icons.svg");

// Plain concatenation with no separator added, so the theme directory has to end in a slash.
QString sheetPath()
{
    return uitest::defaultThemeDir() + kSheet;
}

// The icon shows the default sheet's element of that id, as Qt draws it.
void expectIcon(const QIcon& icon, const QString& id, QSize size)
{
    // The element is drawn at the size under test, so both pictures have the same dimensions when
    // they are compared.
    const QImage element = uitest::svgElement(sheetPath(), id, size);
    // A blank reference would match a blank icon and prove nothing, so a missing element fails
    // here. The assertion leaves this helper but not the calling test, which goes on with its next
    // check.
    ASSERT_FALSE(uitest::isBlank(element)) << "no element " << id.toStdString();
    // A mean difference below 1.0 is accepted instead of identical pixels, so slight rendering
    // differences do not fail the test.
    EXPECT_LT(uitest::meanDifference(icon.pixmap(size).toImage(), element), 1.0) << id.toStdString();
}

// A theme file of the given entries, read the way the views read theirs.
class PropertiesFile {
public:
    // Writes the entries into the temporary directory first and then builds the properties from
    // the path that writeFile() returns.
    explicit PropertiesFile(const QByteArray& entries)
        : properties(uitest::writeFile(QString::fromStdString(dir.file("view.properties")), entries))
    {
    }
    // Has to stay declared before the properties: members are built in declaration order, and the
    // initialiser of the properties already writes a file into this directory.
    TempDir dir;
    Properties properties;
};

// Runs one table of arguments through createToolButton(). An empty icon id selects the text-only
// look, while an unknown id or a missing sheet keeps the text-under-icon look and merely leaves
// the icon null.
TEST(ExtrWidgetFactory, ToolButtonLooks)
{
    struct Case {
        const char* name;
        QString iconId;
        QString svgFile;
        QSize iconSize;
        QSize buttonSize;
        const char* objectName;
        Qt::ToolButtonStyle style;
        QSize minimumSize;
        QSize expectedIconSize; // invalid: no icon
    };
    // In the "sizes fall back" row the icon size {-1, 20} has one usable dimension, yet the result
    // is 32x32, so a partly invalid size is dropped as a whole. The button size {0, 58} shows that
    // a zero width is refused as well and gives 110x58.
    const Case cases[] = {
        {"empty id: text only", "", kSheet, {-1, -1}, {-1, -1}, "ExtrWidgetFactory-TextOnlyToolButton",
         Qt::ToolButtonTextOnly, {100, 42}, {}},
        {"icon", "icon_ok", kSheet, {-1, -1}, {-1, -1}, "ExtrWidgetFactory-ToolButton", Qt::ToolButtonTextUnderIcon,
         {110, 58}, {32, 32}},
        {"no_icon", "no_icon", kSheet, {-1, -1}, {-1, -1}, "ExtrWidgetFactory-ToolButton",
         Qt::ToolButtonTextUnderIcon, {110, 58}, {}},
        {"no sheet", "icon_ok", "", {-1, -1}, {-1, -1}, "ExtrWidgetFactory-ToolButton", Qt::ToolButtonTextUnderIcon,
         {110, 58}, {}},
        {"sizes fall back", "icon_ok", kSheet, {-1, 20}, {0, 58}, "ExtrWidgetFactory-ToolButton",
         Qt::ToolButtonTextUnderIcon, {110, 58}, {32, 32}},
        {"sizes given", "icon_ok", kSheet, {48, 48}, {100, 42}, "ExtrWidgetFactory-ToolButton",
         Qt::ToolButtonTextUnderIcon, {100, 42}, {48, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made without a parent, as checked below, so the test owns the button and must delete it.
        std::unique_ptr<QToolButton> button(ExtrWidgetFactory::createToolButton(c.iconId, c.svgFile, c.iconSize, c.buttonSize));
        EXPECT_EQ(button->objectName(), c.objectName);
        EXPECT_EQ(button->toolButtonStyle(), c.style);
        EXPECT_EQ(button->minimumSize(), c.minimumSize);
        EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(button->parent(), nullptr);
        // A default-constructed QSize is -1 by -1 and therefore invalid. That is how the {}
        // entries of the table select the branch that expects no icon.
        if (c.expectedIconSize.isValid()) {
            EXPECT_EQ(button->iconSize(), c.expectedIconSize);
            expectIcon(button->icon(), c.iconId, c.expectedIconSize);
        } else {
            EXPECT_TRUE(button->icon().isNull());
        }
    }
}

// Compares three sources of settings: a theme file with entries, a theme file without any, and no
// theme file at all. The last two must both end in the factory's own defaults.
TEST(ExtrWidgetFactory, PlainWidgetsTakeTheirNamesAndFontsFromTheThemeFile)
{
    // In the font entry the second field becomes the pixel size and the third switches bold on, so
    // "21,1" is expected below as 21 pixels and bold.
    PropertiesFile theme("string:text-font:DejaVu Sans,21,1,0;\n"
                         "string:style-combobox:Settings-ComboBox\n"
                         "string:style-checkbox:Settings-CheckBox\n"
                         "int:list-width:300\n");
    // A valid object without entries takes another path than a null pointer: the lookup happens,
    // but finds nothing.
    PropertiesFile empty("");

    std::unique_ptr<QPushButton> push(ExtrWidgetFactory::createPushButton("Apply", &theme.properties));
    EXPECT_EQ(push->objectName(), "ExtrWidgetFactory-Button");
    EXPECT_EQ(push->font().pixelSize(), 21);
    EXPECT_TRUE(push->font().bold());
    // Without properties the button must keep the font that a fresh QPushButton has, so the
    // expected value follows the platform and is not fixed here.
    std::unique_ptr<QPushButton> plainPush(ExtrWidgetFactory::createPushButton("Apply", nullptr));
    EXPECT_EQ(plainPush->font(), QPushButton().font());

    std::unique_ptr<QComboBox> combo(ExtrWidgetFactory::createComboBox(&theme.properties));
    EXPECT_EQ(combo->objectName(), "Settings-ComboBox");
    std::unique_ptr<QCheckBox> check(ExtrWidgetFactory::createCheckBox(&empty.properties));
    EXPECT_EQ(check->objectName(), "ExtrWidgetFactory-CheckBox");
    std::unique_ptr<QSlider> slider(ExtrWidgetFactory::createSlider("Volume-Slider", Qt::Vertical));
    EXPECT_EQ(slider->objectName(), "Volume-Slider");
    EXPECT_EQ(slider->orientation(), Qt::Vertical);

    std::unique_ptr<QListWidget> list(ExtrWidgetFactory::createListWidget(&theme.properties));
    EXPECT_EQ(list->objectName(), "ExtrWidgetFactory-List");
    EXPECT_EQ(list->maximumWidth(), 300);
    // Scrolling by pixel lets a drag move the list smoothly, where scrolling by item would jump
    // from row to row.
    EXPECT_EQ(list->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_FALSE(list->hasAutoScroll());
    // The scroller is found as a child object of the list, so it is deleted together with it. A
    // count of two would mean that it was attached twice.
    EXPECT_EQ(list->findChildren<KineticScroller*>().size(), 1);
    std::unique_ptr<QListWidget> narrow(ExtrWidgetFactory::createListWidget(&empty.properties));
    // 210 is the width limit used when the theme file has no list-width entry.
    EXPECT_EQ(narrow->maximumWidth(), 210);

    // Owns both separators, which is why they are held by plain pointers here, unlike the
    // parentless widgets above.
    QWidget parent;
    QLabel* horizontal = ExtrWidgetFactory::createHSeparator(&parent);
    EXPECT_EQ(horizontal->parent(), &parent);
    EXPECT_EQ(horizontal->objectName(), "ExtrWidgetFactory-Separator");
    EXPECT_EQ(horizontal->maximumHeight(), 2);
    QLabel* vertical = ExtrWidgetFactory::createVSeparator(&parent);
    EXPECT_EQ(vertical->maximumWidth(), 2);
    // The vertical line is limited to 2 pixels across but may grow along its length with the
    // layout around it.
    EXPECT_EQ(vertical->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

// The colour argument does not colour the text: it lands in the palette's Button role, while the
// text is set to white for the active and inactive groups.
TEST(ExtrWidgetFactory, LabelDrawsWhiteTextOnAPaletteOfItsColour)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 14);
    std::unique_ptr<QLabel> label(ExtrWidgetFactory::createTextLabel("News", font, Qt::red));
    const QPalette palette = label->palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::WindowText), QColor(255, 255, 255));
    // The disabled group is left out of the white setting, so a disabled label can still be told
    // apart.
    EXPECT_NE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Button), QColor(Qt::red));
    // The label is capped at one line of its font, so a layout cannot stretch it in height.
    EXPECT_EQ(label->maximumHeight(), QFontMetrics(font).height());

    std::unique_ptr<QTextEdit> text(ExtrWidgetFactory::createTextEdit(font, Qt::red));
    EXPECT_EQ(text->objectName(), "ExtrWidgetFactory-TextEdit");
    // Mouse events pass through the text to the widget beneath it, so the text does not take
    // clicks meant for its surroundings.
    EXPECT_TRUE(text->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Passes null for the widget and then for the properties. Each case must be reported, and the
// calls must return without touching anything.
TEST(ExtrWidgetFactory, MissingArgumentsAreLoggedAndCostNothing)
{
    QtLogCapture log;
    // A bare nullptr would fit several overloads of setLookAndFeel(), so the cast picks the one
    // for labels. The casts below do the same for the other two types.
    ExtrWidgetFactory::setLookAndFeel(static_cast<QLabel*>(nullptr), QFont(), Qt::red);
    EXPECT_EQ(log.count("setLookAndFeel() - invalid label"), 1);
    ExtrWidgetFactory::setLookAndFeel(static_cast<QTextEdit*>(nullptr), QFont(), Qt::red);
    ExtrWidgetFactory::setLookAndFeel(static_cast<QListWidget*>(nullptr), nullptr);
    // The text edit and the list widget share this wording, hence two, while the label has a
    // message of its own.
    EXPECT_EQ(log.count("setLookAndFeel() - invalid widget"), 2);

    QListWidget list;
    ExtrWidgetFactory::setLookAndFeel(&list, nullptr);
    EXPECT_EQ(log.count("setLookAndFeel() - invalid properties"), 1);
    // The properties are checked before the look is applied, so a refused list does not even get
    // its object name.
    EXPECT_TRUE(list.objectName().isEmpty());
    // Combo and check boxes without a theme file keep their default names.
    std::unique_ptr<QComboBox> combo(ExtrWidgetFactory::createComboBox(nullptr));
    EXPECT_EQ(combo->objectName(), "ExtrWidgetFactory-ComboBox");
    std::unique_ptr<QCheckBox> check(ExtrWidgetFactory::createCheckBox(nullptr));
    EXPECT_EQ(check->objectName(), "ExtrWidgetFactory-CheckBox");
    // The messages checked above make four: one for the label, two for the widgets and one for the
    // properties. The other two come from the combo box and the check box made without a theme
    // file.
    EXPECT_EQ(log.count("src/toolkit/ExtrWidgetFactory"), 6);
}

// Builds the panel from two theme entries and checks its labels by position: the picture first,
// then the headline and the two texts.
TEST(ExtrWidgetFactory, FeatureNotSupportedPanel)
{
    PropertiesFile theme("string:program-text-font:DejaVu Sans,22,1,0;\nstring:service-text-font-color:AABBCC\n");
    std::unique_ptr<QWidget> panel(
        ExtrWidgetFactory::createFeatureNotSupportedWidget("Not available", "first", "second", &theme.properties));
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    // Has to stop the test on failure, because the lines below index into the list up to position
    // 3.
    ASSERT_EQ(labels.size(), 4);
    EXPECT_FALSE(labels.at(0)->pixmap().isNull());
    EXPECT_EQ(labels.at(1)->text(), "Not available");
    EXPECT_EQ(labels.at(1)->font().pixelSize(), 22);
    // The entry holds six hex digits without a leading hash sign: AABBCC is read as red AA, green
    // BB and blue CC. As with the plain text label, the colour lands in the Button role.
    EXPECT_EQ(labels.at(2)->palette().color(QPalette::Active, QPalette::Button), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(labels.at(3)->text(), "second");
    EXPECT_EQ(panel->layout()->spacing(), 10);
}

// Follows one button through its life: default look, text-only look, change of sizes, click,
// change of style, text and resizing. The calls go to the scene item and the results are read from
// its embedded tool button.
TEST(TextIconButton, LooksSizesAndClicks)
{
    QGraphicsScene scene;
    auto* icon = new TextIconButton("icon_ok", kSheet, nullptr);
    // The scene takes ownership of the item, so the buttons of this test are not deleted by hand.
    scene.addItem(icon);
    QToolButton* tool = icon->getToolButton();
    // A button built directly has type 0; the factory tests below expect the requested type
    // instead.
    EXPECT_EQ(icon->buttonType, 0);
    EXPECT_EQ(tool->iconSize(), QSize(32, 32));
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_GE(icon->size().width(), 110);
    EXPECT_GE(icon->size().height(), 58);
    // The fixed policy keeps a layout from stretching the button beyond its own size.
    EXPECT_EQ(icon->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    auto* text = new TextIconButton("", kSheet, nullptr);
    scene.addItem(text);
    EXPECT_EQ(text->getToolButton()->objectName(), "ExtrWidgetFactory-TextOnlyToolButton");
    EXPECT_GE(text->size().width(), 100);
    EXPECT_GE(text->size().height(), 42);

    // A small button given a larger icon returns to the icon look.
    auto* small = new TextIconButton("icon_ok", kSheet, QSize(20, 20), QSize(100, 42), nullptr);
    scene.addItem(small);
    EXPECT_EQ(small->size().width(), 100);
    EXPECT_EQ(small->getToolButton()->minimumSize(), QSize(100, 42));
    small->setIconSize(QSize(48, 48));
    EXPECT_EQ(small->getToolButton()->iconSize(), QSize(48, 48));
    // The minimum size jumps from the given 100x42 to the standard 110x58, so setting an icon size
    // discards a button size that was passed to the constructor.
    EXPECT_EQ(small->getToolButton()->minimumSize(), QSize(110, 58));

    // The click is made on the scene item, and its own signal must fire once. The argument is the
    // checked state, which stays false for a button that is not checkable.
    QSignalSpy clicked(icon, &ButtonBase::clicked);
    icon->click();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_FALSE(clicked.at(0).at(0).toBool());

    icon->setButtonStyle(Qt::ToolButtonIconOnly);
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The object name follows the style: icon-only keeps the normal name, and text-only switches
    // to the text-only name. Style sheets can select by object name, so the two must change
    // together.
    EXPECT_EQ(tool->objectName(), "ExtrWidgetFactory-ToolButton");
    icon->setButtonStyle(Qt::ToolButtonTextOnly);
    EXPECT_EQ(tool->objectName(), "ExtrWidgetFactory-TextOnlyToolButton");

    icon->setText("Guide");
    EXPECT_EQ(tool->text(), "Guide");
    icon->resize(140, 70);
    // Resizing the scene item has to reach the embedded button, or the picture and the area that
    // takes clicks would differ.
    EXPECT_EQ(tool->size(), QSize(140, 70));
}

// The button's picture is cached: when the focus leaves its embedded button
// (a card's buttons walked with the keys) the picture is drawn again, so
// that no button keeps the focus look of an earlier visit.
TEST(TextIconButton, LeavingTheFocusDrawsTheButtonAgain)
{
    QGraphicsScene scene;
    // An item gets the keyboard focus only in an active scene; without this step the focus checks
    // below would fail.
    uitest::activateScene(scene);
    auto* first = new TextIconButton("icon_ok", kSheet, nullptr);
    auto* second = new TextIconButton("icon_ok", kSheet, nullptr);
    scene.addItem(first);
    scene.addItem(second);
    // Moved clear of the first button, so that the area drawn for the second one cannot cover the
    // first and pass for its redraw.
    second->setPos(200, 0);
    // Guards the premise of the test: an item without a cached picture has no stale picture to get
    // rid of.
    ASSERT_NE(first->cacheMode(), QGraphicsItem::NoCache);
    QList<QRectF> drawn;
    // The scene reports changed areas from the event loop and not at once, so the events must be
    // processed before the collected list is read.
    QObject::connect(&scene, &QGraphicsScene::changed, [&drawn](const QList<QRectF>& rects) { drawn.append(rects); });
    // Asks for a rectangle that contains the whole button. A mere overlap would also accept a
    // partial update, which leaves some of the old focus look behind.
    auto redrawn = [&](QGraphicsItem* button) {
        const QRectF box = button->sceneBoundingRect();
        return std::any_of(drawn.begin(), drawn.end(), [&box](const QRectF& rect) { return rect.contains(box); });
    };
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasButtonFocus());
    // Delivers the redraws caused by gaining the focus, so that the clear() below removes them and
    // what is collected later belongs to the loss of focus.
    QCoreApplication::processEvents();
    drawn.clear();
    first->clearButtonFocus();
    second->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->hasButtonFocus());
    EXPECT_TRUE(redrawn(first)) << "the button left is drawn again";
}

// Steps through a list of icon ids by index and checks both ends of the range, then an empty list
// and a null list. The scene item holds the list position, and the embedded logic button shows the
// result.
TEST(VolumeIconButton, ShowsOneIconOfItsListAtAFixedSize)
{
    QList<QString> ids{"icon_mute", "icon_vol_0", "icon_vol_1", "icon_vol_2", "icon_vol_3"};
    QGraphicsScene scene;
    auto* button = new VolumeIconButton(&ids, kSheet, nullptr);
    scene.addItem(button);
    VolumeIconButtonLogic* logic = button->getLogic();
    EXPECT_EQ(logic->objectName(), "VolumeIconButton-Logic");
    EXPECT_EQ(logic->iconCount(), 5);
    EXPECT_EQ(logic->size(), QSize(32, 32));
    EXPECT_EQ(logic->maximumSize(), QSize(32, 32));
    // Copies of one QIcon share a cache key, so equal keys show that the button uses the very icon
    // SvgTool hands out, not merely a similar picture.
    auto iconKey = [](const char* id) { return SvgTool::getInstance()->getIcon(sheetPath(), id, QSize(32, 32)).cacheKey(); };
    // A new button starts at index 0, which is the mute icon in this list.
    EXPECT_EQ(logic->icon().cacheKey(), iconKey("icon_mute"));
    button->setIconAt(3);
    // The mute icon takes index 0, so the volume icons are shifted by one: index 3 shows
    // icon_vol_2.
    EXPECT_EQ(logic->icon().cacheKey(), iconKey("icon_vol_2"));
    // With five ids the valid indexes are 0 to 4. Both 5 and -1 must clear the icon instead of
    // keeping the last one, icon_vol_2.
    button->setIconAt(5);
    EXPECT_TRUE(logic->icon().isNull());
    button->setIconAt(-1);
    EXPECT_TRUE(logic->icon().isNull());

    QSignalSpy clicked(button, &VolumeIconButton::clicked);
    // The click is made on the embedded button, and the scene item has to pass it on as its own
    // signal.
    logic->click();
    EXPECT_EQ(clicked.size(), 1);

    QList<QString> none;
    VolumeIconButton empty(&none, kSheet, nullptr);
    EXPECT_TRUE(empty.getLogic()->icon().isNull());
    // A null list is accepted and counts as a list without icons.
    VolumeIconButton noList(nullptr, kSheet, nullptr);
    EXPECT_EQ(noList.getLogic()->iconCount(), 0);
}

// Gives the factory tests an English dictionary and a parent item inside a scene. The language is
// set before a button is made, because the expected texts in the table are the English ones.
class ButtonFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dictionary.loadTranslations();
        dictionary.setLanguage("en_US");
        scene.addItem(bar);
    }
    // The theme directory outlives a single test. Without this step a test that switched it would
    // change the sizes and fonts seen by the tests after it.
    void TearDown() override { uitest::restoreDefaultTheme(); }

    DictionaryHandler dictionary;
    QGraphicsScene scene;
    // Belongs to the scene once SetUp() has added it, and goes with the scene.
    QGraphicsWidget* bar = new QGraphicsWidget();
};

// The look expected for a type. It is kept apart from the icon id because both "no_icon" and an
// empty id lead to the text-only look.
enum class Look { TextUnderIcon, IconOnly, TextOnly };

// Makes one button per row and checks its type, text, icon id and look. A type added to the
// factory needs a row here to be covered.
TEST_F(ButtonFactoryTest, TableOfButtonTypes)
{
    struct Row {
        ButtonBase::ButtonType type;
        const char* text;
        const char* iconId;
        Look look;
    };
    // Icons may repeat between types, as icon_search does for searching, finding and finding
    // channels, so the icon id alone does not identify a button. The texts are the translated ones
    // and may contain a line break, as in the matches counter.
    const Row rows[] = {
        {ButtonBase::ButtonVideoCatalog, "Videos", "icon_mmg", Look::TextUnderIcon},
        {ButtonBase::ButtonProgramGuide, "Guide", "icon_esg", Look::TextUnderIcon},
        {ButtonBase::ButtonChannels, "Channels", "icon_channels", Look::TextUnderIcon},
        {ButtonBase::ButtonVolume, "Volume", "icon_volume", Look::TextUnderIcon},
        {ButtonBase::ButtonSearch, "Search", "icon_search", Look::TextUnderIcon},
        {ButtonBase::ButtonSettings, "Settings", "icon_settings", Look::TextUnderIcon},
        {ButtonBase::ButtonExit, "Exit", "icon_exit", Look::TextUnderIcon},
        {ButtonBase::ButtonTvToVideo, "", "icon_tv_to_video", Look::IconOnly},
        {ButtonBase::ButtonVideoToTv, "", "icon_video_to_tv", Look::IconOnly},
        {ButtonBase::ButtonExtras, "Extras", "icon_extra", Look::TextUnderIcon},
        {ButtonBase::ButtonFavoriteAdd, "Favourite", "icon_favorite", Look::TextUnderIcon},
        {ButtonBase::ButtonRecommend, "Recommend", "icon_recommend", Look::TextUnderIcon},
        {ButtonBase::ButtonBack, "Back", "icon_back", Look::TextUnderIcon},
        {ButtonBase::ButtonChannelSearch, "Find channels", "icon_search", Look::TextUnderIcon},
        {ButtonBase::ButtonApply, "Apply", "icon_settings", Look::TextUnderIcon},
        {ButtonBase::ButtonWindowMode, "Window", "icon_popout", Look::TextUnderIcon},
        {ButtonBase::ButtonListView, "List", "icon_listview", Look::TextUnderIcon},
        {ButtonBase::ButtonDescriptionView, "Details", "icon_descview", Look::TextUnderIcon},
        {ButtonBase::ButtonSelectTime, "Time", "icon_select_time", Look::TextUnderIcon},
        {ButtonBase::ButtonRecordStart, "Record", "icon_record", Look::TextUnderIcon},
        {ButtonBase::ButtonRecordStop, "Stop recording", "icon_record", Look::TextUnderIcon},
        {ButtonBase::ButtonRecordings, "Recordings", "icon_recordings", Look::TextUnderIcon},
        {ButtonBase::ButtonFind, "Find", "icon_search", Look::TextUnderIcon},
        {ButtonBase::ButtonClose, "Close", "icon_exit", Look::TextUnderIcon},
        {ButtonBase::ButtonPrevious, "Previous", "no_icon", Look::TextOnly},
        {ButtonBase::ButtonNext, "Next", "no_icon", Look::TextOnly},
        {ButtonBase::ButtonMatches, "Matches\n0/0", "no_icon", Look::TextOnly},
        {ButtonBase::ButtonRecordRemove, "Delete", "icon_delete", Look::TextUnderIcon},
        {ButtonBase::ButtonRecordPlay, "Play", "icon_youtube_play", Look::TextUnderIcon},
        {ButtonBase::ButtonNextTextOnly, "Next", "", Look::TextOnly},
        {ButtonBase::ButtonSchedulings, "Scheduled", "icon_schedulings", Look::TextUnderIcon},
        {ButtonBase::ButtonPlayerPause, "Pause", "icon_player_pause", Look::TextUnderIcon},
        {ButtonBase::ButtonPlayerForward, "Forward", "icon_player_forward", Look::TextUnderIcon},
        {ButtonBase::ButtonPlayerBackward, "Rewind", "icon_player_backward", Look::TextUnderIcon},
        {ButtonBase::ButtonBackDelete, "Back", "icon_delete", Look::TextUnderIcon},
        {ButtonBase::ButtonSchedulingRemove, "Cancel recording", "icon_delete", Look::TextUnderIcon},
        {ButtonBase::ButtonOk, "OK", "icon_ok", Look::TextUnderIcon},
        {ButtonBase::ButtonCancel, "Cancel", "icon_delete", Look::TextUnderIcon},
        {ButtonBase::ButtonEsgFind, "Find", "icon_esg_search", Look::TextUnderIcon},
    };
    // Opened before the loop so that the last check can demand silence: a type the factory knows
    // must not produce a log message.
    QtLogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.type));
        TextIconButton* button = ViewBarButtonFactory::getButton(row.type, bar);
        QToolButton* tool = button->getToolButton();
        EXPECT_EQ(button->buttonType, row.type);
        EXPECT_EQ(button->objectName(), "ButtonBase");
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->parentItem(), bar);
        // The text as given; a text too wide for the button shows shortened
        // (TextFitTest checks how).
        EXPECT_EQ(button->getText(), row.text);
        EXPECT_EQ(button->getIconId(), row.iconId);
        // The default theme gives 13 pixels. A theme without a font entry gives 10, as the last
        // test of this file shows.
        EXPECT_EQ(tool->font().pixelSize(), 13);
        switch (row.look) {
        case Look::TextUnderIcon:
            EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            EXPECT_EQ(tool->iconSize(), QSize(32, 32));
            expectIcon(tool->icon(), QLatin1String(row.iconId), QSize(32, 32));
            EXPECT_EQ(button->size(), QSizeF(110, 58));
            break;
        case Look::IconOnly:
            EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
            // Without a text the icon takes the full 110x58 of the button instead of the usual
            // 32x32.
            EXPECT_EQ(tool->iconSize(), QSize(110, 58));
            expectIcon(tool->icon(), QLatin1String(row.iconId), QSize(110, 58));
            break;
        case Look::TextOnly:
            EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextOnly);
            EXPECT_EQ(tool->objectName(), "ExtrWidgetFactory-TextOnlyToolButton");
            // For text-only buttons the minimum is checked and not the final size, since a longer
            // text may need more room. The exact width of 100 is checked after the loop for one
            // short text.
            EXPECT_EQ(tool->minimumSize(), QSize(100, 42));
            EXPECT_TRUE(tool->icon().isNull());
            break;
        }
    }
    EXPECT_EQ(ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, bar)->size().width(), 100);
    // The captured lines are added to the failure message, so an unexpected entry can be read
    // directly in the test output.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// An unknown type still gives a usable button and not a null pointer, so callers need no check of
// their own. The mistake shows up in the log and in the placeholder text.
TEST_F(ButtonFactoryTest, TypesOutsideTheTableAreLoggedAndGiveAPlaceholder)
{
    QtLogCapture log;
    for (int type : {0, 40, 42, -3}) {
        SCOPED_TRACE(type);
        TextIconButton* button = ViewBarButtonFactory::getButton(ButtonBase::ButtonType(type), bar);
        // The button keeps the number it was asked for, even -3, although its text and icon are
        // placeholders.
        EXPECT_EQ(button->buttonType, type);
        EXPECT_EQ(button->getToolButton()->text(), "BUTTON");
        EXPECT_EQ(button->getIconId(), "icon_mmg");
    }
    // Four unknown types give four messages, one for each call, and each must carry the wording
    // checked next.
    EXPECT_EQ(log.count("src/toolkit/ViewBarButtonFactory"), 4);
    EXPECT_EQ(log.count("Invalid buttonID"), 4);
}

// Covers the factory without a parent item and the effect of the theme's button width on a normal
// and on a text-only button.
TEST_F(ButtonFactoryTest, ButtonsWithoutAParentAreHiddenAndTheThemeSizesTheShortForm)
{
    // With no parent the button stays hidden and belongs to the caller, so it does not appear
    // before it has been placed somewhere.
    std::unique_ptr<TextIconButton> loose(ViewBarButtonFactory::getButton(ButtonBase::ButtonOk, nullptr));
    EXPECT_FALSE(loose->isVisible());
    // This call names the icon and the text itself instead of taking them from the type, but
    // follows the same rule of staying hidden without a parent.
    std::unique_ptr<TextIconButton> external(ViewBarButtonFactory::getTextIconButton(
        ButtonBase::ButtonExternalApp, "icon_watch", "Watch", nullptr));
    EXPECT_FALSE(external->isVisible());
    EXPECT_EQ(external->buttonType, ButtonBase::ButtonExternalApp);

    TempDir dir;
    // The slash is needed because file names are appended directly to the theme directory, as in
    // the line that writes the file.
    const QString theme = QString::fromStdString(dir.path()) + "/";
    uitest::writeFile(theme + "buttonbase.properties", "int:button-width:150\n");
    uitest::useThemeDir(theme);
    std::unique_ptr<TextIconButton> wide(ViewBarButtonFactory::getButton(ButtonBase::ButtonChannels, nullptr));
    // The width of 150 comes from the theme file, and the height, which has no entry there, stays
    // at the default 58.
    EXPECT_EQ(wide->size(), QSizeF(150, 58));
    // Without a font entry the factory's default applies.
    EXPECT_EQ(wide->getToolButton()->font().pixelSize(), 10);
    std::unique_ptr<TextIconButton> small(ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, nullptr));
    // The theme's width of 150 does not apply to the text-only form, which keeps its own 100x42.
    EXPECT_EQ(small->size().width(), 100);
    EXPECT_EQ(small->getToolButton()->minimumSize(), QSize(100, 42));
}

} // namespace
