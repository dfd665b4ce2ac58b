// Pasting clips: the clips of a "Cut" container put back onto the clip track in front of the current
// clip (appended without one), each checked against its media, with its envelope, icons and a queued
// thumbnail, as one undo step, under a progress window whose cancel keeps what is placed. Also the
// rendering of a title's first page that the paste and the title clips share.
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "Dialogs/DlgProgress/DlgProgress.h"
#include "program/window/Main.h"
#include "platform/widgets/ExtCtrls.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/SimploXML.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerStream.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// Photos other than JPEG are read at no more than this.
constexpr int32_t kPasteMaxPhotoWidth = 7680;
constexpr int32_t kPasteMaxPhotoHeight = 4320;

void PasteLog(const QString& Line) {
  if (AppLog) AppLog->LogI(Line);
}

}  // namespace

void TMainForm::GetSlideOrTitle(TBitmap32* Bitmap, const QString& LayersData, const QString& TempDir,
                                QString& ImageName) {
  SaveTemplate();
  PasteLog(QStringLiteral("TMainForm.GetSlideOrTitle <LoadImageFromTemplate> bgn"));
  PrintSlideOrTitle(Bitmap, LayersData, TempDir, Editor ? Editor->Ratio() : TPoint(0, 0), ImageName);
  PasteLog(QStringLiteral("TMainForm.GetSlideOrTitle <LoadImageFromTemplate> end"));
}

