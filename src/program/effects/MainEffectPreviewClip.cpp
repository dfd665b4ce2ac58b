// The effects page's preview clip: the first 15 seconds of the selected clip's source (a photo: 15
// seconds of its still picture at 30 frames a second) with the page's chain and the clip's
// placement, encoded into a file of the program's temporary folder and played in the player window;
// the file goes on every path.
#include "MainEffectPreviewClip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgProgress/DlgProgress.h"
#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/preview/PlayerFrm.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/MessageDialog.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/media/FFInputAdapters.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"

namespace {

// Encodes a short clip of the selected timeline item with the page's effects and plays it.
// CreatePreviewVideo copies the item's settings and the chain into a TEffectPreviewClipRun, gives
// the encoder one task and waits in the progress window's modal loop. A photo is painted once and
// then supplied frame by frame by ReadFrame, while another source is decoded by the encoder and
// passes through VideoHook. Encoder reports arrive on the main thread and close the window;
// Cancelled and Failed then decide whether a name is returned. SpeedButtonEffectPreviewClick plays
// the named file and removes it.
constexpr int64_t PreviewLengthUs = 15000000;

// Shown when a failed run brought no message of its own.
const QString TxtPreviewFailed = QStringLiteral("В процессе обработки файла произошла ошибка.\r\nПредпросмотр невозможен.");

// The chain's lasting part painted once on a photo: time-dependent effects, noise and jitter off,
// the clip's colour settings on.
struct TStaticPaint {
  // Both pointers are borrowed from CreatePreviewVideo and are used during its
  // PreviewClipPhotoStill call.
  const TVideoEffectsManager* Chain;
  const TUpdateVideo* Colour;
};

// Splits the image effects in two: PaintStaticPart switches off those that match, the photo branch
// of CreatePreviewVideo those that do not. An effect moved across this line must change sides in
// both places, or it is painted twice or not at all, so both call this test.
bool PerFrameEffect(const TImageEffect* E) {
  return E && (E->isDinamic() || dynamic_cast<const TAdditiveNoiseEffect*>(E) || dynamic_cast<const TJitterEffect*>(E));
}

// Passed to PreviewClipPhotoStill as a callback, with Data pointing to a TStaticPaint. It works on
// a copy of the chain, because switching effects off in the original would change the page's own
// settings.
void PaintStaticPart(TBitmap32& Bitmap, void* Data) {
  const auto& S = *static_cast<const TStaticPaint*>(Data);
  if (S.Chain->IsActive().Empty()) return;
  TVideoEffectsManager Copy;
  Copy.VideoOverlayEffectPlayerFlag = false;
  Copy.CopyFrom(S.Chain);
  for (int32_t i = 0; i < Copy.ImageEffectsCount(); ++i)
    if (TImageEffect* E = Copy.GetImageEffect(i); PerFrameEffect(E)) E->Enabled = false;
  Copy.Prepare(TPoint(Bitmap.Width(), Bitmap.Height()));
  Copy.SetEffectRect(Bitmap.BoundsRect());
  if (TSysBCSHEffect* B = Copy.SysBCSHEffect()) {
    // The colour values go into the still here, which is why the per-frame chain has this effect
    // switched off.
    B->Enabled = true;
    B->SetValues({S.Colour->Brightness, S.Colour->Contrast, S.Colour->Saturation, S.Colour->Hue});
  }
  Copy.OnOutputPaint(Bitmap, true);
}

// The visible layers of the window's layer view (a text layer only with a text).
int32_t VisibleLayersCount(TPlxView* View) {
  if (!View || !View->Pages()) return 0;
  int32_t N = 0;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page || !Page->Layers()) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      if (!L || !L->Visible()) continue;
      if (auto* T = dynamic_cast<TPlxLayerText*>(L); T && (!T->Text() || T->Text()->Text().isEmpty())) continue;
      ++N;
    }
  }
  return N;
}

