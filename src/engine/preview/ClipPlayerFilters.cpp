// TMyFFPlayer: the filter texts (at an open and while a file plays), the colour, deinterlacing and
// orientation switches, the playback speed with the separate sound player, the sound and subtitle
// streams of the input record, and the extraction of a subtitle stream into a temporary file that is
// then burned in, with the hook that draws a note over the pictures meanwhile.
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/export/ExportPresets.h"
#include "engine/preview/ClipPlayer.h"
#include "foundation/TempManager.h"
#include "platform/base/Conversions.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFFilterChain.h"
#include "platform/media/FFPlayer.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxUtils.h"

namespace {

// Numbers reach FFmpeg with "." whatever decimal separator the user's settings have.
QString Dotted(QString Text) { return Text.replace(QLatin1Char(','), QLatin1Char('.')); }

// ---- The parts both filter texts are made of ----

QString EqualiserPart(int32_t C) {
  return QStringLiteral("eq=") + Dotted(FloatToStr(C / 100.0 + 1)) + QStringLiteral(":0:1");
}

QString HuePart(int32_t B, int32_t S, int32_t H) {
  const auto two = [](float V) { return Dotted(FloatToStrF(double(V), ffFixed, 15, 2)); };
  return QStringLiteral("hue=b=") + two(float(B) / 10.0f) + QStringLiteral(":s=") + two(float(S) / 100.0f + 1.0f) +
         QStringLiteral(":H=") + two(float(H) / 100.0f * float(M_PI));
}

QString NeutralHuePart() { return HuePart(0, 0, 0); }

// The open-time text ends the right quarter turn with a blank; the current one does not.
QString RotationPart(int32_t Angle, bool AtOpen) {
  switch (Angle) {
    case 90: return AtOpen ? QStringLiteral("rotate=PI/2:ow=ih:oh=iw ") : QStringLiteral("rotate=PI/2:ow=ih:oh=iw");
    case 180: return QStringLiteral("rotate=PI:ow=iw:oh=ih");
    case 270:
    case -90: return QStringLiteral("rotate=-PI/2:ow=ih:oh=iw");
    default: return QStringLiteral("rotate=0:ow=iw:oh=ih");
  }
}

QString CropPart(const TCropInfo& C) { return QStringLiteral("crop=%1:%2:%3:%4").arg(C.W).arg(C.H).arg(C.X).arg(C.Y); }

bool Deinterlaces(const TMyFFPlayerFilterArgs& A) {
  return A.Deinterlaced && QLatin1Char('.') + QFileInfo(A.FileName).suffix().toUpper() != QStringLiteral(".MP3");
}

QString SubtitlesPart(const QString& File, int32_t Index) {
  return QStringLiteral(" subtitles=") + FFFilterPathArgument(File) + QStringLiteral(":si=") + QString::number(Index);
}

// A text of parts: each one after the first is preceded by ",".
class TFilterText {
public:
  explicit TFilterText(QString Start = QString()) : FText(std::move(Start)) {}
  void Add(const QString& Part) {
    if (!FText.isEmpty()) FText += QLatin1Char(',');
    FText += Part;
  }
  const QString& Text() const { return FText; }

private:
  QString FText;
};

bool IsQuarterTurn(int32_t Angle) { return Angle != 0 && Angle != 180 && Angle != -180; }

}  // namespace

// ---- The texts ----

