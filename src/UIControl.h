#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

class Action;
class BackGroundGraphicsWidget;
class BackgroundWidget;
class DictionaryHandler;
class FullScreenView;
class OrvikMainWindow;
class QGraphicsScene;

// The GUI's central controller. So far it builds the main window and the
// full-screen overlay, keeps the settings store, takes every action and
// quits in order; the engine handler and the view controls join it later.
// Until the start screen exists, the overlay shows the theme's backdrop.
// GUI thread only.
class UIControl : public QObject {
    Q_OBJECT

public:
    explicit UIControl(QSettings::Scope scope);
    ~UIControl() override;

    // False, with nothing built, when no translation loaded.
    bool init(DictionaryHandler* dictionary);
    // The two names play no part: the store was opened under them already.
    void restoreSettings(const QString& organisation, const QString& application);
    // The orderly shut-down; ends the event loop.
    void quit();

    OrvikMainWindow* getMainWindow() const { return _mainWindow; }
    FullScreenView* getFullScreenView() const { return _fullScreenView; }
    QSettings* getSettings() const { return _settings; }
    bool isInitialised() const { return _initialised; }

public slots:
    void slot_start();
    void slot_quit();
    // A later start of the program reached this instance: bring it forward.
    void slot_activateUrl(const QString& message);
    // Takes ownership of the action and deletes it.
    void slot_actionReceived(Action* action);
    // Stores valid, non-null values only.
    void slot_saveSettings(const QString& key, const QVariant& value);

private:
    void handleAction(Action* action);
    void setFullScreen();
    void processEvents();

    bool _quitRequested = false;
    bool _initialised = false;
    bool _uiBusy = true;
    QSettings::Scope _settingsScope;
    QSettings* _settings;
    DictionaryHandler* _dictionary = nullptr;
    OrvikMainWindow* _mainWindow = nullptr;
    BackgroundWidget* _backgroundWidget = nullptr;
    FullScreenView* _fullScreenView = nullptr;
    QGraphicsScene* _startScene = nullptr;
    BackGroundGraphicsWidget* _backdrop = nullptr;
};
