// PlaylistMixer: the playlist audio mixer. TBassPlaylistsConverter renders a set of audio
// playlists (TAllBassPlaylists) into one audio file: every non-empty playlist is first rendered on its
// own into a merge file (each track with its cut, tempo, fades, volume, envelope and gain, after its
// silence), then the merge files are summed sample by sample into the final file. Every file the
// mixer writes is 16-bit PCM WAV, so the export's codec encodes the sound once. StartStream gives
// the same samples without any file: every playlist is read and summed block by block by a worker
// of the mixer's, as a task reads them through a wave input.
//
// Threads. StartConvert, StartStream, Stop, Pause, Resume and the stage handler run on the
// user-interface thread; stages are chained by posted calls. The wave readers run on the encoders'
// workers, each stage with its own encoder, decoder and tempo changer, which the user-interface
// thread touches only after that encoder stopped. The merge stages may run at the same time
// (Parallel); the final stage starts after all of them. The stream's readers run on its worker; the
// task that reads it takes the mixed blocks under the stream's lock. The stop flag and the progress
// value are atomics.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/Object.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"

class TAllBassPlaylists;
class TBassPlaylist;
class TFFDecoder;
namespace soundtouch {
class SoundTouch;
}

// One track of the playlist being merged; times in microseconds on the output time line.
struct TEncodeTrackParams {
  TEncodeTrackParams() { Clear(); }
  void Clear();

  int64_t BeginTime = 0;
  int64_t EndTime = 0;  // exclusive
  int64_t FaderIn = 0;
  int64_t FaderOut = 0;
  int32_t Volume = 100;  // percent
  std::unique_ptr<TVolumeMapControl> VolumeControlMap = std::make_unique<TVolumeMapControl>();
};

// The source side of a track: microseconds in the source file.
struct TSoundParams {
  QString FileName;
  int64_t Duration = 0;  // the track's length on the output: (cut end - cut begin) / speed
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  int32_t Tag = 0;  // index of the track in its playlist
  float Speed = 1.0f;
  double GainVolume = 1.0;
};

// The file extension of an audio codec: the first match of the codec table; any other codec gives
// ".mp3" with the video codec "h263", else ".mkv".
QString CodecToFileExt(const QString& AudioCodec, const QString& VideoCodec);
// Folder + Name + Ext, or, while that file exists or Taken holds it, Folder + Name + "_" + i + Ext for
// i = 0, 1, ... A non-empty folder gets a trailing "/".
QString MakeUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext, const QStringList& Taken = {});
// dst = dst + src x v div 128 (dst + src for v = 128), clipped to 16 bits, over Bytes div 2 samples;
// v is taken as an unsigned byte and 0 leaves dst as it is.
void MixPcm16(const uint8_t* Src, uint8_t* Dst, int32_t Bytes, int32_t V);
// The smallest count of whole sample frames of 16-bit samples that holds at least MinBytes.
int32_t WholeFrameBytes(int32_t MinBytes, int32_t Channels);
// A speed that is not a positive finite number counts as 1.
double MixerSaneSpeed(double Speed);
// A tempo changer for the output's channels and rate at Speed (the engine's tempo settings). A speed
// that is not a positive finite number counts as 1.
std::unique_ptr<soundtouch::SoundTouch> NewTempoChanger(int32_t Channels, int32_t SampleRate, double Speed);
// Frames of 16-bit samples into the tempo changer, and out of it (answers the frames received).
void TempoPut(soundtouch::SoundTouch& Tempo, const uint8_t* Data, int32_t Frames, int32_t Channels);
int32_t TempoReceive(soundtouch::SoundTouch& Tempo, uint8_t* Data, int32_t MaxFrames, int32_t Channels);

// One stage of the mixer: an encoder task fed by a wave-input adapter. Merge stages read their
// playlist's tracks; the final stage sums the merge files.
class TBassMixStage;
class TBassMergeReader;
class TBassMixStream;

class TBassPlaylistsConverter : public TObject {
public:
  TBassPlaylistsConverter();
  // Stops every stage and waits for its workers, deletes the merge files.
  ~TBassPlaylistsConverter() override;
  QString ClassName() const override { return QStringLiteral("TBassPlaylistsConverter"); }