QString MyFFPlayerOpenFilters(const TMyFFPlayerFilterArgs& A) {
  QString Colour;
  if (A.EffectsEnabled)
    Colour = A.Kind == okInfo && A.Contrast == 0
                 ? QLatin1Char(' ') + HuePart(A.Brightness, A.Saturation, A.Hue)
                 : EqualiserPart(A.Contrast) + QStringLiteral(", ") + HuePart(A.Brightness, A.Saturation, A.Hue);
  else
    Colour = A.Kind == okInfo ? NeutralHuePart() : QLatin1Char(' ') + NeutralHuePart();
  TFilterText T(Colour);
  if (A.Kind != okInfo && A.VideoSize.X > 0 && A.VideoSize.Y > 0)
    T.Add(QStringLiteral("scale=%1:%2").arg(A.VideoSize.X).arg(A.VideoSize.Y));
  if (Deinterlaces(A)) T.Add(QStringLiteral(" yadif"));
  if (A.Kind != okInfo && A.CropInfo.FApply) T.Add(CropPart(A.CropInfo));
  if (!A.NoRotateApplyFilter) T.Add(RotationPart(A.AngleRotate, true));
  return T.Text();
}

QString MyFFPlayerUpdateFilters(const TMyFFPlayerUpdateArgs& U) {
  const TMyFFPlayerFilterArgs& A = U.Base;
  TFilterText T(A.EffectsEnabled ? EqualiserPart(A.Contrast) + QStringLiteral(", ") +
                                        HuePart(A.Brightness, A.Saturation, A.Hue)
                                  : QString());
  if (U.VideoStabFilter == 1) T.Add(QStringLiteral(" deshake"));
  if (Deinterlaces(A)) T.Add(QStringLiteral(" yadif"));
  if (A.CropInfo.FApply) T.Add(CropPart(A.CropInfo));
  if (!A.NoRotateApplyFilter) T.Add(RotationPart(A.AngleRotate, false));
  if (!U.SubtitleExtFile.isEmpty())
    T.Add(SubtitlesPart(U.SubtitleExtFile, U.ExtSubtitleIndex));
  else if (U.ExtSubtitleIndex >= 0 && !U.ExtractedFile.isEmpty())
    T.Add(SubtitlesPart(U.ExtractedFile, 0));
  return T.Text();
}

QString TMyFFPlayer::OpenFiltersFor(TMyFFPlayerOpenKind Kind) const {
  TMyFFPlayerFilterArgs A;
  A.Kind = Kind;
  A.EffectsEnabled = FEffectsEnabled;
  {
    std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
    if (const TSysBCSHEffect* B = FEffectsManager->SysBCSHEffect()) {
      const TBCSHValues& V = B->Values();
      A.Brightness = V.Brightness;
      A.Contrast = V.Contrast;
      A.Saturation = V.Saturation;
      A.Hue = V.Hue;
    }
    A.AngleRotate = FEffectsManager->AngleRotate();
  }
  A.VideoSize = FVideoSize;
  A.Deinterlaced = FDeinterlaced;
  A.FileName = FFileName;
  A.CropInfo = CropInfo;
  A.NoRotateApplyFilter = NoRotateApplyFilter;
  return MyFFPlayerOpenFilters(A);
}

QString TMyFFPlayer::CurrentFilterText() const {
  TMyFFPlayerUpdateArgs U;
  U.Base.EffectsEnabled = FEffectsEnabled;
  {
    std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
    if (const TSysBCSHEffect* B = FEffectsManager->SysBCSHEffect()) {
      const TBCSHValues& V = B->Values();
      U.Base.Brightness = V.Brightness;
      U.Base.Contrast = V.Contrast;
      U.Base.Saturation = V.Saturation;
      U.Base.Hue = V.Hue;
    }
    U.Base.AngleRotate = FEffectsManager->AngleRotate();
    U.VideoStabFilter = FEffectsManager->VideoStabFilter();
  }
  U.Base.Deinterlaced = FDeinterlaced;
  U.Base.FileName = FFileName;
  U.Base.CropInfo = CropInfo;
  U.Base.NoRotateApplyFilter = NoRotateApplyFilter;
  U.SubtitleExtFile = FSubtitleExtFile;
  U.ExtSubtitleIndex = FExtSubtitleIndex;
  // The extracted stream once its extraction has ended well: a file still being written, or one a
  // failed extraction left out, would make the whole text fail.
  if (!FDelFiles.isEmpty() && !FPreparingSubtitle && QFileInfo(FDelFiles.last()).size() > 0)
    U.ExtractedFile = FDelFiles.last();
  return MyFFPlayerUpdateFilters(U);
}

