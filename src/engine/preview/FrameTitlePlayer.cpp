/*
 * Plays a title template as an animation laid over the still picture. Serve runs LoadTemplate on
 * the loader thread and posts the result to TemplateLoaded, which drops it if a newer request has
 * come, or else opens it in the player and takes over its work folder. TemplateReady then puts the
 * frame in place of the still, and TimerPreviewTimer passes the player's current picture through
 * the effects into ImagePreview. The frame owns the folder in FFolder: it is deleted when another
 * template replaces it or when the frame is destroyed.
 */
#include "engine/preview/FrameTitlePlayer.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/PreviewLoader.h"
#include "engine/project/SplicerClass.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxFormat.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

const QString TitleNotRead = QStringLiteral("MSG_ERR_FILE_NOT_READ_2");

void LogI(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

// The test matters: QDir takes an empty path as the current directory, and removing that
// recursively would delete the program's working folder. Removing a folder that is already gone
// does nothing, so callers may repeat it.
void RemoveWorkFolder(const QString& Folder) {
  if (!Folder.isEmpty()) QDir(Folder).removeRecursively();
}

}  // namespace

TFrameTitleTemplatePlayer::TFrameTitleTemplatePlayer(const TStillPreviewControls& Controls, QWidget* Owner)
    : QWidget(Controls.PanelTitleSlidePreview ? Controls.PanelTitleSlidePreview : Owner), FControls(Controls) {
  setObjectName(QStringLiteral("FrameTitleTemplatePlayer"));
  hide();
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  PanelFrame = new QWidget(this);
  PanelFrame->setObjectName(QStringLiteral("PanelFrame"));
  PanelFrame->setAutoFillBackground(true);
  if (QWidget* P = FControls.PanelTitleSlidePreview) PanelFrame->setPalette(P->palette());
  Box->addWidget(PanelFrame);
  ImagePreview = new TImage32(PanelFrame);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  ImagePreview->Bitmap().SetResampler(TResampler(TResamplerClass::TDraftResampler));
  ImagePreview->SetBitmapAlign(baCenter);
  ImagePreview->SetScaleMode(smOptimal);
  PanelFrame->installEventFilter(this);
  // A resize of the parent resizes this frame, whose layout then resizes PanelFrame; a resize of
  // PanelFrame leads to the picture being aligned again.
  if (parentWidget()) parentWidget()->installEventFilter(this);

  PlayerTitleRealign = new QTimer(this);
  PlayerTitleRealign->setInterval(100);
  PlayerTitleRealign->setSingleShot(true);
  connect(PlayerTitleRealign, &QTimer::timeout, this, [this] { PreviewRealign(); });
  TimerPreview = new QTimer(this);
  TimerPreview->setInterval(100);
  connect(TimerPreview, &QTimer::timeout, this, [this] { TimerPreviewTimer(); });

  FTitle = std::make_unique<TVideoItemTitles>();
  FPlayerTitle = std::make_unique<TPlayerImage>();
  FPlayerTitle->SetVideoHookBitsPixel(32);
  FPlayerTitle->SetTriggerEventInMainThread(true);
  AttachPlayerHandlers(true);
  FPlayerTitle->SetOnFileOpen([](TObject*, int64_t, int32_t, int32_t, int32_t&, int32_t&) {});
  FPlayerTitle->SetOnOpenFailed([](TObject*) {});
  FPlayerTitle->SetVideoHook(true);
  FManagerEffects = std::make_unique<TVideoEffectsManager>();
  FPaintBitMap = std::make_unique<TBitmap32>();
  // Last: the loader calls back into the frame.
  FLoader = std::make_unique<TPreviewLoader>(
      [this](const QString& Name, uint64_t Generation) { return Serve(Name, Generation); });
}

TFrameTitleTemplatePlayer::~TFrameTitleTemplatePlayer() {
  try {
    if (IsPlayng()) FPlayerTitle->Pause();
    // The loader is stopped and joined first, because Serve uses the player, the title and the
    // loader itself.
    FLoader->Stop();
    FLoader->Join();
    FLoader.reset();
    FPlayerTitle->StopDetached();
  } catch (...) {
  }
  // The player goes before the folder is deleted, as it was given that folder along with the
  // template's layers.
  FPlayerTitle.reset();
  RemoveWorkFolder(FFolder);
}

