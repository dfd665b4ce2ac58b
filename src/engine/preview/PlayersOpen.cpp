// TPlayerContext: opening an item in a slot, its video filters and the background loader.
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/effects/ClipCorrection.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "engine/media/OldBackendFlat.h"
#include "engine/preview/Players.h"
#include "engine/preview/PlayersInternal.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineEditing.h"
#include "foundation/UtilsPicture.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/media/RenderTarget.h"

namespace {

// Up to the next multiple of 8.
int32_t OpenUpTo8(int32_t V) { return V <= 0 ? 0 : (V + 7) / 8 * 8; }

QString OpenKind(TVideoItemType T) {
  switch (T) {
    case tiVideo: return QStringLiteral("video");
    case tiPhoto: return QStringLiteral("photo");
    case tiSlide: return QStringLiteral("slide");
    case tiTitle: return QStringLiteral("titles");
    default: return QStringLiteral("none");
  }
}

// The file a slot opens for an item: a video's file, a photo's picture, a slide's template, a title's
// template or, without one, the ".acdt" named after its title file in its picture's folder.
QString OpenFileNameOf(const TThumbnailClipCopy& Item) {
  // The empty name returned for any other kind, or for a title with neither template nor picture,
  // makes OpenFileWith report a failed open without calling the player.
  switch (Item.TypeItem) {
    case tiVideo: return Item.VideoFile;
    case tiPhoto: return Item.PictureFile;
    case tiSlide: return Item.TemplateFile;
    case tiTitle:
      if (!Item.TemplateFile.isEmpty()) return Item.TemplateFile;
      if (Item.PictureFile.isEmpty()) return QString();
      // The folder comes from PathImage and the base name from PictureFile: "p/a.png" and "t1.png"
      // give "p/t1.acdt".
      return QFileInfo(Item.PathImage).path() + QLatin1Char('/') + QFileInfo(Item.PictureFile).completeBaseName() +
             QStringLiteral(".acdt");
    default: return QString();
  }
}

}  // namespace

// ---- Helpers ----

QString PlayerContextVideoFilters(const TThumbnailClipCopy& Item, bool DVD, bool Deinterlace, int32_t FrameWidth_,
                                  int32_t FrameHeight_, int32_t MaxHeight) {
  const TUpdateVideo& U = Item.UpdateVideo;
  const bool Auto = U.AutoContrastAndSatur;
  QString Text;
  if (DVD) {
    Text = OldPictureFilterText(U.Brightness, U.Contrast, U.Saturation, U.Hue, Auto) +
           QStringLiteral(", scale=%1:%2").arg(FrameWidth_).arg(FrameHeight_);
  } else {
    // The auto raise is added here, before the call, while the DVD branch hands the Auto flag on
    // instead: a contrast of 10 goes in as 30.
    Text = ThumbnailVideoFilters(U.Brightness, Auto ? U.Contrast + 20 : U.Contrast,
                                 Auto ? U.Saturation + 20 : U.Saturation, U.Hue);
    // Filters run from left to right, so yadif stands first and sees the picture's lines before
    // any scaling mixes them.
    if (Deinterlace && Item.TypeItem == tiVideo && Item.Interlaced == 1) Text = QStringLiteral("yadif, ") + Text;
    // The decode size: a picture at most MaxHeight high, never wider than the slot needs.
    TPoint O = Item.OrigSize;
    if (Item.TypeItem == tiPhoto && (O.X == 0 || O.Y == 0)) O = Item.PhotoSize;
    const bool Crop = Item.CropInfo.FApply;
    int32_t W = 0;
    bool Scale = false;
    if (PlayersPositive(O)) {
      if (O.Y <= O.X) {
        // With a crop the limit is the source's own height instead of the slot's, as only a part
        // of the picture is shown.
        const int32_t Base = Crop ? std::min(O.Y, MaxHeight) : std::min(FrameHeight_, MaxHeight);
        if (Base >= 1) {
          // The width is rounded up to a multiple of 8 and the height derived back from it. A
          // 1440x1080 source with Base 500 gives 667, then W = 672 and H = 504.
          W = OpenUpTo8(PlayersRound(double(Base) / O.Y * O.X));
          const int32_t H = PlayersRound(double(W) / O.X * O.Y);
          // A scale is added only when it makes the picture smaller, and only for source widths
          // divisible by 4; otherwise the picture is decoded at its own size.
          Scale = O.Y > H && O.X % 4 == 0;
        }
      } else {
        const int32_t Base = Crop ? std::min(O.Y, MaxHeight) : std::min(MaxHeight, FrameHeight_);
        if (Base >= 1) {
          W = OpenUpTo8(PlayersRound(double(Base) / O.Y * O.X));
          // An upright picture is compared by width. 1080x1920 with Base 720 gives 405, rounded up
          // to 408, and 1080 > 408 turns the scale on.
          Scale = O.X > W && O.X % 4 == 0;
        }
      }
    }
    if (Scale && W > 0) {
      if (!Text.isEmpty()) Text += QStringLiteral(", ");
      // Only the width is given; h=-1 lets libavfilter work out the height that keeps the
      // proportions.
      Text += QStringLiteral("scale=w=%1:h=-1").arg(W);
    }
  }
  // This applies to DVD titles too. Being last in the text, deshake works on the picture after any
  // scaling.
  if (U.VideoStabFilter == 1 && Item.TypeItem == tiVideo) {
    if (!Text.isEmpty()) Text += QLatin1Char(',');
    Text += QStringLiteral(" deshake");
  }
  return Text;
}

