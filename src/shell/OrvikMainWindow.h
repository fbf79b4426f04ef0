#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

class Action;
class QSettings;

// The program's main window. Its central widget is the video surface (the
// background widget until playback starts). In windowed mode it is a framed
// window whose position, size and always-on-top state are kept in the
// settings; it asks for them to be written with signal_saveSettings and
// never writes the store itself. GUI thread only.
class OrvikMainWindow : public QMainWindow {
    Q_OBJECT

public:
    static const QString REGISTRY_ID_X;
    static const QString REGISTRY_ID_Y;
    static const QString REGISTRY_ID_WIDTH;
    static const QString REGISTRY_ID_HEIGHT;
    static const QString REGISTRY_ID_ALWAYS_ON_TOP;

    OrvikMainWindow();
    ~OrvikMainWindow() override;

    // Reads the stored position and always-on-top state and keeps the store
    // (not owned). Null is logged and changes nothing.
    void restoreSettings(QSettings* settings);
    void setWindowed(bool windowed);
    bool isWindowed() const { return _windowed; }
    void restoreLastSizeAndPosition();
    void screenResolutionChanged();
    void setAlwaysOnTop(bool on);
    bool isAlwaysOnTop() const { return _alwaysOnTop; }
    void moveWindow(const QPoint& position);
    // The size used when no usable size is stored.
    void setWindowedSize(const QSize& size) { _windowedSize = size; }
    QSize getWindowedSize() const { return _windowedSize; }
    QPoint getWindowedPosition() const { return QPoint(_windowedX, _windowedY); }

    // A close goes through the quit command; the window closes only once
    // the controller lets it, when the quit goes ahead.
    void setCloseAccepted(bool accepted) { _closeAccepted = accepted; }

signals:
    void signal_handleAction(Action* action);
    void signal_saveSettings(const QString& key, const QVariant& value);

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slot_showContextMenu(const QPoint& position);

private:
    QRect screenGeometry() const;
    void saveWindowedGeometry(int x, int y, int width, int height);

    bool _windowed = false;
    bool _alwaysOnTop = false;
    int _windowedX = 0;
    int _windowedY = 0;
    QSize _windowedSize = QSize(640, 480);
    QSize _minimumSize = QSize(160, 120);
    QSettings* _settings;
    QSettings* _ownSettings;
    bool _closeAccepted = false;
};