void TFrameTitleTemplatePlayer::AttachPlayerHandlers(bool Attach) {
  FPlayerTitle->SetOnState(Attach ? TPlayerCustom::TPlayStateEvent([this](TObject*, TPlayState S) { PlayerState(S); })
                                  : TPlayerCustom::TPlayStateEvent());
  // The event only sets a flag; the painting is left to the timer, so several position events
  // between two ticks cost one paint.
  FPlayerTitle->SetOnPosition(Attach ? TPlayerCustom::TPositionEvent([this](TObject*, int64_t) { FUpdatePosition = true; })
                                     : TPlayerCustom::TPositionEvent());
}

QString TFrameTitleTemplatePlayer::FileName() const {
  std::lock_guard<std::mutex> L(FNameLock);
  return FTitle->TitleFile;
}

void TFrameTitleTemplatePlayer::ThreadPlayTemplate(const QString& AFileName) {
  try {
    FLoader->SetLoadFileName(AFileName);
  } catch (...) {
  }
}

// ---- Loading ----

TLoadedTitleTemplate TFrameTitleTemplatePlayer::LoadTemplate(const QString& FileName) {
  LogI(QStringLiteral("[***] TFrameTitleTemplatePlayer.LoadTemplate bgn"));
  TLoadedTitleTemplate L;
  L.FileName = FileName;
  // The default of 7 seconds, which stands when the template carries no user data.
  L.Duration = 7000;
  // A file that is gone is a template that cannot be read.
  if (!QFileInfo(FileName).isFile() || (L.Folder = ClaimTemplateWorkFolder(TemplateWorkRoot())).isEmpty()) {
    // The file is tested first, so a missing one claims no work folder. Both failures give the
    // same key and leave Folder empty, which RemoveWorkFolder ignores.
    L.Result = TitleNotRead;
    return L;
  }
  TPlxView* View = TPlxView::Create(nullptr);
  // Frees the view on each return below and also when a call throws.
  struct TFree {
    TPlxView* V;
    ~TFree() { V->Free(); }
  } Free{View};
  L.Result = LoadTitleTemplateFile(View, FileName, L.Folder);
  LogI(QStringLiteral("   TFrameTitleTemplatePlayer.LoadTemplate [1]"));
  if (!L.Result.isEmpty()) {
    // Folder keeps its name in the result, so TemplateLoaded removes it a second time, without
    // effect.
    RemoveWorkFolder(L.Folder);
    return L;
  }
  View->SaveToString(L.LayersData);
  // The file name is appended without a separator, so the folder path has to end with one.
  View->Save(L.Folder + QStringLiteral("ClearTemplate.acdt"));
  if (!View->UserData.isEmpty()) ReadTemplateDurationAndEffects(View->UserData, L.Duration, L.EffectsData);
  L.PageSize = View->Format()->Size();
  LogI(QStringLiteral("   TFrameTitleTemplatePlayer.LoadTemplate [4]"));
  return L;
}

bool TFrameTitleTemplatePlayer::Serve(const QString& Name, uint64_t Generation) {
  bool Same = false;
  {
    std::lock_guard<std::mutex> L(FNameLock);
    Same = Name == FTitle->TitleFile;
  }
  // A template that has reached its end was rewound but not stopped, so asking for it again can
  // take this short way without reading the file.
  if (Same && FPlayerTitle->PlayState() != psStop) {
    // Playing that template already: only shown again.
    PostToMainThread(this, [this, Generation] {
      if (FLoader->ClearRequest(Generation)) TemplateReady();
    });
    return true;
  }
  FLoading = true;
  ++FLoadAttempts;
  TLoadedTitleTemplate Loaded = LoadTemplate(Name);
  // The result is captured by value, because the local one is gone by the time the main thread
  // runs the step.
  PostToMainThread(this, [this, Loaded, Generation] { TemplateLoaded(Loaded, Generation); });
  // True even when the read failed: the failure travels in Loaded.Result and is handled by
  // TemplateLoaded.
  return true;
}