// The chain's video-overlay effect told the size it draws at and the preview's length.
void SizeOverlayEffect(TVideoEffectsManager& Chain, TPoint Size, bool Photo) {
  auto* O = dynamic_cast<TVideoOverlayEffect*>(Chain.VideoOverlayEffect());
  if (!O || !O->Enabled) return;
  O->FrameSize = Size;
  // The request is read back on the next line: when the effect does take the decoder, no time
  // length is set.
  O->SetUseDecoder(true);
  if (O->UseDecoder()) return;
  // A photo needs a longer length only above speed 1, a video at any speed other than 1. Speed 2
  // gives 30000000 + 1000000 = 31000000 for both; speed 0.5 gives 8500000 for a video and the
  // plain 15000000 for a photo.
  const bool Faster = Photo ? O->Speed() > 1 : O->Speed() != 1;
  O->SetTimeLength(Faster ? int64_t(std::llround(O->Speed() * PreviewLengthUs)) + 1000000 : PreviewLengthUs);
}

}  // namespace

TEffectPreviewClipRun::TEffectPreviewClipRun() = default;

TEffectPreviewClipRun::~TEffectPreviewClipRun() {
  // The workers end before the chain, the adapter and the pictures they use go.
  if (Encoder) Encoder->Stop(true);
  // The encoder goes before the adapter, since its task reads frames through it.
  Encoder.reset();
  Adapter.reset();
}

void TEffectPreviewClipRun::CloseProgress() {
  // Ends the exec loop in CreatePreviewVideo; once the window is no longer visible, further calls
  // do nothing.
  if (Progress && Progress->isVisible()) Progress->done(0);
}

void TEffectPreviewClipRun::EncoderProgress(const TProgressInfo& Info) {
  // The maximum keeps the value from going back when a report carries an earlier time.
  EncodedUs = std::max<int64_t>(EncodedUs, Info.CurrentDuration);
  if (Progress && !Cancelled)
    Progress->ProgressBar->setValue(PreviewClipProgress(Info.CurrentDuration, Info.TotalDuration, !Photo && In.VideoFile, DurationMs));
}

void TEffectPreviewClipRun::EncoderTerminate(const TTerminateInfo& Info) {
  // An error counts whatever its order against the final report; a cancel already ended the run.
  if (Info.Exception && !Cancelled) {
    Failed = true;
    // An empty message leaves Error as it was, and CreatePreviewVideo falls back to the general
    // text.
    if (!Info.ExceptionMsg.isEmpty()) Error = Info.ExceptionMsg;
    CloseProgress();
  }
  // A report with another TaskIndex closes the window only through the error branch above.
  if (Info.TaskIndex == -1 && Info.Finished) {
    if (Progress) Progress->CancelBtn->setEnabled(false);
    CloseProgress();
  } else if (Info.TaskIndex == -1) {
    CloseProgress();
  }
}

void TEffectPreviewClipRun::Cancel() {
  // A failure that came first keeps its message. Since EncoderTerminate likewise ignores errors
  // after a cancel, Failed and Cancelled are not both set.
  if (Failed) return;
  // Set before the encoder is told to stop, so an error reported because of the stop is not taken
  // for a failure.
  Cancelled = true;
  if (Encoder) Encoder->Stop(false);
  CloseProgress();
}

void TEffectPreviewClipRun::VideoHook(THookInfo& Info) {
  if (!Info.Bitmap || Info.Bitmap->Empty()) return;
  try {
    // Composing from a copy leaves the decoded bitmap untouched until the result is complete.
    FWork.Assign(*Info.Bitmap);
    if (Chain) {
      Chain->SetCurrentPTS(Info.PTS);
      // In microseconds, one frame at the 30 frames a second set for the chain and the output.
      Chain->SetFrameDuration(33333);
    }
    PreviewClipComposeFrame(FWork, In, G, Chain.get(), Layers.Empty() ? nullptr : &Layers, FFrame);
    // A result of another size is dropped and the decoded frame is kept.
    if (FFrame.Width() != Info.Bitmap->Width() || FFrame.Height() != Info.Bitmap->Height()) return;
    FFrame.SetDrawMode(dmOpaque);
    Info.Bitmap->Draw(0, 0, FFrame);
    // Set last, so an early return or an exception does not mark the frame as changed.
    Info.Update = true;
  } catch (...) {
    // The frame goes on as decoded.
  }
}

