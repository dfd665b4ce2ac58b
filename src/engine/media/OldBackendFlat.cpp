/*
 * Implements the library side of the flat interface: each exported function turns an untyped
 * handle back into an encoder or frame-output adapter and forwards the call, while
 * FindOldFlatExport hands out the functions by name. Option records are translated to FFmpeg-style
 * option text on the way in. One piece of state crosses calls: a stream choice found while adding
 * a task is stored in TaskStreams under the task's index and joined to the options when that
 * task's output is set. Clearing or removing tasks therefore has to change TaskStreams together
 * with the encoder's own task list.
 */
#include "engine/media/OldBackendFlat.h"

#include "platform/media/FFOptions.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// An encoder handle is the address of the encoder as a TObject, the Sender of its events.
TFFEncoderOld* OldFlatEncoderOf(void* Handle) {
  // The way back goes through TObject because Create stored a TObject address; a direct cast from
  // void* would skip any base adjustment.
  return static_cast<TFFEncoderOld*>(static_cast<TObject*>(Handle));
}
// Answers null both for a null address and for a null handle behind it, so one test in the callers
// covers the two.
TFFEncoderOld* OldFlatEncoder(void** Handle) { return Handle ? OldFlatEncoderOf(*Handle) : nullptr; }

QString OldFlatText(const char16_t* Text) { return Text ? QString::fromUtf16(Text) : QString(); }

// The option text of an input record: forced demuxer, start time and the record's own options. A
// stream choice among them ("-map 0:N") goes to Stream instead: it is the output's.
QString OldFlatInputText(const TOldInputOptions* Options, QString* Stream = nullptr) {
  // Example: ExtOptions "-map 0:2 -an" with no forced format and a negative TimeStart returns
  // "-an" and sets Stream to "-map 0:2".
  if (!Options) return QString();
  QStringList parts;
  if (!Options->ForceFormat.isEmpty()) parts << QStringLiteral("-f") << Options->ForceFormat;
  // A negative start means none; 0 still writes an explicit "-ss".
  if (Options->TimeStart >= 0) parts << QStringLiteral("-ss") << FormatFFmpegTime(Options->TimeStart);
  // Quotes have no meaning here: the text is cut at every space, runs of spaces collapse to one,
  // and "-map" is recognised only as a word of its own.
  const QStringList Ext = Options->ExtOptions.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < Ext.size(); ++i) {
    // A "-map" as the last word has no value to take and falls through as an ordinary option.
    if (Ext[i] == QLatin1String("-map") && i + 1 < Ext.size()) {
      // With several choices the last one wins. Without a Stream to fill, the pair is still taken
      // out of the input options.
      if (Stream) *Stream = QStringLiteral("-map ") + Ext[i + 1];
      ++i;
      continue;
    }
    parts << Ext[i];
  }
  return parts.join(QLatin1Char(' '));
}

int32_t OldFlatAddTaskText(void** Handle, const char16_t* FileName, const QString& Options) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  if (!e) return -1;
  return e->AddTask(OldFlatText(FileName), Options);
}

bool OldFlatAddInputText(void** Handle, int32_t Task, const char16_t* FileName, const QString& Options) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  if (!e) return false;
  return e->AddInput(Task, OldFlatText(FileName), Options);
}

// Both output variants end here. Output is the caller's scratch object and is changed: it gets the
// file name and, after the options it already holds, the task's stream choice.
bool OldFlatSetOutput(void** Handle, int32_t Task, const char16_t* FileName, TOutputOptions& Output) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  if (!e) return false;
  const QString name = OldFlatText(FileName);
  Output.FileName = name;
  // Looked up with find, since indexing the map would insert an empty entry for a task that made
  // no choice.
  if (const auto Stream = e->TaskStreams.find(Task); Stream != e->TaskStreams.end())
    AppendOutputOption(Stream->second, Output);
  // A negative result from SetOutput is failure; the flat interface reports only success or not.
  return e->SetOutput(Task, name, Output) >= 0;
}