TPoint PlayerContextPhotoLimit(const TThumbnailClipCopy& Item) {
  // The starting values of -1 fail the test below if the call fills in nothing, which leads to the
  // fallback by proportions.
  int32_t W = -1, H = -1;
  GetPictureSize(Item.PictureFile, W, H);
  if (W > 0 && H > 0) {
    if (W > 7680 || H > 4320) {
      // The divisor is a power of two picked from how far the picture exceeds 3840x2160. For
      // 12000x8000, R is about 3.7, so Div is 2 and the limit 6000x4000; the result may still be
      // larger than 3840x2160.
      const double R = std::max(W / 3840.0, H / 2160.0);
      const int32_t Div = R > 8 ? 8 : R > 4 ? 4 : R > 2 ? 2 : 1;
      return TPoint(PlayersRound(double(W) / Div), PlayersRound(double(H) / Div));
    }
    return TPoint(W, H);
  }
  // The picture's size cannot be read: 3840 wide, or 2160 high, at the item's proportions.
  const TPoint O = PlayersPositive(Item.OrigSize) ? Item.OrigSize : Item.PhotoSize;
  // Without usable proportions the divisions below would have a zero divisor, so the full
  // 3840x2160 box is returned.
  if (!PlayersPositive(O)) return TPoint(3840, 2160);
  TPoint Limit(3840, PlayersRound(3840.0 / O.X * O.Y));
  // The height rules when the width-based box is too tall: 4000x3000 first gives 3840x2880, then
  // 2880x2160.
  if (Limit.Y > 2160) Limit = TPoint(PlayersRound(2160.0 / O.Y * O.X), 2160);
  return Limit;
}

// Returns the slot's height unless the picture, scaled to that height, would be too narrow for the
// frame. It is then raised until the picture's width reaches the frame side it has to span.
int32_t PlayerContextImageFilterHeight(const TThumbnailClipCopy& Item, TPoint Frame, int32_t FrameHeight_,
                                       int32_t Angle) {
  const TPoint O = Item.OrigSize;
  const bool Straight = Angle % 180 == 0;
  if (!PlayersPositive(O)) return FrameHeight_;
  // Across is the picture's width once its height is FrameHeight_.
  const double Across = double(FrameHeight_) / O.Y * O.X;
  if (Item.TypeItem == tiPhoto && Item.PositionInfo.Tp == 0 && !Item.CropInfo.FApply) {
    // A 1000x2000 photo in a 1920x1080 slot is 540 wide at slot height, so the height becomes 1920
    // / 1000 * 2000 = 3840 to fill the frame's width.
    if (Straight && Frame.X > Across) return PlayersRound(double(Frame.X) / O.X * O.Y);
    return FrameHeight_;
  }
  if (Straight || O.X > O.Y) return FrameHeight_;
  // Off the straight angles the picture's width is measured against the frame's height. 1000x2000
  // in a frame 1080 high gives 540 across, so the height becomes 2160.
  if (Frame.Y > Across) return PlayersRound(double(Frame.Y) / O.X * O.Y);
  return FrameHeight_;
}

// ---- Filters and the chain ----

void TPlayerContext::UpdateVideoFilters() {
  // The copy is renewed first, so that the filters are built from the item's present settings;
  // without a copy nothing is sent.
  RefreshItemCopy();
  if (const PPlayerItemCopy It = ItemCopy()) ApplyVideoFilters(*It);
}

