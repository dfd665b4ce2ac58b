// The main window's export commands: the save-video button and the File menu's save items open the
// export dialog; as the dialog's opener the window fills its presets and quality pages, draws the
// clips' layer pages before a run and answers the overlay players' mute query.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "platform/base/MainThread.h"
#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportPages.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/export/ExportPresets.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "foundation/UtilsPicture.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "platform/media/FFOpenAhead.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// Round with halves to the even neighbour.
int32_t RoundEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

}  // namespace

// ---- Arithmetic of the quality set-up ----

int64_t TMainForm::ExportDuration(const std::vector<std::pair<int32_t, int32_t>>& Frames) {
  int64_t D = 0;
  const size_t N = Frames.size();
  for (size_t i = 0; i < N; ++i) {
    D += Frames[i].first;
    if (i + 1 == N) continue;
    const double Own = Frames[i].first, Next = Frames[i + 1].first;
    int64_t T = std::llround(std::nearbyint(Frames[i].second / 2.0));
    if (double(T) > Own / 2) T = static_cast<int64_t>(std::nearbyint(Own / 2));
    if (double(T) > Next / 2) T = static_cast<int64_t>(std::nearbyint(Next / 2));
    D -= T;
  }
  return std::max<int64_t>(D, 0);
}

// ---- The project's facts ----

namespace {

int64_t FitLength(const TVideoItem& C) {
  if (C.TypeItem == tiVideo)
    if (auto* F = dynamic_cast<const TVideoItemFile*>(&C)) return F->CutEnd - F->CutBegin;
  return C.Duration;
}

// A clip's own frame size; (0, 0) for a kind without one. A video turned by other than 0 or 180
// degrees swaps its sides.
TPoint ClipSize(const TVideoItem& C) {
  switch (C.TypeItem) {
    case tiVideo: {
      const TPoint S(RoundEven(C.VideoSize.X), RoundEven(C.VideoSize.Y));
      const int32_t A = C.GetAngleRotate();
      return A == 0 || A == 180 ? S : TPoint(S.Y, S.X);
    }
    case tiPhoto:
      if (auto* P = dynamic_cast<const TVideoItemPhoto*>(&C)) return P->PhotoSize;
      break;
    case tiSlide:
      if (auto* S = dynamic_cast<const TVideoItemSlide*>(&C)) return S->SlideSize;
      break;
    case tiTitle:
      if (auto* T = dynamic_cast<const TVideoItemTitles*>(&C)) return T->TitleSize;
      break;
    default: break;
  }
  return TPoint(0, 0);
}

}  // namespace

TPoint TMainForm::ExportSourceSize() const {
  const int32_t N = TimeLine ? TimeLine->FrameList().Count() : 0;
  if (!Editor) return TPoint(0, 0);
  for (int32_t i = 0; i < N; ++i)
    if (const TVideoItem* C = Editor->FrameItem(i); C && C->TypeItem == tiVideo) {
      const TPoint S = ClipSize(*C);
      if (S.X != 0) return S;
    }
  if (N > 0)
    if (const TVideoItem* C = Editor->FrameItem(0)) return ClipSize(*C);
  return TPoint(0, 0);
}

TPoint TMainForm::ExportFirstClipSize(TPoint Current) const {
  const TVideoItem* C = Editor && TimeLine && TimeLine->FrameList().Count() > 0 ? Editor->FrameItem(0) : nullptr;
  if (!C || C->TypeItem < tiVideo || C->TypeItem > tiTitle) return Current;
  return ClipSize(*C);
}

