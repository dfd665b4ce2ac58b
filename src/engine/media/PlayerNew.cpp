// TPlayerNew: the pack player with the program's frame processing.
#include <QElapsedTimer>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "engine/media/PlayerNewFrame.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"

namespace {

// Milliseconds that PanZoomFrame gives the render thread's Paint for one frame. The video hook is
// held up for that long at worst before the frame is passed on as it came.
constexpr int32_t PlayerNewPaintWaitMs = 200;
// Shared by the players of the process and not reset, so the stall warning is logged once however
// many frames miss their deadline. It is atomic because hooks of several players may reach it on
// different threads.
std::atomic<bool> PlayerNewStallLogged{false};

void PlayerNewLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

// Item must point to a TVideoItem, since a cast from void* cannot check that; the TypeItem tag
// then decides the downcast. A null item or another kind of item gives nullptr, which the callers
// take as "no per-clip processing".
TVideoItemFile* PlayerNewVideoFile(void* Item) {
  auto* V = static_cast<TVideoItem*>(Item);
  return V && V->TypeItem == tiVideo ? static_cast<TVideoItemFile*>(V) : nullptr;
}

// Q as a 32-bit picture.
void PlayerNewToBitmap(const QImage& Q, TBitmap32& B) { B.FromImage(Q); }

QImage PlayerNewToImage(const TBitmap32& B) { return B.ToImage().convertToFormat(QImage::Format_ARGB32); }

// B's pixels into Q, reusing Q's memory when it has B's size and a 32-bit format (RGB32 keeps its
// alpha at 255, as a conversion to it does) and nobody else holds it; else Q becomes a new ARGB32
// picture.
void PlayerNewIntoImage(const TBitmap32& B, QImage& Q) {
  if (Q.width() != B.Width() || Q.height() != B.Height() ||
      (Q.format() != QImage::Format_ARGB32 && Q.format() != QImage::Format_RGB32))
    Q = QImage(std::max(1, B.Width()), std::max(1, B.Height()), QImage::Format_ARGB32);
  // Doubles as the switch between the two loops: 0 for ARGB32, where rows are copied whole with
  // their alpha, and 0xFF000000 for RGB32, where the alpha byte must be forced to 255.
  const TColor32 Alpha = Q.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
  for (int32_t y = 0; y < B.Height(); ++y) {
    const TColor32* __restrict S = B.ScanLine(y);
    // The non-const scanLine detaches Q: if a copy of the QImage is still held elsewhere, Q gets
    // its own pixels here and the holder's picture does not change.
    TColor32* __restrict D = reinterpret_cast<TColor32*>(Q.scanLine(y));
    if (Alpha == 0)
      std::copy_n(S, B.Width(), D);
    else
      for (int32_t x = 0; x < B.Width(); ++x) D[x] = S[x] | Alpha;
  }
}

// The censorship areas drawn into Frame as DrawCensureBitmap draws them, but on the player's reused
// picture and written back into the frame's own memory: no picture is allocated per frame (fresh
// 1080p pictures cost page faults that a loaded machine stretches past a frame's time).
void PlayerNewDrawCensure(const TCensors& Censors, QImage& Frame, TBitmap32& Work, int64_t Time,
                          int32_t FrameDuration) {
  const QImage::Format Format = Frame.format();
  // Any other format takes the slower QImage call, because PlayerNewIntoImage would replace such a
  // frame with a new ARGB32 picture instead of writing into its memory.
  if (Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32) {
    Censors.DrawCensureBitmap(Frame, Time, FrameDuration, 0, false, false);
    return;
  }
  Work.FromImage(Frame);
  Censors.DrawCensure(Work, Time, FrameDuration, 0, false, false);
  PlayerNewIntoImage(Work, Frame);
}

// Fits Frame into W × H keeping its aspect, centred on BackColor.
QImage PlayerNewLetterbox(const QImage& Frame, int32_t W, int32_t H, TColor BackColor) {
  // At least 1 × 1, since a QImage with a zero side is null and cannot be painted on.
  QImage Out(std::max(1, W), std::max(1, H), QImage::Format_ARGB32);
  // TColor keeps red in its lowest byte and blue in the third, so the bytes are picked out one by
  // one for QColor's red, green, blue order.
  Out.fill(QColor(BackColor & 0xFF, (BackColor >> 8) & 0xFF, (BackColor >> 16) & 0xFF));
  if (Frame.isNull() || Frame.width() <= 0 || Frame.height() <= 0) return Out;
  // The smaller of the two ratios makes both sides fit. A 1080 × 1920 frame in 1920 × 1080 gives
  // min(1.78, 0.5625) = 0.5625, so it is drawn 608 × 1080 with its left edge at (1920 - 608) / 2 =
  // 656.
  const double S = std::min(double(Out.width()) / Frame.width(), double(Out.height()) / Frame.height());
  const int32_t DW = std::max(1, int32_t(std::nearbyint(Frame.width() * S)));
  const int32_t DH = std::max(1, int32_t(std::nearbyint(Frame.height() * S)));
  QPainter P(&Out);
  P.setRenderHint(QPainter::SmoothPixmapTransform);
  P.drawImage(QRect((Out.width() - DW) / 2, (Out.height() - DH) / 2, DW, DH), Frame);
  return Out;
}

}  // namespace

