/*
 * Fits a grid of buttons to one media object and brings keys and pointer clicks onto one path.
 * setButtons() builds the grid and remembers the buttons that depend on the object;
 * setMediaContent() then sets their text and visibility, so it has to run after setButtons(). Each
 * click ends in slot_buttonClicked(), which first tries the favourite or reminder toggle and then
 * reports the click. The list and object are guarded pointers that turn null on deletion, while
 * the buttons are plain pointers and must stay alive as long as they are in _buttons.
 */
#include "CtxButtonArea.h"

#include "Action.h"
#include "ButtonBase.h"
#include "CardTheme.h"
#include "MediaList.h"
#include "MediaObject.h"
#include "PlaylistObject.h"
#include "ReminderNotice.h"
#include "Separator.h"

#include <QGraphicsGridLayout>

CtxButtonArea::CtxButtonArea(QGraphicsWidget* parent)
    : CtxCardMediaWidget(parent)
    , _layout(new QGraphicsGridLayout())
    , _topSpacer(new QGraphicsWidget(this))
    , _bottomSpacer(new QGraphicsWidget(this))
{
    setFocusPolicy(Qt::NoFocus);
    _topSpacer->setPreferredSize(1, 1);
    _topSpacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _bottomSpacer->setPreferredSize(1, 1);
    // Can grow, so it can take up spare height below the last row; the top spacer stays fixed.
    _bottomSpacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    Properties* theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _centerHeight = cardHeight(theme, "center-area-height", 120);
    _separatorLineWidth = theme->getInt("separator-linewidth", 2);
    _separatorWidth = theme->getInt("separator-width", 5);

    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    setPreferredHeight(_centerHeight);
}

void CtxButtonArea::setColumns(int buttonsPerRow)
{
    // Lines take grid columns of their own: 2 buttons need 3 columns, 3 need 5. The grid changes
    // only with the next setButtons().
    _columns = 2 * buttonsPerRow - 1;
}

void CtxButtonArea::setButtons(QList<ButtonBase*> buttons)
{
    // Without this, a button that is also in the new list would report each click twice, once with
    // its old index.
    for (ButtonBase* old : std::as_const(_buttons))
        disconnect(old, &ButtonBase::clicked, this, nullptr);
    _buttons = buttons;
    // The new list may lack some of these kinds; a pointer left over would let setMediaContent()
    // change a button that is no longer in the grid.
    _favoriteButton = _recordButton = _removeButton = _remindButton = nullptr;
    qDeleteAll(_separators);
    _separators.clear();
    // The layout owns only what it is given; buttons and lines are children.
    while (_layout->count() > 0)
        _layout->removeAt(0);

    // Cells without a button still get their lines, so two buttons leave an empty second row. With
    // 3 columns the cells 0 to 3 land at (1,0), (1,2), (3,0) and (3,2); column 1 holds the upright
    // lines and row 2 the level one.
    const int cells = qMax(4, int(_buttons.size()));
    _layout->addItem(_topSpacer, 0, 0, 1, _columns, Qt::AlignCenter);
    int row = 1;
    int column = 0;
    for (int i = 0; i < cells; ++i) {
        if (i < _buttons.size()) {
            ButtonBase* button = _buttons.at(i);
            button->setFocusPolicy(Qt::TabFocus);
            button->setParentItem(this);
            if (button->buttonType == ButtonBase::ButtonFavoriteAdd)
                _favoriteButton = button;
            else if (button->buttonType == ButtonBase::ButtonRecordStart)
                _recordButton = button;
            else if (button->buttonType == ButtonBase::ButtonRecordRemove)
                _removeButton = button;
            else if (button->buttonType == ButtonBase::ButtonRemind)
                _remindButton = button;
            // The index is captured by value and stays right because the next setButtons()
            // disconnects it before the list changes.
            connect(button, &ButtonBase::clicked, this, [this, i](bool) { slot_buttonClicked(i); });
            _layout->addItem(button, row, column, 1, 1, Qt::AlignCenter);
            button->setVisible(true);
        }
        if (column + 1 < _columns) {
            auto* line = new Separator(false, Qt::darkGray, Qt::SolidLine, _separatorLineWidth, this);
            line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
            line->setPreferredSize(_separatorWidth, _separatorWidth);
            _separators.append(line);
            _layout->addItem(line, row, column + 1, 1, 1, Qt::AlignCenter);
            column += 2;
        } else if (i == cells - 1) {
            // The last cell ends its row here, so no level line is drawn under it.
            ++row;
            column = 0;
        } else {
            auto* line = new Separator(true, Qt::darkGray, Qt::SolidLine, _separatorLineWidth, this);
            line->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            line->setPreferredSize(_separatorWidth, _separatorWidth);
            _separators.append(line);
            _layout->addItem(line, row + 1, 0, 1, _columns, Qt::AlignCenter);
            row += 2;
            column = 0;
        }
    }
    ++row;
    _layout->addItem(_bottomSpacer, row, 0, 1, _columns, Qt::AlignCenter);
    _layout->setPreferredSize(size());
    _layout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(2);
    if (layout() != _layout)
        setLayout(_layout);
    relayout();
}

