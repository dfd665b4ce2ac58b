// The launchers of the modal clip tools: the crop and censorship of the current clip, and the
// stand-alone video cutting and chroma-key tools. Each stops what plays, hands its tool the target
// and, on an accepted result, makes every view of the target take the change. The tools themselves
// come through ClipTools; a launcher whose tool is missing stays disabled.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "Dialogs/DlgCrop/DlgCrop.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/audio/BassPlayer.h"
#include "engine/effects/Censorship.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/media/PlayVideoLayers.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// A clip's crop, pan-and-zoom flag and placement change while the preview's picture players that
// show it are between two frame passes (each pass reads them).
void ChangeClipCropHeld(const TPlayers* Players, const TVideoItem& Clip, const std::function<void()>& Change) {
  // Held lives to the end of the function, so the readers stay stopped until Change has returned
  // or thrown. Without players there is nothing to hold and the change just runs.
  const std::vector<std::unique_lock<std::mutex>> Held =
      Players ? Players->HoldClipReaders(&Clip) : std::vector<std::unique_lock<std::mutex>>();
  Change();
}

// A layer track's crop changes while the overlay players that play it are between two frames
// (each conversion reads it).
void ChangeTrackCropHeld(const TPlayerVideoLayers* Layers, const TLayerTrack& Track,
                         const std::function<void()>& Change) {
  const std::vector<std::unique_lock<std::mutex>> Held =
      Layers ? Layers->HoldTrackReaders(&Track) : std::vector<std::unique_lock<std::mutex>>();
  Change();
}

// A button disabled while its tool runs, enabled again with the preview timer and the undo buttons
// on every way out.
struct TToolRun {
  // Made after a launcher's first checks and destroyed on return or exception, so the early
  // returns below it need no clean-up of their own. B may be null, F may not.
  TMainForm* F;
  TImageButton* B;
  TToolRun(TMainForm* Form, TImageButton* Button) : F(Form), B(Button) {
    if (B) B->setEnabled(false);
  }
  ~TToolRun() {
    if (B) B->setEnabled(true);
    if (F->TimerView) F->TimerView->SetEnabled(true);
    F->UndoRedoTestEnable();
  }
};

// Groups the count for the usage event: -1 and 0 give "0", 2 gives "2", 4 gives "3-5" and 16 gives
// "16-20".
QString AreaBucket(int32_t N) {
  if (N <= 2) return QString::number(std::max(0, N));
  if (N <= 5) return QStringLiteral("3-5");
  if (N <= 10) return QStringLiteral("6-10");
  if (N <= 15) return QStringLiteral("11-15");
  if (N <= 20) return QStringLiteral("16-20");
  return QString();
}

// The same for key points with wider steps: 75 gives "51-100", and 201 or more gives "> 200".
QString KeyPointBucket(int32_t N) {
  if (N <= 2) return QString::number(std::max(0, N));
  if (N <= 5) return QStringLiteral("3-5");
  if (N <= 10) return QStringLiteral("6-10");
  if (N <= 20) return QStringLiteral("11-20");
  if (N <= 50) return QStringLiteral("21-50");
  if (N <= 100) return QStringLiteral("51-100");
  if (N <= 200) return QStringLiteral("101-200");
  return QStringLiteral("> 200");
}

}  // namespace

// ---- Crop ----

void TMainForm::BindClipTools() {
  // The window is modal, so the callback's reference to Clip is good for as long as the window is
  // open. FFPlayers is read through this when a change is made, not when the entry is bound. The
  // callback applies a change while the clip's readers are held, so the tool needs to know nothing
  // of the players.
  ClipTools.CropVideoItem = [this](TVideoItem& Clip, int64_t PositionUs, THistorySPManager& History, TPoint Ratio) {
    return ShowCropVideoItem(Clip, PositionUs, &History, Ratio, [this, &Clip](const std::function<void()>& Change) {
      ChangeClipCropHeld(FFPlayers, Clip, Change);
    });
  };
  // The layer launchers take the undo step with the record as it was before they prepared it.
  ClipTools.CropVideoLayer = [this](TVideoLayerTrack& Track, int64_t PositionUs, THistorySPManager&, TPoint Ratio,
                                    int32_t MetaAngle) {
    return ShowCropVideoLayer(Track, PositionUs, nullptr, Ratio, MetaAngle,
                              [this, &Track](const std::function<void()>& Change) {
                                ChangeTrackCropHeld(fPlayerVideoLayers, Track, Change);
                              });
  };
  ClipTools.CropPictureLayer = [this](TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager&, TPoint Ratio) {
    return ShowCropPictureLayer(Track, Layer, nullptr, Ratio, [this, &Track](const std::function<void()>& Change) {
      ChangeTrackCropHeld(fPlayerVideoLayers, Track, Change);
    });
  };
  ClipTools.CensorshipVideoItem = [this](TVideoItem& Clip, THistorySPManager& History, int32_t& Areas,
                                         int32_t& MaxKeyPoints, bool& NoChange) {
    return ShowCensorshipVideoItem(Clip, &History, Areas, MaxKeyPoints, NoChange);
  };
  ClipTools.CensorshipVideoLayer = [](TVideoLayerTrack& Track, int64_t PositionUs, int32_t MetaAngle,
                                      THistorySPManager& History, int32_t& Areas, int32_t& MaxKeyPoints,
                                      bool& NoChange) {
    return ShowCensorshipVideoLayer(Track, PositionUs, MetaAngle, &History, Areas, MaxKeyPoints, NoChange);
  };
  ClipTools.CensorshipPictureLayer = [](TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager& History,
                                        int32_t& Areas, int32_t& MaxKeyPoints, bool& NoChange) {
    return ShowCensorshipPictureLayer(Track, Layer, &History, Areas, MaxKeyPoints, NoChange);
  };
  ClipTools.PanZoomVideoItem = [](TVideoItem& Clip, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                                  IProjectHost* Host) {
    return ShowPanZoomVideoItem(Clip, PathPresets, Orient, Owner, Host);
  };
  ClipTools.PanZoomPhotoItem = [](TVideoItem& Clip, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                                  IProjectHost* Host) {
    return ShowPanZoomPhotoItem(Clip, PathPresets, Orient, Owner, Host);
  };
  // CutVideo, CutPhoto, CutTitles and Chromakey are not bound in this method; ClipToolAvailable
  // answers for CutVideo, CutTitles and Chromakey by testing their entries.
  ClipTools.CuttingVideo = [this](QWidget* Owner) { return ShowCuttingVideo(Owner, this); };
}