bool TMainForm::FitTransitions() {
  if (!Editor || !TimeLine) return false;
  TFrameList& Frames = TimeLine->FrameList();
  const int32_t N = Frames.Count();
  bool Changed = false;
  for (int32_t i = 0; i < N; ++i) {
    TVideoItem* C = Editor->FrameItem(i);
    TFrame* F = Frames.GetFrame(i);
    if (!C || !F) continue;
    // Half of the clip, or all of it where it meets the clip before without a transition; then the
    // same of the next clip and the one after it.
    const TVideoItem* Before = Editor->FrameItem(i - 1);
    const int64_t Own = TransitionSide(FitLength(*C), Before && Before->Transition.Duration <= 0);
    if (C->Transition.Duration > Own) {
      C->Transition.Duration = static_cast<int32_t>(Own);
      F->SetEffectDuration(Own);
      Changed = true;
    }
    if (i + 1 < N)
      if (const TVideoItem* Next = Editor->FrameItem(i + 1)) {
        const int64_t Half =
            TransitionSide(FitLength(*Next), Editor->FrameItem(i + 2) && Next->Transition.Duration <= 0);
        if (C->Transition.Duration > Half) {
          C->Transition.Duration = static_cast<int32_t>(Half);
          F->SetEffectDuration(Half);
          Changed = true;
        }
      }
  }
  if (Changed) {
    // The one-pixel widening of the control is its repaint here.
    Editor->Modified = true;
    TimeLine->Resize();
    TimeLine->Repaint();
    InitTimesOffset();
    UpdateStatusBar();
    UpdateProgressBar();
    Editor->UpdateFromTimeLine();
    const int64_t End = Editor->GetProjectDuration();
    if (End < TimeLine->TimePosition()) TimeLine->SetTimePosition(End);
    TimeLine->Resize();
    TimeLine->InvalidateComponent();
  }
  return Changed;
}

// ---- Commands ----

void TMainForm::StopAllPlayback() {
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick(ButtonPlay);
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
}

void TMainForm::RunExportDialog(TCreateVideoPreset Preset) {
  // The storyboard's pictures wait while the video is saved: each is drawn on a page of its photo's
  // own size, which would take memory and cores from the export. The media browser's thumbnails
  // (a decoder a file, each with threads of its own) wait as well.
  ThumbnailThreadPause();
  // The video layers' sound and pictures as the export reads them: every frame of the open in.
  WaitVideoLayerFrames();
  const QPointer<TFrameProjectFiles> Files = ProjectFilesFrame();
  const bool FilesHeld = Files && Files->HoldThumbnails();
  // The first clip's file is opened while the user chooses the format and the file: the job's
  // first frame does not wait for its open.
  if (const auto* First = dynamic_cast<const TVideoItemFile*>(Editor && Editor->Count() > 0 ? Editor->FrameItem(0) : nullptr);
      First && First->TypeItem == tiVideo && !First->isDVD)
    FFOpenAhead(First->MediaFile());
  try {
    StopAllPlayback();
    HoldPreviewForExport();
    FLoadDataBase = false;
    auto Dialog = std::make_unique<TFormCreateVideo>(this, Editor, this);
    Dialog->setObjectName(QString());
    Dialog->ButtonsVideoSelect = true;
    Dialog->CreateVideoPreset = Preset;
    Dialog->exec();
    Dialog.reset();
  } catch (...) {
  }
  FormCreateVideo = nullptr;
  ReleasePreviewAfterExport();
  ThumbnailThreadResume();
  if (FilesHeld && Files) Files->ReleaseThumbnails();
  FFDropOpenedAhead();
}

void TMainForm::HoldPreviewForExport() {
  FExportPreviewHold = TExportPreviewHold{};
  FExportPreviewHold.Held = true;
  if (!FFPlayers) return;
  // A seek that was still on its way is asked for again at the close.
  if (FFPlayers->TimerSeekEnabled() || FFPlayers->Seeking(true)) {
    FExportPreviewHold.SeekPending = true;
    FExportPreviewHold.SeekPTS = FFPlayers->SeekPosition();
  }
  FFPlayers->TimerSeekDisable();
  FFPlayers->SeekAbort(true);
  // The view keeps the picture it shows (its ticks wait meanwhile): the slots' processed frames
  // leave their memory to the export.
  FFPlayers->ReleaseProcessedFrames();
  for (auto* B : {&FSource, &FDestination})
    if (*B) (*B)->SetSize(0, 0);
}

void TMainForm::ReleasePreviewAfterExport() {
  const TExportPreviewHold Hold = FExportPreviewHold;
  FExportPreviewHold = TExportPreviewHold{};
  if (FFPlayers && !ProgramClosing) FFPlayers->RemakeReleasedFrames();
  if (Hold.SeekPending && !ProgramClosing) FFPlayersSeek(Hold.SeekPTS, false, Hold.PrepareNextPlayer);
}