void CtxButtonArea::relayout()
{
    // A new text can change a button's size hint. Activating at once applies the new geometry now
    // instead of when the event loop next handles a layout request.
    _layout->invalidate();
    _layout->activate();
    update();
}

void CtxButtonArea::setMediaContent(MediaList* list, MediaObject* object)
{
    _list = list;
    _object = object;
    // These neutral texts come first because the branch for a null object returns early and would
    // otherwise leave the previous object's texts standing.
    if (_recordButton)
        _recordButton->setText(tr("button.record.start"));
    if (_favoriteButton)
        _favoriteButton->setText(tr("button.favorite.add"));
    if (!object) {
        // No programme (none known yet): nothing to remind of or remove.
        if (_remindButton)
            _remindButton->setVisible(false);
        if (_removeButton)
            _removeButton->setVisible(false);
        return;
    }

    if (_favoriteButton) {
        _favoriteButton->setText(object->isFavorite() ? tr("button.favorite.remove") : tr("button.favorite.add"));
        _favoriteButton->setVisible(true);
        // The cast gives null for a null list or one of another kind, and the button then stays
        // visible.
        auto* playlist = qobject_cast<PlaylistObject*>(list);
        if (playlist && playlist->role == PlaylistObject::ROLE_FAVORITES && object->isRecording() &&
            object->isPlaying())
            _favoriteButton->setVisible(false);
    }
    if (_recordButton) {
        // The active state is asked first, so an object that answers yes to both questions offers
        // to stop, not to remove.
        if (object->isActiveRecording())
            _recordButton->setText(tr("button.record.stop"));
        else if (object->isRecorded())
            _recordButton->setText(tr("button.scheduling.remove"));
        else
            _recordButton->setText(tr("button.record.start"));
    }
    if (_removeButton) {
        _removeButton->setVisible(object->getType() == MediaObject::OBJECT_TYPE_CLIP && list && object->isRecording() &&
                                  !object->isPlaying());
    }
    if (_remindButton) {
        // A reminder is for a programme that starts after the reminder's
        // lead time (or one already set).
        const bool remindable = object->isRemindable();
        // An object that can't be reminded gets the "set" text, but its button is hidden just
        // below. A list is needed too, since toggleReminder() does nothing without one.
        _remindButton->setText(remindable && object->isReminded() ? tr("button.reminder.remove")
                                                                  : tr("button.reminder.set"));
        _remindButton->setVisible(remindable && list);
    }
}

void CtxButtonArea::reset()
{
    // Clicks after this are still reported, with a null list and object, and a favourite click
    // gives the error notice.
    _list = nullptr;
    _object = nullptr;
    _favoriteButton = nullptr;
}

void CtxButtonArea::slot_buttonClicked(int buttonIndex)
{
    if (buttonIndex < 0 || buttonIndex >= _buttons.size())
        return;
    ButtonBase* button = _buttons.at(buttonIndex);
    // A hidden button toggles nothing. The test is needed because handleAction() clicks by
    // position without asking whether the button is visible; the signal below goes out in either
    // case.
    if (button->isVisible() && button->buttonType == ButtonBase::ButtonFavoriteAdd)
        toggleFavorite(button, _list, _object);
    else if (button->isVisible() && button->buttonType == ButtonBase::ButtonRemind)
        toggleReminder(button, _list, _object);
    // Sent after the toggle was tried, so a receiver that reads the object's marks sees the
    // result. The members are read again here and are null if the object or list was deleted
    // meanwhile.
    emit signal_buttonClicked(button, _list, _object);
}

void CtxButtonArea::toggleFavorite(ButtonBase* button, MediaList* list, MediaObject* object)
{
    if (!list || !object) {
        emit signal_notify(tr("favoritecard.title.error"), tr("favoritecard.heading.error"),
                           tr("favoritecard.text.error"));
        return;
    }
    if (object->isFavorite()) {
        // On removal the title is read and the label set before setFavorite(), so this branch
        // doesn't touch the object after the list has handled the change.
        emit signal_notify(tr("favoritecard.title.removed"), object->getTitle(), tr("favoritecard.text.removed"));
        button->setText(tr("button.favorite.add"));
        relayout();
        list->setFavorite(object, false, false);
    } else {
        list->setFavorite(object, true, false);
        emit signal_notify(tr("favoritecard.title.added"), object->getTitle(), tr("favoritecard.text.added"));
        button->setText(tr("button.favorite.remove"));
        relayout();
    }
}