// Brings the crop inside the clip's own picture. The sizes are settled first because the limits of
// X and Y depend on them. In a 1920 wide video with W 800, X 1500 becomes 1920 - 800 = 1120; in a
// photo it becomes 1119. At full width a photo's X comes out as -1, which the last checks lift to
// 0. The preview reads this record, so call it inside ChangeClipCropHeld, as CropCurrentClip does.
void TMainForm::ClampClipCrop(TVideoItem& C) {
  const TPoint S = ClipOwnSize(&C);
  TCropInfo& R = C.CropInfo;
  if (R.W < 1 || R.W > S.X - 1) R.W = S.X;
  if (R.H < 1 || R.H > S.Y - 1) R.H = S.Y;
  const int32_t Less = C.TypeItem == tiPhoto ? 1 : 0;
  if (R.X >= S.X - R.W) R.X = S.X - R.W - Less;
  if (R.Y >= S.Y - R.H) R.Y = S.Y - R.H - Less;
  if (R.X < 0) R.X = 0;
  if (R.Y < 0) R.Y = 0;
}

int64_t TMainForm::ClipCropPreviewPosition(const TVideoItem& C) {
  return C.TypeItem == tiVideo && TimeLineEx ? SourceTimeUnderCursor(C, TimeLinePosition()) : 0;
}

void TMainForm::SpeedButtonToolsCropClick() {
  // ButtonPlayClick toggles, so it is called just when the button is down; otherwise this would
  // start playback.
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  ItemCropClick();
  SpeedButtonsToolsTestEnable();
}

void TMainForm::ItemCropClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor) return;
  // A storyboard clip goes before an overlay video, and that before a picture layer, so at most
  // one crop window opens.
  if (TL->IsSelect() >= 1)
    CropCurrentClip();
  else if (TL->IsVideoLayersSelect() > 0 && TL->VideoLayerIndex() >= 0)
    CropActiveLayer(true);
  else if (TL->IsLayersSelect() > 0 && TL->LayerIndex() >= 0)
    CropActiveLayer(false);
}

void TMainForm::CropCurrentClip() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !ClipTools.CropVideoItem || TL->IsSelect() < 1) return;
  TToolRun Run(this, SpeedButtonToolsCrop);
  const int32_t Index = TL->FrameIndex();
  if (Index < 0 || Index >= Editor->Count()) return;
  StopWhatPlays();
  TVideoItem* C = Editor->List[size_t(Index)].get();
  if (C->TypeItem != tiVideo && C->TypeItem != tiPhoto) return;
  const TPoint S = ClipOwnSize(C);
  // A picture of no size has nothing to crop.
  if (S.X <= 0 || S.Y <= 0) return;
  // The angle and the clamped rectangle are written together, so that no frame pass sees the one
  // without the other.
  ChangeClipCropHeld(FFPlayers, *C, [this, C] {
    C->CropInfo.AngleRotate = C->GetAngleRotate();
    ClampClipCrop(*C);
  });
  if (ClipTools.CropVideoItem(*C, ClipCropPreviewPosition(*C), *HistoryManager, GetEditorRatio()) != 1) return;
  // What came back stays inside the picture.
  ChangeClipCropHeld(FFPlayers, *C, [this, C] { ClampClipCrop(*C); });
  // The usage event goes out once while this flag stays set; CropActiveLayer tests and sets the
  // same flag.
  if (!fCropDlgEndFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("EdCrop"), QStringLiteral("Crop"));
    fCropDlgEndFlag = true;
  }
  RefreshPropertiesPanel();
  // FCropFlag is up just for the SetAutoRatio call and has to come down on the exception path too,
  // before the exception goes on.
  FCropFlag = true;
  try {
    SetAutoRatio();
  } catch (...) {
    FCropFlag = false;
    throw;
  }
  FCropFlag = false;
  // A negative Slot means that the clip has no preview slot, and then there is no player to
  // reload.
  if (const int32_t Slot = SlotIndexOfClip(Index); Slot >= 0) {
    ReloadClipSlot(Index);
    TPlayerContext* Ctx = FFPlayers->GetPlayerContext(Slot);
    Ctx->SetWidth(_FFrameWidth);
    Ctx->SetHeight(_FFrameHeight);
    Ctx->ResetProcessedFrames();
  }
  AddCurSynchrToArray(true);
  Editor->Modified = true;
  KickPreview();
}

