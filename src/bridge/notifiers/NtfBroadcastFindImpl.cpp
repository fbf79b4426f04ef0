/*
 * Answers a programme search within the slot call; the search words go back with the result, so
 * receivers can match them.
 */
#include "NtfBroadcastFindImpl.h"

#include "CeHandler.h"

NtfBroadcastFindImpl::NtfBroadcastFindImpl(CeHandler* handler) : _handler(handler) {}

void NtfBroadcastFindImpl::slot_findPrograms(QString findWords)
{
    const QList<FFProgram*> programs = _handler ? _handler->findPrograms(findWords) : QList<FFProgram*>();
    emit signal_programsFound(programs, findWords);
}
