#pragma once

#include <QList>
#include <QObject>
#include <QString>

class UIOption;

// The options of one category, in filing order; the wrappers are not owned.
class UIOptionList : public QObject {
    Q_OBJECT

public:
    explicit UIOptionList(QObject* parent = nullptr);

    void addOption(UIOption* option);
    void removeOption(UIOption* option);
    // The engine's title of a category, translated; empty for 0 and
    // "No category" outside 0..3.
    static QString getCategoryString(int category);

    int category = 0;
    QList<UIOption*> options;
};