// ---- Pan and zoom ----


bool TMainForm::MessageFilterPanZoomEscape() {
  // The first visible editor that shrinks its enlarged view ends the search with true; false says
  // that neither had one to shrink.
  for (TFormPanZoomEditor* F : {static_cast<TFormPanZoomEditor*>(FormPanZoomPhotoEditor),
                                static_cast<TFormPanZoomEditor*>(FormPanZoomSplicer)})
    if (F && F->isVisible() && F->ShrinkEnlargedView()) return true;
  return false;
}

void TMainForm::SpeedButtonToolsPanZoomClick() { PanZoomToolClick(false); }

QMenu* TMainForm::PopupMenuPanZoom() {
  if (FPopupMenuPanZoom) return FPopupMenuPanZoom;
  auto* Menu = new QMenu(this);
  Menu->setObjectName(QStringLiteral("PopupMenuPanZoom"));
  QAction* Setup = Menu->addAction(QStringLiteral("Настроить эффект движения"));
  // ClipToolAvailable compares this name, so a rename here must be made there too. MI_PanZoomOff
  // is not in its list and gets the default answer, true.
  Setup->setObjectName(QStringLiteral("MI_PanZoomSetup"));
  Menu->addSeparator();
  QAction* Off = Menu->addAction(QStringLiteral("Отключить эффект движения"));
  Off->setObjectName(QStringLiteral("MI_PanZoomOff"));
  connect(Setup, &QAction::triggered, this, [this, Setup] { RunHandler([this, Setup] { MI_PanZoomSetupClick(Setup); }); });
  connect(Off, &QAction::triggered, this, [this, Off] { RunHandler([this, Off] { MI_PanZoomOffClick(Off); }); });
  FPopupMenuPanZoom = Menu;
  return Menu;
}

void TMainForm::PanZoomToolClick(bool FromTimeline) {
  // What plays is paused by the editor or the switch-off, and goes on after them.
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor) return;
  const int32_t Index = TL->FrameIndex();
  if (Index < 0 || Index >= Editor->Count()) return;
  const TVideoItem* C = Editor->List[size_t(Index)].get();
  if (C->TypeItem != tiVideo && C->TypeItem != tiPhoto) return;
  // Without a motion on the clip there is nothing to switch off, so the editor opens directly
  // instead of the menu.
  if (!C->PanZoomInfo.Apply) {
    MI_PanZoomSetupClick(nullptr);
    return;
  }
  QMenu* Menu = PopupMenuPanZoom();
  // The menu is kept between clicks, so its commands are checked anew for the clip now selected.
  ApplyCommandAvailability(Menu);
  // A click on the timeline opens the menu at the mouse; the toolbar opens it 2 pixels below its
  // button, so at y 42 for a button 40 high.
  const QPoint At = FromTimeline || !SpeedButtonToolsPanZoom
                        ? QCursor::pos()
                        : SpeedButtonToolsPanZoom->mapToGlobal(QPoint(0, SpeedButtonToolsPanZoom->height() + 2));
  Menu->popup(At);
}

void TMainForm::MI_PanZoomOffClick(QAction*) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager) return;
  const int32_t Index = TL->FrameIndex();
  if (Index < 0 || Index >= Editor->Count()) return;
  TVideoItem* C = Editor->List[size_t(Index)].get();
  if ((C->TypeItem != tiVideo && C->TypeItem != tiPhoto) || !C->PanZoomInfo.Apply) return;
  // Read before StopWhatPlays, after which the button would no longer tell that the preview was
  // playing.
  const bool WasPlaying = ButtonPlay && ButtonPlay->Down();
  StopWhatPlays();
  // The undo record must be taken before the fields change, since it has to hold the motion as it
  // was. Lock and Unlock enclose the change and have to stay paired.
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  C->PanZoomInfo.Apply = false;
  C->PanZoomInfo.PresetIndex = 0;
  Editor->Modified = true;
  HistoryManager->Unlock();
  UndoRedoTestEnable();
  AfterPanZoomChange(Index);
  if (WasPlaying && ButtonPlay && !ButtonPlay->Down()) ButtonPlayClick();
}