bool TPlayerContext::SendFilterCommand(const QString& Target, const QString& Command, const QString& Arg) {
  // Commands reach only a new-back-end player that has a pack; for other players the result is
  // false and nothing is sent.
  auto* P = dynamic_cast<TPlayerNew*>(FPlayer());
  return P && P->Pack() && P->Pack()->SendFilterCommand(Target, Command, Arg);
}

// Builds the filter text from the slot's current frame size and kind, so OpenFileWith sets those
// before calling it. Exceptions end here, and an open goes on with the filters as they stand.
void TPlayerContext::ApplyVideoFilters(const TThumbnailClipCopy& Item) {
  try {
    const bool Deinterlace = FPlayersClass && FPlayersClass->Deinterlace();
    const QString Text = PlayerContextVideoFilters(Item, _IsDVD.load(), Deinterlace, FFrameWidth_.load(),
                                                   FFrameHeight_.load(), MaxFrameFilterHeightValue());
    if (_IsIMG.load()) {
      int32_t Angle;
      {
        // The angle is copied under the effects lock, which is released before the image player is
        // called. LoadEffectChain must have run for this item, or the angle would still be the
        // previous one's.
        std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
        Angle = FEffectsManager->AngleRotate();
      }
      _FFPlayerImg->SetFilterHeight(
          PlayerContextImageFilterHeight(Item, SetFrameSize(), FFrameHeight_.load(), Angle));
    }
    // The old player reads its own filter text; a DVD title in the new-back-end player gets it in
    // libavfilter's words.
    if (TPlayerCustom* P = FPlayer())
      P->SetVideoFilters(_IsDVD.load() && P != _FFPlayerOld.get() ? OldPlayerFilterText(Text) : Text);
  } catch (...) {
  }
}

void TPlayerContext::LoadEffectChain(const TThumbnailClipCopy& Item, int32_t AWidth, int32_t AHeight) {
  TVideoEffectsManager& M = *FEffectsManager;
  // The lock is held for the whole rebuild, so that code taking the same lock cannot meet a
  // half-loaded chain. It is recursive, so the same thread may take it again.
  std::lock_guard<std::recursive_mutex> L(M.CS());
  M.Prepare(TPoint(AWidth, AHeight));
  M.SetEffectRect(TRect(0, 0, AWidth, AHeight));
  const TUpdateVideo& U = Item.UpdateVideo;
  const TBCSHValues Plain{U.Brightness, U.Contrast, U.Saturation, U.Hue};
  const TBCSHValues Raised{U.Brightness, U.Contrast + 20, U.Saturation + 20, U.Hue};
  if (!Item.EffectsData.trimmed().isEmpty()) {
    M.LoadFromString(Item.EffectsData, true, false);
    if (M.AutoLevels()) M.AutoLevels()->Enabled = U.AutoLevels;
    // A saved chain keeps its own colour values, except for a still with auto contrast, where the
    // raised ones replace them.
    if (Item.TypeItem != tiVideo && U.AutoContrastAndSatur && M.SysBCSHEffect()) M.SysBCSHEffect()->SetValues(Raised);
  } else {
    M.ClearEffects();
    // A video gets default values here, since its colour settings go to the player in the filter
    // text. A still gets its own values, raised by 20 in contrast and saturation when auto is on.
    if (M.SysBCSHEffect())
      M.SysBCSHEffect()->SetValues(Item.TypeItem == tiVideo ? TBCSHValues{} : U.AutoContrastAndSatur ? Raised : Plain);
  }
  M.SetAngleRotate(Item.AngleRotate);
  WakeEffectThread();
}

// ---- Opening ----

void TPlayerContext::PutHandlers(TPlayerCustom* Player, bool Clear) {
  // Without a player or an FPlayersClass nothing changes, not even when Clear is asked for.
  if (!Player || !FPlayersClass) return;
  if (Clear) {
    Player->SetOnState(nullptr);
    Player->SetOnPosition(nullptr);
    Player->SetOnFileOpen(nullptr);
    Player->SetOnOpenFailed(nullptr);
  } else {
    FPlayersClass->SetHandlersOn(Player);
  }
}

