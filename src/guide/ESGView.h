/*
 * Lays out the guide's screen and reports what the user asks for there, leaving playing, cards,
 * the time selector and the search itself to the view control. Requests leave as signals and
 * results come back as plain calls: a find goes out with signal_newFind and returns through
 * highlightProgramText and scrollToProgram, while signal_showTimeSelector is answered by
 * setPrimeTime once a time is chosen. On entry the control calls setOnScreen first, then
 * updateVisibleColumnsDirectly and updateLayout, and scrolls after that.
 */
#pragma once

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include "Action.h"
#include "FFProgram.h"
#include "FFService.h"
#include "PrimeTime.h"
#include "ProgrammeTableView.h"

// Pointers to these types are all that is used below, so the declarations suffice; code that calls
// into one of them has to include its header.
class AdvancedKineticScroller;
class ButtonBase;
class ClockWidget;
class ESGProgramItemDelegate;
class ESGServiceHeaderSection;
class ESGTableProcessThread;
class FFServices;
class GraphicsWidgetBar;
class MediaList;
class MediaListGroup;
class Properties;
class QGraphicsAnchorLayout;
class QGraphicsProxyWidget;
class QGraphicsTextItem;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class SwipeGesture;
class TextInputWidget;
class TitleGraphicsWidget;

// The service guide: one column per channel and, down each column, the
// programmes of the coming days in blocks of three-hour slots, with a top bar
// (title, date of the slot in view, buttons, clock) that a find bar replaces
// while a find is open. The cells are written lazily: the rows in view at
// once, the rest of the visible columns a page of rows per 200 ms. The table
// is rebuilt on the GUI thread at the next 5-second tick after the channel
// model changed. Everything runs on the GUI thread.
class ESGView : public ProgrammeTableView {
    Q_OBJECT

public:
    explicit ESGView(QGraphicsObject* parent);
    ~ESGView() override;

    void resizeLayout(QSizeF size);
    void setYouTubePluginExists(bool exists);
    // The control passes this to menuCardPosition together with the cell's rectangle to place the
    // programme card.
    double getChannelsViewOffset() const;

    // Filling.
    void setServices(FFServices* services);
    void clearContent() override;
    // The prime-time text follows the table only while the guide is on
    // screen (its view control started); off screen it does not tick.
    void setOnScreen(bool onScreen);
    void updateLayout();
    void updateVisibleColumnsDirectly() override;
    // Gets the current time on a fresh start or the time picked in the time selector. After a
    // return from the extras window the control leaves this call out, so that the guide stays
    // where it was.
    void setPrimeTime(const QDateTime& time);
    void setDataForTableWidgetItem(QTableWidgetItem* item);
    void setDataForTableWidgetItemIndex(int row, int column);
    // Takes the programme's id and not its position in the service's list, because positions move
    // as programmes arrive.
    QTableWidgetItem* findWidgetOfProgram(int column, int programId);

    // Navigation and find.
    void handleAction(Action* action, bool cardVisible);
    void moveFocus(Action::Actions action) override;
    void focusTableWidgetItem(int row, int column);
    void playFocused() override;
    void playService(int column);
    void showFocused() override;
    void showInfoCard(QTableWidgetItem* item);
    void closeView() override;
    void toggleView() override;
    void toggleTimeSelector();
    // Titles, buttons, the day and the cells' times in the language just set.
    void retranslate() override;
    void setAllowButtonClicks(bool allow) override;
    // The control turns this off while the time selector is open and must turn it on again on each
    // way out: the second toggle, a selection and a new start.
    void setAllowMouseClicks(bool allow);
    void stopScrolling() override;
    // While this is true the control ignores a step to the next match.
    bool isScrolling() const;
    void scrollToCurrentService();
    void scrollToCurrentlyPlayingProgram();
    // Used in place of the two scrolls above when the guide is shown again after the extras
    // window.
    void scrollToCurrentToLastShownItemWidget();
    void findOpenByKeyboard();
    // The text is a non-const reference, so a caller needs a named QString even to switch the
    // marking off, which the control does with an empty text and false.
    void highlightProgramText(QList<FFProgram*> programs, QString& text, bool on);
    // Returns whether the match could be shown; on false the control goes on to the neighbouring
    // match. A null programme with index -1 tells the view that the find has no matches.
    bool scrollToProgram(FFProgram* program, bool mark, int index);