// Shared by the switch-off and the editor. Both set Editor->Modified themselves before the call
// and pass an Index they have checked against the storyboard.
void TMainForm::AfterPanZoomChange(int32_t Index) {
  if (const int32_t Slot = SlotIndexOfClip(Index); Slot >= 0) {
    ReloadClipSlot(Index);
    FFPlayers->GetPlayerContext(Slot)->ResetProcessedFrames();
  }
  FFPlayers->SetFilePlayIndex(-1);
  AddCurSynchrToArray(false);
  RefreshPropertiesPanel();
  KickPreview();
}

void TMainForm::MI_PanZoomSetupClick(QAction*) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager || TL->IsSelect() < 1) return;
  const int32_t Index = TL->FrameIndex();
  if (Index < 0 || Index >= Editor->Count()) return;
  TVideoItem* C = Editor->List[size_t(Index)].get();
  const bool Photo = C->TypeItem == tiPhoto;
  const auto& Tool = Photo ? ClipTools.PanZoomPhotoItem : ClipTools.PanZoomVideoItem;
  if ((C->TypeItem != tiVideo && !Photo) || !Tool) return;
  TToolRun Run(this, SpeedButtonToolsPanZoom);
  // What played goes on after the editor.
  const bool WasPlaying = ButtonPlay && ButtonPlay->Down();
  StopWhatPlays();
  // The preset folder follows the picture as the clip shows it.
  const int32_t Orient = PanZoomClipIsPortrait(*C) ? 1 : 0;
  // The record is taken before the editor opens, because the editor writes the motion straight
  // into the clip. A result other than 1, or an exception, deletes it again, in both cases after
  // Unlock.
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  int32_t Result = 5;
  try {
    Result = Tool(*C, PanZoomPresetsFolder(Orient == 1), Orient, this, this);
  } catch (...) {
    HistoryManager->Unlock();
    HistoryManager->DelLastRecord();
    throw;
  }
  HistoryManager->Unlock();
  if (Result != 1) {
    HistoryManager->DelLastRecord();
  } else {
    // An accepted motion switches off the clip's applied crop and background blur. The undo record
    // was taken earlier, so it precedes these changes too.
    C->CropInfo.FApply = false;
    C->BlurInfo.UseBackgroundBlur = false;
    Editor->Modified = true;
    TTrackingAPI::SendEvent(QStringLiteral("EdMoveEffect"), Photo ? QStringLiteral("Photo") : QStringLiteral("Video"),
                            QStringLiteral("DialogButton"));
    AfterPanZoomChange(Index);
  }
  if (WasPlaying && ButtonPlay && !ButtonPlay->Down()) ButtonPlayClick();
}

// ---- Crop of layers ----

void TMainForm::ClampLayerCrop(TCropInfo& R) {
  // The limits come from the record's own SrcSize, so that must be set first; while it is unknown
  // the record is left alone. A W of 2000 in a 1280 wide source becomes 1280, the largest X is
  // then 0, an X of 100 turns to -1 and the last checks make it 0.
  const TPoint S = R.SrcSize;
  if (S.X <= 0 || S.Y <= 0) return;
  if (R.W < 1 || R.W > S.X) R.W = S.X;
  if (R.X > S.X - R.W) R.X = S.X - R.W - 1;
  if (R.H < 1 || R.H > S.Y - 1) R.H = S.Y;
  if (R.Y > S.Y - R.H) R.Y = S.Y - R.H;
  if (R.X < 0) R.X = 0;
  if (R.Y < 0) R.Y = 0;
}

// Gives the layer a frame that fits its new crop, with the left top corner kept. When no branch
// applies, as with a W of 0 or with the crop off and the source size unknown, the old frame comes
// back unchanged.
TFloatRect TMainForm::LayerLocationAfterCrop(TFloatRect Loc, const TCropInfo& Old, const TCropInfo& New) {
  const double L = Loc.Left, T = Loc.Top, W = double(Loc.Right) - Loc.Left, H = double(Loc.Bottom) - Loc.Top;
  double R = Loc.Right, B = Loc.Bottom;
  const TPoint S = New.SrcSize;
  if (New.FApply && New.W > 0 && New.H > 0) {
    // Crop to crop keeps the horizontal scale: a layer 400 wide showing 800 source pixels becomes
    // 400 / 800 * 400 = 200 wide for a W of 400, and with an H of 300 it becomes 200 / 400 * 300 =
    // 150 high.
    if (Old.FApply) {
      if (New.W != Old.W && Old.W > 0) R = L + W / Old.W * New.W;
      B = T + (R - L) / New.W * New.H;
    } else if (New.W < S.X) {
      // A first crop narrower than the source keeps the height: a 400 by 300 layer cropped to 600
      // by 600 becomes 300 / 600 * 600 = 300 wide.
      R = L + H / New.H * New.W;
    } else {
      // A first crop at full width keeps the width: 400 wide with a crop of 800 by 400 gives 400 /
      // 800 * 400 = 200 high.
      B = T + W / New.W * New.H;
    }
  } else if (!New.FApply && S.X > 0 && S.Y > 0) {
    // With the crop off the width stays and the height follows the whole source: 400 wide over
    // 1600 by 900 gives 225.
    B = T + W / S.X * S.Y;
  }
  return TFloatRect(Loc.Left, Loc.Top, float(R), float(B));
}