// An event setter: the object's handler becomes a copy of Event (none for null).
template <typename O, typename E>
void OldFlatSetEvent(O* Object, E O::*Field, const E* Event) {
  // The handler is copied, so Event need not outlive the call; a null Event removes the current
  // handler.
  if (Object) Object->*Field = Event ? *Event : E();
}

// Returned as a TObject address, the form OldFlatEncoderOf expects; returning the derived pointer
// directly would break the cast back. The program folder isn't used.
void* OldFlatEncoderCreate(const char16_t*) { return static_cast<TObject*>(new TFFEncoderOld()); }
void OldFlatEncoderFree(void** Handle) {
  if (!Handle) return;
  // Deleting a null encoder does nothing, and the field is cleared afterwards, so a second Free
  // through the same field has no object to delete.
  delete OldFlatEncoder(Handle);
  *Handle = nullptr;
}
// The library state is asked of the class, not of this encoder; the handle only has to be
// non-null.
bool OldFlatEncoderAVLibLoaded(void* Handle) { return Handle && TFFEncoder::AVLibLoaded(); }
// Loads nothing and ignores the path: the answer tells whether there is an encoder.
bool OldFlatEncoderLoadAVLib(void** Handle, const char16_t*) { return OldFlatEncoder(Handle) != nullptr; }
void OldFlatEncoderStop(void** Handle, bool Wait) {
  if (TFFEncoderOld* e = OldFlatEncoder(Handle)) e->Stop(Wait);
}
void OldFlatEncoderClearTasks(void** Handle) {
  if (TFFEncoderOld* e = OldFlatEncoder(Handle)) {
    e->ClearTasks();
    // Indexes can be given out again after a clear; an entry left here would put an old stream
    // choice on a new task's output.
    e->TaskStreams.clear();
  }
}
int32_t OldFlatEncoderAddTask(void** Handle, const char16_t* FileName, const TOldInputOptions* Options) {
  QString Stream;
  const int32_t Task = OldFlatAddTaskText(Handle, FileName, OldFlatInputText(Options, &Stream));
  // Stored only once the task exists, because its index is the key. A non-negative Task also
  // proves the handle was valid, so it is used without another test.
  if (Task >= 0 && !Stream.isEmpty()) OldFlatEncoder(Handle)->TaskStreams[Task] = Stream;
  return Task;
}
int32_t OldFlatEncoderAddTaskE(void** Handle, const char16_t* FileName, const char16_t* Options) {
  // No stream choice is taken from plain text; it reaches the encoder unchanged.
  return OldFlatAddTaskText(Handle, FileName, OldFlatText(Options));
}
// What the library reads of a record's ExtOptions ("name=value" entries, one a line, a ";" ending one
// allowed): "pix_fmt" gives the output's pixel format, "deinterlace=1" runs yadif ahead of the
// record's filters. Other entries are not read.
void OldFlatReadExtOptions(TOldOutputOptions& Record, QStringList& Options) {
  // Example: "deinterlace=1;pix_fmt=yuv420p" with VideoFilters "scale=640:360" adds one "-pix_fmt"
  // option to Options and leaves Record.VideoFilters as "yadif, scale=640:360".
  bool Deinterlace = false;
  for (QString Entry : Record.ExtOptions.split(QRegularExpression(QStringLiteral("[\\r\\n;]")), Qt::SkipEmptyParts)) {
    Entry = Entry.trimmed();
    const qsizetype Eq = Entry.indexOf(QLatin1Char('='));
    // Skips entries without "=" as well as those with nothing before it.
    if (Eq <= 0) continue;
    const QString Name = Entry.left(Eq).trimmed(), Value = Entry.mid(Eq + 1).trimmed();
    // Any value but "0" switches it on, an empty one included; when the name is repeated, the last
    // entry decides.
    if (Name == QLatin1String("deinterlace"))
      Deinterlace = Value != QLatin1String("0");
    else if (Name == QLatin1String("pix_fmt") && !Value.isEmpty())
      Options << QStringLiteral("-pix_fmt ") + QuoteFFOptionValue(Value);
  }
  // Applied after the loop, so repeated entries add yadif once. It goes first because a scale
  // ahead of it would mix the lines of the two fields.
  if (Deinterlace)
    Record.VideoFilters = Record.VideoFilters.isEmpty() ? QStringLiteral("yadif") : QStringLiteral("yadif, ") + Record.VideoFilters;
}