void TFrameTitleTemplatePlayer::TemplateLoaded(const TLoadedTitleTemplate& Loaded, uint64_t Generation) {
  FLoading = false;
  if (FLoader->Generation() != Generation) {
    // Another template was asked for meanwhile: it is loaded next, this one is not played.
    RemoveWorkFolder(Loaded.Folder);
    return;
  }
  FLoader->ClearRequest(Generation);
  _LoadPlxTemplateFromFileResult = Loaded.Result;
  bool Opened = false;
  if (Loaded.Result.isEmpty()) {
    if (!FPlayerTitle->FileName().isEmpty() && FPlayerTitle->PlayState() != psStop) FPlayerTitle->Stop(true);
    // A picture not laid out yet may have a width or height of 0, so each side is raised to at
    // least 1.
    Opened = FPlayerTitle->Open(Loaded.FileName, nullptr, nullptr, nullptr, true, std::max(1, ImagePreview->width()),
                                std::max(1, ImagePreview->height()));
  }
  // Also reached when the read itself failed, since Opened is then still false.
  if (!Opened) {
    // The still picture stays; the template played before stays the frame's file, so asking for it
    // (or for this one) again loads it again.
    RemoveWorkFolder(Loaded.Folder);
    PlayerStop();
    hide();
    ShowStillPicture();
    return;
  }
  {
    // TitleFile is the one field the loader reads, so only its change needs the lock; the fields
    // below are used on this thread alone.
    std::lock_guard<std::mutex> L(FNameLock);
    FTitle->TitleFile = Loaded.FileName;
  }
  FTitle->LayersData = Loaded.LayersData;
  FTitle->Duration = Loaded.Duration;
  FTitle->EffectsData = Loaded.EffectsData;
  // The old folder is deleted only after the new template has opened. The comparison keeps the new
  // files from being deleted should both names be the same.
  if (FFolder != Loaded.Folder) RemoveWorkFolder(FFolder);
  FFolder = Loaded.Folder;
  // Milliseconds to microseconds: 7000 becomes 7000000.
  FPlayerTitle->SetDuration(FTitle->Duration * 1000);
  // Cleared before TemplateReady, whose direct tick would otherwise stop the timer and paint
  // nothing.
  FClose = false;
  FPlayerTitle->LoadImageFromTemplate(
      FTitle->LayersData, FFolder,
      TPoint(int32_t(std::nearbyint(Loaded.PageSize.X)), int32_t(std::nearbyint(Loaded.PageSize.Y))));
  FUpdatePosition = true;
  {
    // The same lock is held while painting, so the effects are not replaced in the middle of a
    // frame.
    std::lock_guard<std::recursive_mutex> L(FManagerEffects->CS());
    FManagerEffects->LoadFromString(FTitle->EffectsData, false, false);
  }
  LogI(QStringLiteral("[***] TFrameTitleTemplatePlayer.LoadTemplate end"));
  TemplateReady();
}

void TFrameTitleTemplatePlayer::TemplateReady() {
  TImage32* Still = FControls.PreviewTitleSlideImage;
  if (Still && Still->isVisible()) {
    // While the frame takes the still's place and paints its first picture, a resize of the parent
    // must not stretch it. FFillParent is set again once that is done.
    FFillParent = false;
    setGeometry(Still->geometry());
    FUpdatePosition = true;
    // Called directly, so that a picture is ready before the still is hidden and the frame shown.
    TimerPreviewTimer();
  }
  if (Still) Still->hide();
  FFillParent = true;
  if (parentWidget()) setGeometry(parentWidget()->rect());
  PlayerResume();
  show();
  raise();
  // The frame may have grown since the first paint, so the next tick paints again even if the
  // player does not move.
  FUpdatePosition = true;
}

void TFrameTitleTemplatePlayer::ShowStillPicture() {
  if (TImage32* Still = FControls.PreviewTitleSlideImage) {
    Still->show();
    Still->repaint();
  }
}

// ---- Playing ----

void TFrameTitleTemplatePlayer::PlayerResume() {
  TimerPreview->start();
  FPlayerTitle->Resume();
}

void TFrameTitleTemplatePlayer::PlayerSeek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  FPlayerTitle->Seek(APTS, ASeekFlags, AWaitForSeekEnd);
  // The flag and the direct tick show the new position at once, also when the player is paused and
  // the timer runs at its slow rate.
  FUpdatePosition = true;
  TimerPreviewTimer();
}

void TFrameTitleTemplatePlayer::PlayerStop() {
  if (FClose) return;
  FClose = true;
  FPlayerTitle->Pause();
  // The player is stopped here, not only paused, so a later request for the same template makes
  // Serve load it anew.
  FPlayerTitle->Stop(true);
}

bool TFrameTitleTemplatePlayer::IsPlayng() {
  const TPlayState S = FPlayerTitle->PlayState();
  return S == psPlay || S == psResume;
}

