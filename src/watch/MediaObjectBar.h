#pragma once

#include "BasicBar.h"

#include <QColor>
#include <QFont>
#include <QMutex>
#include <QPointer>

class Action;
class FFListWidget;
class KineticScroller;
class MediaList;
class MediaObject;
class MediaObjectBarDelegate;
class Properties;
class QGraphicsGridLayout;
class QGraphicsPixmapItem;
class QGraphicsProxyWidget;
class QListWidgetItem;
class QMouseEvent;

// The strip of media objects that slides in at the bottom of the screen: the
// channel bar of the live view, the clip bar of the playback view and the
// related-items strip of the extras view. It shows one list as a row of logo
// tiles, marks the playing object, keeps a selected tile that keys, wheel and
// clicks move, reports the selection and the requests to play, asks for
// missing logos and, for a short clip row, for the playlist's next page.
class MediaObjectBar : public BasicBar {
    Q_OBJECT

public:
    static constexpr int TILE_TYPE = 1001;

    explicit MediaObjectBar(QGraphicsObject* parent);
    ~MediaObjectBar() override;

    void initializeLayout();
    void start();
    void stop();
    void addMediaList(MediaList* list);
    void clearList();
    MediaList* getCurrentList() const;
    MediaObject* getSelectedObject();
    void selectObject(MediaList* list, MediaObject* object);
    void scrollToPlaying();
    void setPlayingObject(MediaList* list, MediaObject* object);
    void focusBackward(int count);
    void focusForward(int count);
    MediaObject* playSelected();
    void handleAction(Action* action);
    void hide() override;
    void useTapAndHoldForSelect(bool on) { _tapAndHold = on; }
    bool event(QEvent* event) override;

    virtual bool hasFocus() const;
    virtual void setFocus(Qt::FocusReason reason);

    FFListWidget* getListWidget() const { return _listWidget; }

signals:
    void signal_itemSelected(MediaList* list, MediaObject* object);
    void signal_selectedItemClicked(MediaList* list, MediaObject* object);
    void signal_selectedItemEnterAction(MediaList* list, MediaObject* object);

public slots:
    void slot_listUpdated(MediaList* list);
    void slot_logoUpdated(MediaList* list, MediaObject* object);
    void slot_currentObjectChanged(MediaList* list, MediaObject* object);
    void slot_objectStateChanged(MediaList* list, MediaObject* object);
    void slot_mouseReleased(QMouseEvent* event);
    void slot_itemDoubleClicked(QListWidgetItem* item);
    void slot_sliderMoved(int value);

private slots:
    void slot_downloadLogo(int id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateList();
    void fillItem(QListWidgetItem* item, MediaObject* object, bool playing);
    void connectList(MediaList* list);
    void disconnectList();
    void tryRequestMoreContent();
    void selectItem(QListWidgetItem* item);
    // Stops scrolling, focuses the row and restarts a stale selection at 0.
    void startFocusMove();
    void focusTo(int target);
    int tileCount() const;

    MediaObjectBarDelegate* _delegate;
    FFListWidget* _listWidget;
    QGraphicsProxyWidget* _proxy;
    QGraphicsGridLayout* _layout;
    QGraphicsPixmapItem* _leftArrow = nullptr;
    QGraphicsPixmapItem* _rightArrow = nullptr;
    KineticScroller* _scroller = nullptr;
    int _itemWidth;
    int _itemHeight;
    int _imageWidth;
    int _imageHeight;
    int _playingItemWidth;
    int _playingImageWidth;
    int _playingImageHeight;
    bool _moreRequested = false;
    QFont _font;
    QColor _textColor;
    QColor _playingBackgroundColor;
    QMutex _guard;
    Properties* _themeFile;
    QPointer<MediaList> _currentList;
    QListWidgetItem* _selectedItem = nullptr;
    int _selectedIndex = 0;
    int _playingIndex = 0;
    bool _alwaysShowTitle;
    bool _updating = false;
    bool _tapAndHold = false;
    bool _stopped = false;
};
