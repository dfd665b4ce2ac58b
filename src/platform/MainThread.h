// Which thread is the program's main thread.
#pragma once

// True on the thread of the QCoreApplication; with no application object, true on every thread (the
// calling thread stands for the main thread then).
bool IsMainThread();