void TMyFFPlayer::UpdateVideoFilters() {
  if (FDVDRip) return;
  FFPlayer->SetVideoFilters(CurrentFilterText());
  RestartAtPosition();
}

void TMyFFPlayer::RestartAtPosition() {
  if (FDVDRip || FOpening || FFPlayer->FileName().isEmpty() || FFPlayer->PlayState() == psStop) return;
  const int64_t PTS = FFPlayer->CurrentPTS();
  FFPlayer->Seek(PTS == INT64_MIN ? 0 : std::max<int64_t>(PTS, 0), TSeekFlags{}, FFPlayer->Paused());
}

// ---- Switches ----

void TMyFFPlayer::SetEffectsEnabled(bool Value) {
  if (Value == FEffectsEnabled) return;
  FEffectsEnabled = Value;
  FFPlayer->SetVideoHook(Value);
}

void TMyFFPlayer::SetDeinterlaced(bool Value) {
  if (Value == FDeinterlaced) return;
  FDeinterlaced = Value;
  RestoreVideo();
}

int32_t TMyFFPlayer::AngleRotate() const {
  std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
  return FEffectsManager->AngleRotate();
}

bool TMyFFPlayer::HFlip() const {
  std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
  return FEffectsManager->FlipHEffect() && FEffectsManager->FlipHEffect()->Enabled;
}

bool TMyFFPlayer::VFlip() const {
  std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
  return FEffectsManager->FlipVEffect() && FEffectsManager->FlipVEffect()->Enabled;
}

// The owner's turn and flips go into the chain, which turns the pictures of the image preview path
// as the render turns them; the filter text is not rebuilt and the file not reopened.
void TMyFFPlayer::SetAngleRotate(int32_t Value) {
  if (Value == AngleRotate()) return;
  FPreviewTimerTag = 0;
  PreviewTimer->stop();
  {
    std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
    FEffectsManager->SetAngleRotate(Value);
  }
  OrientationChanged();
}

void TMyFFPlayer::SetHFlip(bool Value) { SetFlip(true, Value); }

void TMyFFPlayer::SetVFlip(bool Value) { SetFlip(false, Value); }

void TMyFFPlayer::SetFlip(bool Horizontal, bool Value) {
  if (Value == (Horizontal ? HFlip() : VFlip())) return;
  FPreviewTimerTag = 0;
  PreviewTimer->stop();
  {
    std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
    // The flip steps are made with the turn steps, on first use.
    if (!FEffectsManager->FlipHEffect()) FEffectsManager->SetAngleRotate(FEffectsManager->AngleRotate());
    if (TImageEffect* Flip = Horizontal ? FEffectsManager->FlipHEffect() : FEffectsManager->FlipVEffect())
      Flip->Enabled = Value;
  }
  OrientationChanged();
}

void TMyFFPlayer::OrientationChanged() {
  if (FImagePreview) FImagePreview->Bitmap().SetSize(0, 0);
  ComputeSubtitleGeometryFromFrame();
}

// ---- The note drawn while a subtitle stream is extracted ----