namespace {

// Tells an accepted window without a change from a real one, so that no undo step is made for
// nothing. A new field of the crop record has to be compared here too, or a change to it alone
// would be put back as no change.
bool SameLayerCrop(const TVLCropInfo& A, const TVLCropInfo& B) {
  return A.FApply == B.FApply && A.SrcSize == B.SrcSize && A.AngleRotate == B.AngleRotate && A.X == B.X &&
         A.Y == B.Y && A.W == B.W && A.H == B.H && A.ProportionsIndex == B.ProportionsIndex;
}

}  // namespace

void TMainForm::CropActiveLayer(bool Video) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PlxProjectView || !HistoryManager) return;
  if (Video ? !ClipTools.CropVideoLayer : !ClipTools.CropPictureLayer) return;
  auto* Layer = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
  TPlxImage* Image = Layer ? Layer->Image() : nullptr;
  if (!Image || Image->IsVideo() != Video) return;
  // The dialog turns the frame by the angle the layer's read found.
  WaitVideoLayerFrame(Layer->ID());
  // The active layer must be the current track's.
  TlayersList& Lane = Video ? TL->LayerVideoLayers() : TL->LayerLayers();
  const int32_t Index = Video ? TL->VideoLayerIndex() : TL->LayerIndex();
  TLayerTrack* Track = TL->FindLayerTrack(Layer);
  if (!Track || Index < 0 || Index >= Lane.Count() || Lane.GetLayer(Index) != Track) return;
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(Track);
  if (Video && !VideoTrack) return;
  StopWhatPlays();
  TToolRun Run(this, SpeedButtonToolsCrop);
  // The video tool gets the track and not its image, so the file name is put on the track
  // beforehand.
  if (VideoTrack && VideoTrack->VideoFileName.isEmpty()) VideoTrack->VideoFileName = Image->FileName();
  // The overlay players read the record for every frame they convert.
  const auto SetCrop = [this, Track](const TVLCropInfo& Value) {
    ChangeTrackCropHeld(fPlayerVideoLayers, *Track, [Track, &Value] { Track->CropInfo = Value; });
  };
  // Three records are in play: Old as found, Prepared as the window gets it, and New as it comes
  // back. Comparing with Prepared keeps the launcher's own clamping from counting as the user's
  // change.
  const TVLCropInfo Old = Track->CropInfo;
  const TPoint Size = Video ? Image->VideoSize : Image->ImageSize();
  TVLCropInfo Prepared = Old;
  if (Size.X > 0 && Size.Y > 0) Prepared.SrcSize = Size;
  ClampLayerCrop(Prepared);
  SetCrop(Prepared);
  int32_t Result = 2;
  try {
    Result = Video ? ClipTools.CropVideoLayer(*VideoTrack, std::max<int64_t>(Image->VideoCurrentTime(), 0),
                                              *HistoryManager, GetEditorRatio(), Image->MetaAngle)
                   : ClipTools.CropPictureLayer(*Track, Layer, *HistoryManager, GetEditorRatio());
  } catch (...) {
    SetCrop(Old);
    throw;
  }
  // Nothing chosen: the record goes back as it was, nothing else moves.
  if (Result != 1 || SameLayerCrop(Track->CropInfo, Prepared)) {
    SetCrop(Old);
    return;
  }
  const TVLCropInfo New = Track->CropInfo;
  // One overlay step whose undo gives the record as it was before the window.
  SetCrop(Old);
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  try {
    SetCrop(New);
    if (!fCropDlgEndFlag) {
      TTrackingAPI::SendEvent(QStringLiteral("EdCrop"), Video ? QStringLiteral("CropVideoLayer") : QStringLiteral("CropLayer"));
      fCropDlgEndFlag = true;
    }
    RefreshPropertiesPanel();
    const TFloatRect Location = LayerLocationAfterCrop(Layer->Location(), Old, New);
    const bool Prop = Layer->Prop();
    Layer->SetProp(false);
    if (Video) {
      Layer->SetLocation(Location);
      Layer->SetProp(Prop);
      // The canvas shows the cut frame now, the lane its new thumbnail.
      LoadNewVideoLayerFrame(Layer, New, VideoTrack->EffectsData, std::max<int64_t>(Image->VideoCurrentTime(), 0));
      SaveTemplateToString();
      Editor->Modified = true;
      UppadePreviewVideoLayer(Layer, Track);
      if (fPlayerVideoLayers) fPlayerVideoLayers->UpdatePrewiewCurrentLevels();
    } else {
      const TPoint S = New.SrcSize;
      Layer->BeginUpdate();
      Layer->SetLocation(Location);
      // The picture takes its crop as fractions of the source: in 1000 by 500 with X 100, Y 50, W
      // 500 and H 250 the rectangle runs from 0.1 to 0.6 both ways. A crop that is off gives 0 to
      // 1, the whole picture.
      if (New.FApply && S.X > 0 && S.Y > 0)
        Image->SetCrop(TFloatRect(float(New.X) / S.X, float(New.Y) / S.Y, float(New.X + New.W) / S.X,
                                  float(New.Y + New.H) / S.Y));
      else
        Image->SetCrop(TFloatRect(0, 0, 1, 1));
      Image->ReloadImageEn(true);
      Layer->EndUpdate(2);
      Layer->SetProp(Prop);
      UppadePreviewLayer(Layer, Track);
      SaveTemplateToString();
      Editor->Modified = true;
      PlxProjectView->update();
    }
  } catch (...) {
    HistoryManager->Unlock();
    throw;
  }
  HistoryManager->Unlock();
}