void TFrameTitleTemplatePlayer::PlayerState(TPlayState State) {
  if (State == psEnd) {
    hide();
    ShowStillPicture();
    if (QWidget* B = FControls.ButtonPlayFootage) {
      B->show();
      B->setEnabled(true);
      B->repaint();
    }
    // Detached so that the events of the rewind do not come back into this method. The player then
    // stands at the start, ready to be resumed.
    AttachPlayerHandlers(false);
    FPlayerTitle->Seek(0, TSeekFlags{sfBackward}, true);
    AttachPlayerHandlers(true);
  } else if (State == psPause) {
    if (QWidget* B = FControls.ButtonPlayFootage) B->show();
  } else if (State == psStop) {
    ShowStillPicture();
  }
}

void TFrameTitleTemplatePlayer::TimerPreviewTimer() {
  if (ProgramClosing) return;
  if (FClose) {
    TimerPreview->stop();
    return;
  }
  // Up to 50 ticks a second while playing, 10 otherwise.
  TimerPreview->setInterval(IsPlayng() ? 20 : 100);
  RunPreviewTick(TimerPreview, FStartPaint, TimerPreviewTag, [&] {
    if (IsPlayng() || FUpdatePosition || TimerPreviewTag > 0) {
      FUpdatePosition = false;
      const int64_t PTS = FPlayerTitle->CurrentPTS();
      const QImage Frame = FPlayerTitle->CurrentFrame();
      if (!Frame.isNull()) {
        FPaintBitMap->FromImage(Frame);
        // Resized before the effects run, so that they work at the size shown and the effect
        // rectangle below matches the picture.
        PlxResizeBitmap32(FPaintBitMap.get(), std::max(1, ImagePreview->width()), std::max(1, ImagePreview->height()),
                          true);
        // Held from setting the time to the end of the paint, so that time, rectangle and output
        // belong to the same frame.
        std::lock_guard<std::recursive_mutex> L(FManagerEffects->CS());
        // The chain's clock is the template's own time, in microseconds as the render gives it.
        FManagerEffects->SetCurrentPTS(PTS);
        FManagerEffects->SetEffectRect(TRect(0, 0, FPaintBitMap->Width(), FPaintBitMap->Height()));
        FManagerEffects->OnOutputPaint(*FPaintBitMap, false);
        // The effects work on FPaintBitMap, and only the finished picture is copied into the
        // visible one.
        ImagePreview->Bitmap().AssignPixels(*FPaintBitMap);
        ImagePreview->update();
      }
    }
  });
}

// ---- Layout ----

void TFrameTitleTemplatePlayer::PreviewRealign() {
  const QSize Client = PanelFrame->contentsRect().size();
  // The largest 16:9 rectangle, centred, tried by height first. A panel of 1000 x 500 gives 889 x
  // 500 at left 55. One of 800 x 600 would need a width of 1067, so the width decides: 800 x 450
  // at top 75.
  int32_t H = Client.height(), W = int32_t(std::nearbyint(H * 16.0 / 9.0)), Left = (Client.width() - W) / 2, Top = 0;
  if (Client.width() < W) {
    Left = 0;
    W = Client.width();
    H = int32_t(std::nearbyint(W * 9.0 / 16.0));
    Top = (Client.height() - H) / 2;
  }
  setUpdatesEnabled(false);
  try {
    ImagePreview->setGeometry(Left, Top, W, H);
    if (IsPlayng() && FPlayerTag == 0) {
      // Tag 1 records that the animation was playing when this call paused it for the change of
      // filter height.
      FPlayerTag = 1;
      if (!FPlayerTitle->Paused()) FPlayerTitle->Pause();
    }
    FPlayerTitle->SetFilterHeight(std::min(MaxFrameFilterHeightValue(), H));
  } catch (...) {
  }
  // Only playback that was paused above is resumed; in the other cases Pause is called, so a
  // realignment does not start a paused animation.
  if (FPlayerTag == 1 && FPlayerTitle->Paused())
    FPlayerTitle->Resume();
  else
    FPlayerTitle->Pause();
  FUpdatePosition = true;
  FPlayerTag = 0;
  // Outside the try block, so that an exception above cannot leave the frame with its updates
  // switched off.
  setUpdatesEnabled(true);
}

bool TFrameTitleTemplatePlayer::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Resize) {
    if (Watched == PanelFrame) PlayerTitleRealign->start();  // once, 100 ms after the last resize
    // Until TemplateReady has set FFillParent, the frame does not follow its parent's size.
    if (Watched == parentWidget() && FFillParent) setGeometry(parentWidget()->rect());
  }
  // The events are only observed: the base class decides the result, so the watched widgets still
  // handle their own resizes.
  return QWidget::eventFilter(Watched, Event);
}
