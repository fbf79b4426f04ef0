#pragma once

#include <QGraphicsSimpleTextItem>
#include <QIcon>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include "Action.h"
#include "ProgrammeTableView.h"

class AdvancedKineticScroller;
class ButtonBase;
class ClockWidget;
class GraphicsWidgetBar;
class MediaList;
class MediaListGroup;
class MediaObject;
class Properties;
class QGraphicsAnchorLayout;
class QGraphicsProxyWidget;
class QMouseEvent;
class QTableWidget;
class QTableWidgetItem;
class RecViewHeaderSection;
class RecViewItemDelegate;
class SwipeGesture;
class TitleGraphicsWidget;

// The recordings screen: under a title bar, a table with one column per
// playlist of the recorder's recordings (or schedulings) group and one
// recording per row. Columns of empty playlists are hidden. The view keeps
// a focus cell moved by keys, selects recordings in the media model and
// asks its control for the card of a recording. GUI thread only.
class RecView : public ProgrammeTableView {
    Q_OBJECT

public:
    explicit RecView(QGraphicsObject* parent);
    ~RecView() override;

    void setRecordings(MediaListGroup* group);
    void setSchedulings(MediaListGroup* group);
    void setRecordingViewMode(bool schedulings);
    bool getRecordingViewMode() const { return _schedulingsMode; }
    void setYouTubePluginExists(bool present);
    void resizeLayout(QSize size);
    void clearContent() override;
    void updateVisibleColumnsDirectly() override;
    void updateRecTable();
    void updateTableDimensions();
    // Says so when the shown group holds nothing.
    void updateEmptyNote();
    void updateTableItems(int firstRow, int endRow);
    void setDataForTableWidgetItemIndex(int row, int column);
    void setDataForTableWidgetItem(QTableWidgetItem* item);
    void createTopBar(bool unused);
    void initTableColumnSize();
    void countTableColumnSize();
    void initKineticScroller();
    void updateContent() {}
    void startTimers() {}
    void stopTimers() {}

    // Navigation.
    void handleAction(Action* action);
    void moveFocus(Action::Actions action) override;
    void focusTableWidgetItem(int row, int column);
    void selectTablePosition(int row, int column, bool showCard);
    // Focuses (and selects) the cell of the object, or of another object of
    // its content, and brings it into view with the table holding the keys;
    // false when no cell has it.
    bool focusObject(MediaObject* object);
    void showFocused() override;
    void showInfoCard(QTableWidgetItem* item);
    void closeView() override;
    void toggleView() override;
    void playFocused() override {}
    // Title, buttons, column headings and cells in the language just set.
    void retranslate() override;
    void stopScrolling() override;
    int getViewOffset() const;
    void setAllowButtonClicks(bool allowed) override;
    void setAllowMouseClicks(bool allowed);

    // For the view control and the tests.
    QTableWidget* getTable() const { return _table; }
    RecViewHeaderSection* getHeader() const { return _header; }
    RecViewItemDelegate* getDelegate() const { return _delegate; }
    AdvancedKineticScroller* getScroller() const { return _scroller; }
    GraphicsWidgetBar* getTopBar() const { return _topBar; }
    ButtonBase* getBackButton() const { return _backButton; }
    ButtonBase* getListViewButton() const { return _listViewButton; }
    MediaListGroup* getCurrentGroup() const { return _currentGroup; }
    QString getTitleText() const;
    // The note shown over an empty table.
    const QGraphicsSimpleTextItem* getEmptyNote() const { return _emptyNote; }
    bool isListMode() const { return _listMode; }
    int getColumnWidth() const { return _columnWidth; }
    int getColumnsPerPage() const { return _columnsPerPage; }
    int getFocusRow() const { return _focusRow; }
    int getFocusColumn() const { return _focusColumn; }
    int rowHeightOfMode() const;
    QIcon getListViewIcon() const { return _listViewIcon; }
    QIcon getDescriptionViewIcon() const { return _descriptionViewIcon; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_hideProgramInfoCard();
    void signal_showProgramInfoCard(MediaList* mediaObjectList, MediaObject* mediaObject, QRectF itemWidgetRect);
    void signal_backButtonClicked();
    void signal_play(MediaObject* mediaObject);

public slots:
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target) override;
    void slot_listViewButtonClicked(bool checked = false);
    void slot_backButtonClicked(bool checked = false);
    void slot_schedulingsButtonClicked(bool checked = false);
    void slot_mouseReleased(QMouseEvent* event);
    void slot_mousePressed(QMouseEvent*) {}
    void slot_tableCellPressed(int, int) {}
    void slot_updateFocusedTableWidgetItem(QTableWidgetItem*) {}
    void slot_tableHeaderClicked(int) {}
    void slot_contextMenuRequested(const QPoint&) {}
    void slot_autoScrollFinished();
    void slot_pageMoved();
    void slot_mediaObjectListUpdated(MediaListGroup* group, MediaList* list);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void createLayout();
    void initLayout();
    void applyViewMode();
    void updateVisibleTableItems();
    void moveGroupConnection(MediaListGroup* from, MediaListGroup* to);
    void focusAndSelect(int row, int column);
    int nextShownColumn(int from, int step) const;

    Properties* _properties;
    QGraphicsAnchorLayout* _mainLayout = nullptr;
    QGraphicsAnchorLayout* _tableAreaLayout = nullptr;
    GraphicsWidgetBar* _topBar = nullptr;
    QGraphicsWidget* _topSpacer = nullptr;
    TitleGraphicsWidget* _title = nullptr;
    QGraphicsSimpleTextItem* _emptyNote = nullptr;
    ClockWidget* _clock = nullptr;
    ButtonBase* _backButton = nullptr;
    ButtonBase* _listViewButton = nullptr;
    QTableWidget* _table = nullptr;
    QGraphicsProxyWidget* _tableProxy = nullptr;
    AdvancedKineticScroller* _scroller = nullptr;
    RecViewItemDelegate* _delegate = nullptr;
    RecViewHeaderSection* _header = nullptr;
    QIcon _descriptionViewIcon;
    QIcon _listViewIcon;

    MediaListGroup* _recordings = nullptr;
    MediaListGroup* _schedulings = nullptr;
    MediaListGroup* _currentGroup = nullptr;
    bool _schedulingsMode = false;
    bool _listMode = false;
    bool _tapAndHold = false;
    QString _timeFormat = QStringLiteral("hh:mm");
    QString _dateFormat;
    int _columnWidth = 20;
    int _columnsPerPage = 0;
    int _smallRowHeight = 58;
    int _largeRowHeight = 112;
    int _timeSpacing = 2;
    int _minimumColumnWidth = 240;
    int _descriptionRowExtra = 0;
    QSize _themeScreenSize = QSize(-1, -1);
    QSizeF _screenSize = QSizeF(-1, -1);
    int _focusRow = 0;
    int _focusColumn = 0;
    int _lastFocusRow = 0;
    int _lastFocusColumn = 0;
    bool _allowMouseClicks = true;
    bool _allowButtonClicks = true;
};
