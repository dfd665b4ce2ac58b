// Consts: program-wide types, globals and small routines: the options record, the file-type
// tables, the program and data paths, the error trail of widely used routines, the frame-size
// limiter of the video pipeline and the screen scale.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/DateTimeUtils.h"
#include "platform/base/Types.h"

class TRegistry;

using TArrInt = std::vector<int32_t>;
using PArrInt = TArrInt*;
using TArrInt64 = std::vector<int64_t>;

// The export target group.
enum TCreateVideoPreset { CRV_NONE, CRV_AVI, CRV_DVD, CRV_HD, CRV_DEVICES, CRV_INTERNET, CRV_OTHER };

struct TFileProperty {
  int64_t Size = 0;  // bytes
  TDateTime LastWriteDate = 0;
  bool IsVideoFile = false;
};

// An entry of the add-media queue.
struct TNewFileRec {
  int32_t Tag = 0;  // 0 video or other file, 1 picture, 5 audio to the music track, 6 audio to the voice track
  int32_t Number = 0;
  QString FileName;
  // Given when the record is queued, never reused: what the record's preparation is found by.
  uint64_t Serial = 0;
};
// The add-media queue, first in first out (the head is element 0); only the user-interface thread
// touches it, and the main window's one queueing routine appends to it.
extern std::vector<TNewFileRec> NewFilesQueue;
// The clip index at which the next dropped media go (the queue's drop mode increments it).
extern int32_t DropClipIndex;
// A file of a media panel is being dragged: previews do not start meanwhile.
extern bool MediaDragActive;

// The program options; the main window fills them from the settings at start and saves them at
// the end. Until then every field is empty, 0 or false.
struct TProgramOptions {
  bool TimelineSelectTrack = false;
  // The last folders used for each kind of file.
  QString FVideoPath;
  QString FAudioPath;
  QString FImagePath;
  QString FPathPrj;           // projects
  QString FSpeechPath;        // synthesised speech
  QString FAudioRecordsPath;  // voice records
  bool TimeLineGetPositionAddFile = false;
  bool UseNewPanelFiles = false;
  // One-time hint flags.
  bool FormHintHistory = false;
  bool FormHintStretchInFrame = false;
  bool FormHintPanZoomType = false;
  bool FormHintPanZoomRegion = false;
  bool FormHintTextSpeech = false;
  int32_t FormOptionsBlurImageNewVisMode = 0;
  bool FormHintPanZoomVideo = false;
  bool FormHintPanZoomPhoto = false;
  int32_t HintPanZoomVideoCnt = 0;  // how often that hint was shown
  int32_t HintPanZoomPhotoCnt = 0;
  bool FormHintVideoLayers = false;
  bool AddOneFile = false;
  bool HintStretchInFrame = false;
  bool HintPanZoomFlag = false;
  bool MarkPlayerBlackArea = false;
  bool FKeyAltDown = false;  // the Alt key is held
  // Hardware encoding allowed on that maker's graphics adapter.
  bool GPU_Nvidia = false;
  bool GPU_Intel = false;
  bool GPU_Amd = false;
};

// The folder of the running program, with a trailing "/".
extern QString AppPath;
// The per-user data folder, with a trailing "/" (the same folder as AppDataManager's); "" when
// the system names none.
extern QString AppDataPath;
// Set by the main window when it closes; timers and worker threads skip their work once it is set.
extern std::atomic<bool> ProgramClosing;
// The highest frame the overlay videos are decoded at, in lines (the setting "MaxFrameFilterHeight";
// 630 until the main window loads it). Read through MaxFrameFilterHeightValue.
extern std::atomic<int32_t> MaxFrameFilterHeight;
// MaxFrameFilterHeight as the players use it: above 1080 read as 1080, below 1 as 630.
int32_t MaxFrameFilterHeightValue();
// Screen pixels per inch / 96. Qt scales for high-DPI screens itself, so this is 1.
extern float ScreenScale;
// The factor interface sizes are multiplied by; 1, like ScreenScale.
extern float InterfaceScale;
// The floating-point environment at start; Set8087CW(Saved8087CW) restores it on the calling
// thread (preview pause and resume, end of an export).
extern fenv_t Saved8087CW;
void Set8087CW(const fenv_t& ControlWord);
// HandleRoutineException always passes the exception on.
constexpr bool RaiseRoutineExceptions = true;
extern TProgramOptions ProgramOptions;
// The name of the program's work folder in the per-user data folder ("Temp" at start); set by the
// main window before any clip exists. An absolute path when the data folder holds no work folder.
extern QString TempFolderName;

