/*
 * Declares a panel whose two list widgets, one for days and one for hours, feed a single stored
 * date and time. The lists are ordinary widgets, so each has a graphics proxy beside it that lets
 * it stand in the panel's grid. One pointer names the list in use, and a signed step moves within
 * that list. A confirmation is announced by a signal that carries only a status, so a listener
 * fetches the time itself through the getter.
 */
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QTime>

#include "View.h"

class Action;
class ButtonBase;
class KineticScroller;
class Properties;
class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QListWidget;
class QListWidgetItem;
class Separator;
class UITextArea;

// The small panel over the guide in which the user picks a day and an hour:
// a strip of days around today, a strip of the day's hours, and the
// current-time, OK and cancel buttons. Now is the engine's clock.
class TimeSelectorView : public View {
    Q_OBJECT

public:
    TimeSelectorView();
    ~TimeSelectorView() override;

    void createLayout();
    void initLayout();
    void reset();
    // Headings, buttons, days and hours in the language just set.
    void retranslate();
    // Reads the stored value and does not look at the current rows of the two lists.
    QDateTime getSelectedTime() const { return _selectedDateTime; }
    void handleAction(Action* action);
    void setTimeInterval(int hours);
    // Only stores the number; a day list that is already filled is not rebuilt by this call. The
    // same holds for the days backward.
    void setDaysForward(int days) { _daysForward = days; }
    void setDaysBackward(int days) { _daysBackward = days; }
    void click_okButton();
    void click_cancelButton();
    void click_currentTimeButton();
    void previousList();
    void nextList();
    // Both directions share focusListItem: -1 is the entry before, 1 the entry after.
    void focusPreviousInCurrentList() { focusListItem(-1); }
    void focusNextInCurrentList() { focusListItem(1); }

    // The list and button pointers start as null, so code that can run before they are built has
    // to check them.
    QListWidget* getDayList() const { return _dayList; }
    QListWidget* getHourList() const { return _hourList; }
    // Returned by value, so changing the result does not alter the panel's own days. The hours
    // work the same way.
    QList<QDate> getDays() const { return _days; }
    QList<QTime> getHours() const { return _hours; }
    QListWidget* getCurrentList() const { return _currentList; }
    ButtonBase* getOkButton() const { return _okButton; }
    ButtonBase* getCancelButton() const { return _cancelButton; }
    ButtonBase* getCurrentTimeButton() const { return _currentTimeButton; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_timeSelected(bool status);

public slots:
    void slot_okButtonClicked();
    void slot_cancelButtonClicked();
    void slot_currentTimeButtonClicked();
    // Takes the argument pair of QListWidget::currentItemChanged. Either item may be null there,
    // for example the previous one when a list gets its first current entry.
    void slot_updateCurrentListWidget(QListWidgetItem* current, QListWidgetItem* previous);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Gives back two objects: the list as the return value and its proxy through the pointer
    // argument.
    QListWidget* createList(QGraphicsProxyWidget** proxy);
    void populateDayList();
    void populateTimeList();
    void focusListItem(int delta);
    // The strips on the day and hour last confirmed (or of the last reset).
    void showSelectedTime();
    void selectEntry(QListWidget* list, int row);
    void focusChild(QGraphicsWidget* widget);
    QGraphicsItem* focusedChild() const;
    void stepFocus(bool next);
    QString systemFormat(const char* key, bool date) const;

    // The one pointer here without a default value, so it must be set before its first use.
    Properties* _properties;
    QGraphicsGridLayout* _layout = nullptr;
    QGraphicsWidget* _firstSpacer = nullptr;
    QGraphicsWidget* _secondSpacer = nullptr;
    Separator* _separator = nullptr;
    QListWidget* _dayList = nullptr;
    QListWidget* _hourList = nullptr;
    QGraphicsProxyWidget* _dayProxy = nullptr;
    QGraphicsProxyWidget* _hourProxy = nullptr;
    KineticScroller* _hourScroller = nullptr;
    KineticScroller* _dayScroller = nullptr;
    QListWidget* _currentList = nullptr;
    UITextArea* _header = nullptr;
    UITextArea* _dayHeading = nullptr;
    UITextArea* _hourHeading = nullptr;
    UITextArea* _currentDateTimeLabel = nullptr;
    ButtonBase* _okButton = nullptr;
    ButtonBase* _cancelButton = nullptr;
    ButtonBase* _currentTimeButton = nullptr;
    // Invalid until it is first assigned, as any default-constructed QDateTime is.
    QDateTime _selectedDateTime;
    QList<QDate> _days;
    QList<QTime> _hours;
    QString _dayFormat;
    QString _hourFormat;
    QString _currentDayFormat;
    int _timeInterval = 3;
    int _daysForward = 7;
    int _daysBackward = 6;
    int _listItemWidth = 110;
    int _listItemHeight = 58;
    int _margin = 13;
    QFont _buttonFont;
    QFont _dayFont;
    QFont _currentTimeFont;
    QColor _currentTimeColor;
};