bool TMainForm::ExportStoryboardEmpty() {
  if (TimeLine && TimeLine->FrameList().Count() > 0) return false;
  MsgBox(TxtInfoAddSlidesToProject + QStringLiteral("\r\n   "), MB_ICONINFORMATION);
  return true;
}

void TMainForm::ButtonConvertClick() {
  if (ExportStoryboardEmpty() || !ExportMediaPresent()) return;
  if (fEffectFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("AddEffect"), QString::number(fCtgEffect), fPresetNameEffect);
    fEffectFlag = false;
    fPresetNameEffect.clear();
    fCtgEffect = -1;
  }
  if (Editor) Editor->SaveProjectBkp();
  FitTransitions();
  fFinalDuratiion = Editor ? Editor->ProjectDuration() * 1000 : 0;
  fConvBtn.clear();
  RunExportDialog(CRV_NONE);
}

void TMainForm::CreateVideo(TCreateVideoPreset CreateVideoPreset) {
  if (ExportStoryboardEmpty() || !ExportMediaPresent()) return;
  if (Editor) Editor->SaveProjectBkp();
  RunExportDialog(CreateVideoPreset);
}

void TMainForm::MenuItemFileCreateAviClick() { CreateVideo(CRV_AVI); }
void TMainForm::MenuItemFileCreateHDClick() { CreateVideo(CRV_HD); }
void TMainForm::MenuItemFileCreateDeviceClick() { CreateVideo(CRV_DEVICES); }
void TMainForm::MenuItemFileCreateInternetClick() {
  FSaveYouTubeParamTracker = QStringLiteral("MainMenu");
  CreateVideo(CRV_INTERNET);
  FSaveYouTubeParamTracker.clear();
}
void TMainForm::MenuItemFileCreateFormatsClick() { CreateVideo(CRV_OTHER); }

void TMainForm::MenuItemFileCreateClick(QAction* Sender) {
  // The items' data: 0 AVI, 1 DVD (no disc writer: nothing), 2 HD, 3 devices, 4 sites, 5 formats.
  switch (Sender ? Sender->data().toInt() : -1) {
    case 0: MenuItemFileCreateAviClick(); break;
    case 2: MenuItemFileCreateHDClick(); break;
    case 3: MenuItemFileCreateDeviceClick(); break;
    case 4: MenuItemFileCreateInternetClick(); break;
    case 5: MenuItemFileCreateFormatsClick(); break;
    default: break;
  }
}

void TMainForm::MenuItemFileExitClick(QAction*) { close(); }

void TMainForm::SpeedButtonQualityClick() { MenuItemVideoUpdateClick(nullptr); }

// ---- The dialog's opener ----

void TMainForm::ShowPagePresets(int32_t CategoryIndex, bool) {
  TFormCreateVideo* D = FormCreateVideo;
  if (!D) return;
  CategorySelect = CategoryIndex;
  ModeSelect = -1;
  FillExportPresetsPage(*D, CategoryIndex, FLoadDataBase);
}

