#pragma once

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include "AbstractViewControl.h"
#include "Action.h"
#include "MediaList.h"
#include "MediaObject.h"

class CtxMainCardControl;
class ProgrammeTableView;
class Properties;
class QGraphicsScene;
class SwipeGestureRecognizer;

// What the guide's and the recordings' view controls share: the scene with
// the table view and the card hub's widgets, the card hub's requests turned
// into actions, the keys both tables take, the placing of the menu card
// beside a cell and the theme's blur switch. GUI thread only.
class ProgrammeTableControl : public AbstractViewControl {
    Q_OBJECT

public:
    ~ProgrammeTableControl() override;

    void handleAction(Action* action) override;
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void restoreSettings(QSettings*) override {}
    void retranslate() override;

    CtxMainCardControl* getCardControl() const { return _cardControl; }
    QGraphicsScene* getScene() const { return _scene; }

public slots:
    virtual void slot_backButtonClicked();
    virtual void slot_menucard_extras_btn_pressed(MediaList* list, MediaObject* object);
    void slot_controlCardVisibilityStateChanged();
    void slot_actionReceived(Action* action);

protected:
    // Takes the view; propertiesFile is the screen's theme file.
    ProgrammeTableControl(ProgrammeTableView* view, const QString& propertiesFile, const QString& objectName,
                          QObject* parent);

    // Puts the view and the card widgets of the menu/info, recommendation
    // and notification slots into the scene.
    void setUpScene();
    void connectCardHub();
    // Stores the graphics view, shows the table in it and switches the blur
    // off unless a card shows.
    void showIn(QGraphicsView* view);
    void watchSwipes(bool on);
    void resizeScene(QSize size);
    // Right of the cell when the card fits there, else left of it; centred
    // vertically in the view. offset is the table's left edge in the view.
    QPoint menuCardPosition(QRectF cell, double offset) const;
    void setBlur(bool on);
    void emitAction(int code, MediaObject* object = nullptr);
    ProgrammeTableView* tableView() const { return _tableView; }

    // Gives the action to what lies over the table and to the table itself.
    virtual void passToView(Action* action) = 0;
    // A key only this screen knows; true when it is taken.
    virtual bool takeScreenKey(Action::Actions value, bool own) = 0;

    CtxMainCardControl* _cardControl;
    Properties* _properties;
    QGraphicsView* _graphicsView = nullptr;
    QGraphicsScene* _scene;
    bool _animations = false;
    SwipeGestureRecognizer* _swipeRecognizer;

private:
    ProgrammeTableView* _tableView;
};
