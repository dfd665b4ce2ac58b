// Recording the microphone into one sound file, for the voice-over page and the voice recording
// dialog alike: the user's choices of format, mode, rate and bit rate become the encoder's output
// options; the microphone's blocks reach the encoder task through a wave input; a shared pause flag
// leaves paused stretches out without a gap.
//
// A take is written beside its file (a hidden name in the same folder) and moved onto it only when
// the encoder finished well, so a failed take never destroys a file that was there.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/media/ConversionTypes.h"

class QTimer;
class TAudioCapture;
class TFFEncoder;
class TWaveInputAdapter;
struct TTerminateInfo;

// The four choices of a recording window. Format: 0 WAV, 1 MP3, 2 FLAC, 3 AAC, 4 OGG; Mode: 0 mono,
// 1 stereo; the rate and bit-rate texts as their lists show them ("44100 Гц", "128 Кбит").
struct TMicRecordChoice {
  int32_t Format = 1;
  int32_t Mode = 1;
  QString RateText = QStringLiteral("44100 Гц");
  QString BitRateText = QStringLiteral("256 Кбит");
  bool BitRateEnabled = true;  // MP3, AAC and OGG
};

class QComboBox;
class QWidget;

// The four choice lists of a recording window, named and filled as both windows show them: formats
// (all five, or the first Formats), modes, rates and bit rates.
void MakeRecordChoiceBoxes(QWidget* Parent, int32_t Formats, QComboBox*& Codec, QComboBox*& Mode, QComboBox*& Sample,
                           QComboBox*& Bitrate);
// A window's stored choices: "format,mode,rate,bit rate,shown" (indices, the settings shown as "-1"
// or "0"). Reading takes a list of more than four items only; an index that is not a number or not
// in its box keeps the box's choice; Shown is set only from "-1" or "0".
void ReadRecordChoices(const QString& Text, QComboBox* Codec, QComboBox* Mode, QComboBox* Sample, QComboBox* Bitrate,
                       bool& Shown);
QString RecordChoicesText(QComboBox* Codec, QComboBox* Mode, QComboBox* Sample, QComboBox* Bitrate, bool Shown);

// The number a list text starts with (up to its first blank), or Default when there is none.
int32_t LeadingNumber(const QString& Text, int32_t Default);
// The output record of a take: the initialiser's values, then codec, extension, channels, rate and
// bit rate from Choice.
void FillOutputOptions(const TMicRecordChoice& Choice, TOldOutputOptions& Options);

enum class TMicStart { Ok, NoMicrophone, NotWritable };
// What the microphone of a prepared take has sent since Prepare: no samples at all (a device SDL
// opens with no sound server behind it), only zeros, or sound.
enum class TMicHeard { Nothing, Silence, Sound };

class TMicrophoneRecorder {
public:
  static const QString TextNoMicrophone;
  // A device that opened but sends no samples (no sound server behind it), or only silence.
  static const QString TextMicrophoneSendsNothing;
  static const QString TextNothingHeard;
  static const QString TextNotWritable;
  static const QString TextRecordingFailed;

  // PauseFlag is the owning window's; it must outlive the recorder.
  explicit TMicrophoneRecorder(std::atomic<int32_t>& PauseFlag);
  ~TMicrophoneRecorder();
  TMicrophoneRecorder(const TMicrophoneRecorder&) = delete;
  TMicrophoneRecorder& operator=(const TMicrophoneRecorder&) = delete;

  // Opens the microphone (paused) and prepares the encoder task that writes FileName. Nothing is
  // left behind on a failure.
  TMicStart Prepare(const TOldOutputOptions& Options, const QString& FileName);
  // Starts the prepared take: the pause flag goes to 0 and the encoder runs.
  void Start();
  // What the prepared take's microphone has sent so far (its capture is open, paused, before Start).
  TMicHeard Heard() const;
  // The message for a take dropped because its microphone sent Heard; empty for Sound.
  static QString SilentTakeText(TMicHeard Heard);
  // The check before a take: OnSound runs once the prepared take's microphone sent its first sound
  // (from the next round of events when it came already), and the owner starts the take then; when
  // none came within WaitMs the take is dropped (Cancel) and OnSilent tells why, so no take ever
  // holds a microphone that was never heard. Cancel and Prepare end the wait.
  void WaitForSound(int32_t WaitMs = SoundWaitMs);
  bool WaitingForSound() const { return FWaiting; }
  static constexpr int32_t SoundWaitMs = 2000;
  // Pause and resume: the flag inverted by exchange; the encoder keeps running.
  void PauseResume();
  bool Paused() const;
  // Ends the take: the microphone closes, the encoder writes what was captured and ends by itself;
  // OnFinished then tells on the user interface thread whether the file is there.
  void Stop();
  // Stop, and returns once the take ended and OnFinished ran (events run meanwhile; the encoder
  // never waits for this thread). A take that does not end within a minute is dropped.
  void StopAndWait();
  // Drops a prepared or running take at once, with its file; no OnFinished follows.
  void Cancel();
  bool Prepared() const { return FPrepared; }
  bool Working() const;
  QString FileName() const { return FFileName; }
  TAudioCapture& Capture() { return *FCapture; }
  TFFEncoder& Encoder() { return *FEncoder; }

  // The peaks of every block the microphone sends, kept or dropped by the pause, on the capture's
  // thread (the level meter); set before the first Prepare.
  std::function<void(int32_t Left, int32_t Right, uint64_t Generation)> OnLevels;
  // The ends of WaitForSound, on the user interface thread.
  std::function<void()> OnSound;
  std::function<void(const QString& Why)> OnSilent;
  // Microseconds encoded so far, from the encoder's progress (on the user interface thread).
  std::function<void(int64_t Duration)> OnProgress;
  // The take ended: Ok with the file in place, else Error says why (its file removed, a file that
  // was there before kept).
  std::function<void(bool Ok, const QString& Error)> OnFinished;

private:
  void Terminated(const TTerminateInfo& Info);
  void Clear();
  // On the capture's thread: a block's peaks counted for Heard.
  void NoteBlock(int32_t Left, int32_t Right);
  // On the user interface thread: the first sound of take Take came.
  void SoundCame(uint64_t Take);
  void EndWait();

  std::atomic<int32_t>& FPauseFlag;
  std::unique_ptr<TAudioCapture> FCapture;
  std::unique_ptr<TWaveInputAdapter> FWave;
  std::unique_ptr<TFFEncoder> FEncoder;
  QString FFileName;
  QString FPartName;
  bool FPrepared = false;
  bool FRunning = false;
  bool FFailed = false;
  QString FError;
  // Counted on the capture's thread since Prepare; FTake tells a late first-sound call from an
  // earlier take.
  std::atomic<int64_t> FBlocks{0};
  std::atomic<bool> FSound{false};
  std::atomic<uint64_t> FTake{0};
  bool FWaiting = false;
  std::unique_ptr<QTimer> FWaitTimer;
};
