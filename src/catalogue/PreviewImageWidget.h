#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// The picture box of the extras pages: one picture fitted to the box's
// height (less the border above and below) and centred on the border colour,
// a thin rounded outline while there is no picture, and a play mark in the
// middle that grows while the pointer is over the box. Every button release
// is reported as a click. GUI thread only.
class PreviewImageWidget : public QWidget {
    Q_OBJECT

public:
    explicit PreviewImageWidget(QWidget* parent);

    // A null picture is ignored.
    void setPixmap(const QPixmap& picture);
    void setBorderWidth(int width);
    void setBorderColor(const QColor& colour);
    // Drops the picture.
    void reset();
    bool hasPicture() const { return !_original.isNull(); }

    // While false no play mark is drawn.
    bool playMarkOn = true;

signals:
    void signal_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Scales the picture as given, not a copy scaled before: repeated
    // resizes would otherwise blur it and a small size would stick.
    void rescale(int height);

    QPixmap _original;
    QPixmap _picture;
    QPixmap _playMark;
    QPixmap _largePlayMark;
    QPixmap _currentPlayMark;
    QColor _borderColor = Qt::white;
    int _borderWidth = 8;
};