// ---- Censorship ----

void TMainForm::SpeedButtonCensorshipClick(QObject* Sender) {
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !ClipTools.CensorshipVideoItem) return;
  if (TL->IsSelect() < 1 && TL->IsVideoLayersSelect() <= 0 && TL->IsLayersSelect() <= 0) return;
  QString Kind, Action = QStringLiteral("Cancel");
  int32_t Areas = 0, KeyPoints = 0;
  bool NoChange = false, Ran = false;
  // The usage event goes out also when the tool ended by an exception.
  auto Send = [&] {
    if (!Ran) return;
    QString Source;
    // A sender other than the toolbar button or the main menu item leaves Source empty, and no
    // event is sent.
    if (Sender && Sender == SpeedButtonCensorship)
      Source = QStringLiteral("Toolbar");
    else if (Sender && Sender->objectName() == QLatin1String("MenuItemCensor"))
      Source = QStringLiteral("MainMenu");
    if (Source.isEmpty()) return;
    // The name holds the Cyrillic letter U+0421, written as an escape; a Latin C typed in its
    // place would make a different event name. NoChange goes before Action, so an accepted window
    // that changed nothing is reported as NoChange.
    TTrackingAPI::SendEvent(QStringLiteral("Fn\u0421ensVideo"), Source, Kind, NoChange ? QStringLiteral("NoChange") : Action,
                            AreaBucket(Areas), KeyPointBucket(KeyPoints));
  };
  try {
    // Run belongs to the try block, so the button is enabled again before Send runs, also when an
    // exception is caught.
    TToolRun Run(this, SpeedButtonCensorship);
    const int32_t Index = TL->FrameIndex();
    if (TL->IsSelect() < 1) {
      Ran = CensorActiveLayer(Kind, Action, Areas, KeyPoints, NoChange);
    } else if (Index >= 0 && Index < Editor->Count()) {
      CensorClip(Index, Kind, Action, Areas, KeyPoints, NoChange, Ran);
    }
  } catch (...) {
    Send();
    throw;
  }
  Send();
}

void TMainForm::CensorClip(int32_t Index, QString& Kind, QString& Action, int32_t& Areas, int32_t& KeyPoints,
                           bool& NoChange, bool& Ran) {
  TVideoItem* C = Editor->List[size_t(Index)].get();
  if (C->TypeItem != tiVideo && C->TypeItem != tiPhoto) return;
  Kind = C->TypeItem == tiVideo ? QStringLiteral("Video") : QStringLiteral("Photo");
  // Set before the window opens, so that the event can be sent even if the window throws.
  Ran = true;
  if (ClipTools.CensorshipVideoItem(*C, *HistoryManager, Areas, KeyPoints, NoChange) == 1) {
    Action = QStringLiteral("Save");
    RefreshPropertiesPanel();
    // The window itself had the preview slot and the storyboard picture show the areas.
    Editor->Modified = true;
    KickPreview();
  }
}

void TMainForm::MenuItemCensorClick(QAction* Sender) { SpeedButtonCensorshipClick(Sender); }

int64_t TMainForm::TimeLinePosition() { return TimeLineEx ? TimeLineEx->TimePosition() : 0; }

void TMainForm::CopyTimeLineScrollPictures(TImageScrollBar& Target) {
  if (TimeLineEx && TimeLineEx->ScrollBar) Target.AssignPictures(*TimeLineEx->ScrollBar);
}

