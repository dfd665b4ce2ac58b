// Video layers (picture in picture): videos chosen in the open dialog added as layers at the cursor,
// storyboard clips dropped on the video-layer lane turned into layers and a layer dropped on the
// clip lane turned back into a clip, and the video-layer lane's menu.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <vector>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "foundation/WorkerRuns.h"
#include "program/media/MainMediaInfo.h"
#include "engine/effects/Censorship.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormWorker.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxEffect.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

void VideoLayersLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

// The masks of the video dialog's filter, as the program has always offered them.
const QString VideoLayerMasks = QStringLiteral(
    "*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;"
    "*.VOB;*.WMV;*.MTS;*.M2T; *.MOD");

// Walks the layer's effects and gives the first one of type T. A null layer, a layer without a
// list and a list without such an effect all give null, so callers test the result before use.
template <class T>
T* VideoLayerEffect(TPlxLayer* L) {
  TPlxEffectCollection* List = L ? L->Effects() : nullptr;
  for (int32_t i = 0; List && i < List->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(List->Item(i))) return E;
  return nullptr;
}

TPlxPage* VideoLayersFirstPage(TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// A video (or no) picture layer's image.
TPlxImage* VideoLayerImage(TPlxLayer* L) {
  auto* P = dynamic_cast<TPlxLayerPicture*>(L);
  return P && P->Image() && P->Image()->IsVideo() ? P->Image() : nullptr;
}

}  // namespace

// ---- The look of a new picture layer ----

TPlxLayerPicture* TMainForm::NewPictureLayer(TPlxPage* Page, const QString& FileName, bool Video) {
  // Without a page there is nothing to create the layer on, and the caller gets null.
  if (!Page) return nullptr;
  TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
  L->BeginUpdate();
  try {
    L->DefaultLocation(0.3f, 0.3f);
    L->Image()->SetAutoProp(true);
    L->Image()->SetIsVideo(Video);
    L->Image()->SetFileName(FileName);
    if (auto* S = VideoLayerEffect<TPlxEffectShadow>(L)) {
      S->SetPersent(true);
      // The size is the length of the offset set next: 0.05 both ways gives the square root of
      // 0.005, about 0.071. A change to one of them calls for a change to the other.
      S->SetSize(float(std::sqrt(2 * 0.05 * 0.05)));
      S->SetOffset(TFloatPoint(0.05f, 0.05f));
      S->SetSmooth(0.04f);
    }
    if (auto* C = VideoLayerEffect<TPlxEffectConture>(L)) {
      C->SetPersent(true);
      C->SetSize(TFloatRect(0.05f, 0.05f, 0.05f, 0.05f));
    }
  } catch (...) {
    L->EndUpdate(0);
    throw;
  }
  L->EndUpdate(0);
  return L;
}

// ---- Adding video files ----

void TMainForm::SpeedButtonAddVideoLayerClick(QObject* Sender) {
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // The sender decides the label of the event; a sender that matches none of the four sends no
  // event. The null test in each branch keeps a null sender from matching a menu item or button
  // that is null itself.
  QString Place;
  if (Sender && Sender == MenuItem(QStringLiteral("MenuItemProjectAddVideoLayer")))
    Place = QStringLiteral("MainMenu");
  else if (Sender && Sender == MenuItem(QStringLiteral("MenuItemVideoAddVideoLayer")))
    Place = QStringLiteral("MainMenuVideo");
  else if (Sender && Sender == SpeedButtonAddVideoLayer)
    Place = QStringLiteral("Toolbar");
  else if (Sender && Sender == TimeLineEx)
    Place = QStringLiteral("TimeLineDblClick");
  if (!Place.isEmpty()) TTrackingAPI::SendEvent(QStringLiteral("AddVideoInVideo"), Place);

  // The chosen folder is written back into the program options through the second argument. With
  // files chosen, the call returns with the update bracket still open, and closing it falls to
  // this method, after a failure as well.
  const QStringList Chosen = ChooseLayerFiles({FileDialogFilter(TxtMediaVideoFiles, VideoLayerMasks)}, ProgramOptions.FVideoPath);
  QApplication::processEvents();
  if (Chosen.isEmpty()) return;
  try {
    AddFilesToVideoLayers(Chosen, ProgressBarPosition());
  } catch (...) {
    PLXUpdated();
    throw;
  }
  PLXUpdated();
}

// A result with files in it leaves the bracket of PreparePLXUpdate open, so the timers stay quiet
// until the caller has added the files and calls PLXUpdated. An empty result or an exception has
// closed it already.
QStringList TMainForm::ChooseLayerFiles(const QStringList& Filters, QString& Folder) {
  QFileDialog* D = OpenDialogFiles();
  D->setNameFilters(Filters);
  if (!Filters.isEmpty()) D->selectNameFilter(Filters.first());
  if (!Folder.isEmpty()) D->setDirectory(Folder);
  D->selectFile(QString());
  D->setFileMode(QFileDialog::ExistingFiles);
  QStringList Chosen;
  PreparePLXUpdate();
  try {
    if (D->exec() == QDialog::Accepted) Chosen = D->selectedFiles();
  } catch (...) {
    // The dialog is not created here, so its single-file mode is put back on every way out after
    // it has run.
    D->setFileMode(QFileDialog::ExistingFile);
    PLXUpdated();
    throw;
  }
  D->setFileMode(QFileDialog::ExistingFile);
  if (Chosen.isEmpty()) {
    PLXUpdated();
    return Chosen;
  }
  // Changed only after a real choice, so a cancelled dialog keeps the old folder. The slash is
  // added because absolutePath gives none: a file /a/b/clip.mp4 stores /a/b/.
  Folder = QFileInfo(Chosen.first()).absolutePath() + QLatin1Char('/');
  return Chosen;
}

