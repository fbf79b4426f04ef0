/*
 * Shows one intro page at a time in a scroll area, with a title above and a list of page titles
 * and two buttons at the side. Pages are registered first; the first showPage builds the grids,
 * buttons and scroll area, and later calls only exchange the page, captions and colours. Clicks
 * and key actions both run the page's own button action and then emit a signal, and it is for the
 * listener to choose the next page. The current page steers all of this, so it is set before any
 * layout step. Pages stay the property of their creator.
 */
#include "IntroFrame.h"

#include "Action.h"
#include "ContentPage.h"
#include "KineticScroller.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "TextIconButton.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"
#include "UITextArea.h"
#include "ViewBarButtonFactory.h"

#include <QFontMetrics>
#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneResizeEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

const QString IntroFrame::REGISTRY_ID_EULA = QStringLiteral("application/general/eula-accepted");
const QString IntroFrame::REGISTRY_ID_UUID = QStringLiteral("application/general/uuid");

namespace {

QColor introColor(const Properties* theme, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::createColorFromRGBHex(themeString(theme, key, defaultValue), QColor(0, 0, 0));
}

// Replaces the height of one text line that createTextArea sets.
const int kNavigationEntryHeight = 58;

} // namespace

// Reads only fonts, colours and widths. Nothing is laid out until the first showPage, as the
// layout steps need a current page.
IntroFrame::IntroFrame(QGraphicsObject* parent) : View(QStringLiteral("INTRO_VIEW"), parent)
{
    _theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("intro.properties"));
    _titleFont = ScreenGeometryUtils::getFont(themeString(_theme, "title-text-font", "Arial, 32, 1, 0"), true);
    _titleColor = introColor(_theme, "title-text-font-color", "CCCCCC");
    _navigationFont = ScreenGeometryUtils::getFont(themeString(_theme, "navlist-text-font", "Arial, 20, 1, 0;"), true);
    _navigationColor = introColor(_theme, "navlist-text-font-color", "CCCCCC");
    _highlightColor = introColor(_theme, "navlist-hilight-text-font-color", "00FFFF");
    _navigationWidth = ScreenGeometryUtils::getDefaultUnitWidth();
    // The title gets the width of the page text, so the two line up.
    _titleWidth = ContentPage::textWidth();
    setCacheMode(QGraphicsItem::ItemCoordinateCache);
    setObjectName(QStringLiteral("velk-intro-view"));
}

// This body runs before the child items are destroyed, so the proxy and the scroll area it owns
// still exist here. A page left in the area would be deleted along with it.
IntroFrame::~IntroFrame()
{
    // The pages belong to their creator: the scroll area gives its page back.
    if (_scrollArea)
        _scrollArea->takeWidget();
    // Created with a null parent in contentLayout, so no parent object deletes it.
    delete _scroller;
}

// Ignores null and pages already registered. The navigation list is built once, in the first
// showPage, so a page added after that gets no entry of its own.
void IntroFrame::addContent(ContentPage* page)
{
    if (page && !_pages.contains(page))
        _pages.append(page);
}

// Forgets the pages without deleting them. The last page stays in the scroll area and the
// navigation entries remain; handleAction does nothing until another page is shown.
void IntroFrame::clearAllContents()
{
    _pages.clear();
    _currentPage = nullptr;
}

void IntroFrame::showPage(ContentPage* page)
{
    if (!page)
        return;
    if (_firstLayout) {
        // Must come first: the title, navigation and content steps all dereference the current
        // page.
        _currentPage = page;
        initLayoutDefaults();
        _mainGrid = new QGraphicsGridLayout();
        _titleGrid = new QGraphicsGridLayout(_mainGrid);
        _navigationGrid = new QGraphicsGridLayout(_mainGrid);
        _contentGrid = new QGraphicsGridLayout(_mainGrid);
        titleLayout();
        navigationLayout();
        contentLayout();
        // Comes last so that the main grid is activated once the three inner grids have their
        // contents.
        mainLayout();
        _firstLayout = false;
        return;
    }
    if (_currentPage && _currentPage != page)
        _currentPage->setVisible(false);
    _currentPage = page;
    _titleArea->setPlainText(page->getTitleText());
    navigationLayout();
    contentLayout();
    // Applies the new sizes at once instead of waiting for the next layout request.
    _mainGrid->invalidate();
    _mainGrid->activate();
    update();
}