TPlayerNew::TPlayerNew() {
  FPack = std::make_unique<TFFPlayer>();
  FPack->DisableFPUExceptions();
  FPack->SetAutoRotate(false);
  FPlayer = FPack.get();
  FDecoderCustom = new TDecoderNew(FPack->Decoder());
  // Events are not routed through the main thread, so handlers must be ready to run on a thread of
  // the pack.
  FPack->SetTriggerEventInMainThread(false);
  FPack->Setframedrop(10);
  // This hook stays installed for the player's whole life and captures a bare this, which is why
  // the destructor stops the pack and clears the hook before the members go. The owner's handler
  // is looked up later, in HandOn.
  FPack->SetOnVideoHook([this](TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
    FFPlayerVideoHook(Sender, ABitmap, APTS, AUpdate);
  });
  FPack->SetVideoHookBitsPixel(32);
}

// Teardown order matters: the pack is stopped with waiting, the decoder wrapper is released while
// the pack's decoder it was built on still exists, the callbacks are cleared, then the render
// thread and at last the pack go. Exceptions are swallowed because one leaving a destructor would
// end the program.
TPlayerNew::~TPlayerNew() {
  try {
    FPack->Stop(true);
    if (auto* D = static_cast<TDecoderNew*>(FDecoderCustom)) {
      D->DetachDecoder();
      delete D;
    }
    FDecoderCustom = nullptr;
    FPack->SetOnVideoHook(nullptr);
    FPack->SetOnAudioHook(nullptr);
    FPack->SetOnFileOpen(nullptr);
    FPack->SetOnOpenFailed(nullptr);
    FPack->SetOnState(nullptr);
    FPack->SetOnPosition(nullptr);
  } catch (...) {
  }
  // The render thread goes first: a frame waiting for it is released by the stop.
  FThreadPlayerNewRender.reset();
  try {
    FPack.reset();
  } catch (...) {
  }
  // FPlayer is only a second, non-owning pointer to the object FPack held, so it is cleared once
  // that object is gone.
  FPlayer = nullptr;
}

