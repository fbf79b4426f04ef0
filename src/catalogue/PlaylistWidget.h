#pragma once

#include "PlaylistDelegate.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

class ClipObject;
class FFListWidget;
class KineticScroller;
class MediaList;
class MediaObject;
class PlaylistObject;
class Properties;
class QListWidgetItem;
class QMouseEvent;
class ThemeConf;
class TitleWidget;

// One playlist of the media model as a titled list: the title bar with a
// loading wheel over a kinetically scrolled list of one row per clip and a
// closing row. The row painter follows the playlist's role. The widget
// fetches more clips page by page, asks for preview pictures, marks the
// playing clip and turns clicks into signals for the view that holds it.
// Key presses reach the list only when their text is "6" or "7": the mark
// of the key events the views send it. GUI thread only.
class PlaylistWidget : public QWidget {
    Q_OBJECT

public:
    explicit PlaylistWidget(QWidget* parent);
    ~PlaylistWidget() override;

    // One list of a view's row of lists: as wide as given, at least as high
    // as the row, its rows 'cellHeight' high. Null, logged, without a playlist.
    static PlaylistWidget* createForRow(PlaylistObject* playlist, int width, int minimumHeight, int cellHeight);
    // Sends a key press that the list takes (Up, Down, PageUp, PageDown).
    static void sendMarkedKey(QWidget* target, int key);

    // The rows are filled by populate(), once the owner knows the clips.
    void setPlaylist(PlaylistObject* playlist);
    PlaylistObject* getPlaylist() const;
    void initPlaylist();
    void setLookAndFeel(ThemeConf* configuration);

    void populate();
    void tryRequestMoreContent();
    void setPlayingObject(ClipObject* clip);
    void resetPlayingObject();
    void setPreviewImage(PlaylistObject* playlist, ClipObject* clip);
    void updateCellHeight(int height);
    void setCellWidth(int width) { _cellWidth = width; }
    // The row height of the next populate().
    void setCellHeight(int height) { _cellHeight = height; }

    ClipObject* getSelectedClip() const;
    ClipObject* findClip(QListWidgetItem* item) const;
    bool playableItemSelected() const;
    int getCurrentRow() const;
    void restoreSelection();

    void setViewMode(PlaylistDelegate::PlaylistViewMode mode);
    void setNextViewMode();
    PlaylistDelegate::PlaylistViewMode getViewMode() const;

    FFListWidget* getList() const { return _list; }
    TitleWidget* getTitleBar() const { return _titleBar; }
    PlaylistDelegate* getPainter() const { return _painter; }
    bool isRequestPending() const { return _requestPending; }

signals:
    void signal_tapGesture(MediaObject* object);
    void signal_tapAndHoldGesture(MediaList* list, MediaObject* object, QRectF itemWidgetRectangle,
                                  PlaylistWidget* sender);
    void signal_selected(QWidget* widget);
    void signal_mousePressed(QMouseEvent* event);
    void signal_mouseReleased(QMouseEvent* event);
    void signal_mouseMoved(QMouseEvent* event);

public slots:
    void slot_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void slot_mousePressed(QMouseEvent* event);
    void slot_mouseReleased(QMouseEvent* event);
    void slot_mouseReleased_title(QMouseEvent* event);
    void slot_mouseMoved(QMouseEvent* event);
    void slot_downloadLogo(int clipId, QSize previewImageSize);
    void slot_logoUpdated(MediaList* list, MediaObject* object);
    void slot_sliderMoved(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap previewOf(PlaylistObject* playlist, ClipObject* clip) const;
    void afterRowChange();
    // Sets a value on the rows of the clip, with the signals blocked.
    void setOnRowsOf(ClipObject* clip, int role, const QVariant& value);
    static bool isClosingRow(QListWidgetItem* item);

    Properties* _themeFile = nullptr;
    // Guarded: the bridge may delete a playlist that a view still shows.
    QPointer<PlaylistObject> _playlist;
    PlaylistDelegate* _painter = nullptr;
    ThemeConf* _configuration = nullptr;
    PlaylistDelegate::PlaylistViewMode _viewMode = PlaylistDelegate::PlaylistViewMode(1);
    TitleWidget* _titleBar;
    FFListWidget* _list;
    KineticScroller* _scroller;
    QColor _separatorColor;
    int _cellWidth = 50;
    int _cellHeight = 100;
    int _rememberedRow = 0;
    bool _requestPending = false;
    int _previewWidth = -1;
    int _previewHeight = -1;
};