// Makes a text item of fixed size, one line high and as wide as the title. Navigation entries use
// it too and then set their own width and height.
UITextArea* IntroFrame::createTextArea(const QString& text, const QFont& font, const QColor& colour)
{
    auto* area = new UITextArea(this);
    area->setFont(font, colour);
    area->setDocumentMargin(0);
    area->setPlainText(text);
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    area->setPreferredHeight(QFontMetrics(font).lineSpacing());
    area->setPreferredWidth(_titleWidth);
    area->setObjectName(QStringLiteral("velk-intro-title-widget"));
    area->setFocusPolicy(Qt::NoFocus);
    area->setContentsMargins(0, 0, 0, 0);
    area->setVisible(true);
    return area;
}

void IntroFrame::titleLayout()
{
    _titleArea = createTextArea(_currentPage->getTitleText(), _titleFont, _titleColor);
    _titleGrid->addItem(_titleArea, 0, 0, Qt::Alignment());
}

void IntroFrame::buildNavigationList()
{
    _navigationList = new QGraphicsLinearLayout(Qt::Vertical, _navigationGrid);
    _navigationList->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    _navigationList->setMaximumWidth(_navigationWidth);
    _navigationList->setContentsMargins(0, 0, 0, 0);
    _navigationList->setSpacing(2);
    // Consecutive pages of one title share one entry.
    QString last;
    // Only neighbours are compared, so titles A, A, B, A give the entries A, B, A. A page with an
    // empty title at the start gets no entry, because it equals the initial value of last.
    for (ContentPage* page : std::as_const(_pages)) {
        const QString title = page->getTitleText();
        if (title == last)
            continue;
        last = title;
        UITextArea* entry = createTextArea(title, _navigationFont,
                                           title == _currentPage->getTitleText() ? _highlightColor : _navigationColor);
        entry->setPreferredHeight(kNavigationEntryHeight);
        entry->setPreferredWidth(_navigationWidth);
        _navigationList->addItem(entry);
        _navigationEntries.append(entry);
    }
}

// Works in two parts: buttons, list and grid are made once, with the left button as the marker,
// while captions, colours and focus are set anew for each page.
void IntroFrame::navigationLayout()
{
    if (!_leftButton) {
        _leftButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
        _rightButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
        _leftButton->setObjectName(QStringLiteral("IntroFrame-leftButton"));
        _rightButton->setObjectName(QStringLiteral("IntroFrame-rightButton"));
        // Connected only on the first pass; repeating it for each page would run the page action
        // several times per click.
        connect(_leftButton, &ButtonBase::clicked, this, &IntroFrame::slot_leftButtonClicked);
        connect(_rightButton, &ButtonBase::clicked, this, &IntroFrame::slot_rightButtonClicked);
        buildNavigationList();
        _navigationGrid->setContentsMargins(0, 8, 0, 8);
        _navigationGrid->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
        _navigationGrid->setPreferredWidth(_navigationWidth);
        _navigationGrid->setMinimumWidth(_navigationWidth);
        _navigationGrid->setMaximumWidth(_navigationWidth);
        // The list spans the three columns of row 0. Row 1 stays empty and takes the spare height,
        // which pushes the buttons down to row 2, at the left and right edges.
        _navigationGrid->addItem(_navigationList, 0, 0, 1, 3, Qt::AlignCenter);
        _navigationGrid->setRowStretchFactor(1, 1);
        _navigationGrid->addItem(_leftButton, 2, 0, Qt::AlignLeft);
        _navigationGrid->addItem(_rightButton, 2, 2, Qt::AlignRight);
    } else {
        for (UITextArea* entry : std::as_const(_navigationEntries))
            entry->setDefaultTextColor(entry->getText() == _currentPage->getTitleText() ? _highlightColor
                                                                                        : _navigationColor);
    }

    // Rebuilt for each page, because the captions decide which buttons can have the focus. The
    // index ends on the last visible button: 1 with two captions, 0 with one, and -1 with none.
    _focusList.clear();
    _focusIndex = -1;
    const std::pair<ButtonBase*, QString> buttons[] = {{_leftButton, _currentPage->getNameOfLeftButton()},
                                                       {_rightButton, _currentPage->getNameOfRigthButton()}};
    for (const auto& [button, name] : buttons) {
        if (name.isEmpty()) {
            // Hiding alone would not be enough, since handleAction tests isEnabled before it lets
            // a key stand for the button.
            button->setEnabled(false);
            button->setFocusPolicy(Qt::NoFocus);
            button->hide();
            continue;
        }
        button->setText(name);
        button->setEnabled(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->show();
        _focusList.append(button);
        ++_focusIndex;
    }
    if (_focusIndex >= 0)
        _focusList.at(_focusIndex)->setFocus(Qt::TabFocusReason);
}

// Exchanges the page inside a scroll area that is created once. The area has no parent because a
// graphics proxy can only embed a top-level widget.
void IntroFrame::contentLayout()
{
    if (!_scrollArea) {
        _scrollArea = new QScrollArea();
        _scrollArea->setObjectName(QStringLiteral("IntroScrollArea"));
        _scroller = new KineticScroller(nullptr);
        _proxy = new QGraphicsProxyWidget(this);
    }
    _currentPage->setContentsMargins(0, 0, 0, 0);
    _proxy->setContentsMargins(0, 0, 0, 0);
    _scrollArea->setContentsMargins(0, 0, 0, 0);
    // The previous page goes back to its creator, hidden.
    if (QWidget* previous = _scrollArea->takeWidget())
        previous->setVisible(false);
    // The area deletes a widget it still holds when it gets another, so the page has to be taken
    // out first, as above. Showing the same page again also takes it out and hides it, hence the
    // setVisible that follows.
    _scrollArea->setWidget(_currentPage);
    _currentPage->setVisible(true);
    _scrollArea->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page takes the area's height when its text is shorter, so that a
    // scroll bar shows only for text that does not fit; the area is no wider
    // than the page and its bar, which stands beside the text.
    _scrollArea->setWidgetResizable(true);
    // The style can change the frame and the bar, so it has to be applied before they are
    // measured.
    _scrollArea->ensurePolished();
    // A page hint of 620, a bar of 16 and a frame of 1 give 620 + 16 + 2 = 638.
    _scrollArea->setMaximumWidth(_currentPage->sizeHint().width() +
                                 _scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                   _scrollArea->verticalScrollBar()) +
                                 2 * _scrollArea->frameWidth());
    _scroller->setScrollable(_scrollArea);
    if (_proxy->widget() != _scrollArea)
        _proxy->setWidget(_scrollArea);
    _contentGrid->setContentsMargins(0, 0, 0, 0);
    _scrollArea->setVisible(true);
    // The proxy stays the same for all pages, so it is added only while the grid is empty.
    if (_contentGrid->count() == 0)
        _contentGrid->addItem(_proxy, 0, 0, Qt::Alignment());
}