// Only stores the handler. The pack keeps calling FFPlayerVideoHook, which asks for the current
// handler at the next frame, so nothing has to be registered again.
void TPlayerNew::SetOnVideoHook(TVideoHookEvent Handler) { StoreEvent(FVideoHookEvent, std::move(Handler)); }
void TPlayerNew::SetOnAudioHook(TAudioHookEvent Handler) {
  StoreEvent(FAudioHookEvent, Handler);
  if (!FPack) return;
  // An empty handler has to remove the pack's hook: wrapped in the lambda below it would still
  // count as a hook and be called. The lambda only changes the sample pointer's type; ASize and
  // the other values pass through unchanged.
  if (!Handler) {
    FPack->SetOnAudioHook(nullptr);
    return;
  }
  FPack->SetOnAudioHook([Handler](TObject* Sender, int64_t APTS, int16_t* ASample, int32_t ASize, int32_t ARate,
                                 int32_t AChannels) {
    Handler(Sender, APTS, reinterpret_cast<uint8_t*>(ASample), ASize, ARate, AChannels);
  });
}
void TPlayerNew::SetOnFileOpen(TFileOpenEvent Handler) {
  StoreEvent(FFileOpenEvent, Handler);
  if (FPack) FPack->SetOnFileOpen(Handler);
}
void TPlayerNew::SetOnOpenFailed(TNotifyEvent Handler) {
  StoreEvent(FOpenFailedEvent, Handler);
  if (FPack) FPack->SetOnOpenFailed(Handler);
}
void TPlayerNew::SetOnState(TPlayStateEvent Handler) {
  StoreEvent(FStateEvent, Handler);
  FPack->SetOnState(Handler);
}
void TPlayerNew::SetOnPosition(TPositionEvent Handler) {
  StoreEvent(FPositionEvent, Handler);
  FPack->SetOnPosition(Handler);
}
// Only the exact name "directx" is reported as tsDirectDraw; any other driver name comes back as
// tsDefault.
TVideoDriver TPlayerNew::GetVideoDriver() { return FPack->VideoDriver() == "directx" ? tsDirectDraw : tsDefault; }
TAudioVolume TPlayerNew::GetAudioVolume() { return FPack->AudioVolume(); }
void TPlayerNew::SetAudioVolume(TAudioVolume Value) {
  if (FPack->AudioVolume() != Value) FPack->SetAudioVolume(Value);
}
bool TPlayerNew::GetMute() { return FPack->Mute(); }
void TPlayerNew::SetMute(bool Value) { FPack->SetMute(Value); }
bool TPlayerNew::GetDisableDisplay() { return FPack->DisableDisplay(); }
void TPlayerNew::SetDisableDisplay(bool Value) { FPack->SetDisableDisplay(Value); }
bool TPlayerNew::GetDisableVideo() { return FPack->DisableVideo(); }
void TPlayerNew::SetDisableVideo(bool Value) { FPack->SetDisableVideo(Value); }
bool TPlayerNew::GetDisableAudio() { return FPack->DisableAudio(); }
void TPlayerNew::SetDisableAudio(bool Value) { FPack->SetDisableAudio(Value); }
bool TPlayerNew::GetDisableSubtitle() { return FPack->DisableSubtitle(); }
void TPlayerNew::SetDisableSubtitle(bool Value) { FPack->SetDisableSubtitle(Value); }
bool TPlayerNew::GetVideoHook() { return FPack->VideoHook(); }
void TPlayerNew::SetVideoHook(bool Value) { FPack->SetVideoHook(Value); }
bool TPlayerNew::GetAudioHook() { return FPack->AudioHook(); }
void TPlayerNew::SetAudioHook(bool Value) { FPack->SetAudioHook(Value); }
bool TPlayerNew::GetDeinterlace() { return PlayerNewDeinterlace(FPack->VideoFilters()); }
int32_t TPlayerNew::GetAudioStreamIndex() { return FPack->AudioStreamIndex(); }
void TPlayerNew::SetAudioStreamIndex(int32_t Value) { FPack->SetAudioStreamIndex(Value); }
void TPlayerNew::SetVideoFilters(const QString& Value) {
  FVFilters = Value;
  FPack->SetVideoFilters(Value);
}
void TPlayerNew::SetAudioFilters(const QString& Value) {
  FAFilters = Value;
  FPack->SetAudioFilters(Value);
}
double TPlayerNew::GetPlaybackSpeed() { return FPack->PlaybackSpeed(); }
// Speed also decides the clock and the frame dropping, so this call overwrites what SetSyncType
// and Setframedrop set before. Speed 1 gives audio sync and 10, speed 2 external sync and 20,
// speed 0.5 external sync and 10.
void TPlayerNew::SetPlaybackSpeed(double Value) {
  FPack->SetPlaybackSpeed(Value);
  FPack->SetSyncType(Value != 1 ? stExternal : stAudio);
  FPack->Setframedrop(PlayerNewFramedrop(Value));
}
bool TPlayerNew::GetTriggerEventInMainThread() { return FPack->TriggerEventInMainThread(); }
void TPlayerNew::SetTriggerEventInMainThread(bool Value) { FPack->SetTriggerEventInMainThread(Value); }
int32_t TPlayerNew::GetTag() { return FPack->Tag(); }
void TPlayerNew::SetTag(int32_t Value) { FPack->SetTag(Value); }
Tav_sync_type TPlayerNew::GetSyncType() { return FPack->SyncType(); }
void TPlayerNew::SetSyncType(Tav_sync_type Value) { FPack->SetSyncType(Value); }
int32_t TPlayerNew::Getframedrop() { return FPack->framedrop(); }
void TPlayerNew::Setframedrop(int32_t Value) { FPack->Setframedrop(Value); }
int32_t TPlayerNew::GetFrameWidth() { return FPack->FrameWidth(); }
int32_t TPlayerNew::GetFrameHeight() { return FPack->FrameHeight(); }
int32_t TPlayerNew::GetVideoHookBitsPixel() { return FPack->VideoHookBitsPixel(); }
void TPlayerNew::SetVideoHookBitsPixel(int32_t Value) { FPack->SetVideoHookBitsPixel(Value); }
bool TPlayerNew::AVLibLoaded() { return TFFPlayer::AVLibLoaded(); }
// The second argument is ignored. SDL is initialised whether or not the libraries loaded, and the
// result tells only about the loading.
bool TPlayerNew::LoadAVLib(const QString& Path, bool) {
  const bool Result = TFFPlayer::LoadAVLib(Path);
  TFFPlayer::InitSDL();
  return Result;
}
TFileStreamInfo TPlayerNew::FileStreamInfo() { return FPack->Decoder()->FileStreamInfo(); }
int64_t TPlayerNew::CurrentPTS() { return FPack->CurrentPTS(); }
bool TPlayerNew::CurrentIsPosition() { return FPack->CurrentIsPosition(); }
TPlayState TPlayerNew::PlayState() { return FPack->PlayState(); }
bool TPlayerNew::Paused() { return FPack->Paused(); }
void TPlayerNew::Pause() { FPack->Pause(); }
void TPlayerNew::TogglePause() { FPack->TogglePause(); }
void TPlayerNew::Resume() { FPack->Resume(); }
void TPlayerNew::Stop(bool AWaitForStop) { FPack->Stop(AWaitForStop); }