bool OldFlatEncoderSetOutputFile(void** Handle, int32_t Task, const char16_t* FileName,
                                 const TOldOutputOptions* Options) {
  // Without a record the output keeps its default options and still gets its file name and stream
  // choice.
  TOutputOptions out;
  if (Options) {
    // A copy, because the filter text is rewritten below and the caller's record is const.
    TOldOutputOptions record = *Options;
    // The old player's picture filters ("nativeeq", "nativehue") in libavfilter's words.
    if (record.VideoFilters.contains(QLatin1String("nativeeq")) || record.VideoFilters.contains(QLatin1String("nativehue")))
      record.VideoFilters = OldPlayerFilterText(record.VideoFilters);
    // Has to run before the Make functions, which take the record with yadif already in its
    // filters.
    QStringList Extra;
    OldFlatReadExtOptions(record, Extra);
    // Only video off with audio on takes the audio path; with both off the general one is used.
    if (record.DisableVideo && !record.DisableAudio)
      MakeAudioOutputOptions(record, out);
    else
      MakeOutputOptions(record, out, 1.0);
    // Appended after the Make functions have filled out, followed by the extra options and, in
    // OldFlatSetOutput, the stream choice.
    if (!record.ForceFormat.isEmpty()) AppendOutputOption(QStringLiteral("-f ") + QuoteFFOptionValue(record.ForceFormat), out);
    for (const QString& Option : Extra) AppendOutputOption(Option, out);
  }
  return OldFlatSetOutput(Handle, Task, FileName, out);
}
bool OldFlatEncoderSetOutputFileE(void** Handle, int32_t Task, const char16_t* FileName, const char16_t* Options) {
  TOutputOptions out;
  // The text is taken whole: none of the record's filter or ExtOptions translation applies to it.
  out.Options = OldFlatText(Options);
  return OldFlatSetOutput(Handle, Task, FileName, out);
}
void OldFlatEncoderRemoveTask(void** Handle, int32_t Task) {
  // Nothing is removed while the encoder works, and TaskStreams is then left alone too, so the two
  // stay in step.
  if (TFFEncoderOld* e = OldFlatEncoder(Handle); e && !e->Working()) {
    e->RemoveTask(Task);
    // The tasks after it move down by one.
    std::map<int32_t, QString> Streams;
    // Rebuilt in a new map, as keys can't be changed in place. With choices for tasks 0, 1 and 3,
    // removing 1 keeps 0, drops 1 and turns 3 into 2.
    for (const auto& [Index, Stream] : e->TaskStreams)
      if (Index != Task) Streams[Index > Task ? Index - 1 : Index] = Stream;
    e->TaskStreams = std::move(Streams);
  }
}
void OldFlatEncoderStart(void** Handle, int32_t Threads) {
  if (TFFEncoderOld* e = OldFlatEncoder(Handle)) e->Start(Threads);
}
void OldFlatEncoderSetTerminateEvent(void** Handle, const TTerminateEvent* Event) {
  // The template argument is named because the field belongs to the base class: deduction would
  // find TFFEncoderOld from the object and TFFEncoder from the field, and fail.
  OldFlatSetEvent<TFFEncoder>(OldFlatEncoder(Handle), &TFFEncoder::OnTerminate, Event);
}
void OldFlatEncoderSetVideoOutputHookEvent(void** Handle, const TEncVideoHookEvent* Event) {
  OldFlatSetEvent<TFFEncoder>(OldFlatEncoder(Handle), &TFFEncoder::OnVideoOutputHook, Event);
}
void OldFlatEncoderSetProgressEvent(void** Handle, const TEncProgressEvent* Event) {
  OldFlatSetEvent<TFFEncoder>(OldFlatEncoder(Handle), &TFFEncoder::OnProgress, Event);
}
int32_t OldFlatEncoderGetTasksCount(void** Handle) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  // No encoder counts as 0 tasks here; the wrapper's -1 stands for an unbound function.
  return e ? e->TasksCount() : 0;
}
bool OldFlatEncoderAddInputFile(void** Handle, int32_t Task, const char16_t* FileName,
                                const TOldInputOptions* Options) {
  // No Stream is passed, so a "-map" in an added input's record is dropped and the choice made by
  // AddTask stays.
  return OldFlatAddInputText(Handle, Task, FileName, OldFlatInputText(Options));
}
bool OldFlatEncoderAddInputFileE(void** Handle, int32_t Task, const char16_t* FileName, const char16_t* Options) {
  return OldFlatAddInputText(Handle, Task, FileName, OldFlatText(Options));
}
bool OldFlatEncoderLastErrMsg(void* Handle, char* Buffer, int32_t* Size) {
  if (!Handle || !Size) return false;
  TFFEncoderOld* e = OldFlatEncoderOf(Handle);
  // Fetched anew on each call, so the text may differ between the length query and the copy; the
  // copy is bounded by the caller's size for that reason.
  const QByteArray text = e->LastErrMsg().toUtf8();
  if (!Buffer) {
    *Size = int32_t(text.size());
    return true;
  }
  // Copies what fits: with a 12-byte message and *Size 8, 8 bytes are written and *Size stays 8.
  // The cut is by bytes and may split a character, and no terminating zero is added.
  const int32_t n = std::min<int32_t>(*Size, int32_t(text.size()));
  // A negative capacity is refused before it could turn into a huge size_t.
  if (n < 0) return false;
  std::memcpy(Buffer, text.constData(), size_t(n));
  *Size = n;
  return true;
}
bool OldFlatEncoderWorking(void** Handle) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  return e && e->Working();
}
bool OldFlatEncoderPaused(void** Handle) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  return e && e->Paused();
}
void OldFlatEncoderPause(void** Handle) {
  if (TFFEncoderOld* e = OldFlatEncoder(Handle)) e->Pause();
}
void OldFlatEncoderResume(void** Handle) {
  if (TFFEncoderOld* e = OldFlatEncoder(Handle)) e->Resume();
}
int32_t OldFlatEncoderGetTag(void** Handle) {
  TFFEncoderOld* e = OldFlatEncoder(Handle);
  // An atomic read, so a handler may ask for the tag on another thread than the one that set it.
  return e ? e->Tag.load() : 0;
}
void OldFlatEncoderSetTag(void** Handle, int32_t Value) {
  if (TFFEncoderOld* e = OldFlatEncoder(Handle)) e->Tag = Value;
}

