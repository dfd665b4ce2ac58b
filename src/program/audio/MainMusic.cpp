// The music and voice lanes of the main window: the lanes' logic, the lanes' header buttons and the
// preview's mute button, the lanes' pop-up and its commands, the volume points of tracks, clips
// and video layers, the clip's sound, pasting at the pop-up's place, file information, the lanes'
// volume dialog, and the sound output set up again after a change of the default device.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

#include "Dialogs/DlgAudioRecord/DlgAudioRecord.h"
#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "program/window/Main.h"
#include "program/media/MainMediaInfo.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/audio/BassPlayer.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/media/OldBackend.h"
#include "services/tracking/TrackingSDK.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/SimploXML.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/ContainerStream.h"
#include "foundation/Localization.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

void MusicLogE(const QString& Text) {
  // Messages are dropped without notice while there is no log.
  if (AppLog) AppLog->LogE(Text);
}

// The Tag of a lane menu item: 1 for the music lane.
bool ItemForMusic(QMenu* Menu, const char* Name) {
  // A missing menu, a missing item and a Tag never set all give false, which the callers take as
  // the voice lane.
  QAction* A = Menu ? Menu->findChild<QAction*>(QString::fromLatin1(Name)) : nullptr;
  return A && A->property("Tag").toInt() == 1;
}

// The clip or video layer under the point where a clip menu was asked for, with the time there
// in its source (ms).
struct TSoundTarget {
  TVideoLayerTrack* Layer = nullptr;
  int32_t ClipIndex = -1;
  TFrame* Frame = nullptr;
  int64_t Time = 0;
  // Null when there is no target or the target has no envelope, so the commands test Map() before
  // they use it.
  TVolumeMapControl* Map() const {
    return Layer ? Layer->VolumeMapControl.get() : Frame ? Frame->VolumeMapControl.get() : nullptr;
  }
  explicit operator bool() const { return Layer || Frame; }
};

// Finds the target from the point stored when the menu was asked for, not from the present mouse
// position. Video layers are tried before clips, so a layer wins where both lie under the point.
// The result has a layer or a clip, not both, and is empty without a timeline or its block.
TSoundTarget SoundTargetUnderMenu(TTimeLineEx* TL) {
  TSoundTarget T;
  if (!TL || !TL->TimeLineBlock) return T;
  TTimeLineBlock& B = *TL->TimeLineBlock;
  const TPoint P = TL->SenderPopupMenuLastMousePos;
  int32_t Index = -1;
  int64_t Time = 0;
  if (B.LayerVideoLayers) B.LayerVideoLayers->GetLayerFromPos(P, Index, Time);
  if (TVideoLayerTrack* Layer = Index >= 0 ? TL->LayerVideoLayers().GetVideoLayer(Index) : nullptr) {
    T.Layer = Layer;
    T.Time = Time;
    return T;
  }
  // The layer search may have left an index for which there was no layer. Without this reset, a
  // clip search that finds nothing could pass that number on as a clip.
  Index = -1;
  if (B.LayerSlides) B.LayerSlides->GetSlideFromPos(P, Index, Time);
  if (Index >= 0 && Index < TL->FrameList().Count()) {
    T.ClipIndex = Index;
    T.Frame = TL->FrameList().GetFrame(Index);
    T.Time = Time;
  }
  return T;
}

}  // namespace

// ---- The lanes' logic ----

void TMainForm::UpdateVolumeMapMaxDuration() {
  if (FActionsMusic) FActionsMusic->UpdateVolumeMapMaxDuration();
}

void TMainForm::VolumeMapControlsInvalidate() {
  if (FActionsMusic) FActionsMusic->VolumeMapControlsInvalidate();
}

// Without the lanes' logic a lane counts as not muted.
bool TMainForm::MusicMute() { return FActionsMusic && FActionsMusic->MusicMute(); }

bool TMainForm::RecordsMute() { return FActionsMusic && FActionsMusic->RecordsMute(); }

void TMainForm::SetMusicMute(bool Value) {
  if (FActionsMusic) FActionsMusic->SetMusicMute(Value);
}

void TMainForm::SetRecordsMute(bool Value) {
  if (FActionsMusic) FActionsMusic->SetRecordsMute(Value);
}

void TMainForm::ButtonsSoundInvalidate() {
  // Brings both lane buttons in line with the logic's mute state. The buttons show sound being on,
  // so a muted lane has its button up, and the hint names what the next click will do.
  for (auto [Button, Muted] : {std::pair{ButtonMusicOn, MusicMute()}, std::pair{ButtonRecordsOn, RecordsMute()}}) {
    if (!Button) continue;
    Button->SetDown(!Muted);
    Button->setToolTip(Muted ? TxtTimelineEnableTrackPlayback : TxtTimelineDisableTrackPlayback);
  }
}

void TMainForm::OwnerStopPreviews() {
  // Each preview is stopped through its own button's handler, and only while that button is down.
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
}

std::unique_ptr<IVoiceRecordDialog> TMainForm::CreateVoiceRecordDialog() {
  // Gives null when no factory is set, so the caller has to check the result.
  return VoiceRecordDialogFactory ? VoiceRecordDialogFactory() : nullptr;
}

// ---- The controls ----