// Seeks only when the pack has a file name; otherwise the call just leaves its begin and end lines
// in the log. An exception from the pack is swallowed, so the missing "Ok" line is the only sign
// of a failed seek.
void TPlayerNew::Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  PlayerNewLogW("TPlayerNew.Seek bgn");
  if (!FPack) {
    PlayerNewLogW("FPlayer = nil");
  } else {
    try {
      if (!FPack->FileName().isEmpty()) {
        QString List;
        const std::pair<TSeekFlag, const char*> Names[] = {
            {sfBackward, "sfBackward"}, {sfByte, "sfByte"}, {sfAny, "sfAny"}, {sfFrame, "sfFrame"}};
        for (const auto& [Flag, Name] : Names)
          if (ASeekFlags.Contains(Flag)) List += QString::fromLatin1(Name) + ",";
        // Drops the comma left after the last name: sfBackward with sfAny is logged as
        // "sfBackward,sfAny".
        if (!List.isEmpty()) List.chop(1);
        PlayerNewLogW(QStringLiteral("(FPlayer).Seek [APTS= %1  ASeekFlags= (%2)  AWait=%3]")
                          .arg(APTS)
                          .arg(List)
                          .arg(AWaitForSeekEnd ? 1 : 0));
        FPack->Seek(APTS, ASeekFlags, AWaitForSeekEnd);
        PlayerNewLogW("(FPlayer).Seek Ok");
      }
    } catch (...) {
    }
  }
  PlayerNewLogW("TPlayerNew.Seek end");
}

void TPlayerNew::Seek(double ADelta, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  try {
    if (!FPack->FileName().isEmpty()) FPack->Seek(ADelta, ASeekFlags, AWaitForSeekEnd);
  } catch (...) {
  }
}

void TPlayerNew::SeekAbort() {
  if (FPack->Seeking()) FPack->SeekAbort();
}

bool TPlayerNew::Open(const QString& AFileName, void* AVideoItem, TRenderTarget* AScreen,
                      TRenderTarget* AScreenPanZoom, bool APaused, int32_t, int32_t) {
  // The clip and the targets are stored before the pack opens the file, because the video hook may
  // fire as soon as the pack plays and reads FVideoItem. The clip is held as a bare pointer, so it
  // must stay alive while frames can still arrive.
  FVideoItem = AVideoItem;
  FScreenHandle = AScreen;
  FScreenHandlePZ = AScreenPanZoom;
  // Only a video file clip needs the pan-and-zoom renderer. It is created at the first such clip
  // and then kept for later calls of Open.
  if (PlayerNewVideoFile(AVideoItem) && !FThreadPlayerNewRender)
    FThreadPlayerNewRender = std::make_unique<TThreadPlayerNewRender>(this, AScreen, AScreenPanZoom);
  FFileName = AFileName;
  const bool Result = FPack->Open(AFileName, AScreen, APaused);
  if (!Result) PlayerNewLogW("TPlayerNew.Open = false: " + FPack->LastErrMsg());
  return Result;
}

