/*
 * Keeps a list's chosen row apart from its current row. ENTER and clicks both end in choose(),
 * which marks the row through setChosen() and emits signal_chosen only if it differs from the last
 * one. The event filter watches the list's focus and moves the current row back to the chosen one.
 */
#include "SettingsChoiceList.h"

#include "Action.h"

#include <QEvent>
#include <QFont>
#include <QListWidget>

namespace {

void markChosen(QListWidgetItem* item, bool chosen)
{
    if (!item)
        return;
    QFont font = item->font();
    font.setBold(chosen);
    item->setFont(font);
}

} // namespace

SettingsChoiceList::SettingsChoiceList(QListWidget* list) : QObject(list), _list(list)
{
    _list->installEventFilter(this);
    connect(_list, &QListWidget::itemClicked, this, &SettingsChoiceList::choose);
}

void SettingsChoiceList::setChosen(QListWidgetItem* item)
{
    if (item != _chosen) {
        markChosen(_chosen, false);
        markChosen(item, true);
        _chosen = item;
    }
    standOnChosen();
}

void SettingsChoiceList::choose(QListWidgetItem* item)
{
    if (!item)
        return;
    // Compared before setChosen() overwrites _chosen.
    const bool changed = item != _chosen;
    setChosen(item);
    if (changed)
        emit signal_chosen(item);
}

void SettingsChoiceList::standOnChosen()
{
    if (_chosen && _list->currentItem() != _chosen)
        _list->setCurrentItem(_chosen);
    if (_chosen)
        _list->scrollToItem(_chosen, QAbstractItemView::EnsureVisible);
}

void SettingsChoiceList::handleAction(Action* action)
{
    if (!action || !_list->hasFocus())
        return;
    const int code = action->getAction();
    if (code == Action::ENTER) {
        choose(_list->currentItem());
        // Marks the key as used, so that code reading the same action later does not act on it.
        action->setAction(Action::NO_ACTION);
        return;
    }
    if (code != Action::UP && code != Action::DOWN)
        return;
    // In a list of five, DOWN on row 4 gives 5, which is out of range, and the action stays DOWN.
    const int next = _list->currentRow() + (code == Action::DOWN ? 1 : -1);
    if (next < 0 || next >= _list->count()) {
        // Left for the page, whose walk goes on past the list.
        standOnChosen();
        return;
    }
    _list->setCurrentRow(next);
    _list->scrollToItem(_list->currentItem(), QAbstractItemView::EnsureVisible);
    action->setAction(Action::NO_ACTION);
}

bool SettingsChoiceList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        standOnChosen();
    // The filter only observes: the list still handles its focus events itself.
    return QObject::eventFilter(watched, event);
}
