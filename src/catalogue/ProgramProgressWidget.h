#pragma once

#include "FFProgram.h"
#include "ProgramProgressMonitor.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

class ProgressInfoAreaLogic;
class Properties;
class QVBoxLayout;

// The live progress of one programme: a progress area with a bar and the
// time left while it runs, the waiting time before it starts, fed by a
// monitor of its own; and the programme's fixed text of start, end and
// duration. GUI thread only.
class ProgramProgressWidget : public QWidget {
    Q_OBJECT

public:
    ProgramProgressWidget(Properties* properties, QWidget* parent);
    ~ProgramProgressWidget() override;

    void monitorProgram(FFProgram* program);
    // Stops the reports; the area keeps what it showed last.
    void reset();
    // "20:00 - 21:30 (1 h 30 min)" with the translated units.
    QString getTimeText(FFProgram* program) const;

    ProgressInfoAreaLogic* getProgressArea() const { return _area; }

private slots:
    void slot_programProgress(FFProgram* program, ProgramProgressMonitor::ProgramProgress progress, int time,
                              int percent);

private:
    Properties* _properties;
    QPointer<FFProgram> _program;
    ProgramProgressMonitor* _monitor;
    ProgressInfoAreaLogic* _area;
    QVBoxLayout* _layout;
    QFont _runningFont;
    QColor _runningColor;
    QFont _waitingFont;
    QColor _waitingColor;
};
