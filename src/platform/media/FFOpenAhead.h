// A file opened ahead: the input a job is about to read first is opened (its streams probed) on a
// worker of its own while the user still chooses where the job writes, so that the job's task finds
// it open instead of opening it on the way to its first frame. One file at a time.
#pragma once

#include <QString>

#include "platform/media/FFmpegUtils.h"

// Starts opening FileName (as FFOpenInputFile opens a file of no forced format, with no stop
// callback); what an earlier call opened and nobody took is let go.
void FFOpenAhead(const QString& FileName);
// The context opened ahead for FileName when there is one and the file is unchanged since (its size
// and time of change); waits for an open still under way. True once Format holds it: it is taken,
// a second call answers false. A failed open, another file or a changed one answer false and the
// caller opens the file itself.
bool FFTakeOpenedAhead(const QString& FileName, TFFFormatContextPtr& Format);
// Lets go of what was opened ahead and nobody took (an open under way is waited for).
void FFDropOpenedAhead();
