// Which thread is the program's main thread, and handing work to it.
#pragma once

#include <functional>

// True on the thread of the QCoreApplication; with no application object, true on every thread (the
// calling thread stands for the main thread then).
bool IsMainThread();

// Runs Call later on the main thread's event loop; never waits for it. With no application object
// Call runs at once on the calling thread. A Call still queued when the application ends is dropped.
void PostToMainThread(std::function<void()> Call);

class QObject;
// As above, but Call is dropped when Context has been destroyed by the time it would run: the form of
// a queued call to a window from a worker thread. The hand-off is one the thread sanitizer sees.
void PostToMainThread(QObject* Context, std::function<void()> Call);

// Runs the calls posted to the main thread so far, and nothing else of its event loop (main thread
// only): how a test delivers what a worker handed over without running timers or paints.
void RunPostedCalls();