void TMainForm::CreateMusicControls() {
  // The voice lane's microphone command records through the voice recording dialog; tests may put
  // a dialog of their own in its place.
  if (!VoiceRecordDialogFactory)
    VoiceRecordDialogFactory = [this] { return std::make_unique<TFormAudioRecord>(this); };
  if (ButtonMute) ButtonMute->OnClick = [this](TObject*) { ButtonMuteClick(); };
  // The buttons are made once. The bindings below this block are done again on each call, so a
  // second call renews them without making more buttons.
  if (TimeLineEx && !ButtonMusicOn) {
    auto Make = [this](const char* Name, const QString& Icon, const QString& DownIcon) {
      return MakeLaneHeaderButton(Name, Icon, DownIcon);
    };
    ButtonMusicOn = Make("ButtonMusicOn", QStringLiteral("mute"), QStringLiteral("volume"));
    ButtonMusicLink = Make("ButtonMusicLink", QStringLiteral("link"), QStringLiteral("link"));
    ButtonRecordsOn = Make("ButtonRecordsOn", QStringLiteral("mute"), QStringLiteral("volume"));
    ButtonRecordsLink = Make("ButtonRecordsLink", QStringLiteral("link"), QStringLiteral("link"));
    // The link switches are hidden and on, as the window is designed.
    for (TImageButton* Link : {ButtonMusicLink, ButtonRecordsLink}) {
      Link->SetDown(true);
      Link->setToolTip(TxtClipTracksAttachOn);
      Link->hide();
    }
    ButtonMusicOn->OnClick = [this](TObject*) { ButtonMusicOnClick(); };
    // The second press of a quick pair reaches a Qt widget as a double click, so both events get
    // the same handler.
    ButtonMusicOn->OnDblClick = ButtonMusicOn->OnClick;
    ButtonRecordsOn->OnClick = [this](TObject*) { ButtonRecordsOnClick(); };
    ButtonRecordsOn->OnDblClick = ButtonRecordsOn->OnClick;
    ButtonMusicLink->OnClick = [this](TObject*) { ButtonMusicLinkClick(); };
    ButtonMusicLink->OnDblClick = ButtonMusicLink->OnClick;
    ButtonRecordsLink->OnClick = [this](TObject*) { ButtonRecordsLinkClick(); };
    ButtonRecordsLink->OnDblClick = ButtonRecordsLink->OnClick;
    TimeLineEx->installEventFilter(this);
    TimeLineEx->OnAddTrackClick = [this](TObject* Sender, TTrackList* Tracks) { TimeLineAddTrackClick(Sender, Tracks); };
  }
  ButtonsSoundInvalidate();
  ButtonMuteRefresh();
  if (BassPlayer)
    BassPlayer->SetOnEndPlaying([this](TObject*) {
      // The end of playing may be reported from a thread other than the main one, and the handler
      // touches widgets, which Qt allows on the main thread only. In that case the work is posted
      // there.
      if (IsMainThread())
        BassPlayerEndPlaying();
      else
        PostToMainThread(this, [this] { BassPlayerEndPlaying(); });
    });
  // The clip pop-up's sound items and the clip-sound and layer pop-ups.
  auto Bind = [this](QMenu* Menu, const char* Name, std::function<void()> Fn) {
    // A menu or item that does not exist is passed over silently.
    if (QAction* A = Menu ? Menu->findChild<QAction*>(QString::fromLatin1(Name)) : nullptr) {
      // Drops whatever was connected to the item before. Without this, binding twice would run the
      // command twice for one click; it also means that a connection made earlier elsewhere does
      // not survive.
      disconnect(A, &QAction::triggered, nullptr, nullptr);
      connect(A, &QAction::triggered, this, [Fn = std::move(Fn)] { Fn(); });
    }
  };
  QMenu* Clip = PopupMenuTimeLine();
  Bind(Clip, "PopupMenuTimeLineSound", [this] { PopupMenuTimeLineSoundClick(); });
  Bind(Clip, "PopupMenuTimeLineVolume", [this] { PopupMenuTimeLineVolumeClick(); });
  Bind(Clip, "PopupMenuTimeLineAddVolumePoint", [this] { MI_AddSoundMarkerClick(); });
  Bind(Clip, "PopupMenuTimeLineInfo", [this] { MenuItemInfoFileClick(nullptr); });
  Bind(PopupMenuTimeLineSlideTrack, "ItemAddVolumePoint", [this] { MI_AddSoundMarkerClick(); });
  Bind(PopupMenuTimeLineSlideTrack, "ItemDelVolumePoint", [this] { ItemSlideTrackDelSoundMarkerClick(); });
  Bind(PopupMenuTimeLineSlideTrack, "ItemResetVolumePoints", [this] { ItemSlideTrackResetSoundMarkerClick(); });
  Bind(PopupMenuTimeLineSlideTrack, "ItemSlideSound", [this] { ItemSlideTrackSoundClick(); });
  Bind(PopupMenuTimeLineSlideTrack, "ItemSlideVolume", [this] { ItemSlideTrackVolumeClick(); });
  Bind(PopupMenuTimeLineLayer, "ItemPasteLayer", [this] { ItemPasteLayerClick(); });
}

