#pragma once

#include "Action.h"
#include "View.h"

class SwipeGesture;

// What the guide's and the recordings' view controls ask of their table
// view: keys, the focused cell, the top-bar buttons and the cells in view.
class ProgrammeTableView : public View {
    Q_OBJECT

public:
    using View::View;

    virtual void moveFocus(Action::Actions action) = 0;
    virtual void showFocused() = 0;
    virtual void playFocused() = 0;
    virtual void closeView() = 0;
    virtual void toggleView() = 0;
    virtual void stopScrolling() = 0;
    virtual void setAllowButtonClicks(bool allow) = 0;
    virtual void updateVisibleColumnsDirectly() = 0;
    virtual void clearContent() = 0;
    virtual void retranslate() = 0;

public slots:
    virtual void slot_swipeEvent(SwipeGesture* gesture, QObject* target) = 0;
};
