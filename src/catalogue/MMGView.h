#pragma once

#include "PlaylistDelegate.h"
#include "View.h"

#include <QIcon>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QVariant>

class ButtonBase;
class ClipObject;
class ClockWidget;
class GraphicsWidgetBar;
class MediaList;
class MediaObject;
class PlaylistGroup;
class PlaylistObject;
class PlaylistWidget;
class Properties;
class QGraphicsGridLayout;
class QMouseEvent;
class QSettings;
class ScrollAreaWidget;
class TextIconButton;
class ThemeConf;

// The video catalogue: a bar with the title, the view-mode toggle, search,
// back and a clock over a horizontal kinetic row of one clip list per
// playlist of the streaming collection. All lists share the view mode, which
// the per-user settings keep. GUI thread only; the mutex (not recursive)
// guards the list of result widgets.
class MMGView : public View {
    Q_OBJECT

public:
    static const QString REGISTRY_ID_VIEW_MODE;

    explicit MMGView(QGraphicsObject* parent);
    ~MMGView() override;

    void setThemeConf(ThemeConf* configuration);
    void setPlaylistGroup(PlaylistGroup* group);
    void playlistUpdated(PlaylistObject* playlist);
    void setPlayingObject(PlaylistObject* playlist, ClipObject* clip);
    void handlePlaybackStop();
    // 0 list, 1 description, 2 preview. Another number is kept (and saved)
    // but changes neither the lists nor the button.
    void setViewMode(int mode);
    int getViewMode() const { return _viewMode; }
    void restoreSettings(QSettings* settings);
    void saveSettings();
    void reset();
    void setInitialFocus();
    void restoreFocus();
    void moveLeft();
    void moveRight();
    void focusPrevious();
    void focusNext();
    void pageUp();
    void pageDown();
    void itemSelected();
    void invokeActionOnSelectedItem();
    void invokeCardOnSelected();
    void closeView();
    void toggleView();
    void openSearchView();
    int getMarginWidth() const { return _marginWidth; }

    QList<PlaylistWidget*> getPlaylistWidgets() const { return _widgets; }
    TextIconButton* getToggleButton() const { return _toggleButton; }
    GraphicsWidgetBar* getBar() const { return _bar; }
    ScrollAreaWidget* getScrollArea() const { return _scrollArea; }
    int getCellHeight() const { return _cellHeight; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_play(ClipObject* clip);
    void signal_play(PlaylistObject* playlist);
    void signal_showCard(MediaList* list, MediaObject* object, QRectF itemWidgetRectangle);
    void signal_hideCard();
    void signal_searchButtonClicked();
    void signal_backButtonClicked();
    void signal_saveSettings(QString key, QVariant value);
    // Declared for a caller that opens the extras of a clip; never emitted.
    void signal_showExtrasView(ClipObject* clip);

public slots:
    void slot_backButtonClicked(bool checked);
    void slot_searchButtonClicked(bool checked);
    void slot_toggleClipItemViewMode(bool checked);
    void slot_tapGesture(MediaObject* object);
    void slot_tapAndHoldGesture(MediaList* list, MediaObject* object, QRectF rectangle, PlaylistWidget* sender);
    void slot_currentWidgetChanged(QWidget* widget);
    void slot_mouseMovedOnPlaylistWidget(QMouseEvent* event);
    void slot_mousePressedOnPlaylistWidget(QMouseEvent* event);
    void slot_mouseReleasedOnPlaylistWidget(QMouseEvent* event);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void createLayout();
    void initLayout();
    void setLookAndFeel(ThemeConf* configuration);
    PlaylistWidget* createPlaylistWidget(PlaylistObject* playlist);
    PlaylistWidget* focusedResultWidget() const;
    QRectF visibleRect(PlaylistWidget* widget);
    void sendKey(int key);
    void forwardMouse(QMouseEvent* event);

    Properties* _properties;
    ThemeConf* _configuration = nullptr;
    QGraphicsGridLayout* _mainLayout;
    QGraphicsGridLayout* _contentLayout;
    QGraphicsWidget* _leftMargin;
    QGraphicsWidget* _rightMargin;
    ScrollAreaWidget* _scrollArea;
    GraphicsWidgetBar* _bar;
    ClockWidget* _clock;
    TextIconButton* _toggleButton;
    ButtonBase* _searchButton;
    ButtonBase* _backButton;
    QIcon _descriptionIcon;
    QIcon _listIcon;
    QIcon _previewIcon;
    QList<PlaylistWidget*> _widgets;
    PlaylistWidget* _playingWidget = nullptr;
    int _unitWidth;
    int _marginWidth;
    int _viewMode;
    int _listCellHeight = 0;
    int _descriptionCellHeight = 0;
    int _previewCellHeight = 0;
    int _cellHeight = 0;
    bool _barBuilt = false;
    QMutex _mutex;
};
