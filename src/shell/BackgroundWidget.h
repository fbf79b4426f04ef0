#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class SwipeGestureRecognizer;

// The main window's central widget while nothing plays: black with the
// theme's background picture ("background" of "general.properties") scaled
// over it. It passes its mouse input on as signals and carries a swipe
// recogniser. GUI thread only.
class BackgroundWidget : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundWidget(QWidget* parent = nullptr);
    ~BackgroundWidget() override;

    virtual void setDefaultBackground();
    // Loads the picture and scales it to the widget's current size; a picture
    // that does not load leaves the widget black. Does not repaint.
    virtual void setBackgroundUrl(QString path);
    virtual void clearBackGround();

    QString getCurrentBackground() const { return _currentBackground; }
    QString getDefaultBackground() const { return _defaultBackground; }
    const QPixmap& getPicture() const { return _picture; }
    SwipeGestureRecognizer* getSwipeRecognizer() const { return _swipeRecognizer; }

signals:
    void signal_mousePressEvent(QMouseEvent* event);
    void signal_mouseReleaseEvent(QMouseEvent* event);
    void signal_mouseMoveEvent(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SwipeGestureRecognizer* _swipeRecognizer = nullptr;
    QString _currentBackground;
    QString _defaultBackground;
    QPixmap _picture;
};
