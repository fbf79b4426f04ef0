#pragma once

#include <QTextBrowser>

class QMouseEvent;

// A read-only text view without focus that reports clicks and drags as
// signal_clicked() and, by its scale mode, sizes itself to its text on every
// text change.
class FFTextBrowser : public QTextBrowser {
    Q_OBJECT

public:
    enum ScaleMode {
        FitNone = 0,
        // The width follows the document's ideal width.
        FitWidth = 1,
        // The height follows the document's height at the current width.
        FitHeight = 2
    };

    explicit FFTextBrowser(QWidget* parent);

    // Takes effect on the next text change.
    void setScaleMode(FFTextBrowser::ScaleMode mode) { _scaleMode = mode; }
    FFTextBrowser::ScaleMode getScaleMode() const { return FFTextBrowser::ScaleMode(_scaleMode); }

signals:
    void signal_clicked();

public slots:
    void slot_scaleWidgetToText();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int _scaleMode = FitNone;
};