void TMainForm::CreateMusicPopup() {
  PopupMenuTimeLineMusic = new QMenu(this);
  PopupMenuTimeLineMusic->setObjectName(QStringLiteral("PopupMenuTimeLineMusic"));
  const std::pair<const char*, const char16_t*> Items[] = {{"ItemMusicCollection", u"Коллекция музыки"},
                                                            {"ItemAddMusic", u"Добавить аудиофайл"},
                                                            {"ItemAddAudioFile", u"Добавить аудиофайл"},
                                                            {"PMItemCutAudio", u"Обрезать"},
                                                            {"ItemDeleteAudio", u"Удалить аудиофайл"},
                                                            {"ItemClearAudio", u"Очистить звуковую дорожку"},
                                                            {"MI_TimeLineMusicFaders", u"Громкость и эффекты"},
                                                            {"ItemSep1", u""},
                                                            {"ItemAddSoundMarker", u"Добавить точку громкости"},
                                                            {"ItemDelSoundMarker", u"Удалить точку громкости"},
                                                            {"ItemResetSoundMarker", u"Сбросить точки громкости"},
                                                            {"", u""},
                                                            {"ItemCutAudio", u"Вырезать"},
                                                            {"ItemCopyClpbrdAudio", u"Копировать"},
                                                            {"ItemPasteAudio", u"Вставить"},
                                                            {"ItemCopyAudio", u"Дублировать"},
                                                            {"ItemInfoAudioFile", u"Информация о файле"}};
  for (const auto& [Name, Caption] : Items) {
    // An empty caption makes the row a separator. Separators get their object name too, so
    // ItemSep1 can be looked up like a command.
    const bool Separator = !*Caption;
    QAction* A = Separator ? PopupMenuTimeLineMusic->addSeparator() : PopupMenuTimeLineMusic->addAction(QString::fromUtf16(Caption));
    A->setObjectName(QString::fromLatin1(Name));
  }
  auto On = [this](const char* Name, void (TMainForm::*Handler)()) {
    // The result of the lookup is not tested, so each name given to On needs a row in Items above.
    // RunHandler wraps the call, so the handlers are not connected directly.
    connect(PopupMenuTimeLineMusic->findChild<QAction*>(QString::fromLatin1(Name)), &QAction::triggered, this,
            [this, Handler] { RunHandler([this, Handler] { (this->*Handler)(); }); });
  };
  On("ItemMusicCollection", &TMainForm::ItemMusicCollectionClick);
  On("ItemAddMusic", &TMainForm::ItemAddMusicClick);
  On("ItemAddAudioFile", &TMainForm::ItemAddAudioFileClick);
  On("ItemDeleteAudio", &TMainForm::ItemDeleteAudioClick);
  On("ItemClearAudio", &TMainForm::ItemClearAudioClick);
  On("MI_TimeLineMusicFaders", &TMainForm::MI_TimeLineMusicFadersClick);
  On("ItemAddSoundMarker", &TMainForm::ItemAddSoundMarkerClick);
  On("ItemDelSoundMarker", &TMainForm::ItemDelSoundMarkerClick);
  On("ItemResetSoundMarker", &TMainForm::ItemResetSoundMarkerClick);
  On("ItemCutAudio", &TMainForm::ItemCutAudioClick);
  On("ItemCopyClpbrdAudio", &TMainForm::ItemCopyClpbrdAudioClick);
  On("ItemPasteAudio", &TMainForm::ItemPasteAudioClick);
  On("ItemCopyAudio", &TMainForm::ItemCopyAudioClick);
  On("ItemInfoAudioFile", &TMainForm::ItemInfoAudioFileClick);
  // The items' state depends on the lane and the clipboard, so it is worked out anew each time the
  // menu is about to open.
  connect(PopupMenuTimeLineMusic, &QMenu::aboutToShow, this, [this] { PopupMenuTimeLineMusicPopup(); });
  if (TimeLineEx) TimeLineEx->PopupTracksMenu = PopupMenuTimeLineMusic;
}

void TMainForm::PopupMenuTimeLineMusicPopup() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !PopupMenuTimeLineMusic || !TL->TimeLineBlock || !FActionsMusic) return;
  // The browser's preview is stopped before the menu appears, and any voice recording at the end
  // of this method.
  FrameProjectFilesStopVideo();
  // Copied music or voice tracks, read back from the clipboard; anything else is no paste.
  bool CanPaste = false;
  try {
    const QMimeData* Mime = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    TProjectStream Stream;
    // The format test comes first, so the clipboard is read and parsed only when it holds this
    // program's container. While the start window is shown, no paste is offered. A read that
    // throws counts as nothing to paste.
    if (Mime && Mime->hasFormat(ContainerMimeType) && !StartWindowVisible() && Stream.LoadFromClipboard())
      if (TElementDocXML* Root = Stream.GetRoot()) CanPaste = Root->Name() == QStringLiteral("CutMusic");
  } catch (...) {
    CanPaste = false;
  }
  // Only the voice lane gives false; the music lane and the storyboard both count as music.
  const bool ForMusic = TL->SenderMusicMenu != TL->TimeLineBlock->LayerRecords.get();
  // The second argument is true only in timeline mode and when the menu was not asked for on the
  // storyboard. This call has to come before the setEnabled() calls below, since those are meant
  // to have the last word on their items.
  FActionsMusic->UpdatePopupMenu(PopupMenuTimeLineMusic, TL->Mode() == tlmTimeLine && TL->SenderMusicMenu != TL->StoryBoard.get(),
                                 ForMusic, CanPaste);
  auto Item = [this](const char* Name) { return PopupMenuTimeLineMusic->findChild<QAction*>(QString::fromLatin1(Name)); };
  // What the program has no window for yet is not offered.
  if (!ClipTools.CutVideo) Item("PMItemCutAudio")->setEnabled(false);
  // On the voice lane this item records through the dialog, so it needs the factory. On the music
  // lane it does not depend on it.
  if (!ForMusic && !VoiceRecordDialogFactory) Item("ItemAddMusic")->setEnabled(false);
  Item("MI_TimeLineMusicFaders")->setEnabled(true);
  FrameAudioRecordStop();
}

// ---- The preview's mute button and the lanes' switches ----

