#pragma once

#include "View.h"

#include <QList>
#include <QMutex>

class Action;
class ButtonBase;
class ClipObject;
class GraphicsWidgetBar;
class MediaObject;
class PlaylistObject;
class PlaylistWidget;
class Properties;
class QGraphicsGridLayout;
class ScrollAreaWidget;
class TextInputWidget;

// The clip search screen: a bar with the title, the search text and a back
// button over a horizontal kinetic row of result lists in preview mode. It
// reports what the user wants by signals and shows what its control feeds
// back; it never talks to the engine. GUI thread only; the mutex (not
// recursive) guards the result list, and signal_play(ClipObject*) is emitted
// from playSelected() with it held.
class SearchView : public View {
    Q_OBJECT

public:
    explicit SearchView(QGraphicsObject* parent);
    ~SearchView() override;

    void addPlaylist(PlaylistObject* playlist);
    void reset();
    void updatePlaylistWidgets();
    void setPreviewImage(PlaylistObject* playlist, ClipObject* clip);
    // Every action but CLOSE_ORVIK is consumed while the view handles them.
    void handleAction(Action* action);
    void setInitialFocus();
    void playSelected();
    void focusNext();
    void focusPrevious();

    QList<PlaylistWidget*> getPlaylistWidgets() const { return _widgets; }
    TextInputWidget* getTextInput() const { return _textInput; }
    ButtonBase* getBackButton() const { return _backButton; }
    ScrollAreaWidget* getScrollArea() const { return _scrollArea; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_newSearch(QString text);
    void signal_play(ClipObject* clip);
    void signal_play(PlaylistObject* playlist);
    void signal_backButtonClicked();

public slots:
    void slot_backButtonClicked(bool checked);
    void slot_tapGesture(MediaObject* media);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void createLayout();
    PlaylistWidget* createPlaylistWidget(PlaylistObject* playlist, int width, int cellHeight);
    bool textInputFocused() const;
    PlaylistWidget* focusedResultWidget() const;
    void sendKey(int key);

    Properties* _properties;
    QGraphicsGridLayout* _mainLayout;
    QGraphicsGridLayout* _contentLayout;
    ButtonBase* _backButton;
    GraphicsWidgetBar* _bar;
    TextInputWidget* _textInput;
    ScrollAreaWidget* _scrollArea;
    QList<PlaylistWidget*> _widgets;
    int _cellHeight;
    int _widgetWidth = 100;
    QMutex _mutex;
    int _viewMode;
};
