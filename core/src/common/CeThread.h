#pragma once

#include <string>

struct ruda_thread;

// A thread that subclasses specialise by overriding run. The object must
// outlive its thread: the start record handed to the thread lives inside it.
class CeThread {
public:
    CeThread();
    explicit CeThread(void* argument);
    // Neither stops nor joins the thread.
    virtual ~CeThread();

    // Runs on the new thread; when it returns, the thread ends.
    virtual void run(void* argument);

    bool start();
    // The same on a thread of low scheduling priority.
    bool startlow();
    // Waits for the end of the thread started last; at once when none was.
    bool join();
    // Ends the thread forcibly.
    bool stop();

    void setName(std::string name);
    std::string getName();
    void printData();

    CeThread(const CeThread&) = delete;
    CeThread& operator=(const CeThread&) = delete;

private:
    struct StartRecord {
        void* argument;
        CeThread* thread;
    };

    static void* entry(void* record);
    bool startWith(int (*create)(ruda_thread**, void* (*)(void*), void*));

    ruda_thread** _handle;
    void* _argument;
    StartRecord _startRecord;
    std::string _name;
};
