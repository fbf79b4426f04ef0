#pragma once

#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <optional>

class QEvent;

// Blanks the mouse cursor after the theme's idle time without mouse or key
// input on the watched objects (widgets or graphics widgets), brings it back
// on the next input, and reports the cursor in a band along the top or the
// bottom edge of the screen, from moves and from a 150 ms poll of the
// cursor position. The poll runs only while it can report something: edge
// reporting on, the limits started and the cursor shown (a hidden cursor
// has not moved). It also rests while the cursor lies still outside the
// bands, until the pointer stirs on a watched object again. GUI thread only.
class MouseHider : public QObject {
    Q_OBJECT

public:
    using CursorPosition = std::function<QPoint()>;

    explicit MouseHider(QObject* parent = nullptr);
    ~MouseHider() override;

    void start();
    void stop();
    // Shows the cursor and starts the idle time again; does not enable hiding.
    void reset();
    void startLimits();
    void stopLimits();
    void sendMessageOnLimits(bool on, int topBand, int bottomBand);
    void setListenedObject(QObject* object);
    void unsetListenedObject(QObject* object);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Where the edge poll reads the cursor; QCursor::pos() unless replaced.
    void setCursorPositionSource(CursorPosition source) { _cursorPosition = std::move(source); }
    int getHideTime() const { return _hideTime; }
    bool isCursorHidden() const { return _cursorHidden; }
    const QTimer& hideTimer() const { return _hideTimer; }
    const QTimer& edgeTimer() const { return _edgeTimer; }

public slots:
    void slot_timeout();
    void slot_limitTimeout();

signals:
    void signal_mouseIdleTimeout();
    void signal_mouseInLimit(bool topLimit);
    void signal_mouseMovedOut();

private:
    enum class EdgeReport { None, Top, Bottom, MovedOut };

    void restartHideTimer();
    // Starts or stops the edge poll as the limits, reporting and cursor say.
    void updateEdgePoll();
    // True when the poll has nothing to report until the cursor moves.
    bool pollAtRest(const QPoint& position) const;
    EdgeReport bandOf(int y, bool fromPoll);
    void emitReport(EdgeReport report);
    static void setCursorShape(Qt::CursorShape shape);

    bool _cursorHidden = false;
    QTimer _hideTimer;
    QTimer _edgeTimer;
    int _hideTime;
    bool _hidingEnabled = false;
    // Lock order: hide mutex, then edge mutex. Signals go out after both are
    // released, as their receivers call back into the hider.
    QMutex _hideMutex;
    QMutex _edgeMutex;
    int _topBand = 10;
    int _bottomBand = 10;
    int _skipCount = 0;
    bool _justReported = false;
    bool _inTopBand = false;
    bool _inBottomBand = false;
    bool _edgeReporting = false;
    bool _limitsStarted = false;
    // Where the poll read the cursor last; none before its first tick.
    std::optional<QPoint> _lastPolled;
    CursorPosition _cursorPosition;
};
