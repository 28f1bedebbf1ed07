// Xe_Thread: one worker thread started for its caller.
//
// Threads are never suspended or killed from outside. SuspendThread and
// ResumeThread move a pause counter and TerminateThread raises a stop flag; the
// worker honours both at its safe points (Xe_Thread::CheckPoint). Waits are
// bounded, measured on the layer's clock; a worker that has not ended when a wait
// runs out is asked to stop and left to finish on its own (detached), and the
// wait reports the time-out. A handle belongs to one object: objects move, they
// are never copied.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"

typedef void (*XE_THREAD_FUNC)(void* parameter);

struct Xe_ThreadCtl;

class XE_CLASS_API Xe_Thread {
public:
    // The time-out result of WaitThread.
    static constexpr int WAIT_TIMEOUT_RESULT = 0x102;
    // How long WaitThread and TerminateThread wait for the worker, in milliseconds.
    static constexpr int WAIT_MS = 500;

    // No thread: error 0, start mark 0, no handle, parameter or function.
    Xe_Thread();
    // Takes over the other's handle, function and parameter; the other is left
    // without a thread.
    Xe_Thread(Xe_Thread&& other) noexcept;
    Xe_Thread& operator=(Xe_Thread&& other) noexcept;
    Xe_Thread(const Xe_Thread&) = delete;
    Xe_Thread& operator=(const Xe_Thread&) = delete;
    // Lets go of the handle; a worker still running keeps running to its end.
    virtual ~Xe_Thread();

    // Starts function(parameter) on a new thread. A null function stores 22 and
    // gives -1; a failed start stores the start's errno and gives -1. Not detached:
    // a handle held from an earlier thread is let go and the new one held;
    // detached: no handle is kept. 0 on success.
    int CreateThread(XE_THREAD_FUNC function, void* parameter, int unused = 0, int detached = 0);
    // CreateThread with the stored function and parameter, not detached.
    int BeginThread(int unused = 0);
    // A null function stores 22 and gives -1; a null parameter keeps the one set
    // before. 0.
    int SetThreadFunc(XE_THREAD_FUNC function, void* parameter);
    int SetThreadParam(void* parameter);

    // Raise or lower the pause counter the worker honours at its safe points; the
    // previous count, or -1 without a handle. Resuming at 0 changes nothing.
    int SuspendThread();
    int ResumeThread();
    // Waits up to WAIT_MS for the worker to end: 0 when it ended; otherwise the
    // worker is asked to stop, resumed, and WAIT_TIMEOUT_RESULT returned. The
    // handle stays.
    int WaitThread();
    // 0 without a handle. Asks the worker to stop (and resumes it), waits up to
    // WAIT_MS, then lets go of the handle: 0 when the worker ended, else -1 with
    // error 1460, the time-out (the worker is left to finish on its own).
    int TerminateThread();
    // 0 without a handle or when leaveRunning is set; otherwise TerminateThread.
    int StopThread(int leaveRunning);

    int GetLastError() const { return m_nLastError; }
    int GetStartMark() const { return m_nStartMark; }
    int HasHandle() const { return m_pCtl != nullptr; }
    // 1 when the held thread has returned from its function.
    int IsFinished() const;

    // ---- for the worker, on its own thread
    // A safe point: waits while the thread is paused; 1 when the thread is asked
    // to stop (the function should return), else 0. 0 on a thread not started here.
    static int CheckPoint();
    // 1 when the calling thread is asked to stop; does not wait.
    static int IsStopRequested();

private:
    void ReleaseHandle();

    int m_nLastError;
    int m_nStartMark;
    Xe_ThreadCtl* m_pCtl; // shared with the worker, null when there is no handle
    void* m_pParam;
    XE_THREAD_FUNC m_pFunc;
};