namespace {

TFont SubtitleNoteFont(int32_t Size) {
  TFont F;
  F.setFamily(QStringLiteral("Tahoma"));
  F.setPointSize(std::max(1, Size));
  F.SetColor(0xFFFFFF);
  return F;
}

// FontSizeMsg, WSubMsg and HSubMsg for Msg over a picture W pixels wide: the size that makes the
// text two thirds of W, lowered while it is wider and above 6.
void NoteGeometry(const QString& Msg, int32_t W, int32_t& Size, int32_t& TextW, int32_t& TextH) {
  TBitmap32 Canvas;
  Canvas.SetFont(SubtitleNoteFont(16));
  const int32_t t16 = Canvas.TextWidth(Msg);
  const double Wanted = W * 2.0 / 3.0;
  Size = t16 > 0 ? int32_t(std::nearbyint(Wanted / t16 * 16)) : 16;
  Size = std::clamp(Size, 1, 1000);
  Canvas.SetFont(SubtitleNoteFont(Size));
  while (Canvas.TextWidth(Msg) > Wanted && Size > 6) Canvas.SetFont(SubtitleNoteFont(--Size));
  TextW = Canvas.TextWidth(Msg);
  TextH = Canvas.TextHeight(Msg);
}

}  // namespace

void TMyFFPlayer::ComputeSubtitleGeometry(int32_t W) {
  std::lock_guard<std::mutex> L(FSubLock);
  if (W <= 0) {
    FSub.WSubMsg = FSub.HSubMsg = 0;
    FSub.FontSizeMsg = 16;
    return;
  }
  if (MSG_Prepare_Subtitle.isEmpty()) return;
  NoteGeometry(MSG_Prepare_Subtitle, W, FSub.FontSizeMsg, FSub.WSubMsg, FSub.HSubMsg);
}

void TMyFFPlayer::ComputeSubtitleGeometryFromFrame() {
  const QImage Frame = CurrentFrame();
  if (Frame.isNull()) return;
  ComputeSubtitleGeometry(IsQuarterTurn(AngleRotate()) ? Frame.height() : Frame.width());
}

bool TMyFFPlayer::PrepPause() const {
  std::lock_guard<std::mutex> L(FSubLock);
  return FSub.PrepPause;
}

int32_t TMyFFPlayer::Tag() const {
  std::lock_guard<std::mutex> L(FSubLock);
  return FSub.Tag;
}

int32_t TMyFFPlayer::WSubMsg() const {
  std::lock_guard<std::mutex> L(FSubLock);
  return FSub.WSubMsg;
}

int32_t TMyFFPlayer::HSubMsg() const {
  std::lock_guard<std::mutex> L(FSubLock);
  return FSub.HSubMsg;
}

int32_t TMyFFPlayer::FontSizeMsg() const {
  std::lock_guard<std::mutex> L(FSubLock);
  return FSub.FontSizeMsg;
}

// On the inner player's thread. A pause asked for while extracting happens at the third frame after
// it; the note is drawn centred near the bottom of every frame.
void TMyFFPlayer::SubtitleMessageVideoHook(TObject*, QImage& ABitmap, int64_t, bool&) {
  QString Msg;
  int32_t Size = 16, TextW = 0, TextH = 0;
  {
    std::lock_guard<std::mutex> L(FSubLock);
    if (FSub.PrepPause) {
      if (FSub.Tag > 1) {
        FSub.PrepPause = false;
        FSub.Tag = 0;
        PostToMainThread(FContext.get(), [this] {
          // The pause the user asked for (the player was playing then).
          FFPlayer->SetVideoHook(ItemPanZoom());
          FFPlayer->Pause();
        });
        return;
      }
      ++FSub.Tag;
    }
    if (FSub.Msg.isEmpty() || FSub.PrepPause) return;
    if (FSub.WSubMsg == 0 && FSub.HSubMsg == 0)
      NoteGeometry(FSub.Msg, ABitmap.width(), FSub.FontSizeMsg, FSub.WSubMsg, FSub.HSubMsg);
    Msg = FSub.Msg;
    Size = FSub.FontSizeMsg;
    TextW = FSub.WSubMsg;
    TextH = FSub.HSubMsg;
  }
  if (ABitmap.format() != QImage::Format_RGB32 && ABitmap.format() != QImage::Format_ARGB32)
    ABitmap = ABitmap.convertToFormat(QImage::Format_RGB32);
  // The strip under the text, drawn on apart and put back.
  const QRect Strip = QRect((ABitmap.width() - TextW) / 2, ABitmap.height() - 2 * TextH, TextW, TextH)
                          .intersected(ABitmap.rect());
  if (Strip.isEmpty()) return;
  TBitmap32 B(Strip.width(), Strip.height());
  for (int32_t y = 0; y < Strip.height(); ++y)
    std::memcpy(B.ScanLine(y), ABitmap.constScanLine(Strip.top() + y) + size_t(Strip.left()) * 4,
                size_t(Strip.width()) * 4);
  B.SetFont(SubtitleNoteFont(Size));
  B.RenderText(Strip.left() - (ABitmap.width() - TextW) / 2, Strip.top() - (ABitmap.height() - 2 * TextH), Msg, 1,
               0xFFFFFFFFu);
  for (int32_t y = 0; y < Strip.height(); ++y)
    std::memcpy(ABitmap.scanLine(Strip.top() + y) + size_t(Strip.left()) * 4, B.ScanLine(y), size_t(Strip.width()) * 4);
}

