// The flat function interface of the older back-end's library, as the binding table holds it: the
// function types of the Encoder and frame-output adapter families, and the library's encoder
// object. Handles are untyped; every function but Create, AVLibLoaded and LastErrMsg takes the
// address of the caller's handle field. File names and option texts are zero-terminated UTF-16. A
// null handle is no object: the function does nothing and answers its neutral value.
#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "engine/media/ConversionTypes.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

using TWriteFrameEvent = std::function<void(TObject* Sender, TOutputFrameInfo* Info)>;

// The library's encoder: the handle the Encoder functions take and the Sender of its events.
class TFFEncoderOld : public TFFEncoder {
public:
  QString ClassName() const override { return QStringLiteral("FFEncoderOld"); }
  // Per task, the sound stream its input record chose ("-map 0:N" in the record's ExtOptions): the
  // library takes it from the input and gives it to the task's output.
  std::map<int32_t, QString> TaskStreams;
};

using TOldEncoderCreate = void* (*)(const char16_t* ProgramFolder);
using TOldEncoderFree = void (*)(void** Handle);
using TOldEncoderAVLibLoaded = bool (*)(void* Handle);
using TOldEncoderLoadAVLib = bool (*)(void** Handle, const char16_t* Path);
using TOldEncoderStop = void (*)(void** Handle, bool Wait);
using TOldEncoderProc = void (*)(void** Handle);  // ClearTasks, Pause, Resume
using TOldEncoderAddTask = int32_t (*)(void** Handle, const char16_t* FileName, const TOldInputOptions* Options);
using TOldEncoderAddTaskE = int32_t (*)(void** Handle, const char16_t* FileName, const char16_t* Options);
using TOldEncoderSetOutputFile = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                          const TOldOutputOptions* Options);
using TOldEncoderSetOutputFileE = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                           const char16_t* Options);
using TOldEncoderAddInputFile = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                         const TOldInputOptions* Options);
using TOldEncoderAddInputFileE = bool (*)(void** Handle, int32_t Task, const char16_t* FileName,
                                          const char16_t* Options);
using TOldEncoderIntProc = void (*)(void** Handle,
                                    int32_t Value);     // RemoveTask, Start, SetTag
using TOldEncoderIntFunc = int32_t (*)(void** Handle);  // GetTasksCount, GetTag
using TOldEncoderBoolFunc = bool (*)(void** Handle);    // Working, Paused
// Buffer null: Size gets the message's length in bytes. Else up to Size bytes are copied.
using TOldEncoderLastErrMsg = bool (*)(void* Handle, char* Buffer, int32_t* Size);
using TOldEncoderSetTerminateEvent = void (*)(void** Handle, const TTerminateEvent* Event);
using TOldEncoderSetHookEvent = void (*)(void** Handle, const TEncVideoHookEvent* Event);
using TOldEncoderSetProgressEvent = void (*)(void** Handle, const TEncProgressEvent* Event);

using TOldFOACreate = void* (*)(const char16_t* ProgramFolder);
using TOldFOAFree = void (*)(void** Handle);
using TOldFOASetNotifyEvent = void (*)(void** Handle, const TNotifyEvent* Event);
using TOldFOASetWriteFrameEvent = void (*)(void** Handle, const TWriteFrameEvent* Event);

// The address of a linked export by name, null for a name the library does not implement.
void* FindOldFlatExport(const char* Name);