// File-type tables: lower-case extensions with their leading ".".
extern const std::array<QString, 44> PictureExts;
extern const std::array<QString, 12> WizardPictureExts;  // pictures the slideshow wizard accepts
extern const std::array<QString, 46> VideoExts;
extern const std::array<QString, 17> AudioExts;

// ---- The error trail ----
// Widely used routines catch an exception, append "->" and their name to the trail and raise the
// exception again; the error report shows the trail and an export empties it first. Any thread may
// use it.

// A copy of the trail.
QString ExceptionPath();
// Appends Name, with "->" first when the trail is not empty.
void AppendExceptionPath(const QString& Name);
void ClearExceptionPath();
// The tail of a catch handler: appends RoutineName to the trail and rethrows the exception being
// handled, unchanged (throw;). Called outside a handler it raises Exception.
[[noreturn]] void HandleRoutineException(const QString& RoutineName);

// ---- Routines ----

// Fits a frame size (X = width, Y = height) for the video pipeline, keeping its proportions;
// rounding halves to even. A side of 0 or less leaves the size unchanged.
// Landscape (ByOrientation false or width > height): the height T becomes min(height, 2160) raised
// to at least B (Fit) or 720, the width T x width / height; with Fit and that width above A the
// size becomes A x (A x height / width) instead.
// Portrait: the width T becomes min(width, 3840) raised to at least A (Fit), or min(width, 2160)
// raised to at least 720; the height T x height / width, capped at 2160 lines with T then
// 2160 / height x width; with Fit and the height above B the size becomes (B x width / height) x B.
// The program passes Fit false with A = B = 0 (frames kept between 720 and 2160 lines), or Fit
// true with 3840 and 2160.
void LimitFrameSize(TPoint& Size, bool Fit, int32_t A, int32_t B, bool ByOrientation);

// Replaces each "%NAME%" by its value: APPDATA (any case) is the generic data location, TEMP and
// TMP the temporary folder, USERPROFILE the home folder (all three any case), other names come from
// the environment; names that have no value stay as written.
QString ExpandEnvironmentPath(const QString& Text);
// Sets AppPath and AppDataPath.
void InitProgramPaths();

// Text, lower-cased, equals one of Entries exactly (so entries must be lower case).
bool IsTextInArray(const QString& Text, std::span<const QString> Entries);
// The extension of FileName, upper-cased, equals an entry upper-cased.
bool FileExtInList(const QString& FileName, std::span<const QString> Entries);
bool IsPictureFile(const QString& FileName);     // by PictureExts
bool IsNonPictureFile(const QString& FileName);  // exactly not IsPictureFile
bool IsAudioFile(const QString& FileName);       // by AudioExts

// Opens (creating it when missing) the program's key of the registry object; false without an
// object or when it cannot.
bool OpenProgramRegKey(TRegistry* Registry);

// The numbers of the program version ProjectVersion: "2020" gives 8 and 60; otherwise, when the
// text holds a ".", the trimmed parts before and after the first "." (a part that is no number
// raises EConvertError); else 0 and 0.
void GetProjectVersion(int32_t& Major, int32_t& Minor);
void GetProjectVersionFrom(const QString& Version, int32_t& Major, int32_t& Minor);

// The new-features page with its query: "?utm_source=<Param1>&utm_medium=<Param2>&utm_campaign=
// vers<V>", V being the version without its dots, followed by "0" when one digit or none follows
// the first dot ("21.1" and "21.10" both give "vers2110"). "" when the page has no host.
QString GetNewFeaturesURL(const QString& Param1, const QString& Param2);
// Version without its dots, followed by "0" when one digit or none follows the first dot: "21.1"
// and "21.10" give "2110", "21.15" gives "2115".
QString VersionDigitsSuffix(const QString& Version);
QString GetNewFeaturesURLFrom(const QString& Version, const QString& PageURL, const QString& Param1,
                              const QString& Param2);

// Start and end of the module, run by InitFoundation/FinalizeFoundation: the start logs
// "vx_Consts: initialization bgn" and "... end" and sets the paths, the screen scale and
// Saved8087CW; the end releases the paths, the trail and the options.
void InitializeConsts();
void FinalizeConsts();
