#include "SettingsPage.h"

#include "Action.h"
#include "SettingsWidget.h"

#include <QScrollArea>

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void SettingsPage::addWidget(SettingsWidget* widget)
{
    _widgets.append(widget);
}

void SettingsPage::handleAction(Action* action)
{
    if (!action)
        return;
    for (SettingsWidget* widget : std::as_const(_widgets)) {
        if (widget->isVisible())
            widget->handleAction(action);
    }
    if (!isVisible())
        return;
    const int code = action->getAction();
    const bool previous = code == Action::UP || code == Action::FOCUS_PREVIOUS;
    const bool next = code == Action::DOWN || code == Action::FOCUS_NEXT;
    if (!previous && !next)
        return;
    // Only a page that holds the focus moves it; a focused bar button keeps
    // the keys for the screen.
    QWidget* focused = window()->focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)) || !focused->hasFocus())
        return;
    if (stepFocus(focused, next)) {
        action->setAction(Action::NO_ACTION);
    } else {
        // A widget in the scene's proxy gets no focus-out event when its
        // focus is cleared: it is drawn again without its focus look.
        focused->clearFocus();
        focused->update();
    }
}

void SettingsPage::focusEnd(bool first)
{
    if (!stepFocus(this, first))
        setFocus(Qt::OtherFocusReason);
}

// The page lies in a scroll area embedded in the scene, whose own focus
// chain wraps around: the walk is kept to the page's widgets and stops at
// its ends.
bool SettingsPage::stepFocus(QWidget* focused, bool next)
{
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this && chain.size() < 1000; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            chain.append(w);
    }
    if (chain.isEmpty())
        return false;
    const int current = chain.indexOf(focused);
    int target;
    if (current < 0)
        target = next ? 0 : int(chain.size()) - 1;
    else
        target = current + (next ? 1 : -1);
    if (target < 0 || target >= chain.size())
        return false;
    QWidget* focusedNow = chain.at(target);
    focusedNow->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A control below the fold of the tab comes into sight with its focus,
    // whole (a list's own answer would be its current row only).
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(focusedNow))
            continue;
        const QRect box(focusedNow->mapTo(area->widget(), QPoint(0, 0)), focusedNow->size());
        area->ensureVisible(box.center().x(), box.center().y(), box.width() / 2, box.height() / 2);
        break;
    }
    return true;
}