// Arranges three columns: the title in row 0, a line across all columns in row 1, and in row 2 the
// page, a vertical line and the navigation. It runs once, and the screen size read here fixes the
// frame's geometry.
void IntroFrame::mainLayout()
{
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    setGeometry(QRectF(0, 0, screen.width(), screen.height()));
    auto* vertical = new Separator(false, QColor(Qt::gray), Qt::SolidLine, 2, this);
    auto* horizontal = new Separator(true, QColor(Qt::gray), Qt::SolidLine, 2, this);
    for (Separator* line : {vertical, horizontal}) {
        line->setObjectName(QStringLiteral("velk-intro-view-separator"));
        line->setFocusPolicy(Qt::NoFocus);
    }
    vertical->setMaximumWidth(ScreenGeometryUtils::getPixelOverhead() + ScreenGeometryUtils::getSpacerWidth());
    vertical->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);

    const int margin = ScreenGeometryUtils::getMarginWidth();
    _mainGrid->setContentsMargins(margin, 24, margin, 4);
    _mainGrid->setPreferredWidth(screen.width());
    _mainGrid->setMaximumWidth(screen.width());
    _mainGrid->addItem(_titleGrid, 0, 0, Qt::AlignLeft);
    _mainGrid->addItem(horizontal, 1, 0, 1, 3, Qt::AlignLeft);
    _mainGrid->addItem(_contentGrid, 2, 0, Qt::AlignLeft);
    _mainGrid->addItem(vertical, 2, 1, 2, 1, Qt::AlignLeft);
    _mainGrid->addItem(_navigationGrid, 2, 2, Qt::AlignRight);
    setLayout(_mainGrid);
    _mainGrid->invalidate();
    _mainGrid->activate();
    update();
}

QStringList IntroFrame::getNavigationTitles() const
{
    QStringList titles;
    for (UITextArea* entry : _navigationEntries)
        titles.append(entry->getText());
    return titles;
}

// Returns the first entry with the current title, so with entries A, B, A it gives 0 for either A
// page. The result is -1 without a current page or when no entry matches.
int IntroFrame::getHighlightedEntry() const
{
    if (!_currentPage)
        return -1;
    for (int i = 0; i < _navigationEntries.size(); ++i) {
        if (_navigationEntries.at(i)->getText() == _currentPage->getTitleText())
            return i;
    }
    return -1;
}

// A button that really has the focus wins over the remembered index. The index serves when the
// focus lies elsewhere, and its range check also covers -1.
ButtonBase* IntroFrame::getFocusedButton() const
{
    for (ButtonBase* button : _focusList) {
        if (button->hasButtonFocus())
            return button;
    }
    if (_focusIndex >= 0 && _focusIndex < _focusList.size())
        return _focusList.at(_focusIndex);
    return nullptr;
}