// ---- Subtitles ----

void TMyFFPlayer::SetSubtitleExtFile(const QString& Value) {
  if (Value == FSubtitleExtFile) return;
  FSubtitleExtFile = Value;
  UpdateVideoFilters();
}

void TMyFFPlayer::SetExtSubtitleIndex(int32_t Value) {
  FFPlayer->SetVideoHook(ItemPanZoom());
  if (FSubtitleExtFile.isEmpty() && Value >= 0) {
    // Whatever stream is burned in goes first.
    FExtSubtitleIndex = -1;
    UpdateVideoFilters();
  }
  FExtSubtitleIndex = Value == -1 ? 0 : Value;
  if (!FSubtitleExtFile.isEmpty() && Value >= 0) {
    UpdateVideoFilters();
    return;
  }
  if (!FSubtitleExtFile.isEmpty() || Value < 0) return;

  // The stream Value of the open file is written into a temporary ".ass" file.
  FPreparingSubtitle = true;
  FFEncoder->OnTerminate = nullptr;
  if (FFEncoder->Working()) FFEncoder->Stop(true);
  FFEncoder->ClearTasks();
  QStringList Kept;
  for (const QString& F : FDelFiles) {
    if (QFileInfo::exists(F)) QFile::remove(F);
    if (QFileInfo::exists(F)) Kept << F;
  }
  FDelFiles = Kept;
  FFEncoder->OnTerminate = [this](TObject*, const TTerminateInfo& Info) { FFEncoderTerminate(Info); };
  {
    std::lock_guard<std::mutex> L(FSubLock);
    FSub.Msg = MSG_Prepare_Subtitle;
  }
  FSubtitleHookOn = true;
  FFPlayer->SetVideoHook(Playing() || ItemPanZoom());
  const int32_t Task = FFEncoder->AddTask(FFileName, TInputOptions{});
  const QString Folder = TempManager ? TempManager->TempPath() : QString();
  bool Started = false;
  if (Task >= 0 && !Folder.isEmpty()) {
    const QString Output = PlxMakeUniqueFileName(Folder, QStringLiteral("Subtitle"), QStringLiteral(".ass"));
    FDelFiles << Output;
    TOutputOptions Options;
    Options.Options = QStringLiteral("-an -vn -scodec ssa -map 0:s:") + QString::number(Value);
    if (FFEncoder->SetOutput(Task, Output, Options) >= 0) {
      FFPlayer->SetVideoHook(Playing() || ItemPanZoom());
      FFEncoder->Start(1);
      Started = true;
    }
  }
  if (!Started) {
    if (Task >= 0) FFEncoder->RemoveTask(Task);
    FFPlayer->SetVideoHook(ItemPanZoom());
    FPreparingSubtitle = false;
  }
}