  // Starts the conversion of AllTrackList (not owned; it must outlive the conversion) into a file in
  // the folder of OutFileName, TotalDuration ms long. No track at all: the finish event at once and
  // no file. ForcedStart: the first stage starts within this call; else it is posted. Answers
  // OutputFile() when that file exists, else an empty text.
  QString StartConvert(const QString& OutFileName, TAllBassPlaylists* AllTrackList, const TOldOutputOptions& OO,
                       int64_t TotalDuration, bool ForcedStart);
  // Mixes AllTrackList as a task reads it, writing no file: StreamInput() is a wave input (given to
  // the task with StreamInputOptions()) whose samples are exactly those of the final file
  // StartConvert writes (TotalDuration ms), made ahead of the task by a worker of the converter's
  // and handed over as the task asks. Neither the finish event nor a file follows; a failure is
  // raised through OnFailure. False, and nothing started, when there is no track at all.
  bool StartStream(TAllBassPlaylists* AllTrackList, const TOldOutputOptions& OO, int64_t TotalDuration);
  // The running stream's wave input (null when none); the input options that name it.
  TWaveInputAdapter* StreamInput() const;
  QString StreamInputOptions() const;
  // The stream made its last sample and the task read every one.
  bool StreamComplete() const;
  // The stream made its last sample (raised on its worker).
  std::function<void()> OnStreamEnded;

  // Ends the conversion: every stage and the stream stopped (waiting), the posted stages
  // cancelled, the merge files deleted. Neither the finish nor the failure event follows.
  void Stop();
  void Pause();
  // Clears the pause whether or not a stage runs; resumes the running encoders.
  void Resume();
  bool Working() const;
  bool Paused() const;

  float EncodeProgress() const;
  QString OutputFile() const { return FOutputFile; }
  bool EncodeStop() const { return FEncodeStop; }
  void SetEncodeStop(bool Value) { FEncodeStop = Value; }
  // The merge files of the running conversion, in playlist order.
  QStringList ConvertedAudioMerge() const { return FConvertedAudioMerge; }

  // Raised on the user-interface thread when the final file is written (or at once without tracks).
  TNotifyEvent OnFinishConverter;
  // Raised on the user-interface thread, once, when a stage cannot be set up or its run did not
  // finish; the conversion has stopped and its files are deleted.
  std::function<void(TObject* Sender, const QString& Error)> OnFailure;
  // Merge stages run at the same time (True) or one after another; the bytes are the same.
  bool Parallel = true;
  // A stage started or ended (on the user-interface thread); -1 is the final stage. For measurements.
  std::function<void(int32_t PlaylistIndex, bool Started)> OnStage;
  // Diagnostic lines (a hook; by default discarded).
  std::function<void(const QString& Line)> OnLog;
  // The final stage's lines ("file reach EOF: ...", "all error or EOF").
  QStringList Log() const;

private:
  friend class TBassMixStage;
  friend class TBassMergeReader;
  friend class TBassMixStream;
  void OnTimerStages();
  void PostStages();
  // The reader of a playlist's tracks as the output's time line places them.
  std::unique_ptr<TBassMergeReader> NewReader(int32_t PlaylistIndex);
  bool StartMergeStage(int32_t PlaylistIndex);
  bool StartFinalStage();
  // Sets the stage's task up and starts it; False (the conversion failed) when it cannot be set up.
  bool LaunchStage(std::unique_ptr<TBassMixStage> Stage, const QString& Name);
  void StageEnded(TBassMixStage* Stage, const TTerminateInfo& Info);
  void Fail(const QString& Error);
  void FreeStages();
  void DeleteMergeFiles();
  void UpdateProgress();
  // Keep: the line also goes to Log(). Any thread.
  void AddLog(const QString& Line, bool Keep = false);
  TOutputOptions MakeStageOutput(const QString& Name, QString& FileName) const;

  QString FOutputFile;
  int64_t FOutputDuration = 0;
  std::atomic<bool> FPaused{false};
  std::atomic<bool> FWorking{false};
  std::atomic<bool> FStop{false};
  int32_t FActivePlaylistIndex = 0;
  TAllBassPlaylists* FAllPlaylists = nullptr;
  TOldOutputOptions FVideoOptions;
  QStringList FConvertedAudioMerge;
  bool FinalAudioStarting = false;
  std::atomic<bool> FEncodeStop{false};
  std::atomic<float> FEncodeProgress{0};
  int32_t FPlaylistCount = 0;
  int32_t FMergesDone = 0;  // merge stages ended, empty playlists included
  uint64_t FRun = 0;        // posted stage calls of an earlier run or before a stop do nothing
  std::vector<std::unique_ptr<TBassMixStage>> FStages;
  std::unique_ptr<TBassMixStream> FStream;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // False once destroyed (posted calls check it)
  mutable std::mutex FLogLock;  // guards FLog
  QStringList FLog;
};
