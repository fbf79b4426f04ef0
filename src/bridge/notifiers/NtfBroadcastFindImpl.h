#pragma once

#include "NtfBroadcastFind.h"

class CeHandler;

// The programme search of the programme guide, answered by the engine handler.
class NtfBroadcastFindImpl : public NtfBroadcastFind {
    Q_OBJECT

public:
    explicit NtfBroadcastFindImpl(CeHandler* handler);

public slots:
    // An empty result (also while the engine handler closes) is raised like any other.
    void slot_findPrograms(QString findWords) override;

private:
    CeHandler* _handler;
};