// The return value tells whether a window was run, not whether it was accepted: a cancel gives
// true and leaves Action as it was. No undo step is taken here, as the tool gets the history.
bool TMainForm::CensorActiveLayer(QString& Kind, QString& Action, int32_t& Areas, int32_t& KeyPoints, bool& NoChange) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PlxProjectView || !HistoryManager) return false;
  auto* Layer = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
  TPlxImage* Image = Layer ? Layer->Image() : nullptr;
  if (!Image) return false;
  WaitVideoLayerFrame(Layer->ID());
  const bool Video = Image->IsVideo();
  if (Video ? TL->IsVideoLayersSelect() <= 0 : TL->IsLayersSelect() <= 0) return false;
  // The active layer must be the current track's.
  TlayersList& Lane = Video ? TL->LayerVideoLayers() : TL->LayerLayers();
  const int32_t Index = Video ? TL->VideoLayerIndex() : TL->LayerIndex();
  TLayerTrack* Track = TL->FindLayerTrack(Layer);
  if (!Track || Index < 0 || Index >= Lane.Count() || Lane.GetLayer(Index) != Track) return false;
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(Track);
  // An overlay video needs both its own track type and its tool; a picture needs just the tool.
  if (Video ? !VideoTrack || !ClipTools.CensorshipVideoLayer : !ClipTools.CensorshipPictureLayer) return false;
  if (VideoTrack && VideoTrack->VideoFileName.isEmpty()) VideoTrack->VideoFileName = Image->FileName();
  Kind = Video ? QStringLiteral("VideoLayer") : QStringLiteral("PictureLayer");
  const int32_t Result =
      Video ? ClipTools.CensorshipVideoLayer(*VideoTrack, std::max<int64_t>(Image->VideoCurrentTime(), 0),
                                             Image->MetaAngle, *HistoryManager, Areas, KeyPoints, NoChange)
            : ClipTools.CensorshipPictureLayer(*Track, Layer, *HistoryManager, Areas, KeyPoints, NoChange);
  if (Result != 1) return true;
  Action = QStringLiteral("Save");
  // The canvas and the lane show the layer with its areas.
  if (Video) {
    UppadePreviewVideoLayer(Layer, Track);
    if (fPlayerVideoLayers) fPlayerVideoLayers->UpdatePrewiewCurrentLevels();
  } else {
    UppadePreviewLayer(Layer, Track);
  }
  SaveTemplateToString();
  Editor->Modified = true;
  PlxProjectView->update();
  KickPreview();
  return true;
}

bool TMainForm::MessageFilterCensorshipSpace() {
  // Space plays and pauses the censorship window's source, unless an edit or a button has the focus.
  TFormCensorship* Form = GetFormCensorship();
  // The window has to be the active or the modal one, so that Space typed elsewhere stays
  // untouched.
  if (!Form || !IsCensorshipVisible() ||
      (QApplication::activeWindow() != Form && QApplication::activeModalWidget() != Form))
    return false;
  QWidget* Focus = Form->focusWidget();
  // The test by class name matches derived classes too, so a custom spin box or push button also
  // keeps Space for itself.
  if (Focus && (Focus->inherits("QLineEdit") || Focus->inherits("QAbstractSpinBox") ||
                Focus->inherits("QAbstractButton") || Focus->inherits("QTextEdit") || Focus->inherits("QPlainTextEdit")))
    return false;
  if (!Form->ButtonPlay->isEnabled()) return false;
  Form->ButtonPlayClick();
  return true;
}

// ---- The stand-alone tools ----

void TMainForm::RunStandAloneTool(const std::function<int32_t(QWidget*)>& Tool, bool MovePanel) {
  if (!Tool) return;
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // The panel's place is read before it is moved out of sight, since it is put back there
  // afterwards.
  const int32_t Top = sPanelStart ? sPanelStart->y() : 0;
  setEnabled(false);
  if (MovePanel && sPanelStart) sPanelStart->move(sPanelStart->x(), -2000);
  try {
    Tool(this);
  } catch (...) {
    // The exception ends here, so that the panel and the window are put back and enabled below
    // whatever the tool did.
    AppLog->LogE(QStringLiteral("RunStandAloneTool Except"));
  }
  if (MovePanel && sPanelStart) sPanelStart->move(sPanelStart->x(), Top);
  if (sPanelStart && sPanelStart->isVisible()) sPanelStart->setEnabled(true);
  setEnabled(true);
  if (BassPlayer) BassPlayer->Init(uintptr_t(winId()));
}

void TMainForm::MI_CuttingClick(QAction*) { RunStandAloneTool(ClipTools.CuttingVideo, false); }
void TMainForm::MI_ChromakeyClick(QAction*) { RunStandAloneTool(ClipTools.Chromakey, true); }