int32_t TEffectPreviewClipRun::ReadFrame(TBitmap32& Canvas, TInputFrameInfo& Info) {
  // This ends the photo's clip, whose options carry no length: at 30 frames a second, frame 449
  // (about 14966667) is still delivered and frame 450 (15000000) is the end.
  if (Info.TimeStamp >= PreviewLengthUs) return FFReadEnd;
  try {
    // Each frame starts from the unchanged Still; painting on Still itself would pile the effects
    // up from frame to frame.
    FWork.Assign(Still);
    if (Chain) {
      Chain->SetCurrentPTS(Info.TimeStamp);
      Chain->SetFrameDuration(33333);
      Chain->OnOutputPaint(FWork, false);
    }
    FWork.SetDrawMode(dmOpaque);
    // Opaque black shows wherever the picture does not cover the canvas.
    Canvas.Clear(0xFF000000);
    Canvas.Draw(0, 0, FWork);
    EncodedUs = std::max<int64_t>(EncodedUs, Info.TimeStamp);
    return 0;
  } catch (...) {
    // An exception here ends the input, so the clip becomes shorter and the run is not marked as
    // failed by this method.
    return FFReadEnd;
  }
}

void TMainForm::SpeedButtonEffectPreviewClick() {
  QString Name;
  try {
    Name = CreatePreviewVideo();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("SpeedButtonEffectPreviewClick: ") + QString::fromUtf8(E.what()));
  }
  // The name is empty after a cancel, a failure or an unsuitable selection, and then no player
  // opens.
  if (Name.isEmpty() || !QFileInfo::exists(Name)) return;
  // The file goes however the player ends.
  struct TRemove {
    QString Name;
    ~TRemove() { QFile::remove(Name); }
  } remove{Name};
  try {
    auto Player = std::make_unique<TPlayerFrm>(this);
    Player->BitBtnAddPrj->hide();
    Player->Open->hide();
    const int32_t Width = Player->sPanel3->width();
    // Centres the two remaining buttons as a pair with a gap of 3. With a panel of 300 and buttons
    // of 80, Refresh goes to (300 - 80 - 80 - 3) / 2 = 68 and CloseBtn to 151.
    Player->Refresh->move((Width - Player->Refresh->width() - Player->CloseBtn->width() - 3) / 2, Player->Refresh->y());
    Player->CloseBtn->move(Player->Refresh->x() + Player->Refresh->width() + 3, Player->CloseBtn->y());
    Player->NameFile = Name;
    Player->Host = this;
    Player->setWindowTitle(QStringLiteral("Предпросмотр эффектов"));
    // A borrowed pointer for the time of the modal loop; the unique_ptr stays the owner.
    FEffectPreviewPlayer = Player.get();
    Player->exec();
    FEffectPreviewPlayer = nullptr;
  } catch (const std::exception& E) {
    FEffectPreviewPlayer = nullptr;
    if (AppLog) AppLog->LogE(QStringLiteral("SpeedButtonEffectPreviewClick: ") + QString::fromUtf8(E.what()));
  }
}