// Adapter handles hold the TFrameOutputAdapter address itself, not a TObject address as encoder
// handles do, so Create, this cast and OldFlatFOAId must agree on that type.
TFrameOutputAdapter* OldFlatFOA(void** Handle) { return Handle ? static_cast<TFrameOutputAdapter*>(*Handle) : nullptr; }
void* OldFlatFOACreate(const char16_t*) { return new TFrameOutputAdapter(); }
void OldFlatFOAFree(void** Handle) {
  if (!Handle) return;
  delete OldFlatFOA(Handle);
  *Handle = nullptr;
}
void OldFlatFOASetWriteHeaderEvent(void** Handle, const TNotifyEvent* Event) {
  OldFlatSetEvent<TFrameOutputAdapter>(OldFlatFOA(Handle), &TFrameOutputAdapter::OnWriteHeader, Event);
}
void OldFlatFOASetWriteFrameEvent(void** Handle, const TWriteFrameEvent* Event) {
  OldFlatSetEvent<TFrameOutputAdapter>(OldFlatFOA(Handle), &TFrameOutputAdapter::OnWriteFrame, Event);
}
void OldFlatFOASetWriteCloseEvent(void** Handle, const TNotifyEvent* Event) {
  OldFlatSetEvent<TFrameOutputAdapter>(OldFlatFOA(Handle), &TFrameOutputAdapter::OnWriteClose, Event);
}

// The address has lost its type: whoever looks it up must cast it to the matching TOld function
// type, and the compiler can't check that.
struct TOldFlatExport {
  const char* Name;
  void* Address;
};