void TMainForm::MenuItemProjectAddVideoLayerClick(QAction* Sender) { SpeedButtonAddVideoLayerClick(Sender); }
void TMainForm::MenuItemVideoAddVideoLayerClick(QAction* Sender) { SpeedButtonAddVideoLayerClick(Sender); }

// Time is in microseconds. While the preview plays no frame is read: the image still gets its
// time, with an empty frame and default facts, and the result is false.
bool TMainForm::LoadNewVideoLayerFrame(TPlxLayerPicture* L, const TCropInfo& Crop, const QString& EffectsData,
                                       int64_t Time) {
  TPlxImage* Image = VideoLayerImage(L);
  if (!Image) return false;
  TBitmap32 Frame;
  TVideoLayerFrameRead Read;
  if (!OverlayPlaying()) Read = ReadVideoLayerFrame(Image->FileName(), Time, Crop, EffectsData, Frame);
  return SetNewVideoLayerFrame(L, Time, Frame, Read);
}

// The second half of LoadNewVideoLayerFrame, split off so that a frame read earlier on a worker
// can be handed in. The result tells whether there was a picture, not whether the file opened.
bool TMainForm::SetNewVideoLayerFrame(TPlxLayerPicture* L, int64_t Time, TBitmap32& Frame,
                                      const TVideoLayerFrameRead& Read) {
  TPlxImage* Image = VideoLayerImage(L);
  if (!Image) return false;
  // The new layer is on no track yet, so no overlay player reads it; the painting lock keeps the
  // play-time pass off the image while its fields change.
  std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
  Image->SetVideoCurrentTime(Time);
  ApplyVideoLayerFrameFacts(Image, Read);
  const bool Decoded = !Frame.Empty();
  if (Decoded) Image->VideoFrameTake(Frame);
  // A file that does not open leaves the layer with an empty frame and no sound.
  Image->AudioStreamCount = std::max(0, Read.AudioStreamCount);
  // Kept because TimeLineMoveLayerToLayerSlides needs the file's own rotation to turn the layer's
  // angle back into a clip's turn.
  Image->MetaAngle = Read.Opened ? Read.Rotation : 0;
  return Decoded;
}

// ---- Clips and the video-layer lane ----

bool TMainForm::LinkedSpanOf(int32_t Clip, int64_t& Start, int64_t& End) const {
  // Finds the time a clip takes on the timeline, in milliseconds. An offset of 10000000 µs, a cut
  // of 6000 ms at speed 2 and a transition of 500 ms give 10000 to 12500. On false, Start and End
  // are left untouched.
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || Clip < 0 || Clip >= TL->FrameList().Count()) return false;
  const TVideoItem* I = TL->FrameList().GetFrame(Clip)->DataPointer;
  if (!I) return false;
  Start = I->time_offset_us / 1000;
  End = Start + Round(double(I->CutDuration()) / EffectiveSpeed(I->UpdateVideo.SpeedVideo) - I->Transition.Duration);
  return true;
}

// Changes nothing; it answers whether ClearLinkedSpans would find items to take, so the user can
// be asked first. Both must go by the same four link switches, or the question and the deletion
// would disagree.
bool TMainForm::LinkedSpansHoldItems(const std::vector<int32_t>& Clips) const {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !TL->TimeLineBlock) return false;
  TTimeLineBlock& Block = *TL->TimeLineBlock;
  const auto Layers = [](TTimeLineLayerLayers* Lane, int64_t S, int64_t E) {
    return Lane && Lane->Layers && LayersInTimeInterval(*Lane->Layers, S, E);
  };
  const auto Tracks = [](TTimeLineLayerTracks* Lane, int64_t S, int64_t E) {
    return Lane && Lane->Tracks && TracksInTimeInterval(*Lane->Tracks, S, E);
  };
  for (int32_t Clip : Clips) {
    int64_t S = 0, E = 0;
    // An index outside the clip list, or a frame without a clip, is passed over and the remaining
    // clips are still tested.
    if (!LinkedSpanOf(Clip, S, E)) continue;
    if ((TL->LayerLayersLink() && Layers(Block.LayerLayers.get(), S, E)) ||
        (TL->LayerVideoLayersLink() && Layers(Block.LayerVideoLayers.get(), S, E)) ||
        (TL->MusicTracksLink() && Tracks(Block.LayerMusic.get(), S, E)) ||
        (TL->RecordsTracksLink() && Tracks(Block.LayerRecords.get(), S, E)))
      return true;
  }
  return false;
}