void TMainForm::ShowPageQuality(int32_t Mode) {
  TFormCreateVideo* D = FormCreateVideo;
  if (!D) return;
  FOldVideoWidth = VideoWidth();
  FOldVideoHeigth = VideoHeigth();
  std::vector<std::pair<int32_t, int32_t>> Frames;
  if (TimeLine)
    for (int32_t i = 0; i < TimeLine->FrameList().Count(); ++i)
      if (TFrame* F = TimeLine->FrameList().GetFrame(i)) Frames.emplace_back(F->Duration(), F->EffectDuration());
  const int64_t Duration = ExportDuration(Frames);

  if (!D->FrameQuality) D->SetFrameQuality(new TFrameQuality(D));
  TFrameQuality* Q = D->FrameQuality;
  D->ShowPresets = false;
  Q->PanelBaloon->setContentsMargins(0, 4, 0, 0);

  const TPoint Ratio = Editor ? Editor->Ratio() : TPoint(0, 0);
  TPoint V = ExportSourceSize();
  if (Ratio.X > 0 && Ratio.Y > 0) V.Y = RoundEven(double(V.X) / Ratio.X * Ratio.Y);
  if (V.Y % 2 != 0) V.Y += 1;
  SetVideoWidth(V.X);
  SetVideoHeigth(V.Y);
  Q->MaxW = V.X;
  Q->MaxH = V.Y;
  Q->HintsForButtons.clear();
  Q->CaptionsForButtons.clear();

  TFramePagePresets* P = D->FramePagePresets;
  const auto Load = [&](TDevicePresets* E) {
    Q->LoadPresets(E, TPoint(VideoWidth(), VideoHeigth()), Duration, P->DatabasePresets.get(), false);
  };
  const auto HDFit = [&] {
    const TPoint F = ExportHDFit(Ratio, VideoWidth(), VideoHeigth());
    SetVideoWidth(F.X);
    SetVideoHeigth(F.Y);
    return F;
  };
  const auto Limit = [&](const QString& Size, bool Exact) {
    const TPoint S = ExportSizeLimit(Size, Exact, ExportFirstClipSize(TPoint(VideoWidth(), VideoHeigth())),
                                     TPoint(VideoWidth(), VideoHeigth()), Q->MaxW, Q->MaxH);
    SetVideoWidth(S.X);
    SetVideoHeigth(S.Y);
  };
  const auto Select720 = [&] {
    for (const TPoint& S : Q->FFrameSizes)
      if (S.Y == 720) {
        Q->EditFrameSize->setText(QStringLiteral("%1x720").arg(S.X));
        break;
      }
  };
  const auto HDLimits = [&] {
    Q->MaxW = 1920;
    Q->MaxH = 1080;
  };
  const auto FixedEntry = [&](TDevicePresets* E, int32_t FirstHidden, int32_t Click) {
    HDFit();
    Load(E);
    ShowQualityCodecs(*Q, FirstHidden, Click);
    Select720();
  };
  // The entry of the presets page with its original-size branch; false when it has no preset.
  const auto ChosenEntry = [&](TDevicePresets* E, const QString& Hint, int32_t Category) {
    if (!E || E->GetDefaultPreset() < 0) return false;
    TPreset* Default = E->GetPreset(E->GetDefaultPreset());
    if (Default && Default->FrameSizeMode == fsmOriginalSize) {
      const TPoint F = HDFit();
      HDLimits();
      Q->HintsForButtons << Hint;
      Load(E);
      Limit(QStringLiteral("%1x%2").arg(F.X).arg(F.Y), true);
      Select720();
      Q->SetFrameSize(Q->EditFrameSize);
      return true;
    }
    const QString Size = E->MaxFrameSize();
    if (Category == 2) {
      const int32_t H = ExportSizePart(Size, 1, VideoHeigth());
      Q->MaxW = ExportSiteWidth(H, Ratio, TPoint(VideoWidth(), VideoHeigth()));
      Q->MaxH = H;
    } else if (Category == 1 || !E->FullName.contains(QStringLiteral(" HD "))) {
      Limit(Size, false);
    } else {
      HDLimits();
    }
    Q->HintsForButtons << Hint;
    Load(E);
    return true;
  };

  switch (Mode) {
    case 1: {
      bool Ok = false;
      switch (P->Category) {
        case 0:
          HDFit();
          Ok = ChosenEntry(P->LastFormatPresets.get(), ExportHintFrameSize, 0);
          break;
        case 1:
          Ok = ChosenEntry(P->LastDevicePresets.get(), ExportHintDevices, 1);
          break;
        case 2: Ok = ChosenEntry(P->LastSitePresets.get(), ExportHintSites, 2); break;
        default: Ok = true; break;
      }
      if (!Ok) return;
      break;
    }
    case 2:
      HDLimits();
      Q->HintsForButtons << ExportHintMpeg4 << ExportHintH264 << ExportHintH264 << ExportHintXvid;
      FixedEntry(P->GetMPeg4Presets(), 4, 1);
      break;
    case 3:
      HDLimits();
      Q->HintsForButtons << ExportHintXvid << ExportHintDivx << ExportHintH264;
      FixedEntry(P->GetAVIPresets(), 3, 1);
      break;
    case 4:
      Q->HintsForButtons << ExportHintSites;
      HDLimits();
      FixedEntry(P->GetYouTubePresets(), 3, 0);
      Q->PanelHint->setContentsMargins(0, 4, 0, 0);
      Q->PanelBaloon->setContentsMargins(0, 2, 0, 0);
      break;
    case 5:
    case 6:
      Q->HintsForButtons << ExportHintSites;
      HDLimits();
      FixedEntry(Mode == 5 ? P->GetVKPresets() : P->GetOdnoklPresets(), 3, 0);
      break;
    default: break;
  }

  // The extra settings shown (the button pressed), the bit rate from the quality bar, the upload panel
  // with a login kept from an earlier upload.
  FinishQualityPage(*D, this, *Q, Mode);
  ModeSelect = Mode;
}