QImage TPlayerNew::CurrentFrame() {
  try {
    return FPack->CurrentFrame();
  } catch (...) {
    return QImage();
  }
}
QImage TPlayerNew::CurrentFramePTS(int64_t& APTS) { return FPack->CurrentFramePTS(APTS); }
int32_t TPlayerNew::GetSubtitleStreamIndex() { return FPack->SubtitleStreamIndex(); }
void TPlayerNew::SetSubtitleStreamIndex(int32_t Value) { FPack->SetSubtitleStreamIndex(Value); }
TVideoStreamInfo TPlayerNew::VideoStreamInfo(int32_t Index) { return FPack->Decoder()->GetVideoStreamInfos(Index); }
TVideoStreamInfo TPlayerNew::FirstVideoStreamInfo() { return FPack->Decoder()->FirstVideoStreamInfo(); }
int32_t TPlayerNew::FirstSubtitleStreamIndex() { return FPack->Decoder()->FirstSubtitleStreamIndex(); }
QString TPlayerNew::LastErrMsg() { return FPack->LastErrMsg(); }

// Lets the pack step and then waits until it reports itself paused again. Messages are handled
// during the wait, so other code of the program can run, and even call this player, before the
// method returns.
void TPlayerNew::StepToNextFrame() {
  PlayerNewLogW("TPlayerNew.StepToNextFrame bgn");
  FPack->StepToNextFrame();
  if (FPack->VideoState()) {
    QElapsedTimer Timer;
    Timer.start();
    for (;;) {
      try {
        // After two seconds the loop asks for the pause itself, again on each pass. It ends when
        // the paused flag is set, when the video state is gone, or when Pause throws, since the
        // break in that handler leaves the for loop.
        if (Timer.elapsed() > 2000) {
          try {
            FPack->Pause();
          } catch (...) {
            break;
          }
        }
        // Fetched anew on each pass, because the messages handled below may have stopped playback
        // and taken the state away.
        const auto State = FPack->VideoState();
        if (!State || State->paused.load() == 1) break;
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } catch (...) {
      }
    }
  }
  ProcessPendingMessages();
  PlayerNewLogW("TPlayerNew.StepToNextFrame end");
}

void TPlayerNew::StepToPreviousFrame() { FPack->SeekPreviousFrame(); }
void TPlayerNew::SetAspectRatio(float Value) { FPack->SetAspectRatio(Value); }
float TPlayerNew::GetAspectRatio() { return FPack->AspectRatio(); }
bool TPlayerNew::GetSeeking() { return FPack->VideoState() ? FPack->Seeking() : false; }
QString TPlayerNew::GetFileName() { return FPack->FileName(); }
int64_t TPlayerNew::GetFrameDuration() {
  const AVRational R = FPack->VideoFrameRate();
  return PlayerNewFrameDuration(R.num, R.den);
}
TColor TPlayerNew::GetBackColor() { return FPack->BackColor(); }
void TPlayerNew::SetBackColor(TColor Value) { FPack->SetBackColor(Value); }

// Sends the picture now on show through the same hook as a played frame, so that changed clip
// settings become visible without playing on. Scratch only takes the handler's answer, as there is
// no pack waiting here to display the result.
void TPlayerNew::RefrCurrentFrame() {
  const int64_t PTS = CurrentPTS();
  QImage Frame = CurrentFrame();
  if (Frame.isNull() || Frame.width() <= 0) return;
  bool Scratch = true;
  FFPlayerVideoHook(FPack.get(), Frame, PTS, Scratch);
}

// The handler is copied first, so replacing it during the call does not pull it away from under
// the running one. The result says whether there was a handler.
bool TPlayerNew::HandOn(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
  const TVideoHookEvent Handler = OnVideoHook();
  if (!Handler) return false;
  Handler(Sender, ABitmap, APTS, AUpdate);
  return true;
}

