/*
 * Wraps the flat Encoder and FOA functions in objects that own one library handle each, freed in
 * their destructors. Calls look their function up by name through OldMediaProc when they are made,
 * convert strings to UTF-16 and pass the address of the handle field. A job runs in order: AddTask
 * gives an index, AddInputFile and SetOutputFile use that index, then Start begins the work. Event
 * handlers are kept twice, in the wrapper for its getters and as a copy in the library, which
 * raises them with its own encoder as Sender; GetOldEncoderSenderTag turns that Sender back into a
 * tag.
 */
#include "engine/media/OldBackendEncoder.h"

#include <QByteArray>
#include <algorithm>
#include <exception>
#include <vector>

#include "engine/media/OldBackendBinding.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"

namespace {

// The pointer belongs to Text and holds only while that string lives unchanged, so the library has
// to read or copy it before the call returns.
const char16_t* OldEncText(const QString& Text) { return reinterpret_cast<const char16_t*>(Text.utf16()); }

// Stores an event handler in its field, then hands a copy to the library's setter Name.
template <typename E>
void OldEncSetEvent(E& Field, E Value, void*& Handle, const char* Name) {
  // The field is set even when the setter is unbound, so the getter answers the new handler
  // although the library never got it.
  Field = std::move(Value);
  // The library is given the address of this local, which ends with the call; the flat setters
  // assign from it and don't keep the pointer.
  const E copy = Field;
  if (auto f = OldMediaProc<void (*)(void**, const E*)>(Name)) f(&Handle, &copy);
}

}  // namespace

TEncoderOld::TEncoderOld() {
  Settag(0);
  if (auto create = OldMediaProc<TOldEncoderCreate>("Encoder_Create")) FEncoder = create(OldEncText(AppPath));
}

TEncoderOld::~TEncoderOld() {
  if (FEncoder)
    if (auto free = OldMediaProc<TOldEncoderFree>("Encoder_Free")) free(&FEncoder);
  // Covers an unbound Encoder_Free as well; the bound one has already set the field to null
  // through its address.
  FEncoder = nullptr;
}

bool TEncoderOld::AVLibLoaded() {
  // Unlike most Encoder functions this one takes the handle itself, not the address of the field;
  // a null handle answers False.
  auto f = OldMediaProc<TOldEncoderAVLibLoaded>("Encoder_AVLibLoaded");
  return f && f(FEncoder);
}

bool TEncoderOld::LoadAVLib(const QString&, bool) { return true; }

void TEncoderOld::Stop(bool AWaitForStop) {
  if (auto f = OldMediaProc<TOldEncoderStop>("Encoder_Stop")) f(&FEncoder, AWaitForStop);
}

void TEncoderOld::ClearTasks() {
  if (auto f = OldMediaProc<TOldEncoderProc>("Encoder_ClearTasks")) f(&FEncoder);
}

int32_t TEncoderOld::AddTask(const QString& AFileName, POldInputOptions AOptions) {
  auto f = OldMediaProc<TOldEncoderAddTask>("Encoder_AddTask");
  // A result of 0 or more is the task's index, which the calls below take as ATaskIndex.
  return FEncoder && f ? f(&FEncoder, OldEncText(AFileName), AOptions) : -1;
}

int32_t TEncoderOld::AddTask(const QString& AFileName, const QString& AExtOptions) {
  auto f = OldMediaProc<TOldEncoderAddTaskE>("Encoder_AddTaskE");
  // The option text goes on as it stands: a "-map" in it stays an input option, while the record
  // overload moves it to the task's output.
  return FEncoder && f ? f(&FEncoder, OldEncText(AFileName), OldEncText(AExtOptions)) : -1;
}

bool TEncoderOld::AddInputFile(int32_t ATaskIndex, const QString& AFileName, POldInputOptions AOptions) {
  auto f = OldMediaProc<TOldEncoderAddInputFile>("Encoder_AddInputFile");
  return FEncoder && f && f(&FEncoder, ATaskIndex, OldEncText(AFileName), AOptions);
}

bool TEncoderOld::AddInputFile(int32_t ATaskIndex, const QString& AFileName, const QString& AExtOptions) {
  auto f = OldMediaProc<TOldEncoderAddInputFileE>("Encoder_AddInputFileE");
  return FEncoder && f && f(&FEncoder, ATaskIndex, OldEncText(AFileName), OldEncText(AExtOptions));
}

bool TEncoderOld::SetOutputFile(int32_t ATaskIndex, const QString& AFileName, POldOutputOptions AOptions) {
  // Call it after AddTask for the same index: a stream choice remembered from the input record is
  // added to the output options here.
  auto f = OldMediaProc<TOldEncoderSetOutputFile>("Encoder_SetOutputFile");
  return FEncoder && f && f(&FEncoder, ATaskIndex, OldEncText(AFileName), AOptions);
}

bool TEncoderOld::SetOutputFile(int32_t ATaskIndex, const QString& AFileName, const QString& AExtOptions) {
  auto f = OldMediaProc<TOldEncoderSetOutputFileE>("Encoder_SetOutputFileE");
  return FEncoder && f && f(&FEncoder, ATaskIndex, OldEncText(AFileName), OldEncText(AExtOptions));
}

void TEncoderOld::RemoveTask(int32_t ATaskIndex) {
  // Later tasks move down by one, so an index kept by the caller is stale afterwards: after
  // removing task 1, the former task 3 answers to 2. The flat function ignores the call while the
  // encoder works.
  auto f = OldMediaProc<TOldEncoderIntProc>("Encoder_RemoveTask");
  if (FEncoder && f) f(&FEncoder, ATaskIndex);
}