    // For the view control and the tests.
    QTableWidget* getTable() const { return _table; }
    ESGServiceHeaderSection* getHeader() const { return _header; }
    ESGTableProcessThread* getBuilder() const { return _builder; }
    QTimer* getTableRefreshTimer() const { return _tableRefreshTimer; }
    ESGProgramItemDelegate* getDelegate() const { return _delegate; }
    AdvancedKineticScroller* getScroller() const { return _scroller; }
    GraphicsWidgetBar* getTopBar() const { return _topBar; }
    GraphicsWidgetBar* getFindBar() const { return _findBar; }
    TextInputWidget* getFindInput() const { return _findInput; }
    QTableWidgetItem* getFocusedCell() const { return _focusedCell; }
    QString getPrimeTimeText() const;
    QString getMatchCounterText() const;
    bool isListMode() const { return _listMode; }
    int getColumnWidth() const { return _columnWidth; }
    int getVisibleColumns() const { return _visibleColumns; }
    int rowHeightOfMode() const;
    _PRIME_TIME getCurrentPrimeTime() const { return _currentPrimeTime; }
    ButtonBase* button(int type) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    // Does not play at once: the control waits 500 ms and a further signal in that time takes
    // over.
    void signal_play(FFService* service);
    void signal_backButtonClicked();
    // Acts as a toggle, since the control hides a selector that is already visible.
    void signal_showTimeSelector();
    void signal_showProgramInfoCard(FFService* service, FFProgram* program, QRectF itemWidgetRect);
    void signal_hideProgramInfoCard();
    void signal_newFind(const QString& text);
    void signal_previousFindClicked();
    void signal_nextFindClicked();
    void signal_closeFindClicked();
    void signal_primeTimeDateChanged();

public slots:
    void slot_servicesListUpdated(MediaList* list);
    void slot_containedListUpdated(MediaListGroup* group, MediaList* list);
    void slot_programStateChanged(FFService* service, FFProgram* program);
    void slot_tptTimerTimeout();
    void slot_esgTPTFinished();
    void slot_tableDribblerTimeout();
    void slot_primeTimeUpdaterTimeout();
    void slot_primeTimeDateChanged();
    void slot_pageMoved();
    void slot_autoScrollFinished();
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target) override;

    // The defaulted flag lets these slots take a signal with or without a bool and also be called
    // directly.
    void slot_listViewButtonClicked(bool checked = false);
    void slot_findButtonClicked(bool checked = false);
    void slot_backButtonClicked(bool checked = false);
    void slot_timeSelectorButtonClicked(bool checked = false);
    void slot_previousFindButtonClicked(bool checked = false);
    void slot_nextFindButtonClicked(bool checked = false);
    void slot_closeFindButtonClicked(bool checked = false);
    void slot_esgTableCellPressed(int row, int column);
    void slot_itemClicked(QTableWidgetItem* item);
    void slot_contextMenuRequested(const QPoint& point);
    void slot_esgTableServiceHeaderClicked(int column);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void createLayout();
    void initLayout();
    void createTopBar(bool unused);
    void createFindBar();
    void countTableColumnSize();
    void applyScrollerSizing();
    void addToRightMargin(int pixels);
    void updateTableItems(int firstRow, int endRow);
    void updateVisibleTableItems();
    void updateTableWidgetItems(FFService* service);
    // The programme the table placed in a cell, by its id from the build.
    FFProgram* programOfCell(FFService* service, const _PRIME_TIME_INDEX& cell) const;
    void refreshColumn(int column);
    void startDribbler(bool restart);
    void scrollToCurrentPrimeTime();
    void releaseSelectedService();
    void startNewFind();
    bool topButtonAllowed();
    bool findBarShown() const;
    int firstVisibleColumn() const;
    int lastVisibleColumn() const;
    QTableWidgetItem* itemAtViewport(int x, int y) const;
    QString primeTextOf(const _PRIME_TIME_INDEX& cell) const;

    Properties* _properties;
    QGraphicsAnchorLayout* _mainLayout = nullptr;
    QGraphicsAnchorLayout* _tableAreaLayout = nullptr;
    TextInputWidget* _findInput = nullptr;
    GraphicsWidgetBar* _topBar = nullptr;
    GraphicsWidgetBar* _findBar = nullptr;
    QGraphicsWidget* _topGradientBand = nullptr;
    TitleGraphicsWidget* _title = nullptr;
    TitleGraphicsWidget* _findTitle = nullptr;
    ClockWidget* _clock = nullptr;
    QGraphicsWidget* _primeTimeHolder = nullptr;
    QGraphicsTextItem* _primeTimeText = nullptr;
    ButtonBase* _backButton = nullptr;
    ButtonBase* _listViewButton = nullptr;
    ButtonBase* _timeSelectorButton = nullptr;
    ButtonBase* _closeButton = nullptr;
    ButtonBase* _findButton = nullptr;
    ButtonBase* _matchesButton = nullptr;
    ButtonBase* _previousButton = nullptr;
    ButtonBase* _nextButton = nullptr;
    QTableWidget* _table = nullptr;
    // A graphics scene cannot hold a plain widget such as the table directly, so it is shown
    // through this proxy. In Qt, destroying either half of an embedded pair destroys the other.
    QGraphicsProxyWidget* _tableProxy = nullptr;
    ESGProgramItemDelegate* _delegate = nullptr;
    ESGServiceHeaderSection* _header = nullptr;
    AdvancedKineticScroller* _scroller = nullptr;
    ESGTableProcessThread* _builder = nullptr;
    QIcon _descriptionViewIcon;
    QIcon _listViewIcon;

    int _servicePlayDelay = 500;
    int _minimumColumnWidth = 240;
    int _smallRowHeight = 58;
    int _largeRowHeight = 112;
    // In Qt's date formats hh without an AM/PM mark counts from 00 to 23, so five past eight in
    // the evening reads 20:05.
    QString _timeTextFormat = QStringLiteral("hh:mm");
    // Full day name, full month name and the day without a leading zero, as in Friday, March 7;
    // the next format gives just the short day name, as in Fri.
    QString _primeTimeTextFormat = QStringLiteral("dddd, MMMM d");
    QString _futureDateFormat = QStringLiteral("ddd");
    bool _showDateForFuturePrograms = false;
    QColor _preselectedColor;
    QSize _themeScreenSize;

    // A negative size is invalid in Qt, so the start value cannot be mistaken for a real size.
    QSizeF _viewSize = QSizeF(-1, -1);
    int _columnWidth = 100;
    int _visibleColumns = 0;
    bool _listMode = false;
    bool _allowMouseClicks = true;
    bool _allowButtonClicks = true;
    bool _tapAndHoldTrigger = false;
    bool _youTubePluginExists = false;
    FFServices* _services = nullptr;

    // Filling.
    bool _updatePending = false;
    QTimer* _tableRefreshTimer = nullptr;
    QTimer* _primeTimeTimer = nullptr;
    bool _onScreen = false;
    QTimer* _dribblerTimer = nullptr;
    bool _dribblerRunning = false;
    bool _dribblerRestartPending = false;
    int _dribblerNextRow = 0;
    int _dribblerBatchRows = 1;
    // Both ends are null date-times until a slot is assigned. A slot ends one second before the
    // next begins, for example 18:00:00 to 20:59:59.
    _PRIME_TIME _currentPrimeTime;

    // Navigation and find.
    QTableWidgetItem* _focusedCell = nullptr;
    int _savedFocusRow = 0;
    int _savedFocusColumn = 0;
    // A QPointer turns null when the service is deleted, so test it before use; the same holds for
    // _currentMatchProgram.
    QPointer<FFService> _selectedService;
    // Column 0 is a real column, so -1 stands for none.
    int _pendingPlayColumn = -1;
    QTimer* _servicePlayTimer = nullptr;
    // A plain pointer to a table item: a QTableWidget deletes its items when it is cleared or
    // loses their rows, so this must not be followed after that. The same goes for _focusedCell
    // and _currentMatchCell.
    QTableWidgetItem* _lastShownItem = nullptr;
    int _matchCount = 0;
    QPointer<FFProgram> _currentMatchProgram;
    QTableWidgetItem* _currentMatchCell = nullptr;
};
