#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

// Shows one frame of a numbered SVG element series ("<base>_0" ...) for a
// value in its range. The frames are rendered once, at construction, at the
// widget's fixed size; painting copies one of them.
class ProgressWheelLogic : public QWidget {
    Q_OBJECT

public:
    // svgFile is relative to the theme directory.
    ProgressWheelLogic(QString elementBase, int frameCount, QString svgFile, QSize frameSize, QWidget* parent);
    ~ProgressWheelLogic() override;

    void setRange(int minimum, int maximum);
    // Stores the value unclamped and repaints at once.
    void setProgress(int value);
    int getProgress() const { return _value; }
    // Index of the frame that painting shows now; -1 without frames.
    int currentFrame() const;
    int frameCount() const { return _frames ? _frames->size() : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderFrames(const QString& elementBase, int frameCount, const QString& svgPath, const QSize& frameSize);

    QList<QPixmap*>* _frames = nullptr;
    int _minimum = 0;
    int _maximum = 100;
    int _value = 0;
};
