// The older back-end's encoder and frame-output adapter: thin wrappers over the Encoder and FOA
// functions of the binding table (OldBackendBinding.h). With the table empty, or one function unbound,
// the wrappers of that function answer neutrally: AddTask -1, AddInputFile and SetOutputFile False,
// Working, Paused and AVLibLoaded False, tag and TasksCount -1, LastErrMsg empty; procedures do
// nothing.
#pragma once

#include <QString>
#include <cstdint>
#include <limits>

#include "engine/media/OldBackendFlat.h"
#include "engine/media/ConversionTypes.h"
#include "platform/base/Object.h"
#include "platform/media/FFEncoder.h"

class TEncoderOld : public TObject {
public:
  TEncoderOld();
  ~TEncoderOld() override;
  QString ClassName() const override { return QStringLiteral("TEncoderOld"); }

  bool AVLibLoaded();
  // The library loads its media libraries itself: does nothing, answers True.
  bool LoadAVLib(const QString& Path, bool AAutoLoadSDL);
  void Stop(bool AWaitForStop);
  void ClearTasks();
  int32_t AddTask(const QString& AFileName, POldInputOptions AOptions);
  int32_t AddTask(const QString& AFileName, const QString& AExtOptions);
  bool AddInputFile(int32_t ATaskIndex, const QString& AFileName, POldInputOptions AOptions);
  bool AddInputFile(int32_t ATaskIndex, const QString& AFileName, const QString& AExtOptions);
  bool SetOutputFile(int32_t ATaskIndex, const QString& AFileName, POldOutputOptions AOptions);
  bool SetOutputFile(int32_t ATaskIndex, const QString& AFileName, const QString& AExtOptions);
  void RemoveTask(int32_t ATaskIndex);
  void Start(int32_t AThreadCount);
  QString LastErrMsg();
  bool Working();
  bool Paused();
  void Pause();
  void Resume();

  int32_t tag();
  void Settag(int32_t Value);
  int32_t TasksCount();

  const TTerminateEvent& OnTerminate() const { return FOnTerminate; }
  void SetOnTerminate(TTerminateEvent Value);
  const TEncVideoHookEvent& OnVideoOutputHook() const { return FOnOutputVideoHook; }
  void SetOnVideoOutputHook(TEncVideoHookEvent Value);
  const TEncProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TEncProgressEvent Value);

  void* Handle() const { return FEncoder; }

private:
  void* FEncoder = nullptr;
  TTerminateEvent FOnTerminate;
  TEncVideoHookEvent FOnOutputVideoHook;
  TEncProgressEvent FOnProgress;
};

class TFOA_Old : public TObject {
public:
  TFOA_Old();
  ~TFOA_Old() override;
  QString ClassName() const override { return QStringLiteral("TFOA_Old"); }

  void* FOA() const { return FFOA; }
  // The name the library's encoder writes to this adapter by: its adapter id as decimal text
  // (empty without an adapter).
  QString OutputName() const;
  const TNotifyEvent& OnWriteHeader() const { return FOnWriteHeader; }
  void SetOnWriteHeader(TNotifyEvent Value);
  const TWriteFrameEvent& OnWriteFrame() const { return FOnWriteFrame; }
  void SetOnWriteFrame(TWriteFrameEvent Value);
  const TNotifyEvent& OnWriteClose() const { return FOnWriteClose; }
  void SetOnWriteClose(TNotifyEvent Value);

private:
  void* FFOA = nullptr;
  TNotifyEvent FOnWriteHeader;
  TWriteFrameEvent FOnWriteFrame;
  TNotifyEvent FOnWriteClose;
};

inline constexpr int32_t OldEncoderNoTag = std::numeric_limits<int32_t>::min();

// The tag of the library encoder that raised an event. OldEncoderNoTag, with a log line naming the
// sender's class, when Sender is not the library's encoder or "Encoder_GetTag" is unbound.
int32_t GetOldEncoderSenderTag(TObject* Sender);
