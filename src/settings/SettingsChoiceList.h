#pragma once

#include <QObject>

class Action;
class QListWidget;
class QListWidgetItem;

// The chosen row of a settings list, kept apart from the row the keys are
// on: UP and DOWN only move over the rows (past the first or the last they
// are left to the page, which moves the focus on), ENTER or a click chooses.
// The chosen row is drawn bold; whenever the keys enter or leave the list
// they stand on it again, so a walk through the list changes nothing.
class SettingsChoiceList : public QObject {
    Q_OBJECT

public:
    explicit SettingsChoiceList(QListWidget* list);

    QListWidgetItem* chosen() const { return _chosen; }
    // Makes the row the chosen one (and the one the keys stand on) without
    // telling: restore and the first fill use it.
    void setChosen(QListWidgetItem* item);
    // The keys of a focused list; anything else is left alone.
    void handleAction(Action* action);

signals:
    // The viewer chose another row.
    void signal_chosen(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(QListWidgetItem* item);
    void standOnChosen();

    QListWidget* _list;
    QListWidgetItem* _chosen = nullptr;
};