// Has to run while the clips are still in the timeline, since each span is worked out from its
// clip.
void TMainForm::ClearLinkedSpans(const std::vector<int32_t>& Clips) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !TL->TimeLineBlock) return;
  TTimeLineBlock& Block = *TL->TimeLineBlock;
  // Last to first: the spans still to come keep their places while later items move left.
  std::vector<int32_t> Order(Clips);
  // Sorted on a copy, so the caller's list keeps its order. With spans 0 to 4000 and 4000 to 9000
  // the second is cleared first, and the first is still found at 0 to 4000.
  std::sort(Order.begin(), Order.end());
  bool VideoCleared = false;
  for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
    int64_t Start = 0, End = 0;
    if (!LinkedSpanOf(*It, Start, End)) continue;
    if (TL->LayerLayersLink()) TL->DelLayersToTimeInterval(Block.LayerLayers.get(), Start, End, true, 0);
    if (TL->LayerVideoLayersLink()) {
      TL->DelLayersToTimeInterval(Block.LayerVideoLayers.get(), Start, End, true, 0);
      VideoCleared = true;
    }
    if (TL->MusicTracksLink()) TL->DelTracksToTimeInterval(Block.LayerMusic.get(), Start, End, true);
    if (TL->RecordsTracksLink()) TL->DelTracksToTimeInterval(Block.LayerRecords.get(), Start, End, true);
  }
  // Once for all the spans, and only when the video-layer lane was among the linked ones.
  if (VideoCleared) CorrectVideoLayersCutting();
}