void TMainForm::ButtonMuteClick() {
  if (!ButtonMute) return;
  // The button's Tag holds the mute state: 1 is muted, any other value is not. It is turned over
  // first, since the refresh and the Mute value below are read from it. From 0 it becomes 1, the
  // button goes down, and the lanes and the players are both told to mute.
  ButtonMute->Tag = ButtonMute->Tag == 1 ? 0 : 1;
  RefreshVideoLayersSound();
  ButtonMuteRefresh();
  const bool Mute = ButtonMute->Tag == 1;
  if (FActionsMusic) FActionsMusic->SetSoundMute(Mute);
  if (FFPlayers) FFPlayers->SetMute(Mute);
}

void TMainForm::ButtonMuteRefresh() {
  if (!ButtonMute) return;
  const bool Muted = ButtonMute->Tag == 1;
  // The transition player's button shows the project player's state.
  for (TImageButton* B : {ButtonMute, ButtonMuteTransition})
    if (B) {
      // Both buttons are drawn from the one Tag of ButtonMute, so they cannot show different
      // states.
      B->SetDown(Muted);
      B->setToolTip(Muted ? TxtMediaUnmuteSound : TxtMediaMuteSound);
    }
}

namespace {

// A lane's on switch: one undo step; down plays the lane, up mutes it.
void LaneOnClick(TMainForm& F, TImageButton* Button, const std::function<void(bool)>& SetMute) {
  if (!Button) return;
  // The step is opened before anything changes and closed on return. A missing button returns
  // earlier and so leaves no step.
  TMainForm::THistoryStep Step(F, hssrtOnlyTracks);
  Step.Changed = true;
  Button->SetDown(!Button->Down());
  Button->setToolTip(Button->Down() ? TxtTimelineDisableTrackPlayback : TxtTimelineEnableTrackPlayback);
  // Read after the button was turned over: an up button has gone down, Down() is true and SetMute
  // gets false, so the lane plays.
  SetMute(!Button->Down());
}

// A lane's link switch: one undo step; down links the lane's tracks to the clips.
void LaneLinkClick(TMainForm& F, TImageButton* Button, TTimeLineLayer* Lane) {
  // Without its lane the button is left as it is, so it does not show a link that was never set.
  if (!Button || !Lane) return;
  TMainForm::THistoryStep Step(F, hssrtOnlyTracks);
  Step.Changed = true;
  Button->SetDown(!Button->Down());
  Button->setToolTip(Button->Down() ? TxtClipTracksAttachOn : TxtClipTracksAttachOff);
  // The lane takes the button's new state, so this has to follow SetDown().
  Lane->SetLink(Button->Down());
  if (F.TimeLineEx) F.TimeLineEx->InvalidateComponent();
}

TTimeLineLayer* BlockLane(TTimeLineEx* TL, bool Music) {
  if (!TL || !TL->TimeLineBlock) return nullptr;
  // The cast gives both branches one pointer type, which the conditional operator needs.
  return Music ? static_cast<TTimeLineLayer*>(TL->TimeLineBlock->LayerMusic.get()) : TL->TimeLineBlock->LayerRecords.get();
}

}  // namespace

void TMainForm::ButtonMusicOnClick() {
  LaneOnClick(*this, ButtonMusicOn, [this](bool Mute) { SetMusicMute(Mute); });
}

void TMainForm::ButtonRecordsOnClick() {
  LaneOnClick(*this, ButtonRecordsOn, [this](bool Mute) { SetRecordsMute(Mute); });
}

void TMainForm::ButtonMusicLinkClick() { LaneLinkClick(*this, ButtonMusicLink, BlockLane(TimeLineEx, true)); }

void TMainForm::ButtonRecordsLinkClick() { LaneLinkClick(*this, ButtonRecordsLink, BlockLane(TimeLineEx, false)); }

// ---- Volume points ----

namespace {

// Every volume-point command: "EdWave" once a run, and one undo step of Kind only when the command
// would change an envelope (no step, no modified mark otherwise).
void VolumePointCommand(TMainForm& Form, THistorySPRecordType Kind, const std::function<bool()>& Applies,
                        const std::function<bool()>& Run) {
  // Sent before Applies is asked, so the first command counts even if it turns out to change
  // nothing. The flag then holds back further events from all the volume-point commands.
  if (!Form.fWaveChangeEndFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("EdWave"));
    Form.fWaveChangeEndFlag = true;
  }
  // Applies must only look and Run does the change: by the time Run is called, the step is already
  // open.
  if (!Applies()) return;
  TMainForm::THistoryStep Step(Form, Kind);
  try {
    // When Run throws, this assignment does not take place, so Changed keeps the value it had. The
    // exception ends in the log and does not reach the menu handler.
    Step.Changed = Run();
  } catch (const std::exception& E) {
    MusicLogE(QStringLiteral("Volume point command Except: ") + QString::fromUtf8(E.what()));
  }
}

}  // namespace

void TMainForm::ItemAddSoundMarkerClick() {
  // Returns before VolumePointCommand, so without the lanes' logic no usage event is sent either.
  if (!FActionsMusic) return;
  VolumePointCommand(*this, hssrtOnlyTracks, [this] { return FActionsMusic->CanAddVolumePoint(); },
                     [this] { return FActionsMusic->AddVolumePoint(); });
}

void TMainForm::ItemDelSoundMarkerClick() {
  if (!FActionsMusic) return;
  VolumePointCommand(*this, hssrtOnlyTracks, [this] { return FActionsMusic->CanDelVolumePoint(); },
                     [this] { return FActionsMusic->DelVolumePoint(); });
}

