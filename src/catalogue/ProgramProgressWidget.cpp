/*
 * Connects a programme monitor with the area that displays its reports. A programme handed in is
 * remembered and passed to the monitor; reports come back through a slot that drops those of other
 * programmes and picks font and colour by state before passing on the time. The text of start, end
 * and duration is built apart from this path, on request, from the programme's times of day.
 */
#include "ProgramProgressWidget.h"

#include "FFProgram.h"
#include "Logging.h"
#include "MediaObject.h"
#include "ProgressInfoAreaLogic.h"
#include "ExtrasTheme.h"

#include <QVBoxLayout>

namespace {

const char* const kSource = "src/catalogue/ProgramProgressWidget";

} // namespace

ProgramProgressWidget::ProgramProgressWidget(Properties* properties, QWidget* parent)
    : QWidget(parent)
    , _properties(properties)
    , _monitor(new ProgramProgressMonitor(this))
    , _area(new ProgressInfoAreaLogic(QStringLiteral("progress"), nullptr))
    , _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addWidget(_area);
    connect(_monitor, &ProgramProgressMonitor::signal_programProgress, this,
            &ProgramProgressWidget::slot_programProgress);
    _runningFont = ExtrasTheme::font(_properties, "progress-area-current-font", "Arial, 13, 0, 0;");
    _runningColor = ExtrasTheme::color(_properties, "progress-area-current-font-color", "E6E6E6");
    _waitingFont = ExtrasTheme::font(_properties, "progress-area-time-until-font", "Arial, 15, 0, 0;");
    _waitingColor = ExtrasTheme::color(_properties, "progress-area-time-until-font-color", "666666");
    _area->setFont(_runningFont, _runningColor);
    setMaximumHeight(_area->height());
}

ProgramProgressWidget::~ProgramProgressWidget()
{
    // Both are children of this widget; deleting them here takes them out of its child list, so
    // QWidget's destructor does not delete them again. The monitor goes first, so no report can
    // reach the area after it is gone.
    delete _monitor;
    delete _area;
}

void ProgramProgressWidget::monitorProgram(FFProgram* program)
{
    // The monitor keeps following earlier programmes until it is reset; what changes here is which
    // programme's reports the slot lets through.
    _program = program;
    _monitor->monitorProgram(program);
}

void ProgramProgressWidget::reset()
{
    _monitor->reset();
    _program = nullptr;
}

QString ProgramProgressWidget::getTimeText(FFProgram* program) const
{
    if (!program) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "getTimeText() - invalid program");
        return QString();
    }
    const QTime start = program->getStartTime();
    const QTime end = program->getEndTime();
    const QString format = QStringLiteral("H:mm");
    const int day = 24 * 3600;
    // Times of day carry no date, so an end past midnight gives a negative difference that is
    // wrapped into one day: 23:30 to 0:45 is -81900 seconds, plus 86400 is 4500, shown as 1 hour
    // and 15 minutes. The second modulo brings positive differences back below a day.
    const int length = ((start.secsTo(end) % day) + day) % day;
    const int hours = length / 3600;
    const int minutes = (length % 3600) / 60;
    QString duration;
    if (hours > 0)
        duration += QString::number(hours) + tr("program.info.progress.hour") + QLatin1Char(' ');
    if (minutes > 0)
        duration += QString::number(minutes) + tr("program.info.progress.minute");
    return start.toString(format) + QStringLiteral(" - ") + end.toString(format) + QStringLiteral(" (") + duration +
           QLatin1Char(')');
}

void ProgramProgressWidget::slot_programProgress(FFProgram* program, ProgramProgressMonitor::ProgramProgress progress,
                                                 int time, int percent)
{
    // The remembered pointer turns null when its programme is deleted, and then no report matches.
    if (!program || program != _program)
        return;
    switch (progress) {
    case ProgramProgressMonitor::PROGRAM_RUNNING:
        _area->setFont(_runningFont, _runningColor);
        _area->setTime(time, percent);
        break;
    case ProgramProgressMonitor::PROGRAM_NOT_STARTED:
    case ProgramProgressMonitor::PROGRAM_ENDED:
        _area->setFont(_waitingFont, _waitingColor);
        // An ended programme arrives here with time 0, one not yet started with the seconds until
        // its start; neither has a percentage.
        _area->setTime(time, -1);
        break;
    }
}