// Turns the clips that VideoLayerStarts picks into layers from TimeUp on. The order matters: ask
// about the linked lanes, take the undo step, clear those lanes, build a layer and track from each
// clip, and delete the clips last, because the tracks are filled from them.
void TMainForm::TimeLineMoveSlideToVideoLayers(TObject*, int64_t TimeUp) {
  TTimeLineEx* TL = TimeLineEx;
  TPlxView* View = PlxView();
  if (!TL || !Editor || !HistoryManager || !View) return;
  FMoveTimeLineElements = false;
  InitTimesOffset();
  // One entry for every clip, selected or not, so that a position in Walk is also a frame index.
  // The Index that comes back in Starts is used as a frame index from here on.
  std::vector<TClipWalkItem> Walk;
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
    const TFrame* F = TL->FrameList().GetFrame(i);
    const TVideoItem* I = F->DataPointer;
    Walk.push_back({F->Select(), I && I->TypeItem == tiVideo && dynamic_cast<const TVideoItemFile*>(I),
                    I ? I->CutDuration() : 0});
  }
  const std::vector<TClipWalkStart> Starts = VideoLayerStarts(Walk, TimeUp);
  // These indexes hold as long as no clip is added or removed, which is why the deletion waits
  // until the loop over Starts has ended.
  std::vector<int32_t> Moved;
  for (const TClipWalkStart& S : Starts) Moved.push_back(S.Index);
  // What the linked lanes hold over the clips goes with them only when the user agrees; a refusal
  // leaves the project as it was.
  if (LinkedSpansHoldItems(Moved) && ShowMessageBox(TxtVideoLayersMoveClearsLinked, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    // Nothing has been recorded, locked or paused at this point, so a redraw is all a refusal
    // needs.
    TL->InvalidateComponent(false);
    return;
  }
  TTrackingAPI::SendEvent(QStringLiteral("AddVideoInVideo"), QStringLiteral("Timeline"));
  // The step is recorded before the first change. From here the history lock, the window's
  // painting freeze and the pause of the visibility pass are all held until the closing steps, so
  // a return added in between would leave them in force.
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  LockWindowUpdateNested(this);
  ++FLayerVisibilityPauses;
  if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Pause_();
  TVideoLayerTrack* LastTrack = nullptr;
  View->BeginUpdate();
  // Remembers whether View's BeginUpdate still waits for its EndUpdate. The closing steps read it,
  // so the document is closed once, whether the loop finished or threw.
  bool DocumentOpen = true;
  try {
    // Done before the new layers go onto the video-layer lane: cleared afterwards, the same spans
    // could take the new layers with them.
    ClearLinkedSpans(Moved);
    const auto ClipAt = [&](const TClipWalkStart& S) {
      return dynamic_cast<TVideoItemFile*>(TL->FrameList().GetFrame(S.Index)->DataPointer);
    };
    // The frame each layer starts on (which its track's preview shows too), read once, several files
    // at a time; a batch's frames are all that is held at once.
    const bool ReadFrames = !OverlayPlaying();
    // Used as the divisor in n % Batch, so it has to be at least 1.
    const auto Batch = size_t(AllowedProcessorCount());
    struct TRead {
      QString File, Effects;
      TVLCropInfo Crop;
      int64_t Time = 0;
      TBitmap32 Frame;
      TVideoLayerFrameRead Facts;
    };
    std::vector<std::unique_ptr<TRead>> Reads;
    for (size_t n = 0; n < Starts.size(); ++n) {
      const TClipWalkStart& S = Starts[n];
      // A new batch is read when n reaches its first clip. With a batch of 4 and 10 clips that is
      // at n = 0, 4 and 8, for 4, 4 and 2 clips, and the frame for clip n is then at Reads[n %
      // Batch].
      if (ReadFrames && n % Batch == 0) {
        Reads.clear();
        for (size_t k = n; k < Starts.size() && k < n + Batch; ++k) {
          auto R = std::make_unique<TRead>();
          // What the read needs is copied here, so the workers use their own record and touch no
          // clip or timeline object.
          if (const TVideoItemFile* C = ClipAt(Starts[k])) {
            R->File = C->VideoFile;
            R->Effects = C->EffectsData;
            R->Crop = C->CropInfo;
            R->Time = C->CutBegin * 1000;
          }
          // Added even when there was no clip to copy from: a missing slot would shift the later
          // ones and give layers the frame of another clip.
          Reads.push_back(std::move(R));
        }
        // Threads of our own, joined before the frames are used: the joins order the reads before
        // this thread's use of them, as the thread sanitizer sees (it cannot see the hand-offs of
        // Qt's thread pool).
        RunOnWorkers(int32_t(Reads.size()), int32_t(Batch), [&](int32_t k) {
          TRead* Read = Reads[size_t(k)].get();
          if (Read->File.isEmpty()) return;
          try {
            Read->Facts = ReadVideoLayerFrame(Read->File, Read->Time, Read->Crop, Read->Effects, Read->Frame, 1);
          } catch (...) {
            // A file that cannot be read leaves its layer without a frame, as a failed read does.
            Read->Frame.SetSize(0, 0);
          }
        });
      }
      auto* C = ClipAt(S);
      if (!C) continue;
      TPlxLayerPicture* L = NewPictureLayer(VideoLayersFirstPage(View), C->VideoFile, true);
      if (!L) break;
      TPlxImage* Image = L->Image();
      // Tells the track's preview below whether the layer got a decoded frame. It stays false when
      // the preview is playing.
      bool Fresh = false;
      L->BeginUpdate();
      try {
        if (ReadFrames) {
          std::unique_ptr<TRead>& R = Reads[n % Batch];
          Fresh = SetNewVideoLayerFrame(L, R->Time, R->Frame, R->Facts);
        } else {
          LoadNewVideoLayerFrame(L, C->CropInfo, C->EffectsData, C->CutBegin * 1000);
        }
        L->SetAngle(VideoLayerAngleFromClipTurn(C->GetAngleRotate(), L->Angle()));
        Image->SetVideoCutBgn(C->CutBegin * 1000);
        Image->SetVideoCutEnd(C->CutEnd * 1000);
        // A clip's background colour becomes the layer's contour, switched on or off with it.
        // TimeLineMoveLayerToLayerSlides reads the contour back the same way, so the two must
        // change together.
        if (auto* K = VideoLayerEffect<TPlxEffectConture>(L)) {
          K->SetEnable(C->UseBackgroundColor());
          K->SetColor(Color32(C->BackgroundColor()));
        }
      } catch (...) {
        // Closes the layer's own update before the exception goes on to the outer catch, which
        // ends the loop.
        L->EndUpdate(2);
        throw;
      }
      L->EndUpdate(2);
      // The image keeps its cut in microseconds and the lane counts in milliseconds: a cut from
      // 2000000 to 7500000 gives a length of 5500. A cut that ends before it begins counts as
      // empty.
      const int64_t Length = std::max<int64_t>(0, Image->VideoCutEnd() - Image->VideoCutBgn()) / 1000;
      auto* T = dynamic_cast<TVideoLayerTrack*>(AddLayerTrackToInterval(L, S.Start, S.Start + Length, 0, 0, 1000, 1000));
      if (!T) continue;
      LastTrack = T;
      // The track takes over the clip's sound, crop, effects and censors. The same set is copied
      // the other way when a layer becomes a clip, so a setting added to one direction belongs in
      // the other as well.
      T->VideoFileName = C->VideoFile;
      T->VideoMaxDuration = Image->VideoDuration();
      T->VideoCutBgn = Image->VideoCutBgn();
      T->VideoCutEnd = Image->VideoCutEnd();
      T->AudioStreamCount = Image->AudioStreamCount;
      T->Mute = C->Mute;
      T->SetMuteIconVisible(C->Mute);
      T->AudioVolume = C->Volume;
      T->GainVolume = C->GainVolume;
      T->CropInfo = C->CropInfo;
      T->EffectsData = C->EffectsData;
      T->SetEffectIconVisible(TL->FrameList().GetFrame(S.Index)->IconsVisible[iiEffect]);
      if (C->Censors() && C->Censors()->Count() > 0) {
        // The track's list is created on demand, so a clip without censors leaves the pointer as
        // it was.
        if (!T->Censors) T->Censors = std::make_unique<TCensors>();
        T->Censors->Assign(*C->Censors());
      }
      UppadePreviewVideoLayer(L, T, Fresh);
    }
    View->EndUpdate(0);
    DocumentOpen = false;
    // Reached only when the loop ended without an exception. After a failure the clips stay in the
    // timeline.
    if (!Moved.empty()) {
      // The selection is rebuilt from the moved clips before the delete. A clip that was selected
      // but gave no layer, such as one that is not a video file, is no longer in it.
      TL->DeselectAll(-1);
      for (int32_t i : Moved) TL->TimeLineBlock->MultySelectFrame(i, false);
      // As the delete command does: the preview lets go of its clip before the clips go, or its
      // next seek reads the clip it held after it was freed.
      if (FFPlayers)
        if (TPlayerContext* Main = FFPlayers->MainPlayerContext(); Main && Main->GetFPlayer()) Main->Stop(true);
      Editor->Delete();
    }
  } catch (...) {
    // Logged and not thrown on, because the locks and pauses taken above still have to be released
    // below.
    VideoLayersLogW(QStringLiteral("TimeLineMoveSlideToVideoLayers Except"));
  }
  // The closing steps, on every way out.
  try {
    if (DocumentOpen) View->EndUpdate(0);
    if (FFPlayers && FFPlayers->Seeking()) FFPlayers->SeekAbort(false);
    InitTimesOffset();
    UpdateStatusBar();
    UpdateProgressBar();
    TL->SetTimePosition(TimeUp);
    // The position is read back from the timeline instead of using TimeUp again, so the bar and
    // the timeline show the same time.
    SetProgressBarPosition(TL->TimePosition());
    SetVideoPositionThread(false, true);
    // The clips that left may have been what the ratio was taken from. A ratio the user fixed is
    // kept; an automatic or still empty one is worked out anew.
    if (Editor->Ratio() == TPoint(0, 0) || Editor->AutoRatio()) SetAutoRatio();
    TL->DeselectAll(-1);
    // Looked up by pointer, as the lane's order need not be the order in which the tracks were
    // made.
    if (LastTrack) TL->SelectVideoLayer(TL->LayerVideoLayers().IndexOf(LastTrack));
    TL->Resize();
    TL->InvalidateComponent(false);
  } catch (...) {
    VideoLayersLogW(QStringLiteral("TimeLineMoveSlideToVideoLayers Except"));
  }
  LockWindowUpdateNested(nullptr);
  --FLayerVisibilityPauses;
  if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Resume_();
  TTrackingAPI::SendEvent(QStringLiteral("AddVideoLayer"), QStringLiteral("FromMainVideo"));
  // Matches the Lock taken with the undo step. The buttons are tested and the template saved after
  // it.
  HistoryManager->Unlock();
  UndoRedoTestEnable();
  SaveTemplateToString();
  SpeedButtonsToolsTestEnable();
}

