#pragma once

#include <QProgressBar>

// The program's thin progress bar: 153 x 3, range 0..100, no text; its
// colours come from the style sheet by object name.
class ProgressBarLogic : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBarLogic(QWidget* parent);
};