// Asks a running seek to stop and keeps handling this thread's messages meanwhile, so that work
// queued to it is not held up. It gives up after two seconds, so callers must not take the seek's
// end for granted.
void TPlayerContext::AbortSeekAndWait(TPlayerCustom* Player) {
  if (!Player || !Player->Seeking()) return;
  Player->SeekAbort();
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (Player->Seeking() && std::chrono::steady_clock::now() < Until) {
    ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool TPlayerContext::OpenFile(TVideoItem* VideoItem, int32_t AIndexVideo, int32_t AWidth, int32_t AHeight) {
  {
    std::lock_guard<std::mutex> L(FLoadLock);
    // Messages handled during an open can lead the same thread back here. This is tested before
    // CancelLoad, so a refused call leaves a background load alone.
    if (FOpenVideoFlag.load() && FOpenerThread == std::this_thread::get_id()) {
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile FOpenVideoFlag = true -> exit"));
      return false;
    }
  }
  // One opener per slot: a background load gives way.
  CancelLoad();
  if (FPlayersClass) FPlayersClass->FItemCount = FPlayersClass->StoryboardCount();
  // A title is laid out at the size it is opened at.
  if (VideoItem && VideoItem->TypeItem == tiTitle && VideoItem->OrigSize != TPoint(AWidth, AHeight)) {
    VideoItem->OrigSize = TPoint(AWidth, AHeight);
    VideoItem->MarkEdited();
  }
  IStoryboard* Board = FPlayersClass ? FPlayersClass->TimeLine() : nullptr;
  // The copy is taken after the title's size is set, so it carries the new size. OpenFileWith
  // reads the item's settings from this copy, not from the live item.
  PPlayerItemCopy Copy = MakeItemCopy(VideoItem, Board, AIndexVideo);
  if (!FPlayersClass || !FPlayersClass->OpenAway.load() || !IsMainThread())
    return OpenFileWith(VideoItem, std::move(Copy), AIndexVideo, AWidth, AHeight, nullptr);
  // The open runs on an opener thread; this thread answers its events until it ends.
  std::atomic<bool> Done{false};
  bool Result = false;
  std::thread Opener([&] {
    // An exception leaving a std::thread ends the program, so it becomes a failed open here.
    try {
      Result = OpenFileWith(VideoItem, Copy, AIndexVideo, AWidth, AHeight, nullptr);
    } catch (...) {
      Result = false;
    }
    Done = true;
  });
  while (!Done.load()) TPlayers::WaitStep();
  // The lambda uses this function's locals by reference, so the thread must be joined before they
  // go. The join also makes Result, a plain bool, readable here.
  Opener.join();
  return Result;
}

bool TPlayerContext::OpenFileWith(TVideoItem* VideoItem, PPlayerItemCopy Item, int32_t AIndexVideo, int32_t AWidth,
                                  int32_t AHeight, const TLoadVideoTherad* Loader) {
  {
    std::unique_lock<std::mutex> L(FLoadLock);
    // Tested again because the loader calls this method directly. A thread re-entering its own
    // open would wait below for a flag that only it can clear.
    if (FOpenVideoFlag.load() && FOpenerThread == std::this_thread::get_id()) {
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile FOpenVideoFlag = true -> exit"));
      return false;
    }
    // Opens of one slot never overlap.
    FLoadWake.wait(L, [&] { return !FOpenVideoFlag.load() || (Loader && Loader->Cancelled()); });
    // The wait also ends on a cancel, possibly while another open still holds the flag, so this
    // returns before claiming it.
    if (Loader && Loader->Cancelled()) return false;
    // From here on the slot is claimed, and each path must reach the reset at the end. An early
    // return in between would leave later opens waiting for ever; that is why the whole body sits
    // in a try block.
    FOpenVideoFlag = true;
    FOpenerThread = std::this_thread::get_id();
  }
  PlayersLogW(QStringLiteral("TPlayerContext.OpenFile bgn"));
  FVideoItem = VideoItem;
  SetItemCopy(Item);
  const bool Main = IsMainThread();
  bool Result = false;
  try {
    if (FPlayersClass && FPlayersClass->BeforeSlotOpen) FPlayersClass->BeforeSlotOpen();
    TPlayerCustom* P = FPlayer();
    if (_isOpening.load()) {
      // An open that did not end (it failed, or a load was interrupted): the player is reset.
      PutHandlers(P, true);
      P->SetMute(true);
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile 1"));
      AbortSeekAndWait(P);
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile 2"));
      if (P->PlayState() != psStop) P->Stop(true);
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile 3"));
      P->SetTriggerEventInMainThread(true);
      P->SetDisableSubtitle(true);
      P->SetTag(FSlotIndex);
      PutHandlers(P, false);
    }
    // The player used so far is stopped before the kind flags change, because FPlayer() may return
    // another one afterwards.
    AbortSeekAndWait(P);
    if (!P->FileName().isEmpty() && P->PlayState() != psStop) {
      if (Main) PlayersLogW(QStringLiteral("TPlayerContext.OpenFile -> FPlayer.PlayState <> psStop"));
      P->Stop(true);
    }
    PlayersLogW(QStringLiteral("TPlayerContext.OpenFile 4.1"));
    // The outer catch takes this, so the flag is still released and the open reports failure.
    if (!Item) throw Exception(QStringLiteral("no item"));
    // An offline clip plays the missing-file picture for its span.
    const bool Missing = Item->Offline;
    if (Item->TypeItem == tiVideo && !Missing) {
      _IsDVD = IsDVDFileName(Item->VideoFile);
      _IsIMG = false;
    } else {
      // Photos, slides, titles and offline clips of any kind go to the image player.
      _IsIMG = true;
      _IsDVD = false;
    }
    P = FPlayer();
    PutHandlers(P, false);
    SetOpening(true);
    SetReady(false);
    FFileSuccessfullyLoaded = false;
    // The panel size is taken over only while it is still zero, whereas the frame size follows
    // each open.
    if (FWidth.load() == 0) FWidth = AWidth;
    if (FHeight.load() == 0) FHeight = AHeight;
    FFrameWidth_ = AWidth;
    FFrameHeight_ = AHeight;
    try {
      // The chain comes before ApplyVideoFilters, which reads the rotation angle from the effects
      // manager.
      LoadEffectChain(*Item, AWidth, AHeight);
      LoadColourCorrection(*Item);
      const QString FileName = Missing ? MissingMediaPictureFile() : OpenFileNameOf(*Item);
      const TPoint Limit = Item->TypeItem == tiPhoto && !Missing ? PlayerContextPhotoLimit(*Item) : TPoint(-1, -1);
      ApplyVideoFilters(*Item);
      ClearFrames(0);
      if (P->framedrop() == 0) P->Setframedrop(1);
      P->SetPlaybackSpeed(1.0);
      P->SetSyncType(stAudio);
      P->SetMute(true);
      // The aspect values stay at 1:1 until the open succeeds; a video then puts in its own.
      FDARInfo = PlayersPackPoint(TPoint(1, 1));
      FOrigDARInfo = PlayersPackPoint(TPoint(1, 1));
      FIndexVideo = AIndexVideo;
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile <Open> bgn"));
      if (!P->FileName().isEmpty() && P->PlayState() != psStop) {
        if (Main) PlayersLogW(QStringLiteral("TPlayerContext.OpenFile -> FPlayer.Stop(false)"));
        P->Stop(true);
      }
      _CurrentPTS = 0;
      if (_IsIMG.load()) {
        _FFPlayerImg->DesiredMaxWidthOpen = Limit.X;
        _FFPlayerImg->DesiredMaxHeightOpen = Limit.Y;
      }
      if (FileName.isEmpty()) {
        Result = false;
      } else if (LoadCancelledFor(Loader)) {
        // This is the last cancel test before the player opens the file; a later cancel is noticed
        // by Execute after the open returns. A direct open has no loader and does not get here.
        PlayersLogW(QStringLiteral("TPlayerContext.OpenFile: the load was cancelled"));
        Result = false;
      } else {
        UpdateTransitionMask();
        {
          // Both indexes and the generation change under one lock, so that its holders see the
          // ring either before or after the reset. Play index 0 with write index -1 means no frame
          // is written yet.
          std::lock_guard<std::mutex> L(FRingLock);
          FRingGeneration.fetch_add(1);
          FIdxFramePlay = 0;
          FIdxFrameWrite = -1;
        }
        FWrittenSinceOpen = false;
        const TColor Back = Item->UseBackgroundColor ? Item->BackgroundColor : 0;
        P->SetBackColor(Back);
        TRenderTargetWidget* Screen = FPlayPanel.data();
        try {
          Result = P->Open(FileName, VideoItem, Screen, Screen, true, FWidth.load(), FHeight.load());
        } catch (...) {
          PlayersLogW(QStringLiteral("FPlayer.Open exception "));
          PlayersLogW(QStringLiteral("AFileName  = ") + FileName);
          PlayersLogW(QStringLiteral("FPlayer.ClassName = ") + P->ClassName());
          PlayersLogW(QStringLiteral("[FWidth, FHeight] = [%1,%2]").arg(FWidth.load()).arg(FHeight.load()));
          // The second try starts from a stopped player without handlers and with the ring reset
          // again, as the first may have left frames. If it throws too, the catch below marks the
          // slot as failed; the handlers return at the end in either case.
          P->Stop(true);
          PutHandlers(P, true);
          {
            std::lock_guard<std::mutex> L(FRingLock);
            FRingGeneration.fetch_add(1);
            FIdxFramePlay = 0;
            FIdxFrameWrite = -1;
          }
          P->SetBackColor(Item->BackgroundColor);
          Result = P->Open(FileName, VideoItem, Screen, Screen, true, FWidth.load(), FHeight.load());
          PlayersLogW(QStringLiteral("FPlayer.Open ok"));
        }
        P->SetBackColor(Back);
      }
      if (!Result) {
        PlayersLogW(QStringLiteral("TPlayerContext.OpenFile FPlayer.Open error "));
        PlayersLogW(QStringLiteral("______"));
        if (!_IsIMG.load()) {
          PlayersLogW(QStringLiteral("LastErrMsg = ") + P->LastErrMsg());
          PlayersLogW(QStringLiteral("VideoFilters = ") + P->VideoFilters());
        }
        PlayersLogW(QStringLiteral("AFileName = ") + FileName + QStringLiteral(" (") + OpenKind(Item->TypeItem) +
                    QLatin1Char(')'));
        PlayersLogW(QStringLiteral("FWidth = %1").arg(FWidth.load()));
        PlayersLogW(QStringLiteral("FHeight = %1").arg(FHeight.load()));
        PlayersLogW(QStringLiteral("______"));
      }
      PlayersLogW(QStringLiteral("TPlayerContext.OpenFile <Open> end"));
      if (_IsIMG.load()) _CurrentPTS = P->CurrentPTS();
      P->SetMute(Item->Mute);
      // The volume is kept within 0 to 128, and is left alone while the player is muted.
      if (!P->Mute()) P->SetAudioVolume(std::clamp(Item->Volume, 0, 128));
      if (Result && _IsIMG.load()) {
        // A video's span lies within its source's time: the picture lasts to the cut's end.
        const int64_t Span = Item->TypeItem == tiVideo ? std::max<int64_t>(Item->CutEnd, Item->Duration) : Item->Duration;
        // Milliseconds become microseconds. An offline video with CutEnd 12000 and Duration 4000
        // lasts 12000000, so positions up to its cut's end still have a picture.
        _FFPlayerImg->SetDuration(std::max<int64_t>(0, Span) * 1000);
        // Opening the template is not enough: the item's own layers are drawn into it at the frame
        // size. An offline item skips this, as it shows the missing-file picture.
        if (!Missing && (Item->TypeItem == tiSlide || Item->TypeItem == tiTitle)) {
          PlayersLogW(QStringLiteral("TPlayerContext.OpenFile <LoadImageFromTemplate> bgn"));
          // A title whose text cannot be read is a failed open, not an empty picture.
          if (!_FFPlayerImg->LoadImageFromTemplate(Item->LayersData, Item->PlxTempDir,
                                                   TPoint(FFrameWidth_.load(), FFrameHeight_.load()))) {
            Result = false;
            P->Stop(true);
          }
          PlayersLogW(QStringLiteral("TPlayerContext.OpenFile <LoadImageFromTemplate> end"));
        }
      }
      if (!Result) {
        // The opening mark is left set on this path, so the next open of the slot starts with the
        // player reset above.
        FIndexVideo = -1;
        PlayersLogW(QStringLiteral("FPlayer.Open error: ") + P->LastErrMsg());
      } else {
        const double Speed = EffectiveSpeed(Item->UpdateVideo.SpeedVideo);
        P->SetPlaybackSpeed(Speed);
        if (Item->TypeItem == tiVideo) {
          FOrigDARInfo = PlayersPackPoint(Item->OrigDARInfo);
          FDARInfo = PlayersPackPoint(Item->DARInfo);
          const TDecoderCustom* D = P->Decoder();
          const bool Sound = D && const_cast<TDecoderCustom*>(D)->AudioStreamCount() > 0;
          // Sound leads only at normal speed and when there is an audio stream. A clip at speed
          // 2.0, or a silent one at 1.0, runs on the external clock.
          P->SetSyncType(Speed == 1.0 && Sound ? stAudio : stExternal);
        } else {
          P->SetSyncType(stAudio);
        }
        {
          std::lock_guard<std::recursive_mutex> L(FEffectsManager->CS());
          FEffectsManager->SetFrameDuration(P->FrameDuration());
        }
        // The index and the loaded mark are set before the slot is declared ready, so code that
        // waits for ready finds them valid.
        FIndexVideo = AIndexVideo;
        FFileSuccessfullyLoaded = true;
        SetReady(true);
        SetOpening(false);
      }
    } catch (...) {
      FIndexVideo = -1;
      SetOpening(false);
      Result = false;
    }
  } catch (...) {
    Result = false;
  }
  TPlayerCustom* P = FPlayer();
  // Puts the handlers back whatever the outcome, since the reset and the second try both take them
  // off.
  PutHandlers(P, false);
  {
    // The flag is cleared under the lock its waiters test it with, so a waiter cannot miss the
    // wake that follows.
    std::lock_guard<std::mutex> L(FLoadLock);
    FOpenVideoFlag = false;
    FOpenerThread = std::thread::id();
  }
  FLoadWake.notify_all();
  if (Item) P->SetMute(Item->Mute);
  PlayersLogW(QStringLiteral("TPlayerContext.OpenFile end"));
  return Result;
}

void TPlayerContext::ReLoadFile() {
  TVideoItem* Item = FVideoItem.load();
  if (!Item) return;
  PlayersLogW(QStringLiteral("TPlayerContext.ReLoadFile bgn"));
  // The position is read first, because the open sets the slot back to 0.
  const int64_t Pos = FPlayer()->CurrentPTS();
  OpenFile(Item, FIndexVideo.load(), FWidth.load(), FHeight.load());
  TPlayerCustom* P = FPlayer();
  if (Pos != PlayersNoPTS) {
    // A backward seek can land on a key frame before Pos. If the player did not stop exactly
    // there, the second seek accepts any frame.
    P->Seek(Pos, TSeekFlags{sfBackward}, true);
    if (!_IsIMG.load()) {
      _CurrentPTS = P->CurrentPTS();
      if (_CurrentPTS.load() != Pos) {
        P->Seek(Pos, TSeekFlags{sfAny}, true);
        _CurrentPTS = P->CurrentPTS();
      }
    }
  }
  PlayersLogW(QStringLiteral("TPlayerContext.ReLoadFile end"));
}

// ---- Background loading ----

bool TPlayerContext::LoadCancelledFor(const TLoadVideoTherad* Loader) const {
  // A stop of the whole engine counts as a cancel for loaders only; with a null Loader the result
  // is false.
  if (FPlayersClass && FPlayersClass->Stopped() && Loader) return true;
  return Loader && Loader->Cancelled();
}

bool TPlayerContext::WaitForOpenEnd(const TLoadVideoTherad* Loader) {
  std::unique_lock<std::mutex> L(FLoadLock);
  // The wait ends on a cancel, a ready slot or no open running, and only the cancel gives false.
  // Whoever changes one of these must notify FLoadWake, or the loader sleeps on.
  FLoadWake.wait(L, [&] { return Loader->Cancelled() || _isReady.load() || !FOpenVideoFlag.load(); });
  return !Loader->Cancelled();
}

bool TPlayerContext::LoaderPause(const TLoadVideoTherad* Loader, int32_t Ms) {
  std::unique_lock<std::mutex> L(FLoadLock);
  // A cancel cuts the pause short. An engine stop is not part of the wait's condition, so without
  // a cancel it is noticed only when the time is up.
  FLoadWake.wait_for(L, std::chrono::milliseconds(Ms), [&] { return Loader->Cancelled(); });
  return !LoadCancelledFor(Loader);
}

void TPlayerContext::StartLoad(TVideoItem* VideoItem, int32_t IndexVideo, int32_t Width, int32_t Height) {
  // The old loader is cancelled and joined before a new one is made, so a null item simply ends
  // the load.
  CancelLoad();
  if (!VideoItem) return;
  if (VideoItem->TypeItem == tiTitle && VideoItem->OrigSize != TPoint(Width, Height)) {
    VideoItem->OrigSize = TPoint(Width, Height);
    VideoItem->MarkEdited();
  }
  IStoryboard* Board = FPlayersClass ? FPlayersClass->TimeLine() : nullptr;
  PPlayerItemCopy Copy = MakeItemCopy(VideoItem, Board, IndexVideo);
  // The thread starts inside this constructor and may run before FLoader is set, so it has to work
  // through its own pointer and not through FLoader.
  auto Loader = std::make_unique<TLoadVideoTherad>(this, VideoItem, std::move(Copy), IndexVideo, Width, Height);
  std::lock_guard<std::mutex> L(FLoadLock);
  FLoader = std::move(Loader);
}

void TPlayerContext::CancelLoad() {
  std::unique_ptr<TLoadVideoTherad> Loader;
  {
    std::lock_guard<std::mutex> L(FLoadLock);
    // A thread cannot join itself, so a call from the loader's own thread leaves the loader in
    // place.
    if (!FLoader || FLoader->ThreadId() == std::this_thread::get_id()) return;
    FLoader->FCancelled = true;
    // The loader is moved out under the lock but joined after it is released: its thread needs the
    // same lock to finish, and joining inside would block both.
    Loader = std::move(FLoader);
  }
  FLoadWake.notify_all();
  Loader.reset();  // joins
}

void TPlayerContext::AbandonLoad() {
  {
    std::lock_guard<std::mutex> L(FLoadLock);
    // Only asks the loader to stop, without waiting. The object stays in FLoader until a later
    // CancelLoad joins it.
    if (FLoader) FLoader->FCancelled = true;
  }
  FLoadWake.notify_all();
}

TLoadVideoTherad* TPlayerContext::LoadVideoTherad() const {
  std::lock_guard<std::mutex> L(FLoadLock);
  // The slot keeps ownership; the pointer is valid only until the next CancelLoad or StartLoad.
  return FLoader.get();
}

TLoadVideoTherad::TLoadVideoTherad(TPlayerContext* PlayerContext, TVideoItem* VideoItem, PPlayerItemCopy Item,
                                   int32_t IndexVideo, int32_t Width, int32_t Height)
    : FPlayerContext(PlayerContext),
      FVideoItem(VideoItem),
      FItem(std::move(Item)),
      FIndexVideo(IndexVideo),
      FWidth(Width),
      FHeight(Height) {
  // Started in the body, after the members above are initialised, because Execute reads them at
  // once.
  FThread = std::thread([this] { Execute(); });
}

TLoadVideoTherad::~TLoadVideoTherad() {
  Cancel();
  // Destroying a std::thread that is still joinable ends the program, so the destructor blocks
  // until Execute returns.
  if (FThread.joinable()) FThread.join();
}

void TLoadVideoTherad::Cancel() {
  // Set under the slot's lock, so that a wait of the loader that just found it clear still wakes.
  {
    std::lock_guard<std::mutex> L(FPlayerContext->FLoadLock);
    FCancelled = true;
  }
  FPlayerContext->FLoadWake.notify_all();
}

// Waits for a running open to end, takes three handlers off the player and stops it, then tries
// the open several times and moves a video to its cut. Exceptions stay inside, as nothing above
// this thread could catch them.
void TLoadVideoTherad::Execute() {
  TPlayerContext& C = *FPlayerContext;
  TPlayerCustom* Saved = nullptr;
  TPlayerCustom::TPlayStateEvent State;
  TPlayerCustom::TPositionEvent Position;
  TPlayerCustom::TFileOpenEvent FileOpen;
  bool Cleared = false;
  try {
    if (C.WaitForOpenEnd(this) && !C.LoadCancelledFor(this)) {
      C.SetReady(false);
      Saved = C.FPlayer();
      State = Saved->OnState();
      Position = Saved->OnPosition();
      FileOpen = Saved->OnFileOpen();
      Saved->SetOnState(nullptr);
      Saved->SetOnPosition(nullptr);
      Saved->SetOnFileOpen(nullptr);
      Cleared = true;
      Saved->Stop(true);
      // The first try runs at once and later ones after a pause. A cancel ends the loop before a
      // try, during a pause or after a failed open.
      for (int32_t Try = 0; Try < OpenTries && !C.LoadCancelledFor(this); ++Try) {
        if (Try > 0 && !C.LoaderPause(this, OpenRetryPauseMs)) break;
        if (C.OpenFileWith(FVideoItem, FItem, FIndexVideo, FWidth, FHeight, this)) {
          FOpened = true;
          break;
        }
      }
      if (FOpened.load() && !C.LoadCancelledFor(this)) {
        C._CurrentPTS = 0;
        if (FItem && FItem->TypeItem == tiVideo && FItem->CutBegin > 0) {
          try {
            // CutBegin is in milliseconds and the seek in microseconds: 2500 becomes 2500000. If
            // the seek throws, the load still counts as opened.
            C.FPlayer()->Seek(FItem->CutBegin * 1000, TSeekFlags{sfBackward}, false);
          } catch (...) {
          }
        }
      }
    }
  } catch (...) {
  }
  if (Cleared) {
    try {
      // The handlers go onto the player that serves now (the open may have changed it).
      TPlayerCustom* P = C.FPlayer();
      P->SetOnState(State);
      P->SetOnPosition(Position);
      P->SetOnFileOpen(FileOpen);
    } catch (...) {
    }
  }
  // Set last, on success, failure and cancel alike, so whoever sees it finds the handlers already
  // back; FOpened tells whether the open succeeded.
  FFinished = true;
}
