#pragma once

#include "BasicBar.h"
#include "ButtonBase.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class Action;
class Properties;
class QGraphicsGridLayout;
class QGraphicsLinearLayout;
class QTimer;
class Separator;
class TextArea;

static const QString VIEWBAR_PROPERTIES_FILENAME = QStringLiteral("view_bar.properties");

// The bar along the top of the live-TV, playback and start-screen views: an
// optional view-mode button at the far left, free space, the owner's buttons
// each followed by a thin separator, and a clock at the right. The owner
// fills it and passes it the navigation actions while it is shown; the bar
// moves the keyboard focus among its buttons and presses the focused one.
// Theme: "view_bar.properties". GUI thread only.
class ViewBarView : public BasicBar {
    Q_OBJECT

public:
    using TimeSource = std::function<QDateTime()>;

    explicit ViewBarView(QGraphicsObject* parent);

    // The old buttons are not deleted here; owners call reset() first.
    void setButtons(QList<ButtonBase*> buttons);
    // Deletes every button; their separators follow.
    void reset();
    // Consumes the navigation actions it handles (sets NO_ACTION).
    void handleAction(Action* action);
    // Focuses the button of that type once the slide-in has finished; no
    // button of the type clears every focus.
    void setInitialFocusedButton(ButtonBase::ButtonType type);
    void clearButtonFocuses();
    // Index of the first focused button, or -1.
    int getFocusedButton();
    void execFocusedButton();
    void focusNext();
    void focusPrevious();

    QList<ButtonBase*> getButtons() const { return _buttons; }
    TextArea* getClockText() const { return _clockText; }
    QGraphicsWidget* getClockBox() const { return _clockBox; }
    QGraphicsWidget* getSpacer() const { return _spacer; }
    QGraphicsLinearLayout* getRowLayout() const { return _rowLayout; }
    QTimer* getClockTimer() const { return _clockTimer; }
    // Where the clock's time comes from; the local clock unless replaced.
    void setTimeSource(TimeSource now) { _now = now; }

protected:
    bool event(QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private slots:
    void timerTicked();
    void slot_setInitialFocusedButton();

private:
    void createLayout();
    void initLayout();
    // The clock's text on one line, centred in its box.
    void placeClock(const QString& time);
    void focusButton(int index);
    void applyInitialFocus(ButtonBase::ButtonType type);
    void stepFocusByWheel(int delta);

    Properties* _themeProperties;
    QTimer* _clockTimer = nullptr;
    bool _clockRunning = false;
    ButtonBase::ButtonType _pendingFocusType = ButtonBase::ButtonType(0);
    QGraphicsLinearLayout* _rowLayout = nullptr;
    QGraphicsGridLayout* _clockLayout = nullptr;
    TextArea* _clockText = nullptr;
    QString _clockFormat;
    QGraphicsWidget* _clockBox = nullptr;
    QGraphicsWidget* _spacer = nullptr;
    QList<ButtonBase*> _buttons;
    // The separators of the last layout run, replaced by the next one.
    QList<QPointer<Separator>> _separators;
    TimeSource _now;
};