void TMainForm::ItemResetSoundMarkerClick() {
  if (!FActionsMusic) return;
  VolumePointCommand(*this, hssrtOnlyTracks, [this] { return FActionsMusic->CanResetVolumePoint(); },
                     [this] { return FActionsMusic->ResetVolumePoint(); });
}

void TMainForm::MI_AddSoundMarkerClick() {
  const TSoundTarget T = SoundTargetUnderMenu(TimeLineEx);
  // The kind of undo step follows the target: layers for a video layer, the clip's track
  // otherwise. An empty target also gets the second kind, but Applies then refuses it before a
  // step is made. The lambdas may capture by reference because both run before the call returns.
  VolumePointCommand(
      *this, T.Layer ? hssrtOnlyLayers : hssrtOnlyFrameTrack, [&] { return T && T.Map() && T.Time >= 0; },
      [&] {
        // The point goes in at the time within the source, not at the time on the timeline.
        // Applies has already made sure that the map exists and the time is not negative.
        T.Map()->AddDefPoint(T.Time);
        if (Editor) Editor->Modified = true;
        // TimeLineEx needs no test here, since a target can only be found when there is a
        // timeline.
        TimeLineEx->Resize();
        return true;
      });
}

void TMainForm::ItemSlideTrackDelSoundMarkerClick() {
  const TSoundTarget T = SoundTargetUnderMenu(TimeLineEx);
  // Stays -1 unless the last hit test of the target's own lane was on a volume point, and then the
  // command does not apply.
  int32_t Point = -1;
  if (T.Layer && TimeLineEx->TimeLineBlock->LayerVideoLayers) {
    const THitTestInfoLayer& Hit = TimeLineEx->TimeLineBlock->LayerVideoLayers->LastHitTestInfo();
    if (Hit.IsSoundMarker) Point = Hit.SoundMarkerIndex;
  } else if (T.Frame && TimeLineEx->TimeLineBlock->LayerSlides) {
    const THitTestInfoSlide& Hit = TimeLineEx->TimeLineBlock->LayerSlides->LastHitTestInfo();
    if (Hit.IsSoundMarker) Point = Hit.SoundMarkerIndex;
  }
  // The index comes from an earlier hit test, so it is checked against the present number of
  // points: with 3 points only 0 to 2 pass.
  VolumePointCommand(
      *this, T.Layer ? hssrtOnlyLayers : hssrtOnlyFrameTrack,
      [&] { return T && T.Map() && Point >= 0 && Point < T.Map()->Count(); },
      [&] {
        T.Map()->DelPoint(Point);
        if (Editor) Editor->Modified = true;
        TimeLineEx->Resize();
        return true;
      });
}

void TMainForm::ItemSlideTrackResetSoundMarkerClick() {
  const TSoundTarget T = SoundTargetUnderMenu(TimeLineEx);
  // A layer's envelope ends with its video; a clip's with its source, and only a video with sound
  // has one.
  int64_t End = -1;
  if (T.Layer) {
    // The envelope counts in milliseconds, so the layer's duration is divided by 1000: 5000000
    // gives an end of 5000. The clip's duration below is used undivided.
    End = T.Layer->VideoMaxDuration / 1000;
  } else if (T.Frame && T.Frame->DataPointer && T.Frame->DataPointer->TypeItem == tiVideo) {
    const auto* Video = dynamic_cast<const TVideoItemFile*>(T.Frame->DataPointer);
    // For a photo or a video without sound End stays -1, and the command is refused.
    if (Video && Video->FAudioStreamCount > 0) End = T.Frame->DataPointer->Duration;
  }
  VolumePointCommand(
      *this, T.Layer ? hssrtOnlyLayers : hssrtOnlyFrameTrack, [&] { return T && T.Map() && End >= 0; },
      [&] {
        // The old points go first, then one default point is set at each end, for example at 0 and
        // 5000.
        T.Map()->Clear();
        T.Map()->AddDefPoint(0);
        T.Map()->AddDefPoint(End);
        if (Editor) Editor->Modified = true;
        TimeLineEx->Resize();
        return true;
      });
}

// ---- The clip's sound ----

void TMainForm::PopupMenuTimeLineSoundClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !FFPlayers || !Editor) return;
  const int32_t i = TL->FrameIndex();
  // Works on the timeline's current clip, not on the one under the mouse, and needs a main player
  // to be chosen.
  if (i < 0 || i >= TL->FrameList().Count() || FFPlayers->MainPlayerIndex() < 0) return;
  TFrame* Frame = TL->FrameList().GetFrame(i);
  TVideoItem* Item = Frame ? Frame->DataPointer : nullptr;
  if (!Item) return;
  // Opened only after all the early returns, so a click that does nothing leaves no undo step.
  THistoryStep Step(*this, thssrtStandard);
  Step.Changed = true;
  // The source item's flag decides; the frame's own flag and its icon are set from it. If the two
  // had drifted apart, this brings them together again.
  Item->Mute = !Item->Mute;
  Frame->Mute = Item->Mute;
  Frame->SetMuteIconVisible(Item->Mute);
  TL->InvalidateComponent();
  // The flags alone would not reach the player already in use, so it is told directly.
  if (TPlayerCustom* Main = FFPlayers->MainPlayer()) Main->SetMute(Item->Mute);
  Editor->Modified = true;
  // The options panel is filled again only when it can be seen.
  if (PanelContainerOptions && PanelContainerOptions->isVisible()) FormOptionsRefrOptions();
}

void TMainForm::PopupMenuTimeLineVolumeClick() {
  // The clip's volume is a page of the clip-properties panel.
  if (TimeLineEx && TimeLineEx->FrameIndex() >= 0) SpeedButtonOptionsClick();
}

void TMainForm::ItemSlideTrackSoundClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // A clip goes before a layer: if both are selected, the clip's sound is switched. The current
  // index alone is not enough, the clip has to be selected too.
  if (TL->FrameIndex() >= 0 && TL->IsSelect() > 0)
    PopupMenuTimeLineSoundClick();
  else if (TL->IsVideoLayersSelect() > 0)
    SpeedButtonClipartMuteClick();
}

void TMainForm::ItemSlideTrackVolumeClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // Chooses between clip and layer in the same order as the sound command, so that both items of
  // the menu act on the same thing.
  if (TL->FrameIndex() >= 0 && TL->IsSelect() > 0)
    PopupMenuTimeLineVolumeClick();
  else if (TL->IsVideoLayersSelect() > 0)
    SpeedButtonOptionsClick();
}

// ---- The lane pop-up's commands ----

void TMainForm::ItemDeleteAudioClick() {
  if (!TimeLineEx || !FActionsMusic) return;
  StopWhatPlays();
  {
    // The braces close the undo step before the durations are updated and the selection is
    // dropped.
    THistoryStep Step(*this, hssrtOnlyTracks);
    const bool Music = ItemForMusic(PopupMenuTimeLineMusic, "ItemDeleteAudio");
    // The result of the removal is not used here, so the lane is counted before and after it. From
    // 3 tracks to 2 is a change; 3 and 3 leaves the project unmodified. The second count is taken
    // after an exception too, so a removal that got part of the way is still recorded.
    const int32_t Before = Music ? TimeLineEx->LayerMusic().Count() : TimeLineEx->LayerRecords().Count();
    try {
      if (Music)
        FActionsMusic->RemoveSelectedMusic();
      else
        FActionsMusic->RemoveSelectedRecord();
    } catch (const std::exception& E) {
      MusicLogE(QStringLiteral("ItemDeleteAudioClick Except: ") + QString::fromUtf8(E.what()));
    }
    const int32_t After = Music ? TimeLineEx->LayerMusic().Count() : TimeLineEx->LayerRecords().Count();
    Step.Changed = After != Before;
    if (After != Before && Editor) Editor->Modified = true;
  }
  UpdateVolumeMapMaxDuration();
  TimeLineEx->DeselectTracks();
  TimeLineEx->InvalidateComponent();
}

void TMainForm::ItemClearAudioClick() {
  if (!TimeLineEx) return;
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  StopWhatPlays();
  TTrackList& Lane = ItemForMusic(PopupMenuTimeLineMusic, "ItemClearAudio") ? TimeLineEx->LayerMusic() : TimeLineEx->LayerRecords();
  // An empty lane returns before the step is made, though playback has been stopped by then.
  if (Lane.Count() == 0) return;
  THistoryStep Step(*this, hssrtOnlyTracks);
  // Set before the lane is cleared, so the step still counts if the clearing throws half way.
  Step.Changed = true;
  try {
    Lane.Clear(false, false);
    TimeLineEx->Resize();
    UpdateVolumeMapMaxDuration();
    if (Editor) Editor->Modified = true;
  } catch (const std::exception& E) {
    MusicLogE(QStringLiteral("ItemClearAudioClick Except: ") + QString::fromUtf8(E.what()));
  }
}

void TMainForm::ItemCopyAudioClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // With a track of either lane selected, that track is duplicated. Otherwise the window's general
  // duplicate command takes over below.
  if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) {
    if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
    StopWhatPlays();
    TimeLineCopySelectedTrack(true);
    return;
  }
  MenuItemEditDoubleClick(nullptr);
}

void TMainForm::ItemCopyClpbrdAudioClick() {
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  StopWhatPlays();
  // Playback is stopped whether or not there is a track to copy; the copy itself needs a selection
  // in one of the lanes.
  if (TimeLineEx && (TimeLineEx->IsTracksSelect() > 0 || TimeLineEx->IsRecordsSelect() > 0))
    MenuItemEditCopyClpbrdClick(nullptr);
}

void TMainForm::ItemCutAudioClick() { MenuItemEditCutClick(nullptr); }

void TMainForm::ItemMusicCollectionClick() { ButtonMusicCollectionClick(FramePanelFilesNew); }

int64_t TMainForm::PopupMenuTime() const {
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return 0;
  const TPoint P = TimeLineEx->SenderPopupMenuLastMousePos;
  // A click beyond the right edge counts as one on the edge: at a width of 1200, an x of 1300 is
  // read as 1200. Without a timeline block the time is 0.
  return TimeLineEx->TimeLineBlock->GetTimeFromMousePos(std::min(P.X, TimeLineEx->width()), P.Y);
}