void TEncoderOld::Start(int32_t AThreadCount) {
  auto f = OldMediaProc<TOldEncoderIntProc>("Encoder_Start");
  if (FEncoder && f) f(&FEncoder, AThreadCount);
}

// The length first; a second call only for a length above 0.
QString TEncoderOld::LastErrMsg() {
  try {
    auto f = OldMediaProc<TOldEncoderLastErrMsg>("Encoder_LastErrMsg");
    if (!f) return QString();
    int32_t size = 0;
    if (!f(FEncoder, nullptr, &size) || size <= 0) return QString();
    std::vector<char> buffer(size_t(size), '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written. For a 40-byte message
    // both calls see 40; if the text shrank to 25 bytes in between, got returns 25 and only those
    // are decoded.
    int32_t got = size;
    if (!f(FEncoder, buffer.data(), &got)) return QString();
    // The clamp keeps the decoded length inside the buffer whatever count comes back.
    return QString::fromUtf8(buffer.data(), qsizetype(std::clamp(got, 0, size)));
  } catch (...) {
    return QString();
  }
}

bool TEncoderOld::Working() {
  // An exception counts as not working, so a caller polling the state sees the same answer as
  // without an encoder.
  try {
    auto f = OldMediaProc<TOldEncoderBoolFunc>("Encoder_Working");
    return FEncoder && f && f(&FEncoder);
  } catch (...) {
    return false;
  }
}

bool TEncoderOld::Paused() {
  try {
    auto f = OldMediaProc<TOldEncoderBoolFunc>("Encoder_Paused");
    return FEncoder && f && f(&FEncoder);
  } catch (...) {
    return false;
  }
}

void TEncoderOld::Pause() {
  try {
    auto f = OldMediaProc<TOldEncoderProc>("Encoder_Pause");
    if (FEncoder && f) f(&FEncoder);
  } catch (...) {
  }
}

void TEncoderOld::Resume() {
  try {
    auto f = OldMediaProc<TOldEncoderProc>("Encoder_Resume");
    if (FEncoder && f) f(&FEncoder);
  } catch (...) {
  }
}

int32_t TEncoderOld::tag() {
  auto f = OldMediaProc<TOldEncoderIntFunc>("Encoder_GetTag");
  // Here -1 means an unbound function; with the function bound and no encoder, the flat version
  // answers 0.
  return f ? f(&FEncoder) : -1;
}

void TEncoderOld::Settag(int32_t Value) {
  if (auto f = OldMediaProc<TOldEncoderIntProc>("Encoder_SetTag")) f(&FEncoder, Value);
}

int32_t TEncoderOld::TasksCount() {
  auto f = OldMediaProc<TOldEncoderIntFunc>("Encoder_GetTasksCount");
  return f ? f(&FEncoder) : -1;
}

void TEncoderOld::SetOnTerminate(TTerminateEvent Value) {
  OldEncSetEvent(FOnTerminate, std::move(Value), FEncoder, "Encoder_SetTerminateEvent");
}

void TEncoderOld::SetOnVideoOutputHook(TEncVideoHookEvent Value) {
  OldEncSetEvent(FOnOutputVideoHook, std::move(Value), FEncoder, "Encoder_SetVideoOutputHookEvent");
}

void TEncoderOld::SetOnProgress(TEncProgressEvent Value) {
  OldEncSetEvent(FOnProgress, std::move(Value), FEncoder, "Encoder_SetProgressEvent");
}

TFOA_Old::TFOA_Old() {
  if (auto create = OldMediaProc<TOldFOACreate>("FOA_Create")) FFOA = create(OldEncText(AppPath));
}

TFOA_Old::~TFOA_Old() {
  if (FFOA)
    if (auto free = OldMediaProc<TOldFOAFree>("FOA_Free")) free(&FFOA);
  FFOA = nullptr;
}

// For example, an adapter with id 12 gives "12", to be passed as the file name of SetOutputFile.
QString TFOA_Old::OutputName() const { return FFOA ? QString::number(OldFlatFOAId(FFOA)) : QString(); }
void TFOA_Old::SetOnWriteHeader(TNotifyEvent Value) {
  OldEncSetEvent(FOnWriteHeader, std::move(Value), FFOA, "FOA_SetWriteHeaderEvent");
}

void TFOA_Old::SetOnWriteFrame(TWriteFrameEvent Value) {
  OldEncSetEvent(FOnWriteFrame, std::move(Value), FFOA, "FOA_SetWriteFrameEvent");
}

void TFOA_Old::SetOnWriteClose(TNotifyEvent Value) {
  OldEncSetEvent(FOnWriteClose, std::move(Value), FFOA, "FOA_SetWriteCloseEvent");
}

// Only the library's own encoder object is read as one: any other sender would be misread.
int32_t GetOldEncoderSenderTag(TObject* Sender) {
  auto f = OldMediaProc<TOldEncoderIntFunc>("Encoder_GetTag");
  // A null Sender also casts to null, which is why the log line below tests Sender before asking
  // its class name.
  auto* encoder = dynamic_cast<TFFEncoderOld*>(Sender);
  if (!f || !encoder) {
    if (AppLog)
      AppLog->LogW(QStringLiteral("GetOldEncoderSenderTag: not an old-library encoder: ") +
                   (Sender ? Sender->ClassName() : QStringLiteral("nil")));
    return OldEncoderNoTag;
  }
  // Sender is stored, not the cast pointer: a handle is the encoder's address as a TObject, and
  // the derived pointer need not be the same address. The local gives the function a field to take
  // the address of.
  void* handle = Sender;
  return f(&handle);
}