// Picks one way for the frame: blurred background first, then pan and zoom, then the plain frame,
// with censorship areas drawn beforehand where they apply. Without a handler no work is done.
// Exceptions stop here and do not reach the pack, which called the hook.
void TPlayerNew::FFPlayerVideoHook(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate) {
  if (ABitmap.width() <= 0 || ABitmap.height() <= 0 || !OnVideoHook()) return;
  try {
    TVideoItemFile* V = PlayerNewVideoFile(FVideoItem);
    // The clip's record is written by its editors under the lock while the player runs: its switches
    // are read under it too.
    bool Censor = false, Blur = false, PanZoom = false;
    if (V) {
      std::lock_guard<std::recursive_mutex> Lock(FCS);
      PanZoom = V->PanZoomInfo.Apply;
      // Left out under pan and zoom because PanZoomFrame draws the areas on its own copy, before
      // the picture is scaled and cut; otherwise they would be drawn twice.
      Censor = V->FCensors && !PanZoom && V->FCensors->Active();
      Blur = !V->CropInfo.FApply && V->BlurInfo.UseBackgroundBlur;
    }
    // Censorship areas at the frame's time.
    if (Censor) {
      std::lock_guard<std::recursive_mutex> Lock(FCS);
      // The areas are timed in milliseconds and APTS is in microseconds: 1234567 becomes 1234. A
      // negative time counts as 0.
      PlayerNewDrawCensure(*V->FCensors, ABitmap, FCensorWork, std::max<int64_t>(0, APTS / 1000),
                           static_cast<int32_t>(std::trunc(V->FFrameDuration)));
    }
    // Blurred background, built here on the video thread.
    if (Blur) {
      std::lock_guard<std::recursive_mutex> Lock(FCS);
      const int32_t Angle = std::abs(V->GetAngleRotate());
      TBitmap32& S = FBlurSrc;
      PlayerNewToBitmap(ABitmap, S);
      // The ratio set by the user wins, but only when both its terms are non-zero; otherwise the
      // clip's own is used.
      const TPoint& DAR = V->DARUserInfo.X != 0 && V->DARUserInfo.Y != 0 ? V->DARUserInfo : V->DARInfo;
      if (DAR.X > 0 && DAR.Y > 0) {
        // Width that makes the pixels square at unchanged height: 720 × 576 shown as 16:9 gives
        // 576 / 9 * 16 = 1024. The margins are computed from pixel sizes and would be wrong on
        // unstretched pixels.
        const int32_t DW = std::max(1, int32_t(std::nearbyint(double(S.Height()) / DAR.Y * DAR.X)));
        if (DW != S.Width()) {
          const QImage Stretched = ABitmap.scaled(DW, S.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
          PlayerNewToBitmap(Stretched, S);
        }
      }
      // The background is built with the picture turned as the viewer sees it, so that the margins
      // come out on the right sides, and turned back below because later steps expect the
      // decoder's orientation. A half turn keeps width and height, so it needs neither step.
      if (Angle == 90) S.Rotate90();
      else if (Angle == 270) S.Rotate270();
      TBitmap32& BmpBlur = FBlurDst;
      if (!PaintBlurBackground(S, BmpBlur, V->BlurInfo, V->PositionInfo.Tp)) {
        HandOn(Sender, ABitmap, APTS, AUpdate);  // no output ratio: the frame as it is
        return;
      }
      if (Angle == 90) BmpBlur.Rotate270();
      else if (Angle == 270) BmpBlur.Rotate90();
      PlayerNewIntoImage(BmpBlur, fBmpTmp);
      // The handler gets the player's own picture, and ABitmap stays as the pack delivered it. FCS
      // is still held during this call, so a handler must not wait for another thread that needs
      // the lock.
      HandOn(Sender, fBmpTmp, APTS, AUpdate);
      return;
    }
    if (PanZoom) {
      PanZoomFrame(Sender, ABitmap, APTS, AUpdate, V);
      return;
    }
    if (FVideoItem) {
      const int64_t CutBegin = static_cast<TVideoItem*>(FVideoItem)->CutBegin;
      // CutBegin is in milliseconds, and one frame of slack lets through the frame that spans the
      // cut. With a cut at 2000 ms and 25 frames a second, frames before 2000000 - 40000 = 1960000
      // are not handed on.
      if (APTS < CutBegin * 1000 - GetFrameDuration()) return;  // before the clip's start
    }
    HandOn(Sender, ABitmap, APTS, AUpdate);
  } catch (...) {
  }
}

// Renders the clip's moving view of the frame and hands that on. AUpdate is set to false before
// the handler is called, so the pack displays the frame only if the handler asks for it. Without a
// render target the frame is not handed on at all.
void TPlayerNew::PanZoomFrame(TObject* Sender, QImage& ABitmap, int64_t APTS, bool& AUpdate, void* Item) {
  auto* V = static_cast<TVideoItemFile*>(Item);
  if (!FThreadPlayerNewRender || !FThreadPlayerNewRender->PanZoomTarget()) return;
  TPanZoomFrame P;
  bool Usable = false;
  {
    // The clip's record is written by its editor under this lock while the player renders.
    std::lock_guard<std::recursive_mutex> Lock(FCS);
    Usable = PanZoomFrameParams(*V, ABitmap.width(), ABitmap.height(), APTS, P);
  }
  if (!Usable) {
    AUpdate = false;
    HandOn(Sender, ABitmap, APTS, AUpdate);
    return;
  }
  TBitmap32 Frame;
  TMipmapMode Mode = tmmOnMipmap;
  uint32_t MinFilter = GL_LINEAR_MIPMAP_LINEAR_FILTER;
  {
    // The lock covers only the reading of the clip and the preparing of the frame. It is released
    // before Paint, so editors do not have to sit out the renderer's wait.
    std::lock_guard<std::recursive_mutex> Lock(FCS);
    PlayerNewToBitmap(ABitmap, Frame);
    if (V->FCensors && V->FCensors->Active())
      V->FCensors->DrawCensure(Frame, std::max<int64_t>(0, APTS / 1000),
                               static_cast<int32_t>(std::trunc(V->FFrameDuration)), 0, false, false);
    if (P.DW != Frame.Width()) {
      const QImage Stretched =
          PlayerNewToImage(Frame).scaled(P.DW, Frame.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
      PlayerNewToBitmap(Stretched, Frame);
    }
    // fmOff works without mipmaps and fmBiLine takes the nearest mipmap level; any other setting
    // keeps the default, which also blends between two levels.
    if (V->PanZoomInfo.FilterMode == fmOff) Mode = tmmOffMipmap;
    else if (V->PanZoomInfo.FilterMode == fmBiLine) MinFilter = GL_LINEAR_MIPMAP_NEAREST_FILTER;
  }
  // Kept because ABitmap is replaced below by a picture of the output's size, while the pack must
  // get back one as large as it sent.
  const int32_t W0 = ABitmap.width(), H0 = ABitmap.height();
  // Frame goes in as the source and, when Paint succeeds, holds the rendered view of P.OW × P.OH.
  if (!FThreadPlayerNewRender->Paint(Frame, P.Rect, P.OW, P.OH, Mode, MinFilter, PlayerNewPaintWaitMs)) {
    // A stop makes Paint fail too. Such a frame is dropped without a word, so that only a real
    // delay is logged as a stall.
    if (FPack->PlayState() == psStop || FThreadPlayerNewRender->FStop) return;
    // The renderer did not answer in time: the frame goes on unprocessed.
    if (!PlayerNewStallLogged.exchange(true) && AppLog)
      AppLog->LogW("TPlayerNew: the pan-and-zoom renderer did not answer, frames go on unprocessed");
    AUpdate = false;
    HandOn(Sender, ABitmap, APTS, AUpdate);
    return;
  }
  ABitmap = PlayerNewToImage(Frame);
  AUpdate = false;
  HandOn(Sender, ABitmap, APTS, AUpdate);
  if (!AUpdate) return;
  // The owner wants the pack to show the frame: turned and mirrored as the clip is.
  QImage Shown = ABitmap;
  if (P.Angle != 0) Shown = Shown.transformed(QTransform().rotate(P.Angle));
  if (P.HFlip || P.VFlip) Shown = Shown.mirrored(P.HFlip, P.VFlip);
  // Any turn, flip or change of size goes through the letterbox, which brings the picture back to
  // W0 × H0. A view that already fits is left as rendered.
  if (Shown.width() != W0 || Shown.height() != H0 || P.Angle != 0 || P.HFlip || P.VFlip)
    ABitmap = PlayerNewLetterbox(Shown, W0, H0, FPack->BackColor());
}