// The way back from TimeLineMoveSlideToVideoLayers, for one layer: its video is added as a new
// clip at TimeUp, the clip takes over the layer's settings, and the layer's track goes last. When
// no clip comes of it, the layer stays and the undo step is dropped.
void TMainForm::TimeLineMoveLayerToLayerSlides(TObject* Sender, int64_t TimeUp) {
  TTimeLineEx* TL = TimeLineEx;
  // The layer drag's own step goes: the move below takes one of the whole project.
  CloseEditBracket(false);
  auto* Lane = dynamic_cast<TTimeLineLayerVideoLayers*>(Sender);
  if (!TL || !Editor || !HistoryManager || !Lane || !Lane->Layers) {
    UndoRedoTestEnable();
    return;
  }
  FMoveTimeLineElements = false;
  TlayersList& List = *Lane->Layers;
  int32_t K = GetFrameIndexToPos(TimeUp);
  // With no layer selected, the one the mouse last hit in the lane is taken.
  if (List.LastSelectIndex() < 0) List.SetLastSelectIndex(Lane->LastHitTestInfo().LayerIndex);
  TVideoLayerTrack* V = List.GetVideoLayer(List.LastSelectIndex());
  // Only a track whose first entry is a picture layer holding a video can become a clip. Anything
  // else ends here, before the history is touched.
  auto* P = V ? dynamic_cast<TPlxLayerPicture*>(V->GetPlxLayerFromIndex(0)) : nullptr;
  TPlxImage* Image = VideoLayerImage(P);
  if (!V || !Image) {
    UndoRedoTestEnable();
    return;
  }
  // A video the add step would refuse gives no clip: the layer stays and no step is taken, the
  // step's own message telling why.
  {
    TFFDecoder Probe;
    // The probe lives in its own block, so it is gone again before the add step below opens the
    // same file.
    const bool Opens = QFileInfo(Image->FileName()).isFile() && Probe.LoadFile(Image->FileName()) &&
                       Probe.FirstVideoStreamIndex() >= 0;
    if (!Opens) {
      ShowMessageBox(RefusedFileText(TxtMessageCannotAddVideo, Image->FileName()), MB_OK | MB_ICONINFORMATION);
      UndoRedoTestEnable();
      return;
    }
  }
  // The layer's player stops before anything takes the painting lock.
  if (fPlayerVideoLayers)
    if (TFFPlayer* Player = fPlayerVideoLayers->GetPlayerForLayer(P)) Player->Stop(true);
  // The step keeps the cursor where the drag started.
  const int64_t Cursor = ProgressBarPosition();
  SetProgressBarPosition(FTimePositionLayerOld);
  TL->TimeLineBlock->SetTimePosition(FTimePositionLayerOld);
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  // Both positions were moved for the record alone, and both go back to where the cursor really
  // is.
  SetProgressBarPosition(Cursor);
  TL->TimeLineBlock->SetTimePosition(Cursor);

  bool Converted = false;
  try {
    // One record of the layer's video, dropped at K.
    std::vector<const TVideoItem*> Before;
    // The clips there before the add, kept by pointer. With three clips and K = 1, a count of four
    // is not proof enough: if the new clip landed elsewhere, the item at 1 is found in this list
    // and is not overwritten.
    for (int32_t i = 0; i < Editor->Count(); ++i) Before.push_back(Editor->FrameItem(i));
    const int32_t CountBefore = Editor->Count();
    // Emptied before and after, so the add step takes this one file and leaves nothing queued for
    // a later one.
    NewFilesQueue.clear();
    EnqueueNewFile(0, 0, Image->FileName());
    AddNewFiles(true, K, false);
    NewFilesQueue.clear();
    // The add step gets the index as it was found, below zero included; the lookups from here on
    // need a real one, so -1 becomes 0.
    K = std::max(K, 0);
    // Only a clip the step added at K takes the layer over; when the step added none, the layer stays.
    TVideoItem* Added = Editor->Count() > CountBefore && K < Editor->Count() ? Editor->FrameItem(K) : nullptr;
    if (Added && std::find(Before.begin(), Before.end(), Added) != Before.end()) Added = nullptr;
    auto* I = dynamic_cast<TVideoItemFile*>(Added);
    // The new clip must also be a video of the very file the layer shows before it receives the
    // layer's settings.
    if (I && I->TypeItem == tiVideo && I->VideoFile == Image->FileName()) {
      // Back from the image's microseconds to the clip's milliseconds, the reverse of what the
      // other direction does.
      I->CutBegin = Image->VideoCutBgn() / 1000;
      I->CutEnd = Image->VideoCutEnd() / 1000;
      I->Mute = V->Mute;
      I->Volume = V->AudioVolume;
      I->GainVolume = V->GainVolume;
      I->CropInfo = V->CropInfo;
      I->EffectsData = V->EffectsData;
      // The file's own rotation takes part in the conversion, and the clip is turned only when the
      // result differs from the turn it already has.
      const int32_t Turn = ClipTurnFromVideoLayerAngle(P->Angle(), Image->MetaAngle, I->GetAngleRotate());
      if (Turn != I->GetAngleRotate()) I->SetAngleRotate(Turn);
      if (auto* Contour = VideoLayerEffect<TPlxEffectConture>(P)) {
        I->SetUseBackgroundColor(Contour->Enable());
        I->SetBackgroundColor(WinColor(Contour->Color()));
      }
      // The timeline's frame holds its own copy of the cut, duration and gain, which has to follow
      // the clip: a cut from 1500 to 4000 gives a duration of 2500.
      if (TFrame* F = TL->FrameList().GetFrame(K)) {
        F->SetCutLeft(I->CutBegin);
        F->SetCutRight(I->CutEnd);
        F->SetDuration(I->CutEnd - I->CutBegin);
        F->GainVolume = I->GainVolume;
      }
      CorrectEffectDuration(K);
      if (V->Censors && V->Censors->Count() > 0) {
        if (!I->Censors()) I->CreateCensors();
        I->Censors()->Assign(*V->Censors);
      }
      I->MarkEdited();
      Editor->Modified = true;
      // Comes after everything has been copied, since V and what hangs on it must not be used once
      // the track is removed.
      RemoveLayerTrack(*Lane, V);
      Converted = true;
      TL->ScrollToFrame(K);
      TL->SelectFrame(K, false, false);
      SelectTimeLineFrame();
    }
  } catch (...) {
    VideoLayersLogW(QStringLiteral("TimeLineMoveLayerToLayerSlides Except"));
  }
  try {
    // These steps follow from a new clip in the list, so they are skipped when the layer stayed.
    // The cursor then goes to the start of the new clip.
    if (Converted) {
      InitTimesOffset();
      UpdateStatusBar();
      UpdateProgressBar();
      TL->Resize();
      if (Editor->Ratio() == TPoint(0, 0) || Editor->AutoRatio()) SetAutoRatio();
      if (TFrame* F = TL->FrameList().GetFrame(K); F && F->DataPointer) {
        TL->SetTimePosition(F->DataPointer->time_offset_us / 1000);
        SetProgressBarPosition(TL->TimePosition());
      }
      SetVideoPosition(false, true);
      AddItemSynchrToArray(K);
      UpdateVolumeMapMaxDuration();
    }
    TL->InvalidateComponent(false);
  } catch (...) {
    VideoLayersLogW(QStringLiteral("TimeLineMoveLayerToLayerSlides Except"));
  }
  // Nothing changed when no clip came of the layer: its step goes again.
  if (!Converted && HistoryManager->Locked()) HistoryManager->DelLastRecord();
  HistoryManager->Unlock();
  SaveTemplateToString();
  UndoRedoTestEnable();
  SpeedButtonsToolsTestEnable();
}

