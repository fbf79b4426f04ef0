#pragma once

#include <QGraphicsView>

class Action;
class KeyMapper;

// The frameless window that lies over the main window and draws the scene of
// the current view control. Key presses become commands through the key map
// (signal_keyAction, connected directly to the controller); closing it asks
// for the quit command. While video plays, it is masked down to its visible
// views so the video of the main window shows around them; with composite
// rendering it is translucent instead. GUI thread only.
class FullScreenView : public QGraphicsView {
    Q_OBJECT

public:
    explicit FullScreenView(QWidget* parent);
    ~FullScreenView() override;

    void setTransparent(bool transparent);
    // Windowed mode: the overlay lies over that area of the screen (the main
    // window's inside) and draws the scenes, made for a screen of the given
    // size, scaled down into it; full screen again undoes it.
    void showOver(const QRect& area, QSize sceneSize);
    void showOverScreen(QSize screenSize);
    bool isTransparent() const { return _transparent; }
    // A native child window of its parent (the main window) in place of a
    // tool window, for where a Wayland compositor's shell places the
    // top-level windows: there it stays exactly over the picture. Nothing
    // blends a child window over the video's, so it is masked, never
    // translucent.
    void embedInParent();
    KeyMapper* getKeyMapper() const { return _keyMapper; }
    // A close goes through the quit command; the window closes only once
    // the controller lets it, when the quit goes ahead.
    void setCloseAccepted(bool accepted) { _closeAccepted = accepted; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    virtual void slot_handleMask(bool maskPartial);

signals:
    void signal_keyAction(Action* action);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void remask();

    bool _transparent = false;
    KeyMapper* _keyMapper;
    bool _closeAccepted = false;
};