void TMyFFPlayer::FFEncoderTerminate(const TTerminateInfo& Info) {
  if (Info.Exception || Info.TaskIndex < 0) {
    FFPlayer->SetVideoHook(ItemPanZoom());
    FPreparingSubtitle = false;
    // A pause the hook had not carried out yet (it sees no more frames now) happens here.
    bool Pending = false;
    {
      std::lock_guard<std::mutex> L(FSubLock);
      Pending = FSub.PrepPause;
      FSub.PrepPause = false;
      FSub.Tag = 0;
    }
    if (Pending) FFPlayer->Pause();
  }
  // Only an extraction that ended well is burned in.
  if (Info.TaskIndex < 0 && Info.Finished) UpdateVideoFilters();
}

// ---- Streams of the input record ----

void TMyFFPlayer::UpdateActiveStreams() {
  if (!FInputInfo || FDVDRip) return;
  try {
    const bool WasPaused = FFPlayer->Paused();
    FFPlayer->Pause();
    const int64_t t = Time();
    FFPlayer->SetAudioStreamIndex(FInputInfo->AudioParams.ActiveAudioStream);
    FFPlayer->Seek(t, TSeekFlags{}, false);
    if (!WasPaused) FFPlayer->Resume();
  } catch (...) {
  }
}

void TMyFFPlayer::UpdateActiveSubtitleStream() {
  if (!FInputInfo || FDVDRip) return;
  try {
    const bool WasPaused = FFPlayer->Paused();
    FFPlayer->Pause();
    const int64_t t = Time();
    FFPlayer->SetSubtitleStreamIndex(MyPlayerRecordSubtitle(*FInputInfo));
    FFPlayer->Seek(t, TSeekFlags{}, false);
    if (!WasPaused) FFPlayer->Resume();
  } catch (...) {
  }
}

// ---- Speed ----

bool TMyFFPlayer::AudioPlayerCarries() const {
  return FCountChannels > 2 && !FDVDRip && FPlaybackSpeed >= 0.5 && FPlaybackSpeed <= 2 && FPlaybackSpeed != 1.0;
}

void TMyFFPlayer::SetPlaybackSpeed(double Value) {
  const double Old = FPlaybackSpeed;
  FPlaybackSpeed = std::isfinite(Value) && Value > 0 ? Value : 1.0;
  const double v = FPlaybackSpeed;
  FFPlayer->SetPlaybackSpeed(v);
  TFFPlayer* A = FFAudioPlayer.get();
  const bool Multi = FCountChannels > 2 && !FDVDRip;
  const bool InRange = v >= 0.5 && v <= 2;
  if (Multi && InRange) {
    if (v != Old) {
      if (A->Tag() != 0) {
        // A reopen runs (this call came from inside it): it goes round once more with this speed.
        A->SetTag(2);
      } else {
        do {
          A->SetTag(1);
          A->SetAudioFilters(QStringLiteral("atempo = ") + Dotted(FloatToStr(FPlaybackSpeed)));
          A->SetMute(true);
          A->Pause();
          A->Open(FFileName, nullptr, FFPlayer->Paused());
          A->Seek(Time(), TSeekFlags{}, false);
          if (FFPlayer->Paused()) A->Pause();
          if (A->Tag() != 2) A->SetTag(0);
        } while (A->Tag() == 2);
        A->SetMute(Mute());
      }
    }
  } else {
    A->SetAudioFilters(QString());
    A->Pause();
    A->SetMute(false);
  }
  if (Multi && FPlaybackSpeed == 1.0) A->Pause();
  if (Multi && (FPlaybackSpeed < 0.5 || FPlaybackSpeed > 2)) {
    A->Pause();
    A->SetMute(false);
  }
  // The sound player plays only while it carries the sound, with the user's mute.
  if (AudioPlayerCarries() && !FFPlayer->Paused()) {
    A->Resume();
    A->SetMute(FMute);
  }
  ApplyInnerMute();
}
