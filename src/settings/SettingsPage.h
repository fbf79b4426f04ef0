#pragma once

#include <QList>
#include <QWidget>

class Action;
class SettingsWidget;

// One tab of the settings screen. Its option pages see the keys first; UP
// and DOWN then walk the keyboard focus through the page's focusable
// widgets, and past the first or last one leave it to the screen's bar.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(QWidget* parent = nullptr);

    void addWidget(SettingsWidget* widget);
    void handleAction(Action* action);
    // Focuses the page's first (or last) focusable widget; the page itself
    // when it has none.
    void focusEnd(bool first);

    QList<SettingsWidget*> getWidgets() const { return _widgets; }

private:
    // Moves the focus one step from the focused widget (the page itself: from
    // before the first or after the last) without wrapping; false at the ends.
    bool stepFocus(QWidget* focused, bool next);

    QList<SettingsWidget*> _widgets;
};