void IntroFrame::moveFocus(int step)
{
    if (_focusList.isEmpty())
        return;
    // Wraps at both ends: with two buttons, 1 + 1 goes to 0 and 0 - 1 goes to 1. A single button
    // gets the focus again.
    _focusIndex += step;
    if (_focusIndex < 0)
        _focusIndex = _focusList.size() - 1;
    else if (_focusIndex >= _focusList.size())
        _focusIndex = 0;
    _focusList.at(_focusIndex)->setFocus(Qt::TabFocusReason);
}

void IntroFrame::handleAction(Action* action)
{
    if (!action || !_currentPage)
        return;
    // The page sees the action first and can use it up by setting NO_ACTION, which the switch
    // below then reads.
    _currentPage->handleAction(action);
    switch (action->getAction()) {
    case Action::NO_ACTION:
        return;
    case Action::BACK:
    case Action::PREV_CHANNEL:
        if (_leftButton && _leftButton->isEnabled()) {
            // The page acts before the signal goes out, because a listener may answer the signal
            // with showPage and so change the current page.
            _currentPage->leftButtonAction();
            emit signal_leftButtonClicked();
        }
        // Used up even when the button is hidden, so a page without a left button does not let
        // BACK through to the caller. NEXT_CHANNEL is treated alike for the right button.
        action->setAction(Action::NO_ACTION);
        return;
    case Action::NEXT_CHANNEL:
        if (_rightButton && _rightButton->isEnabled()) {
            _currentPage->rigthButtonAction();
            emit signal_rightButtonClicked();
        }
        action->setAction(Action::NO_ACTION);
        return;
    case Action::UP:
    case Action::LEFT:
    case Action::FOCUS_PREVIOUS:
        moveFocus(-1);
        action->setAction(Action::NO_ACTION);
        return;
    case Action::DOWN:
    case Action::RIGHT:
    case Action::FOCUS_NEXT:
        moveFocus(1);
        action->setAction(Action::NO_ACTION);
        return;
    case Action::CLOSE_ORVIK:
    case Action::START_SCAN:
        // Left unchanged, so that the caller can still act on them.
        return;
    case Action::ENTER:
        // Only a TextIconButton is clicked; with no button, or one of another type, nothing
        // happens. The action stays ENTER in either case.
        if (auto* button = qobject_cast<TextIconButton*>(getFocusedButton()))
            button->click();
        return;
    default:
        // While pages are registered, other actions end here and do not reach what lies behind the
        // intro.
        if (!_pages.isEmpty())
            action->setAction(Action::NO_ACTION);
        return;
    }
}

void IntroFrame::slot_leftButtonClicked(bool)
{
    // Same order as in handleAction, but the signal is emitted even when there is no current page.
    if (_currentPage)
        _currentPage->leftButtonAction();
    emit signal_leftButtonClicked();
}

void IntroFrame::slot_rightButtonClicked(bool)
{
    if (_currentPage)
        _currentPage->rigthButtonAction();
    emit signal_rightButtonClicked();
}

bool IntroFrame::event(QEvent* event)
{
    // Wheel turns go on to the items below.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::GraphicsSceneWheel) {
        event->ignore();
        return false;
    }
    return View::event(event);
}

QVariant IntroFrame::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // At ItemSceneChange scene() is still the old scene, at ItemSceneHasChanged it is the new one.
    // The filter therefore leaves the first and joins the second, and a null scene on either side
    // is skipped.
    if (change == ItemSceneChange && scene())
        scene()->removeEventFilter(this);
    else if (change == ItemSceneHasChanged && scene())
        scene()->installEventFilter(this);
    return View::itemChange(change, value);
}

bool IntroFrame::eventFilter(QObject* watched, QEvent* event)
{
    // As a filter on the scene this sees keys before the focused item does, so typed letters reach
    // the page while a button has the focus. A hidden frame takes none.
    if (event->type() == QEvent::KeyPress && watched == scene() && isVisible() && _currentPage) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as the arrows, arrive here with an empty string. Returning true
        // stops the key; otherwise it goes on to the focused item.
        if (_currentPage->typeAhead(key->text(), qint64(key->timestamp())))
            return true;
    }
    return View::eventFilter(watched, event);
}

void IntroFrame::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // The frame takes the new size as it is; the grid follows.
    View::resizeEvent(event);
}

void IntroFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Draws only the frame's own part; title, buttons and page are child items that paint
    // themselves.
    paintLayoutDefaults(painter);
}