// Returns the name of a finished file, which the caller must delete, or an empty string when there
// is nothing to play.
QString TMainForm::CreatePreviewVideo() {
  FConvPreviewVideoException = false;
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !ManagerEffects) return QString();
  const int32_t Index = TL->FrameIndex();
  if (Index < 0 || Index >= Editor->Count()) return QString();
  TVideoItem* C = Editor->List[size_t(Index)].get();
  if (!C) return QString();
  const auto* File = dynamic_cast<const TVideoItemFile*>(C);
  // A DVD title gives no preview.
  if (File && File->isDVD) return QString();
  const QString Source = C->MediaFile();
  if (Source.isEmpty() || !QFileInfo(Source).isFile()) return QString();

  // Owns everything the workers touch. Each early return below destroys it, and its destructor
  // stops the encoder first.
  auto Run = std::make_unique<TEffectPreviewClipRun>();
  TEffectPreviewClipRun& R = *Run;
  R.Photo = C->TypeItem == tiPhoto;
  R.DurationMs = C->Duration;
  R.In.VideoFile = C->TypeItem == tiVideo;
  R.In.VideoSize = TPoint(int32_t(std::lround(C->VideoSize.X)), int32_t(std::lround(C->VideoSize.Y)));
  R.In.OrigSize = C->OrigSize;
  if (File) {
    R.In.OrigDARInfo = File->OrigDARInfo;
    R.In.DARInfo = File->DARInfo;
  }
  R.In.Crop = C->CropInfo;
  R.In.Tp = C->PositionInfo.Tp;
  R.In.X = int32_t(std::lround(C->PositionInfo.X));
  R.In.Y = int32_t(std::lround(C->PositionInfo.Y));
  R.In.Width = int32_t(std::lround(C->PositionInfo.Width));
  R.In.Height = int32_t(std::lround(C->PositionInfo.Height));
  R.In.Ratio = Editor->Ratio();
  R.In.Angle = ManagerEffects->AngleRotate();
  // Flips and angle are read from the page's chain, because the video branch switches them off in
  // the run's copy and hands them to the filter option.
  const bool HFlip = ManagerEffects->FlipHEffect() && ManagerEffects->FlipHEffect()->Enabled;
  const bool VFlip = ManagerEffects->FlipVEffect() && ManagerEffects->FlipVEffect()->Enabled;
  R.Chain = std::make_unique<TVideoEffectsManager>();
  R.Chain->VideoOverlayEffectPlayerFlag = false;
  R.Chain->CopyFrom(ManagerEffects.get());
  const int32_t LayersCount = VisibleLayersCount(PlxProjectView ? PlxProjectView->View() : nullptr);
  // Without visible layers the picture stays empty, and VideoHook then passes null in its place.
  if (LayersCount > 0) {
    R.Layers.SetResampler(TResampler(TResamplerClass::TDraftResampler));
    GetPLXImage(&R.Layers);
    R.Layers.SetDrawMode(dmBlend);
  }
  // The folder part of the program's temporary folder text.
  const QString Folder = ProgramTemp.isEmpty()                ? QDir::tempPath() + QLatin1Char('/')
                         : ProgramTemp.endsWith(QLatin1Char('/')) ? ProgramTemp
                                                                  : QFileInfo(ProgramTemp).path() + QLatin1Char('/');
  // Folder ends with a slash in all three cases: "/tmp/app/" is taken as it is, "/tmp/app/x" gives
  // "/tmp/app/", and an empty ProgramTemp gives the system's temporary folder.
  R.OutputName = PreviewClipFileName(Folder);

  R.Encoder = std::make_unique<TFFEncoder>();
  // Reports come to this thread in order; the hook and the reader stay on the worker.
  R.Encoder->TriggerEventInMainThread = true;
  // The callbacks keep this raw pointer, so the run must outlive its encoder.
  TEffectPreviewClipRun* Self = &R;
  R.Encoder->OnProgress = [Self](TObject*, TProgressInfo* Info) {
    if (Info) Self->EncoderProgress(*Info);
  };
  R.Encoder->OnTerminate = [Self](TObject*, const TTerminateInfo& Info) { Self->EncoderTerminate(Info); };
  TOutputOptions Out;
  Out.FileName = R.OutputName;
  Out.VideoHookBitsPixel = 32;
  int32_t Task = -1;
  if (R.Photo) {
    TBitmap32 T;
    T.SetResampler(TResampler(TResamplerClass::TDraftResampler));
    const bool Crop = C->CropInfo.FApply;
    QString Failure = Crop ? LoadPictureToBitmap32(&T, Source, 3840, 2160) : LoadPictureToBitmap32(&T, Source, 0, 0);
    if (Failure.isEmpty() && !Crop && !T.Empty()) {
      TPreviewClipInput Cap;
      // The recorded original size is preferred; if either side is not positive, the loaded
      // picture's size is used.
      Cap.VideoSize = C->OrigSize.X > 0 && C->OrigSize.Y > 0 ? C->OrigSize : TPoint(T.Width(), T.Height());
      const TPoint F = PreviewClipGeometry(Cap).Frame;
      if (F.X > 0 && F.Y > 0) ResizeBitmap32(&T, F.X, F.Y, true);
    }
    if (!Failure.isEmpty() || T.Empty()) return QString();
    // Uses the page's chain, not R.Chain, whose static effects are switched off just below.
    TStaticPaint Static{ManagerEffects.get(), &C->UpdateVideo};
    const TPreviewPhotoStill S = PreviewClipPhotoStill(T, R.In, TPoint(VideoWidth(), VideoHeigth()),
                                                       C->UseBackgroundColor(), Color32(C->BackgroundColor()),
                                                       &PaintStaticPart, &Static, R.Still);
    if (R.Still.Empty()) return QString();
    // Per frame only the time-dependent effects, noise and jitter run.
    TVideoEffectsManager& M = *R.Chain;
    M.Prepare(S.Size);
    M.SetEffectRect(S.EffectRect);
    // Already painted into Still; left on, the colour change would be applied again on every
    // frame.
    if (TSysBCSHEffect* B = M.SysBCSHEffect()) B->Enabled = false;
    for (int32_t i = 0; i < M.ImageEffectsCount(); ++i)
      if (TImageEffect* E = M.GetImageEffect(i); E && !PerFrameEffect(E)) E->Enabled = false;
    for (int32_t i = 0; i < M.SysEffectsCount(); ++i)
      if (TImageEffect* E = M.GetSysEffect(i)) E->Enabled = false;
    SizeOverlayEffect(M, TPoint(S.EffectRect.Width(), S.EffectRect.Height()), true);
    M.SetFPS(30);
    R.Adapter = std::make_unique<TFrameInputAdapter>();
    R.Adapter->TriggerEventInMainThread = false;
    R.Adapter->OnReadFrameCanvas = [Self](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) {
      return Self->ReadFrame(Canvas, Info);
    };
    // The adapter's Id serves as the input name. The declared size must equal Still's, since
    // ReadFrame draws at 0, 0 without scaling: a still of 1280 by 720 gives "-s 1280x720".
    Task = R.Encoder->AddTask(QString::number(R.Adapter->Id()),
                              QStringLiteral("-f frameinput -input_type canvas -pix_fmt bgr24 -r 30 -s %1x%2")
                                  .arg(R.Still.Width())
                                  .arg(R.Still.Height()));
    Out.Options = QStringLiteral(" -c:v mpeg4 -q:v 7 -r 30");
  } else {
    // Rotation and flips are done by the output filter here; left on in the chain, they would be
    // applied twice.
    R.Chain->DisableRotate();
    if (TImageEffect* E = R.Chain->FlipHEffect()) E->Enabled = false;
    if (TImageEffect* E = R.Chain->FlipVEffect()) E->Enabled = false;
    // Must be known before the overlay, the chain, the filter and the layer picture are sized, and
    // before VideoHook composes with it.
    R.G = PreviewClipGeometry(R.In);
    if (R.G.Frame.X <= 0 || R.G.Frame.Y <= 0) return QString();
    SizeOverlayEffect(*R.Chain, R.G.Overlay, false);
    R.Chain->Prepare(R.G.Frame);
    Task = R.Encoder->AddTask(Source, QString());
    R.Encoder->OnVideoOutputHook = [Self](TObject*, THookInfo* Info) {
      if (Info) Self->VideoHook(*Info);
    };
    // The length is cut by the -t option here, where the photo branch relies on its reader.
    Out.Options = QStringLiteral(" -c:v mpeg4 -q:v 7 -r 30") + QStringLiteral(" -c:a libmp3lame -b:a 256k -ar 44100") +
                  QStringLiteral("  -t 00:00:15.000 ") +
                  PreviewClipFilterOption(C->CropInfo, HFlip, VFlip, R.In.Angle, R.G.Frame);
    Out.VideoOutputHook = true;
    // Brings the layer picture to the frame's size before the worker starts using it.
    if (!R.Layers.Empty()) ResizeBitmap32(&R.Layers, R.G.Frame.X, R.G.Frame.Y, true);
    R.Chain->SetFPS(30);
  }
  if (Task < 0) {
    if (AppLog) AppLog->LogE(QStringLiteral("CreatePreviewVideo: ") + R.Encoder->LastErrMsg());
    return QString();
  }
  if (R.Encoder->SetOutput(Task, R.OutputName, Out) < 0) {
    if (AppLog) AppLog->LogE(QStringLiteral("CreatePreviewVideo: ") + R.Encoder->LastErrMsg());
    R.Encoder->RemoveTask(Task);
    QFile::remove(R.OutputName);
    return QString();
  }

  auto Progress = std::make_unique<TProgressForm>(nullptr);
  // The unique_ptr owns the window; if Qt also deleted it on close, it would be freed twice.
  Progress->setAttribute(Qt::WA_DeleteOnClose, false);
  Progress->SetSettingsDlg(this, true);
  Progress->ProgressBar->setMaximum(100);
  Progress->ProgressBar->setValue(0);
  Progress->setWindowTitle(QStringLiteral("Идет обработка.."));
  const QRect O = frameGeometry();
  Progress->move(O.center() - QPoint(Progress->width() / 2, Progress->height() / 2));
  QObject::connect(Progress->CancelBtn, &QPushButton::clicked, Progress.get(), [Self] { Self->Cancel(); });
  {
    R.Progress = Progress.get();
    FEffectPreviewRun = &R;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor, the run's pointer and the window go on every way out of the wait.
    struct TRestore {
      TMainForm* F;
      TEffectPreviewClipRun& R;
      ~TRestore() {
        // Cleared before the wait, so a report delivered from here on finds no window to update.
        R.Progress = nullptr;
        R.Encoder->Stop(true);
        QGuiApplication::restoreOverrideCursor();
        F->FEffectPreviewRun = nullptr;
      }
    } restore{this, R};
    // Started once restore exists, so an exception from here on still stops the encoder and
    // restores the cursor.
    R.Encoder->Start(1);
    // The reports are posted: the first of them runs once the window's loop turns.
    Progress->exec();
    // A close of the window (its button still enabled) asked to stop.
    if (Progress->Stop && !R.Failed) R.Cancelled = true;
  }
  Progress.reset();
  // The block above has already stopped the encoder, so the partial file is removed after its
  // writer has ended.
  if (R.Cancelled || R.Failed) {
    if (TVideoOverlayEffect* V = dynamic_cast<TVideoOverlayEffect*>(R.Chain->VideoOverlayEffect()); V && V->Enabled)
      V->StopEncode();
    QFile::remove(R.OutputName);
  }
  if (R.Failed) {
    FConvPreviewVideoException = true;
    FConvPreviewVideoError = R.Error.isEmpty() ? TxtPreviewFailed : R.Error;
    ShowMessageBox(FConvPreviewVideoError, MB_ICONERROR);
    return QString();
  }
  // A run without a reported error may still have left no file, so its existence is checked too.
  if (R.Cancelled || !QFileInfo::exists(R.OutputName)) return QString();
  return R.OutputName;
}
