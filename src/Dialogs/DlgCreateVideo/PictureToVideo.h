// TPictureToVideo: before a project with slides is rendered, every slide (its layer page drawn to a
// picture) becomes a short video of its own at the export's rate, in a Matroska file of the per-user
// temporary folder, encoded with the export's video codec. The render then reads the k-th file as
// the k-th slide's source, whose frames are final: the slide's crop, colour correction, turns,
// effects and brightness are applied here once.
//
// Slides are encoded in parts of at most five, one task at a time, each part by a fresh encoder.
// The frame reads and the preparation of each slide's still run on the encoder's worker; progress,
// the end of a task, the switch to the next part and the end are posted to the user-interface
// thread in order, where every method of the class runs. A set-up that fails and an encode that
// fails both end the same way: OnFailed, after the files made so far were removed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "platform/raster/Bitmap32.h"

class TVideoEffectsManager;

// A slide's placement and crop.
struct TPicPosInfo {
  int32_t TypeItem = 3;
  int32_t FrameIndex = 0;
  TPositionInfo PositionInfo;
  TCropInfo CropInfo;
  TPoint Size;
  TPoint OrigSize;  // the largest size a cropped picture is loaded at; 0 x 0 its own
  bool FLoad = false;
};

// What a slide's still is made of.
struct TPictureToVideoSlide {
  QString Picture;
  TPicPosInfo Pos;
  QString EffectsData;
  QString EffectsQtData;
  TUpdateVideo Update;
};

// The still of a slide at W x H (over black, the picture centred with its aspect) and, in Frame,
// the per-frame effects that stay for its frames (null when there are none). Ratio is the project's
// aspect ratio ((0, 0) none), used for crops taller than 2160 lines; FrameRate the export's rate
// text. Runs on any thread.
struct TPictureToVideoStill {
  TBitmap32 BitMap;
  TRect ImageRect;
  std::unique_ptr<TVideoEffectsManager> Frame;
  TPictureToVideoStill();
  ~TPictureToVideoStill();
};
void PreparePictureToVideoStill(const TPictureToVideoSlide& Slide, int32_t W, int32_t H, TPoint Ratio,
                                const QString& FrameRate, TPictureToVideoStill& Still);

// The codec a slide's file is encoded with: the export's, or its hardware counterpart by the
// switches (NVIDIA first, then Intel).
QString PictureToVideoCodec(const QString& VideoCodec, bool Nvidia, bool Intel);
// The free name of a slide's file in Folder (with its trailing "/"): the picture's file name +
// ".mkv", a number before ".mkv" while that name exists or Taken holds it (the files of slides being
// written, which appear only once complete), a new unique name when it is longer than 250 characters.
QString PictureToVideoFileName(const QString& Folder, const QString& Picture, const QStringList& Taken = {});

class TPictureToVideo {
public:
  TPictureToVideo();
  ~TPictureToVideo();
  TPictureToVideo(const TPictureToVideo&) = delete;
  TPictureToVideo& operator=(const TPictureToVideo&) = delete;

  // ---- Filled before Convert ----
  QString FrameRate;  // the export's rate, "." as separator
  QString FrameSize;  // the export's "WxH"
  TOldOutputOptions VideoOO;  // the export's output options
  bool GPU_Nvidia = false, GPU_Intel = false;
  QString TempFolder;  // where the files go, with a trailing "/"
  TPoint Ratio;        // the project's aspect ratio
  std::vector<TPictureToVideoSlide> Slides;
  std::vector<int64_t> Durration;     // µs, for progress
  std::vector<int64_t> PicDurration;  // µs, for the encode

  // ---- Events, on the user-interface thread ----
  std::function<void(int32_t Percent)> OnGauge;  // never lower than before
  std::function<void()> OnDone;                  // ListPicVideo holds every slide's file
  std::function<void()> OnFailed;                // Errors says why; nothing of the run is left

  // ---- Results ----
  QStringList ListPicVideo;
  QString Errors;
  int32_t W = 0, H = 0;

  // Sets up and starts the first part. A set-up that fails posts OnFailed.
  void Convert();
  // Stops the encoder (waiting); no event of this run comes after it.
  void StopAll();
  TFFEncoder* Encoder() const { return FFEncoder.get(); }
  bool Finished() const { return Finish; }
  // The input options of a part's tasks for a rate text ("25:1") at W x H.
  static QString InputOptions(const QString& RateText, int32_t W, int32_t H);
  // The output options of slide Index's task.
  TOutputOptions OutputOptions(int32_t Index, const QString& FileName) const;

private:
  struct TSlideReader;
  void StartPart();
  void ConvertNextPart();
  void ConvertEnd();
  void Fail(const QString& Text);
  void EncoderTerminate(const TTerminateInfo& Info);
  void EncoderProgress(const TProgressInfo& Info);
  void SetGauge(double Value);
  void FreeAdapters();

  // Holds the posted steps: freeing it drops any step not yet run.
  std::unique_ptr<QObject> FContext;
  std::unique_ptr<TFFEncoder> FFEncoder;
  std::vector<std::unique_ptr<TFrameInputAdapter>> FIAs;
  std::vector<std::unique_ptr<TSlideReader>> FReaders;
  int32_t FPartStartIndex = 0;
  QString FRateText;
  std::atomic<bool> Finish{false};
  bool FFailed = false;
  double TotalProgress = 0, CurrentProgress = 0;
  int32_t FGauge = 0;
};
