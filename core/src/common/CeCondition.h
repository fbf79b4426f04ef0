#pragma once

struct ruda_cond;

// A condition without a predicate over the middleware's condition: a signal
// wakes one waiter and is lost when nobody waits. It releases no CeMutex while
// waiting, so callers release theirs first.
class CeCondition {
public:
    CeCondition();
    // Initialises the condition and then pauses for the given time.
    explicit CeCondition(unsigned milliseconds);
    virtual ~CeCondition();

    // True when the wait ended by time-out, false when signalled (or failed).
    bool wait(unsigned milliseconds);
    bool signal();

    CeCondition(const CeCondition&) = delete;
    CeCondition& operator=(const CeCondition&) = delete;

private:
    ruda_cond* _cond;
};