void CtxButtonArea::toggleReminder(ButtonBase* button, MediaList* list, MediaObject* object)
{
    if (!list || !object)
        return;
    const bool wanted = !object->isReminded();
    list->setReminded(object, wanted);
    // The mark is read back because the list may not have granted the request. If it was unset and
    // stays unset, wanted is true and reminded false: the error notice goes out and the label
    // stays on "set".
    const bool reminded = object->isReminded();
    if (reminded != wanted) {
        // Too close to its start (the reminder's lead time), or refused.
        emit signal_notify(tr("remindercard.title.error"), object->getTitle(), tr("remindercard.text.error"));
    } else if (reminded) {
        emit signal_notify(tr("remindercard.title.added"), object->getTitle(), ReminderNotice::setNote(object));
    } else {
        emit signal_notify(tr("remindercard.title.removed"), object->getTitle(), tr("remindercard.text.removed"));
    }
    button->setText(reminded ? tr("button.reminder.remove") : tr("button.reminder.set"));
    relayout();
}

int CtxButtonArea::focusedIndex() const
{
    // Goes by the button's own focus mark, not the scene's focus item; -1 means that no button has
    // it.
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_buttons.at(i)->hasButtonFocus())
            return i;
    }
    return -1;
}

void CtxButtonArea::focusButton(int index)
{
    // Focus passes between embedded buttons only through a cleared focus.
    clearButtonFocus();
    // The index must be valid; the callers check it against the list first.
    _buttons.at(index)->setFocus(Qt::ShortcutFocusReason);
}

void CtxButtonArea::clearButtonFocus()
{
    for (ButtonBase* button : std::as_const(_buttons)) {
        // Selection, the button's own focus mark and the scene focus are separate states, and one
        // left set would still make the button look or act focused.
        button->setSelected(false);
        button->clearButtonFocus();
        button->clearFocus();
    }
}

void CtxButtonArea::handleAction(Action* action)
{
    if (!action || action->getSender() == this)
        return;
    const int focused = focusedIndex();
    const int last = int(_buttons.size()) - 1;
    switch (action->getAction()) {
    case Action::ACTION_1:
    case Action::ACTION_2:
    case Action::ACTION_3:
    case Action::ACTION_4: {
        // Relies on ACTION_1 to ACTION_4 having consecutive values: ACTION_3 gives position 2, the
        // third button. With fewer buttons the action passes on unconsumed.
        const int position = int(action->getAction()) - int(Action::ACTION_1);
        if (position <= last) {
            _buttons.at(position)->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    }
    case Action::BACK:
        // BACK drops the focus but isn't consumed, so the next handler still gets it.
        clearButtonFocus();
        break;
    case Action::LEFT:
        if (isVisible() && focused > 0) {
            focusButton(focused - 1);
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::RIGHT:
        if (isVisible() && focused >= 0 && focused < last) {
            focusButton(focused + 1);
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::ENTER:
    case Action::PAUSE:
        // Without a focused button ENTER passes on unchanged, and
        // CtxBaseCardControl::handleAction() counts it among the closing keys.
        if (focused >= 0) {
            _buttons.at(focused)->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::FOCUS_NEXT:
        if (!isVisible() || last < 0)
            break;
        // With three buttons the focus goes from none to 0, 1, 2 and back to none. That last step
        // leaves the action unconsumed, so the focus can move on elsewhere. FOCUS_PREVIOUS runs
        // the same round backwards.
        if (focused < 0) {
            focusButton(0);
            action->setAction(Action::NO_ACTION);
        } else if (focused < last) {
            focusButton(focused + 1);
            action->setAction(Action::NO_ACTION);
        } else {
            clearButtonFocus();
        }
        break;
    case Action::FOCUS_PREVIOUS:
        if (!isVisible() || last < 0)
            break;
        if (focused < 0) {
            clearButtonFocus();
            focusButton(last);
            action->setAction(Action::NO_ACTION);
        } else if (focused > 0) {
            focusButton(focused - 1);
            action->setAction(Action::NO_ACTION);
        } else {
            clearButtonFocus();
        }
        break;
    default:
        break;
    }
}

bool CtxButtonArea::focusNextPrevChild(bool next)
{
    const int focused = focusedIndex();
    if (focused < 0)
        return false;
    // Moves no focus itself and only answers whether there is a neighbour that way: with three
    // buttons and the focus on the last, next gives false.
    return next ? focused + 1 < _buttons.size() : focused > 0;
}

void CtxButtonArea::showEvent(QShowEvent* event)
{
    clearButtonFocus();
    CtxCardMediaWidget::showEvent(event);
    // The scene gives a shown item's last focus back after this event.
    QMetaObject::invokeMethod(this, &CtxButtonArea::clearButtonFocus, Qt::QueuedConnection);
}