// Answers by command name. A name not listed gives true, so a command that depends on a tool must
// be entered here to be disabled without it.
bool TMainForm::ClipToolAvailable(const QString& Name) const {
  if (Name == QLatin1String("SpeedButtonToolsCrop") || Name == QLatin1String("ItemCrop")) return bool(ClipTools.CropVideoItem);
  if (Name == QLatin1String("SpeedButtonCensorship") || Name == QLatin1String("MenuItemCensor"))
    return bool(ClipTools.CensorshipVideoItem);
  if (Name == QLatin1String("PMItemCutAudio") || Name == QLatin1String("ItemVideoLayerCut")) return bool(ClipTools.CutVideo);
  if (Name == QLatin1String("SpeedButtonToolsCut") || Name == QLatin1String("PopupMenuTimeLineTrim")) {
    // The trim has windows for tracks, video clips, photos, titles and overlay videos.
    TTimeLineEx* TL = TimeLineEx;
    if (!ClipTools.CutVideo || !TL) return false;
    if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) return true;
    if (TL->IsSelect() <= 0 && TL->IsVideoLayersSelect() > 0) return true;
    // An overlay video counted above just when no clip is selected; with one selected, its type
    // decides. A title needs CutTitles besides CutVideo. Without a frame or its clip the answer is
    // false.
    const TFrame* F = TL->IsSelect() > 0 ? TL->FrameList().GetFrame(TL->FrameIndex()) : nullptr;
    const TVideoItem* C = F ? F->DataPointer : nullptr;
    return C && (C->TypeItem == tiVideo || C->TypeItem == tiPhoto || (C->TypeItem == tiTitle && ClipTools.CutTitles));
  }
  if (Name == QLatin1String("SpeedButtonToolsPanZoom") || Name == QLatin1String("MI_PanZoomSetup")) {
    // The editors are there for video clips and photos.
    TTimeLineEx* TL = TimeLineEx;
    if (!TL || TL->IsSelect() <= 0) return false;
    const TFrame* F = TL->FrameList().GetFrame(TL->FrameIndex());
    const TVideoItem* C = F ? F->DataPointer : nullptr;
    // The editor has to match the clip: a photo gets false while just the video editor is bound.
    return C && ((C->TypeItem == tiVideo && ClipTools.PanZoomVideoItem) ||
                 (C->TypeItem == tiPhoto && ClipTools.PanZoomPhotoItem));
  }
  if (Name == QLatin1String("MI_Cutting")) return bool(ClipTools.CuttingVideo);
  if (Name == QLatin1String("MI_Chromakey")) return bool(ClipTools.Chromakey);
  return true;
}

// ---- The buttons drawn on the timeline's items ----

void TMainForm::TimeLineClick(TObject*) {
  // Handles one drawn button per click: the slide lane is asked first, then the picture layers,
  // then the video layers, and the first lane with a hit ends the search.
  try {
    FrameProjectFilesStopVideo();
    PlayerShow();
    SpeedButtonsToolsTestEnable();
    TTimeLineEx* TL = TimeLineEx;
    TTimeLineBlock* Block = TL ? TL->TimeLineBlock.get() : nullptr;
    if (!Block) return;
    // The buttons whose commands are built; the others (trim, pan and zoom, the options panel's
    // categories) come with their windows.
    auto Stop = [this] {
      FrameProjectFilesStopVideo();
      FrameAudioRecordStop();
    };
    if (TTimeLineLayerSlides* Lane = Block->LayerSlides.get(); Lane && Lane->LastHitTestInfo().IsBtnEffect != btnNone) {
      // The button is copied before the hit record is reset; the reset comes before the command,
      // so that a later click does not run it again.
      const TBtnEffect Button = Lane->LastHitTestInfo().IsBtnEffect;
      Stop();
      Lane->ResetLastHitTestInfo();
      TL->update();
      switch (Button) {
        case btnEffect:
          if (TimerCallEffects) TimerCallEffects->SetEnabled(true);
          break;
        case btnCrop:
          if (ClipToolAvailable(QStringLiteral("SpeedButtonToolsCrop"))) SpeedButtonToolsCropClick();
          break;
        case btnPanZoom:
          if (ClipToolAvailable(QStringLiteral("SpeedButtonToolsPanZoom"))) PanZoomToolClick(true);
          break;
        case btnRotate:
          if (TL->IsSelect() > 0 && PopupMenuFrameRotate) PopupMenuFrameRotate->popup(QCursor::pos());
          break;
        default: break;
      }
      return;
    }
    for (TTimeLineLayerLayers* Lane : {Block->LayerLayers.get(), static_cast<TTimeLineLayerLayers*>(Block->LayerVideoLayers.get())}) {
      if (!Lane || Lane->LastHitTestInfo().IsBtnEffect == btnNone) continue;
      const TBtnEffect Button = Lane->LastHitTestInfo().IsBtnEffect;
      const bool Video = Lane == static_cast<TTimeLineLayerLayers*>(Block->LayerVideoLayers.get());
      Stop();
      Lane->ResetLastHitTestInfo();
      // An unavailable crop falls through to the tests for the effect button, and nothing runs. A
      // picture layer opens its effects directly, a video layer through the timer.
      if (Button == btnCrop && ClipToolAvailable(QStringLiteral("SpeedButtonToolsCrop")))
        SpeedButtonToolsCropClick();
      else if (Button == btnEffect && !Video)
        ButtonEffectsClick();
      else if (Button == btnEffect && TimerCallEffects)
        TimerCallEffects->SetEnabled(true);
      return;
    }
  } catch (...) {
    if (AppLog) AppLog->LogW(QStringLiteral("TimeLineClick exception"));
  }
}