void TMainForm::PopupMenuTimeLinePasteClick(QObject*) {
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager) return;
  auto Stream = std::make_unique<TProjectStream>();
  auto Work = std::make_unique<TVideoEffectsManager>();
  StoryboardBatchEdit = true;
  const int32_t Sel = TL->FrameIndex();
  bool Snapshot = false;
  bool Children = false;
  bool HandedOver = false;
  std::unique_ptr<TLoadProgress> Progress;
  const bool Loaded = Stream->LoadFromClipboard();
  // The project's events as the paste needs them, given back at its end.
  const TOnAfterUpdateItem SavedAfterUpdate = Editor->OnAfterUpdateItem;
  const TOnUpdateRatio SavedUpdateRatio = Editor->OnUpdateRatio;
  if (Loaded) {
    PreparePLXUpdate();
    Editor->OnAfterUpdateItem = [this](int32_t Index, TVideoItem* Video, TBitmap32* Preview) {
      AfterUpdateItem(Index, Video, Preview);
    };
    Editor->OnUpdateRatio = nullptr;
  }
  try {
    TElementDocXML* Root = Loaded ? Stream->GetRoot() : nullptr;
    const int32_t Count = Root ? int32_t(std::min<size_t>(Root->Elements().size(), INT32_MAX)) : 0;
    Children = Count > 0;
    if (Children) {
      Progress = std::make_unique<TLoadProgress>(this, Count, true);
      if (ProgressForm) ProgressForm->setWindowTitle(TxtWizardProcessing);
      if (TimerView) TimerView->SetEnabled(false);
    }
    // The storyboard's indexes move while clips go in: the thumbnail renderer waits for the end, and
    // the window (disabled under the progress window) is drawn again only then.
    ThumbnailThreadPause();
    LockWindowUpdateNested(this);
    struct TPasteRun {
      TMainForm* Form;
      ~TPasteRun() {
        LockWindowUpdateNested(nullptr);
        ThumbnailThreadResume();
      }
    } Run{this};
    // Only a layer container goes to the layer paste: a "LayerItem" anywhere else is a child like
    // any other, so that no container can send the two pastes to each other for ever.
    const bool Layers = Root && Root->Name() == QStringLiteral("CutLayer");
    for (int32_t i = 0; i < Count; ++i) {
      if (Progress && Progress->Step(i)) break;
      TElementDocXML* E = Root->Elements()[size_t(i)];
      if (!E) continue;
      if (Layers && E->Name() == QStringLiteral("LayerItem")) {
        HandedOver = true;
        MenuItemEditPasteClick(nullptr);
        SetVideoPosition(true, true);
        break;
      }
      if (E->Name() == QStringLiteral("Item")) {
        if (!Snapshot) {
          HistoryManager->AddRecord(thssrtStandard);
          HistoryManager->Lock();
          Snapshot = true;
        }
        const bool First = TL->FrameList().Count() == 0;
        std::unique_ptr<TVideoItem> Clip = ReadClipboardClip(*Stream, E);
        if (Clip) {
          const TVideoItemType Kind = Clip->TypeItem;
          TBitmap32 Picture;
          // The picture a first clip sets the frame size from (a video has its own size).
          if (auto* P = dynamic_cast<TVideoItemPhoto*>(Clip.get())) {
            if (QFileInfo(P->PhotoFile).suffix().toLower() == QStringLiteral("jpg")) {
              P->PhotoSize = TPoint(TL->GetFrameWidth(), TL->GetFrameHeight());
              LoadPictureToBitmap32WithSize(&Picture, P->PhotoFile, P->PhotoSize);
            } else {
              LoadPictureToBitmap32(&Picture, P->PhotoFile, kPasteMaxPhotoWidth, kPasteMaxPhotoHeight);
              P->PhotoSize = TPoint(Picture.Width(), Picture.Height());
            }
            P->OrigSize = P->PhotoSize;
          } else if (auto* S = dynamic_cast<TVideoItemSlide*>(Clip.get()); S && First) {
            if (std::unique_ptr<TBitmap32> B = S->GetPreview(PreviewShownSize(S->SlideSize, TPoint(720, 720)), PreviewFirstFrame, false))
              Picture.Assign(*B);
          } else if (auto* T = dynamic_cast<TVideoItemTitles*>(Clip.get())) {
            QString ImageName;
            GetSlideOrTitle(&Picture, T->LayersData, T->FPlxTempDir, ImageName);
            T->TitleTemplateFile = T->FPlxTempDir + QStringLiteral("ClearTemplate.acdt");
            T->TitleFile = T->FPlxTempDir + QStringLiteral("ClearTemplate.jpg");
            if (!Picture.Empty()) {
              SaveBitmap32ToFile(&Picture, T->TitleFile, 96);
              T->TitleSize = TPoint(Picture.Width(), Picture.Height());
            }
          }
          if (First) {
            // The first clip of an empty timeline sets the frame size.
            if (auto* V = dynamic_cast<TVideoItemFile*>(Clip.get())) {
              SetVideoWidth(int32_t(std::lround(V->VideoSize.X)));
              SetVideoHeigth(int32_t(std::lround(V->VideoSize.Y)));
            } else if (!Picture.Empty()) {
              SetVideoWidth(720);
              SetVideoHeigth(int32_t(Round(720.0 / (double(Picture.Width()) / Picture.Height()))));
            }
            const TPoint R = Editor->Ratio();
            if (R.X > 0 && R.Y > 0) SetVideoHeigth(int32_t(Round(double(VideoWidth()) / R.X * R.Y)));
            if (VideoHeigth() % 2 != 0) SetVideoHeigth(VideoHeigth() + 1);
            if (Kind == tiTitle) {
              TL->SetStoryBoardRatioX(VideoWidth());
              TL->SetStoryBoardRatioY(VideoHeigth());
            }
            TL->SetScaleToDuration(Clip->CutDuration());
          }
          SetStoryBoardXY();
          TVideoItem* Raw = Clip.get();
          int32_t Index = -1;
          if (Sel < 0) {
            // Appended clips leave their storyboard pictures to the thumbnail renderer.
            TProjectSplicer::TComposedPicture Later;
            const bool VolumePoints = Kind != tiVideo && Kind != tiPhoto;
            Index = Kind == tiPhoto ? Editor->AddItem(std::move(Clip), false, true, 0, false, &Picture)
                                    : Editor->AddItem(std::move(Clip), false, true, 0, VolumePoints, nullptr, &Later);
            if (Index >= 0) {
              TL->SelectFrame(Index, false, true);
              TL->ScrollToFrame(Index);
            }
          } else {
            // i counts every child before this one, pasted or not; past the end the insert appends.
            Index = std::min(Sel + i, TL->FrameList().Count());
            if (Editor->InsertItem(Index, std::move(Clip), true, Kind != tiVideo, true, nullptr)) {
              if (Kind != tiPhoto) TL->SelectFrame(Index, false, true);
              TL->ScrollToFrame(Index);
            } else {
              Index = -1;
            }
          }
          if (Kind == tiTitle && !Picture.Empty()) {
            TBitmap32 Mini;
            Mini.Assign(Picture);
            FitPictureInto(Mini, 160, 160);
            Raw->PreviewMini().Assign(Mini);
          }
          if (TFrame* F = Index >= 0 ? TL->FrameList().GetFrame(Index) : nullptr; F && F->DataPointer == Raw) {
            // The frame just placed takes its envelope and icons.
            ReadFrameVolumeMap(F, E, *Stream);
            if (Raw->EffectsData.isEmpty()) {
              Work->ClearEffects();
              if (Kind != tiVideo) Work->SetEffectRect(TRect(0, 0, Picture.Width(), Picture.Height()));
            } else {
              Work->LoadFromString(Raw->EffectsData, true, false);
            }
            TThumbnailIcons Icons;
            ThumbIcons(CopyClipForWorkers(*Raw, F), *Work, Icons);
            F->SetSoundIconVisible(Raw->AudioList && !Raw->AudioList->AudioFiles.empty());
            F->SetMuteIconVisible(Raw->Mute);
            F->SetPanZoomIconVisible(Raw->PanZoomInfo.Apply);
            F->SetImproveIconVisible(Icons.Improve);
            if (Kind == tiPhoto) {
              F->SetEffectIconVisible(Icons.Effect);
              F->SetRotateIconVisible(Icons.Rotate);
            }
            ThumbnailQueueAddUnique(Index, true);
            TL->SetStoryboardPopupMenu(PopupMenuTimeLine());
          }
        }
      }
      UpdateStatusBar();
      UpdateProgressBar();
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("PopupMenuTimeLinePasteClick: ") + ExceptionMessage(E));
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("PopupMenuTimeLinePasteClick"));
  }
  // The closing steps, on every way out.
  try {
    if (Children && !HandedOver) {
      InitTimesOffset();
      TL->Resize();
      if (FFPlayers)
        if (TPlayerContext* Main = FFPlayers->MainPlayerContext(); Main && Main->GetFPlayer()) Main->Stop(true);
      LoadVideo();
      UpdateVolumeMapMaxDuration();
    }
    if (!HandedOver) {
      LockWindowUpdateNested(this);
      PlxProjectViewRealign();
      TL->InvalidateComponent(true);
      if (Sel >= 0 && Sel < TL->FrameList().Count()) TL->SelectFrame(Sel, false, true);
      SelectTimeLineFrame();
      if (TL->FrameIndex() >= 0) TL->SetStoryboardPopupMenu(PopupMenuTimeLine());
      LockWindowUpdateNested(nullptr);
      if (Children) Editor->Modified = true;
      TL->InvalidateComponent(false);
      if (ContainerOptionsVisible()) FormOptionsRefrOptions();
    }
  } catch (...) {
  }
  Progress.reset();
  StoryboardBatchEdit = false;
  UpdateStatusBar();
  Editor->OnAfterUpdateItem = SavedAfterUpdate;
  Editor->OnUpdateRatio = SavedUpdateRatio;
  Stream.reset();
  Work.reset();
  try {
    Editor->UpdateFromTimeLine();
  } catch (...) {
  }
  if (Loaded) PLXUpdated();
  if (Snapshot) {
    HistoryManager->Unlock();
    UndoRedoTestEnable();
  }
}