void TMainForm::ItemPasteAudioClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  TProjectStream Stream;
  TElementDocXML* Root = nullptr;
  try {
    // A clipboard that cannot be read, by result or by exception, ends the command before the
    // position is moved.
    if (!Stream.LoadFromClipboard()) return;
    Root = Stream.GetRoot();
  } catch (...) {
    return;
  }
  // Copied tracks only; a document without any adds nothing and leaves no undo step.
  if (!Root || Root->Name() != QStringLiteral("CutMusic") || Root->ElementsByName(QStringLiteral("TrackItem")).empty())
    return;
  // Declared outside the block because it is still needed after the undo step has closed.
  int32_t Pasted = 0;
  {
    THistoryStep Step(*this, hssrtOnlyTracks);
    // The lane is taken from the menu item's Tag, not from the clipboard document.
    TTrackList& Lane = ItemForMusic(PopupMenuTimeLineMusic, "ItemClearAudio") ? TL->LayerMusic() : TL->LayerRecords();
    const int64_t Time = PopupMenuTime();
    SetProgressBarPosition(Time);
    // The position is read back from the progress bar instead of using Time again, so the timeline
    // follows what the bar accepted.
    TL->SetTimePosition(ProgressBarPosition());
    try {
      Pasted = PasteTracksFromStream(Stream, *TL, Lane);
    } catch (const std::exception& E) {
      MusicLogE(QStringLiteral("ItemPasteAudioClick Except: ") + QString::fromUtf8(E.what()));
    }
    // If the paste throws, Pasted is still 0, so the step is not marked as changed and the project
    // is not modified.
    Step.Changed = Pasted > 0;
    if (Pasted > 0) {
      // Lane is a reference to one of the two lists, so comparing addresses tells which lane's
      // selected index to use.
      const int32_t Selected = &Lane == &TL->LayerMusic() ? TL->TrackIndex() : TL->RecordIndex();
      if (const TMusicTrack* T = Lane.GetTrack(Selected); T && !T->FileName.isEmpty()) AddMediaFile(T->FileName);
      TL->Resize();
      UpdateVolumeMapMaxDuration();
      if (Editor) Editor->Modified = true;
    }
  }
  if (Pasted > 0) TL->Repaint();
  // Runs even when nothing was pasted, because the position was moved before the paste was tried.
  SetVideoPosition(true, true);
}

void TMainForm::ItemPasteLayerClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // The position is moved to where the menu was opened before the general paste command runs.
  SetProgressBarPosition(PopupMenuTime());
  TL->SetTimePosition(ProgressBarPosition());
  TL->Repaint();
  MenuItemEditPasteClick(nullptr);
  SetVideoPosition(true, true);
}

// ---- File information ----

void TMainForm::MenuItemInfoFileClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  const int32_t i = TL->FrameIndex();
  // An index outside the list counts as no clip, and the method then turns to the selected track.
  const TVideoItem* Clip = i >= 0 && i < TL->FrameList().Count() ? TL->FrameList().GetFrame(i)->DataPointer : nullptr;
  if (!Clip) {
    if (TL->TrackIndex() >= 0 || TL->RecordIndex() >= 0) {
      // ItemInfoAudioFileClick finds its lane through this Tag. It is set here because this path
      // does not go through the lane's pop-up, so the Tag could still be that of an earlier menu.
      // Music wins if both lanes have a current track.
      if (QAction* Info = PopupMenuTimeLineMusic->findChild<QAction*>(QStringLiteral("ItemInfoAudioFile")))
        Info->setProperty("Tag", TL->TrackIndex() >= 0 ? 1 : 0);
      ItemInfoAudioFileClick();
    }
    return;
  }
  QString File;
  // Each kind of clip keeps its path in a field of its own, so the kind is found by casting. Any
  // other kind leaves File without a path, and the test below ends in the not-found message.
  if (const auto* V = dynamic_cast<const TVideoItemFile*>(Clip))
    File = V->VideoFile;
  else if (const auto* P = dynamic_cast<const TVideoItemPhoto*>(Clip))
    File = P->PhotoFile;
  else if (const auto* S = dynamic_cast<const TVideoItemSlide*>(Clip))
    File = S->SlideFile;
  else if (const auto* T = dynamic_cast<const TVideoItemTitles*>(Clip))
    File = T->TitleFile;
  if (!QFileInfo::exists(File)) {
    ShowMessageBox(TxtToolsFileNotFoundRenamed, MB_ICONERROR);
    return;
  }
  ShowMediaInformation(File, Clip->TypeItem != tiVideo);
}

void TMainForm::ItemInfoAudioFileClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  const bool Music = ItemForMusic(PopupMenuTimeLineMusic, "ItemInfoAudioFile");
  const TMusicTrack* T = Music ? TL->LayerMusic().GetTrack(TL->TrackIndex()) : TL->LayerRecords().GetTrack(TL->RecordIndex());
  // Covers both a lane without a selected track and a track that has no file behind it.
  if (!T || T->FileName.isEmpty()) return;
  if (!QFileInfo::exists(T->FileName)) {
    ShowMessageBox(TxtToolsFileNotFoundRenamed, MB_ICONERROR);
    return;
  }
  ShowMediaInformationWindow(*this, T->FileName, false, InfoDlg::TInfoFrameSize::None);
}

// ---- The lanes' volume dialog, the music collection, speech ----

void TMainForm::MI_TimeLineMusicFadersClick() {
  // The order is the same as in the collection command: the browser's preview stops before the
  // action, a voice recording after it.
  FrameProjectFilesStopVideo();
  if (FActionsMusic) FActionsMusic->ShowFormFaders();
  FrameAudioRecordStop();
}

void TMainForm::MenuItemVolumeClick(QAction*) { MI_TimeLineMusicFadersClick(); }

void TMainForm::MenuItemVideoAudioCollectionClick(QAction*) {
  FrameProjectFilesStopVideo();
  ButtonMusicCollectionClick(FramePanelFilesNew);
  FrameAudioRecordStop();
}

namespace {

// The main window as the speech dialog sees it.
class TTextToSpeechHost : public ITextToSpeechHost {
public:
  // The window is only referred to, so a host must not be kept longer than the window.
  explicit TTextToSpeechHost(TMainForm& Window) : FWindow(Window) {}
  bool StartPanelShown() override { return FWindow.StartPanelShown(); }
  void NewProject() override { FWindow.MI_NewProjectClick(static_cast<QAction*>(nullptr)); }
  void AddFiles(const QStringList& FileNames, bool IsAudioRecord) override { FWindow.AddFiles(FileNames, IsAudioRecord); }

private:
  TMainForm& FWindow;
};

}  // namespace