// ---- The video-layer lane's menu ----

void TMainForm::CreateVideoLayerPopup() {
  // Built once, on the first call; later calls keep the existing menu and its connections.
  if (PopupMenuTimeLineVideoLayer) return;
  PopupMenuTimeLineVideoLayer = new QMenu(this);
  QMenu* M = PopupMenuTimeLineVideoLayer;
  M->setObjectName(QStringLiteral("PopupMenuTimeLineVideoLayer"));
  // The names are the keys by which the handlers and PopupMenuTimeLineVideoLayerPopup find the
  // items. The popup uses most of its lookups without a null test, so a name changed or removed
  // here has to change there too.
  ToolsAddItems(M, {{"ItemVideoLayerEdit", u"Редактировать"},
                    {"ItemVideoLayerCut", u"Обрезать по краям"},
                    {"ItemVideoLayerDivide", u"Разделить клип"},
                    {"ItemAnimVideoLayer", u"Анимация видео"},
                    {"ItemVideoLayerRotateRight", u"Повернуть на 90°"},
                    {"ItemVideoLayerSep1", u"-"},
                    {"ItemVideoLayerMute", u"Выключить звук"},
                    {"ItemVideoLayerChangeVolume", u"Изменить громкость"},
                    {"ItemVideoLayerAddPoint", u"Добавить точку громкости"},
                    {"ItemVideoLayerSep2", u"-"},
                    {"ItemCutVideoLayer", u"Вырезать"},
                    {"ItemCopyClpbrdVideoLayer", u"Копировать"},
                    {"ItemPasteVideoLayer", u"Вставить"},
                    {"ItemVideoLayerSep3", u"-"},
                    {"ItemCopyVideoLayer", u"Дублировать"},
                    {"ItemDeleteVideoLayer", u"Удалить"},
                    {"ItemVideoLayerSep4", u"-"},
                    {"ItemVideoLayerInfo", u"Информация о файле"},
                    {"ItemVideoLayerSep5", u"-"},
                    {"ItemVideoLayerSetGroupToReplace", u"Номер группы для замены"},
                    {"ItemVideoLayerSetAutoCrop", u"Автокадрирование"}});
  // A name the menu does not have is passed over. The handlers run through RunHandler instead of
  // being connected directly.
  auto Bind = [this, M](const char* Name, std::function<void()> Handler) {
    if (QAction* A = ToolsItem(M, Name))
      connect(A, &QAction::triggered, this, [this, Handler = std::move(Handler)] { RunHandler(Handler); });
  };
  Bind("ItemVideoLayerEdit", [this] { ItemVideoLayerEditClick(); });
  Bind("ItemVideoLayerChangeVolume", [this] { ItemVideoLayerChangeVolumeClick(); });
  Bind("ItemVideoLayerCut", [this] { SpeedButtonToolsCutClick(); });
  Bind("ItemVideoLayerDivide", [this] { SpeedButtonToolsDivideClick(); });
  Bind("ItemVideoLayerRotateRight", [this] { ItemVideoLayerRotateRightClick(); });
  Bind("ItemAnimVideoLayer", [this] { ItemAnimLayerClick(); });
  Bind("ItemVideoLayerMute", [this] { SpeedButtonClipartMuteClick(); });
  Bind("ItemVideoLayerAddPoint", [this] { MI_AddSoundMarkerClick(); });
  Bind("ItemCutVideoLayer", [this] { MenuItemEditCutClick(nullptr); });
  Bind("ItemCopyClpbrdVideoLayer", [this] { MenuItemEditCopyClpbrdClick(nullptr); });
  Bind("ItemPasteVideoLayer", [this] { MenuItemEditPasteClick(nullptr); });
  Bind("ItemCopyVideoLayer", [this] { ItemCopyLayerClick(); });
  Bind("ItemDeleteVideoLayer", [this] { ItemDeleteLayerClick(); });
  Bind("ItemVideoLayerInfo", [this] { ItemVideoLayerInfoClick(); });
  for (const char* Name : {"ItemVideoLayerSetGroupToReplace", "ItemVideoLayerSetAutoCrop"})
    if (QAction* A = ToolsItem(M, Name)) A->setVisible(false);
  // The state of the items depends on the selection, the active layer and the clipboard of layers,
  // so it is worked out again each time the menu opens.
  connect(M, &QMenu::aboutToShow, this, [this] { RunHandler([this] { PopupMenuTimeLineVideoLayerPopup(); }); });
}