void TMainForm::GetImages() { LayerPages(true); }

void TMainForm::PrepareLayers() { LayerPages(false); }

void TMainForm::LayerPages(bool Pictures) {
  int32_t W = 1920, H = 1080;
  if (FormCreateVideo) {
    W = ExportSizePart(FormCreateVideo->VideoOO.FrameSize, 0, 640);
    H = ExportSizePart(FormCreateVideo->VideoOO.FrameSize, 1, 480);
  }
  ImagePLX.clear();
  SaveTemplate();
  TPlxView* View = TPlxView::Create(nullptr);
  try {
    const TPoint Ratio = Editor ? Editor->Ratio() : TPoint(0, 0);
    const int32_t N = TimeLine ? TimeLine->FrameList().Count() : 0;
    for (int32_t i = 0; i < N; ++i) {
      TVideoItem* C = Editor ? Editor->FrameItem(i) : nullptr;
      if (!C) {
        ImagePLX << QString();
        continue;
      }
      auto* T = dynamic_cast<TVideoItemTitles*>(C);
      // A slide's page is always drawn: its picture is what the slide's video shows.
      const bool Slide = C->TypeItem == tiSlide;
      // Without pictures only a title's document is read (whether its layers move) and a slide's
      // drawn; the list keeps one entry a clip.
      if (!Pictures && !T && !Slide) {
        ImagePLX << QString();
        continue;
      }
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.GetImages <LoadImageFromTemplate> bgn"));
      // The view is reused: a clip without a document must not take the last one's animation.
      View->UserData.clear();
      LoadTemplateFromString(View, C->LayersData, C->FPlxTempDir, QString(), QString());
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.GetImages <LoadImageFromTemplate> end"));
      if (T) {
        T->FAnimatedLayers = !View->UserData.isEmpty();
        const TFloatPoint Page = Ratio.X != 0 && Ratio.Y != 0
                                     ? TFloatPoint(float(double(H) * Ratio.X / Ratio.Y), float(H))
                                     : TFloatPoint(float(W), float(H));
        SetViewFormatSize(View, Page, int32_t(std::lround(Page.X)), int32_t(std::lround(Page.Y)));
      }
      if (!Pictures && !Slide) {
        ImagePLX << QString();
        continue;
      }
      TBitmap32 B;
      B.SetDrawMode(dmBlend);
      auto* First = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
      if (First) {
        // Layers over a clip show the clip through their page; a slide's page is its background.
        if (First->Fill() && !Slide) First->Fill()->SetSolid(0);
        const TFloatPoint S = View->Format()->Size();
        B.SetSize(std::max(1, int32_t(std::lround(S.X))), std::max(1, int32_t(std::lround(S.Y))));
        B.Clear(0);
        try {
          First->Print(&B);
        } catch (...) {
        }
      } else {
        B.SetSize(W, H);
        B.Clear(0);
      }
      const QString Name = QFileInfo(C->FPlxTempDir + QStringLiteral("ClearTemplate.acdt")).path() +
                           QStringLiteral("/ClearTemplate.png");
      SaveBitmap32ToFile(&B, Name, -1);
      ImagePLX << Name;
    }
  } catch (...) {
    View->Free();
    throw;
  }
  View->Free();
}

bool TMainForm::GetMuteCallback() {
  if (IsMainThread()) RefreshVideoLayersSound();
  return FVideoLayersSoundOff.load();
}

void TMainForm::RefreshVideoLayersSound() {
  FVideoLayersSoundOff = !(ButtonVideoLayersOn && ButtonVideoLayersOn->Down() && !(ButtonMute && ButtonMute->Tag == 1));
}