int32_t TMainForm::ShowFormTextToSpeech() {
  // The host lives on the stack and is valid only until this method returns, so the dialog must
  // not keep its address beyond the call.
  TTextToSpeechHost Host(*this);
  // The leading colons reach the free function; without them the name would be looked up in the
  // class and find this method.
  return ::ShowFormTextToSpeech(this, &Host);
}

void TMainForm::MI_TextToSpeechClick(QAction*) {
  OwnerStopPreviews();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // The window takes no input while the dialog is up. Every path below has to come to the
  // setEnabled(true) near the end, which is why exceptions from the dialog are caught.
  setEnabled(false);
  const int32_t StartTop = sPanelStart ? sPanelStart->y() : 0;
  // The start panel is moved out of sight rather than hidden, so isHidden() below still tells
  // whether it was open. Its old top is kept in StartTop and put back afterwards.
  if (sPanelStart) sPanelStart->move(sPanelStart->x(), -2000);
  int32_t Result = 0;
  try {
    Result = ShowFormTextToSpeech();
  } catch (...) {
    // A dialog that fails counts as one closed without a result, so the panel and the window are
    // still restored.
    Result = 0;
  }
  // With any result but 1, a start panel that is still open is made usable again.
  if (Result != 1 && sPanelStart && !sPanelStart->isHidden()) sPanelStart->setEnabled(true);
  if (sPanelStart) sPanelStart->move(sPanelStart->x(), StartTop);
  setEnabled(true);
  // The sound output is set up again with the window's native handle, after the window has been
  // enabled.
  if (BassPlayer) BassPlayer->Init(static_cast<uintptr_t>(winId()));
}

// ---- The sound output after a change of the default device ----

void TMainForm::TimerBassPlayerReinitTimer() {
  // Switched off first, so that one start of the timer leads to one pass through this method.
  TimerBassPlayerReinit->SetEnabled(false);
  ++FAudioReinitCount;
  try {
    if (BassPlayer) BassPlayer->ReInit();
  } catch (...) {
    // A device that cannot be set up is tried again at the next change.
  }
  if (!FFPlayers || !FActionsMusic) return;
  // Shared by the normal path and by the repeat at the end. The Tag is cleared before the lanes
  // are started, so a failure there, which is logged, does not leave the restart marked as
  // unfinished.
  auto Resume = [this] {
    FFPlayers->Resume();
    FFPlayers->SetTag(0);
    try {
      FActionsMusic->PlayWithPrepare(ProgressBarPosition(), false);
    } catch (const std::exception& E) {
      MusicLogE(QStringLiteral("TimerBassPlayerReinitTimer Except: ") + QString::fromUtf8(E.what()));
    }
  };
  if (FFPlayers->Playing()) {
    // Tag 1 marks players paused by this method, and Resume sets it back to 0. If the work breaks
    // off in between, the mark stays.
    FFPlayers->SetTag(1);
    FFPlayers->Pause();
    try {
      if (OnAudioReinitPrepare) OnAudioReinitPrepare();
      // The lanes are called twice, at the current position: here with true while the players are
      // paused, and in Resume with false once they run again. An exception here is logged and the
      // players are still resumed.
      FActionsMusic->PlayWithPrepare(ProgressBarPosition(), true);
    } catch (const std::exception& E) {
      MusicLogE(QStringLiteral("TimerBassPlayerReinitTimer Except: ") + QString::fromUtf8(E.what()));
    }
    Resume();
  }
  // A restart that an earlier failure left half way.
  if (FFPlayers->Tag() == 1) Resume();
}

void TMainForm::BassPlayerEndPlaying() {
  // The browser's sound preview shows the end (its play button released).
  TFrameProjectFiles* Frame = ProjectFilesFrame();
  // The timer's handler is called directly, so the end shows at once and not at the next tick.
  // With the sound panel hidden there is nothing to show.
  if (Frame && PanelPlayerSound && !PanelPlayerSound->isHidden()) Frame->TimerSoundProgressTimer();
}

void TMainForm::PlaceLaneSoundButtons() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !TL->TimeLineBlock || !ButtonMusicOn) return;
  // Called before the buttons' positions are read, so any move it makes is already in y().
  TimeLineVertScrollBarOnChange(nullptr);
  const TTimeLineBlock& B = *TL->TimeLineBlock;
  // Without a ruler the limit is the timeline's top edge.
  const int32_t RulerBottom = B.LayerTime ? B.LayerTime->Top + B.LayerTime->Height() : 0;
  for (auto [Lane, On] : {std::pair{B.LayerMusic.get(), ButtonMusicOn}, std::pair{B.LayerRecords.get(), ButtonRecordsOn}}) {
    // A button shows only in timeline mode and when it fits wholly between the ruler and the
    // bottom edge. With the ruler ending at 30, a height of 300 and a button 20 high, y from 30 to
    // 280 is shown; 29 and 281 are not.
    const bool Shown = Lane && TL->Mode() == tlmTimeLine && On->y() >= RulerBottom && On->y() + On->height() <= TL->height();
    // isVisibleTo() leaves out whether the timeline itself is on the screen, so the comparison
    // also holds while the window is hidden. setVisible() is called only on a change.
    if (On->isVisibleTo(TL) != Shown) On->setVisible(Shown);
  }
}