void TMainForm::PopupMenuTimeLineVideoLayerPopup() {
  TTimeLineEx* TL = TimeLineEx;
  QMenu* M = PopupMenuTimeLineVideoLayer;
  if (!TL || !M) return;
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  const bool Selected = TL->IsVideoLayersSelect() > 0;
  for (const char* Name : {"ItemDeleteVideoLayer", "ItemVideoLayerEdit", "ItemVideoLayerCut", "ItemVideoLayerRotateRight",
                           "ItemCopyVideoLayer", "ItemAnimVideoLayer", "ItemVideoLayerInfo", "ItemCutVideoLayer",
                           "ItemCopyClpbrdVideoLayer"})
    ToolsItem(M, Name)->setEnabled(Selected);
  QAction* Paste = ToolsItem(M, "ItemPasteVideoLayer");
  // Below zero means there is nothing to paste. Zero is a valid tag, so the test must not become a
  // test for non-zero; the tag is left on the action as a property.
  const int32_t Tag = LayerPasteTag();
  if (Tag >= 0) Paste->setProperty("Tag", Tag);
  Paste->setEnabled(Tag >= 0);
  // The sound items: an active picture layer with sound.
  auto* Active = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  // These items go by the active layer on the canvas, while the ones above go by the selection in
  // the lane.
  const bool Sound = Active && Active->Image() && Active->Image()->AudioStreamCount > 0;
  for (const char* Name : {"ItemVideoLayerMute", "ItemVideoLayerChangeVolume", "ItemVideoLayerAddPoint"})
    ToolsItem(M, Name)->setEnabled(Sound);
  auto* ActiveTrack = Active ? dynamic_cast<TVideoLayerTrack*>(TL->FindLayerTrack(Active)) : nullptr;
  const bool Muted = ActiveTrack && ActiveTrack->Mute;
  QAction* Mute = ToolsItem(M, "ItemVideoLayerMute");
  // The text names what a click will do, so a muted track offers to switch the sound on.
  Mute->setText(Muted ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
  Mute->setProperty("ImageIndex", Muted ? 7 : 8);
  if (Active && TL->FindLayerTrack(Active))
    for (const char* Name : {"ItemVideoLayerSetGroupToReplace", "ItemVideoLayerSetAutoCrop"})
      ToolsItem(M, Name)->setVisible(false);
  ToolsItem(M, "ItemVideoLayerDivide")->setEnabled(Selected && ButtonDivideTestEnable());
  // Commands whose windows are not there yet stay greyed.
  ApplyCommandAvailability(M);
}

// ---- Layer commands of the lanes' menus ----

void TMainForm::ItemDeleteLayerClick() {
  // Deletes the selected layers of both lanes as one undo step. An exception is kept in Failure
  // while the document, the timers, the canvas and the history are put back, and is thrown again
  // at the very end.
  if (!HistoryManager || !TimeLineEx) return;
  StopWhatPlays();
  if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  TPlxView* View = PlxView();
  std::exception_ptr Failure;
  try {
    if (PlxProjectView) PlxProjectView->setEnabled(false);
    FDeletingLayer = true;
    PreparePLXUpdate();
    if (View) {
      View->BeginUpdate();
      View->UnSelectLayer(false);
    }
    // Caught right here, so that a failed delete still reaches the EndUpdate and PLXUpdated that
    // close what was opened above.
    try {
      if (TimeLineEx->IsLayersSelect() > 0 || TimeLineEx->IsVideoLayersSelect() > 0) TimeLineDeleteSelectedLayers();
    } catch (...) {
      Failure = std::current_exception();
    }
    if (View) View->EndUpdate(0);
    PLXUpdated();
    UpdateLayerComponents();
    FDeletingLayer = false;
    if (Editor) Editor->Modified = true;
    try {
      if (View) View->UnSelectLayer(true);
      if (PlxProjectView) PlxProjectView->update();
      SaveTemplate();
    } catch (...) {
      // The first failure is the one reported; a later one does not replace it.
      if (!Failure) Failure = std::current_exception();
    }
    if (PlxProjectView) PlxProjectView->setEnabled(true);
    UpdateLayerComponents();
    SpeedButtonsToolsTestEnable();
  } catch (...) {
    if (!Failure) Failure = std::current_exception();
  }
  // Repeated for the case where an exception skipped the same lines inside the try. A canvas left
  // disabled would take no more input.
  FDeletingLayer = false;
  if (PlxProjectView) PlxProjectView->setEnabled(true);
  HistoryManager->Unlock();
  UndoRedoTestEnable();
  if (Failure) std::rethrow_exception(Failure);
}

namespace {

// Turns the active layer by the given degrees as one undo step. The history is unlocked and the
// undo buttons are tested on the failing path as well as on the normal one.
void VideoLayersTurn(TMainForm& F, float By) {
  if (!F.HistoryManager) return;
  F.HistoryManager->AddRecord(hssrtOnlyLayers);
  F.HistoryManager->Lock();
  try {
    if (F.PlxProjectView)
      if (auto* L = dynamic_cast<TPlxLayer*>(F.PlxProjectView->GetActiveLayer())) {
        // The sum is passed on unreduced: 270 and a turn of 90 reach SetAngle as 360.
        L->SetAngle(L->Angle() + By);
        F.SaveTemplate();
      }
  } catch (...) {
    F.HistoryManager->Unlock();
    F.UndoRedoTestEnable();
    throw;
  }
  F.HistoryManager->Unlock();
  F.UndoRedoTestEnable();
}

}  // namespace

// Left adds and right subtracts, so a layer's angle grows counter-clockwise.
void TMainForm::ItemVideoLayerRotateLeftClick() { VideoLayersTurn(*this, 90); }
void TMainForm::ItemVideoLayerRotateRightClick() { VideoLayersTurn(*this, -90); }

void TMainForm::ItemVideoLayerEditClick() {
  // The wait for the active layer's frame comes before the options open. With no active layer it
  // is skipped, and the options are still asked for.
  if (TPlxLayer* Active = PlxProjectView ? PlxProjectView->GetActiveLayer() : nullptr) WaitVideoLayerFrame(Active->ID());
  SpeedButtonOptionsClick();
  // The settings tab, once the picture page shows the layer.
  if (ImageButtonClipartOption && PanelClipartOptions && PanelClipartOptions->isVisible())
    ImageButtonClipartOptionClick(ImageButtonClipartOption);
}

void TMainForm::ItemVideoLayerChangeVolumeClick() {
  // A muted track gets its sound back first: the volume bar is greyed while it is muted.
  auto* Active = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  auto* Track = Active && TimeLineEx ? dynamic_cast<TVideoLayerTrack*>(TimeLineEx->FindLayerTrack(Active)) : nullptr;
  // This handler also serves the menu's mute item, which switches the sound either way, so it is
  // called only for a track that is muted now.
  if (Track && Track->Mute) SpeedButtonClipartMuteClick();
  ItemVideoLayerEditClick();
}

void TMainForm::ItemVideoLayerInfoClick() {
  auto* L = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  TPlxImage* Image = VideoLayerImage(L);
  // A still picture, or no active layer, has no video to describe, and the command ends without a
  // message.
  if (!Image) return;
  // The layer keeps only the path, and the file may have been moved or deleted since, so the user
  // is told its name instead of getting an information window.
  if (!QFileInfo(Image->FileName()).isFile()) {
    ShowMessageBox(QString(TxtConvertFileNotFoundNamed).replace(QStringLiteral("%s"), Image->FileName()),
                   MB_ICONINFORMATION);
    return;
  }
  ShowMediaInformationWindow(*this, Image->FileName(), false, InfoDlg::TInfoFrameSize::Coded);
}