template <typename F>
void* OldFlatAddress(F Function) {
  return reinterpret_cast<void*>(Function);
}

// Names must match the strings the wrappers ask for exactly. When a function's signature changes,
// its TOld type in the header has to change with it.
const TOldFlatExport OldFlatExports[] = {
    {"Encoder_Create", OldFlatAddress(&OldFlatEncoderCreate)},
    {"Encoder_Free", OldFlatAddress(&OldFlatEncoderFree)},
    {"Encoder_AVLibLoaded", OldFlatAddress(&OldFlatEncoderAVLibLoaded)},
    {"Encoder_LoadAVLib", OldFlatAddress(&OldFlatEncoderLoadAVLib)},
    {"Encoder_Stop", OldFlatAddress(&OldFlatEncoderStop)},
    {"Encoder_ClearTasks", OldFlatAddress(&OldFlatEncoderClearTasks)},
    {"Encoder_AddTask", OldFlatAddress(&OldFlatEncoderAddTask)},
    {"Encoder_AddTaskE", OldFlatAddress(&OldFlatEncoderAddTaskE)},
    {"Encoder_SetOutputFile", OldFlatAddress(&OldFlatEncoderSetOutputFile)},
    {"Encoder_SetOutputFileE", OldFlatAddress(&OldFlatEncoderSetOutputFileE)},
    {"Encoder_RemoveTask", OldFlatAddress(&OldFlatEncoderRemoveTask)},
    {"Encoder_Start", OldFlatAddress(&OldFlatEncoderStart)},
    {"Encoder_SetTerminateEvent", OldFlatAddress(&OldFlatEncoderSetTerminateEvent)},
    {"Encoder_SetVideoOutputHookEvent", OldFlatAddress(&OldFlatEncoderSetVideoOutputHookEvent)},
    {"Encoder_SetProgressEvent", OldFlatAddress(&OldFlatEncoderSetProgressEvent)},
    {"Encoder_GetTasksCount", OldFlatAddress(&OldFlatEncoderGetTasksCount)},
    {"Encoder_AddInputFile", OldFlatAddress(&OldFlatEncoderAddInputFile)},
    {"Encoder_AddInputFileE", OldFlatAddress(&OldFlatEncoderAddInputFileE)},
    {"Encoder_LastErrMsg", OldFlatAddress(&OldFlatEncoderLastErrMsg)},
    {"Encoder_Working", OldFlatAddress(&OldFlatEncoderWorking)},
    {"Encoder_Paused", OldFlatAddress(&OldFlatEncoderPaused)},
    {"Encoder_Pause", OldFlatAddress(&OldFlatEncoderPause)},
    {"Encoder_Resume", OldFlatAddress(&OldFlatEncoderResume)},
    {"Encoder_GetTag", OldFlatAddress(&OldFlatEncoderGetTag)},
    {"Encoder_SetTag", OldFlatAddress(&OldFlatEncoderSetTag)},
    {"FOA_Create", OldFlatAddress(&OldFlatFOACreate)},
    {"FOA_Free", OldFlatAddress(&OldFlatFOAFree)},
    {"FOA_SetWriteHeaderEvent", OldFlatAddress(&OldFlatFOASetWriteHeaderEvent)},
    {"FOA_SetWriteFrameEvent", OldFlatAddress(&OldFlatFOASetWriteFrameEvent)},
    {"FOA_SetWriteCloseEvent", OldFlatAddress(&OldFlatFOASetWriteCloseEvent)},
};

}  // namespace

// Answers 0 for a null handle.
uint64_t OldFlatFOAId(void* Handle) { return Handle ? static_cast<TFrameOutputAdapter*>(Handle)->Id() : 0; }

void* FindOldFlatExport(const char* Name) {
  // A case-sensitive search from the top; names not found here go on to the Decoder and Player
  // families. Name must not be null, as strcmp reads it.
  for (const TOldFlatExport& e : OldFlatExports)
    if (std::strcmp(e.Name, Name) == 0) return e.Address;
  return FindOldFlatMediaExport(Name);
}
