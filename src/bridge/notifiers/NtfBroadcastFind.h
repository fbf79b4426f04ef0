#pragma once

#include <QList>

#include "AbstractNotifier.h"

#include "FFProgram.h"

// Programme search for the programme guide; the engine handler implements it.
class NtfBroadcastFind : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override { return QStringLiteral("NtfBroadcastFind"); }
    NotifierType getType() override { return NOTIFIER_BROADCAST_FIND; }

public slots:
    virtual void slot_findPrograms(QString findWords) = 0;

signals:
    void signal_programsFound(QList<FFProgram*> programs, QString findWords);
};
