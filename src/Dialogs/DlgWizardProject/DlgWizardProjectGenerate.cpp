// The slideshow wizard's generation: once the wizard has closed with OK, the whole project is
// built into the main window's project and timeline under a progress window whose Cancel stops the
// files and the music: the opening title, a clip per file in the wizard's order, the closing title,
// the transitions of the chosen style on every clip, and the music tracks. No undo record is taken.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QEventLoop>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "controls/DlgProgressEvent.h"
#include "controls/ImageButton.h"
#include "controls/NumberEdits.h"
#include "engine/effects/EffectsManager.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/transitions/TransitionTables.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/UtilsPicture.h"
#include "platform/base/Conversions.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxView.h"

namespace {

// The shortest file a video clip is made of, ms (what the main window's adding refuses too).
constexpr int64_t WizardShortestVideo = 20;

void LogGeneration(const QString& Text) {
  if (AppLog) AppLog->LogE(QStringLiteral("[FormWizardProject] ") + Text);
}

}  // namespace

TFormWizardProject::TConvertedFile TFormWizardProject::ConvertFile(const TWizardFileItem& Item,
                                                                  TVideoEffectsManager& Effects) {
  TConvertedFile R;
  if (Item.IsVideoFile) {
    std::unique_ptr<TVideoItemFile> V = WizardFileItemToVideoItem(Item, Effects);
    // A file without a picture or of no length makes no clip, as the main window's adding refuses it.
    if (V && V->VideoSize.X >= 1 && V->VideoSize.Y >= 1 && V->FileDuration() / 1000 >= WizardShortestVideo) {
      R.Length = V->CutEnd - V->CutBegin;
      R.Clip = std::move(V);
    }
  } else if (std::unique_ptr<TVideoItemPhoto> P = WizardFileItemToPhotoItem(Item, Effects)) {
    R.Length = P->Duration;
    R.Clip = std::move(P);
  }
  return R;
}

QString TFormWizardProject::TransitionSetsFolder() { return AppPath + QStringLiteral("Transitions/"); }

std::vector<int32_t> TFormWizardProject::ReadTransitionSet(const QString& FileName, int32_t Count) {
  std::vector<int32_t> Set;
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) return Set;
  // A set file is a short list; anything far larger is not one.
  const QByteArray Bytes = F.read(1 << 20);
  for (const QByteArray& Raw : Bytes.split('\n')) {
    bool Ok = false;
    const QString Line = QString::fromUtf8(Raw).trimmed();
    if (Line.isEmpty()) continue;
    const int32_t Index = Line.toInt(&Ok, 10);
    if (Ok && Index >= 0 && Index < Count) Set.push_back(Index);
  }
  return Set;
}

void TFormWizardProject::LoadTransitionSet() {
  ArrTransition.clear();
  FTransitionIndex = 0;
  QString Name;
  if (ButtonDissolvingTransition->Down())
    Name = QStringLiteral("Dissolving.dat");
  else if (ButtonSimpleTransition->Down())
    Name = QStringLiteral("Simple.dat");
  else if (ButtonArtTransition->Down())
    Name = QStringLiteral("Art.dat");
  if (!Name.isEmpty()) ArrTransition = ReadTransitionSet(TransitionSetsFolder() + Name, TransitionCount);
}

int32_t TFormWizardProject::GetNextTransition() {
  if (ArrTransition.empty()) return 0;
  if (FTransitionIndex < 0 || size_t(FTransitionIndex) >= ArrTransition.size()) FTransitionIndex = 0;
  const int32_t Result = ArrTransition[size_t(FTransitionIndex)];
  if (size_t(++FTransitionIndex) >= ArrTransition.size()) FTransitionIndex = 0;
  return Result;
}

void TFormWizardProject::ApplyTransitions() {
  if (!FTimeLine) return;
  TFrameList& Frames = FTimeLine->FrameList();
  // Random: every transition of the catalogue is as likely, the last one included.
  std::uniform_int_distribution<int32_t> Draw(0, TransitionCount - 1);
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    if (!F) continue;
    TVideoItem* Clip = F->DataPointer;
    if (ButtonNoTransition->Down()) {
      F->SetEffectDuration(0);
      if (Clip) Clip->Transition.Duration = 0;
    } else if (ButtonRndTransition->Down()) {
      F->SetEffectIndex(Draw(Random));
      if (Clip) Clip->Transition.Index = F->EffectIndex();
    } else {
      F->SetEffectIndex(GetNextTransition());
      if (Clip) Clip->Transition.Index = F->EffectIndex();
    }
  }
}

std::unique_ptr<TVideoItemTitles> TFormWizardProject::CreateTitleClip(const QString& TemplateFile,
                                                                      const QString& LayersData, TPoint Size) {
  auto Clip = std::make_unique<TVideoItemTitles>();
  const QString Temp = Clip->PlxTempDir();
  Clip->TitleFile = TemplateFile;
  Clip->TitleTemplateFile = TemplateFile;
  Clip->TitleSize = Size;
  {
    TPlxView* Doc = TPlxView::Create(nullptr);
    struct TFree {
      TPlxView* V;
      ~TFree() { V->Free(); }
    } Free{Doc};
    const QString Error = LoadTitleTemplateFile(Doc, TemplateFile, Temp);
    if (!Error.isEmpty()) LogGeneration(QStringLiteral("the title template does not load (%1): %2").arg(Error, TemplateFile));
    Doc->SaveToString(Clip->LayersData);
    SaveTitleTemplateFile(Doc, Temp + QStringLiteral("ClearTemplate.acdt"));
    Clip->TitleTemplateFile = Temp + QStringLiteral("ClearTemplate.acdt");
    Clip->TitleFile = Clip->TitleTemplateFile;
    // The title as the user edited it, its pictures copied beside it.
    if (!LayersData.isEmpty() && LoadTemplateFromString(Doc, LayersData, Temp, QString(), QString())) {
      CopyPictureLayerFiles(Doc, Temp);
      CorrectPlxPathLayers(Doc, Temp, true);
      Doc->SaveToString(Clip->LayersData);
    }
  }
  TBitmap32 Page;
  QString Fill;
  PrintSlideOrTitle(&Page, Clip->LayersData, Temp, FRatio, Fill);
  Clip->PathImage = Fill.isEmpty() ? QString() : Temp + QFileInfo(Fill).fileName();
  Clip->NameImage = Fill.isEmpty() ? QString() : QFileInfo(Fill).fileName();
  Clip->TitleTemplateFile = Temp + QStringLiteral("ClearTemplate.acdt");
  Clip->TitleFile = Temp + QStringLiteral("ClearTemplate.jpg");
  if (!Page.Empty()) {
    SaveBitmap32ToFileEx(&Page, Clip->TitleFile, -1);
    Clip->TitleSize = TPoint(Page.Width(), Page.Height());
    Clip->OrigSize = Clip->TitleSize;
  }
  return Clip;
}

void TFormWizardProject::GenerateProject(QWidget* ParentForm) {
  if (FHost && FHost->StartPanelVisible()) FHost->NewProjectForWizard();
  FSkippedFiles.clear();
  {
    TFormProgressEvent Progress(ParentForm);
    Progress.OnProgressEvent = [this, &Progress](TObject*) { OnGenerateEvent(&Progress); };
    Progress.ShowModal();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (FTimeLine) FTimeLine->InvalidateComponent();
  }
  ReportSkippedFiles();
}

void TFormWizardProject::ReportSkippedFiles() {
  if (FSkippedFiles.isEmpty()) return;
  QStringList Names;
  for (const QString& F : FSkippedFiles) Names << QFileInfo(F).fileName();
  ShowMessageBox(TxtClipCannotLoadFileDamaged + QStringLiteral("\n\n") + Names.join(QLatin1Char('\n')),
                 MB_OK | MB_ICONERROR);
}

void TFormWizardProject::OnGenerateEvent(TFormProgressEvent* Sender) {
  if (!FHost || !FEditor || !FTimeLine || FGenerating) {
    if (Sender) Sender->SetModalResult(mrOk);
    return;
  }
  FGenerating = true;
  int64_t Done = 0, Total = 0;
  // A progress step: the bar moves, and the window's events run (its Cancel answers).
  const auto Step = [&] {
    ++Done;
    if (Sender && Total > 0)
      Sender->ProgressBar->setValue(int32_t(std::nearbyint(double(Done) / double(Total) * Sender->ProgressBar->maximum())));
    if (Sender) Sender->ProcessMessages();
  };
  const auto Stopped = [&] { return Sender && Sender->Stop.load(); };
  const bool TitleFirst = FirstBMP != nullptr;
  // The brackets every way out closes: the thumbnails' pause, the overlay update, the batch flag.
  bool Paused = false, Held = false;
  const auto CloseBrackets = [&] {
    StoryboardBatchEdit = false;
    if (Paused) {
      Paused = false;
      ThumbnailThreadResume();
    }
    if (Held) {
      Held = false;
      try {
        FHost->PLXUpdated();
      } catch (...) {
        LogGeneration(QStringLiteral("the overlay update did not close"));
      }
    }
  };
  try {
    // The batch, the thumbnails held, the overlay update open.
    StoryboardBatchEdit = true;
    ThumbnailThreadPause();
    Paused = true;
    FHost->PreparePLXUpdate();
    Held = true;
    // The style's set (its indexes are checked against the transition tables, which the catalogue
    // of the main window shows).
    LoadTransitionSet();
    // 16:9 while the project has no ratio of its own. Such a project would reopen in its first
    // clip's shape: it keeps the 16:9 it is built and shown in.
    if (FEditor->Ratio() == TPoint(0, 0)) FHost->FixProjectRatio(FRatio);
    FHost->SetAutoVideoSize(160, 90);
    // No selection events while the clips come in; the storyboard paints once at the end.
    FTimeLine->SetOnSelectFrame(nullptr);
    FTimeLine->SetOnUnSelectFrame(nullptr);
    FTimeLine->LockPaint();
    TFrameList& Frames = FTimeLine->FrameList();
    const auto Rebind = [&] {
      FTimeLine->UnlockPaint();
      FTimeLine->InvalidateComponent();
      FHost->BindTimeLineSelectEvents();
    };
    try {
      // Whether the photos and videos show the effect icon.
      ManagerEffects->ResetSysEffects();
      const QString E = ManagerEffects->ImageEffectsCount() > 0 ? ManagerEffects->SaveToString() : QString();
      // The progress: the files, the music tracks and the closing title (the opening title adds
      // itself).
      Done = 0;
      Total = int64_t(FileItems.size()) + TempTrackList->Count() + (SecondBMP ? 1 : 0);
      // Adds a title clip at the end.
      const auto AddTitle = [&](const QString& Template, const QString& Layers, const TBitmap32& Picture,
                                TsVxDecimalSpinEdit* Box, const QString& Effects) {
        std::unique_ptr<TVideoItemTitles> Clip = CreateTitleClip(Template, Layers, TPoint(Picture.Width(), Picture.Height()));
        Clip->Duration = TitleDurationMs(Box->Value());
        if (Clip->Transition.Duration > Clip->Duration / 2) Clip->Transition.Duration = int32_t(Clip->Duration / 2);
        Clip->EffectsData = Effects;
        const bool HasEffects = !Clip->EffectsData.isEmpty();
        TProjectSplicer::TComposedPicture Later;
        const int32_t At = FEditor->AddItem(std::move(Clip), false, true, Frames.Count(), true, nullptr, &Later);
        if (TFrame* F = At >= 0 ? Frames.GetFrame(At) : nullptr) {
          F->SetEffectIconVisible(HasEffects);
          if (F->IconsVisible[iiRotate] || F->IconsVisible[iiCrop] || F->IconsVisible[iiEffect]) ThumbnailQueueAddUnique(At);
        }
      };
      // The opening title.
      if (FirstBMP && !FirstTemplateFile.isEmpty() && QFileInfo::exists(FirstTemplateFile)) {
        ++Total;
        Step();
        AddTitle(FirstTemplateFile, BgnTitleLayersData, *FirstBMP, EditTitleBgnDur, BgnTitleEffectData);
      }
      // The files. They become clips on workers, in order, each with a copy of the chosen effect;
      // this thread takes each into the project as its turn comes, its events running meanwhile.
      // A cancel or a failure part way lets the conversions not begun yet end at once; the end of the
      // work waits for those under way.
      std::vector<TWorkInTurn<std::shared_ptr<TConvertedFile>>::TJob> Jobs;
      for (const TWizardFileItem& Item : FileItems) {
        auto Effects = std::make_shared<TVideoEffectsManager>();
        Effects->CopyFrom(ManagerEffects.get());
        Jobs.push_back([Item, Effects] { return std::make_shared<TConvertedFile>(ConvertFile(Item, *Effects)); });
      }
      TWorkInTurn<std::shared_ptr<TConvertedFile>> Converted(std::move(Jobs), std::clamp(QThread::idealThreadCount(), 1, 4));
      for (int32_t i = 0; i < int32_t(FileItems.size()); ++i) {
        Step();
        if (Stopped()) break;
        const TWizardFileItem& Item = FileItems[size_t(i)];
        if (BeforeFileConversion) BeforeFileConversion(i);
        const std::shared_ptr<TConvertedFile> Made = Converted.Take(size_t(i));
        std::unique_ptr<TVideoItem> Clip = Made ? std::move(Made->Clip) : nullptr;
        if (!Clip) {
          FSkippedFiles << Item.FileName;
        } else {
          if (Frames.Count() == (TitleFirst ? 1 : 0)) FTimeLine->SetScaleToDuration(Made->Length);
          const bool Crop = Clip->CropInfo.FApply;
          // The storyboard picture is made by the thumbnail renderer, off this thread.
          TProjectSplicer::TComposedPicture Later;
          const int32_t At = FEditor->AddItem(std::move(Clip), false, true, Frames.Count(), true, nullptr, &Later);
          if (TFrame* F = At >= 0 ? Frames.GetFrame(At) : nullptr) {
            F->SetCropIconVisible(Crop);
            F->SetEffectIconVisible(!E.isEmpty());
            F->SetRotateIconVisible(Item.RotateAngle > 0);
            if (Crop) ThumbnailQueueAddUnique(At);
          }
        }
        if (Frames.Count() > 0) FHost->CorrectEffectDuration(Frames.Count() - 1);
      }
      // The closing title, also after a cancel.
      if (SecondBMP && !SecondTemplateFile.isEmpty() && QFileInfo::exists(SecondTemplateFile)) {
        Step();
        AddTitle(SecondTemplateFile, EndTitleLayersData, *SecondBMP, EditTitleEndDur, EndTitleEffectData);
        if (Frames.Count() > 1) FHost->CorrectEffectDuration(Frames.Count() - 1);
      }
      // The transitions, titles included.
      ApplyTransitions();
      // The music.
      TTrackList& Music = *FTimeLine->TrackList;
      for (int32_t i = 0; i < TempTrackList->Count(); ++i) {
        Step();
        if (Stopped()) break;
        const TMusicTrack* From = TempTrackList->GetTrack(i);
        if (!From) continue;
        auto Track = std::make_unique<TMusicTrack>(&Music);
        Track->Assign(From);
        if (Track->VolumeMapControl) {
          Track->VolumeMapControl->AddDefPoint(Track->CutBegin);
          Track->VolumeMapControl->AddDefPoint(Track->CutEnd);
        }
        Track->FaderIn = Music.FadersEnabled ? Music.FadersStart : 0;
        Track->FaderOut = Music.FadersEnabled ? Music.FadersEnd : 0;
        Track->VolumeTrack = Music.Volume;
        Music.AddTrack(std::move(Track), true);
      }
      FHost->FillVolumeMapAll();
    } catch (...) {
      Rebind();
      throw;
    }
    Rebind();
    // Completion: the first clip selected and in the preview, the project modified.
    FTimeLine->DeselectLayers(-1);
    StoryboardBatchEdit = false;
    FHost->ResetOverlayTimes();
    FHost->SelectTimeLineFrame();
    FHost->PlxProjectViewRealign();
    FHost->LoadVideo();
    FTimeLine->Resize();
    FEditor->UpdateFromTimeLine();
    FEditor->Modified = true;
    SendUsageReport();
    FHost->SetTrkTpPrj(3);
    FHost->SetTrkPrjSave(false);
    FHost->SetTrkVideoCreate(false);
  } catch (const std::exception& Error) {
    LogGeneration(QStringLiteral("generation failed: ") + QString::fromUtf8(Error.what()));
  } catch (...) {
    LogGeneration(QStringLiteral("generation failed"));
  }
  // Closed on every way out, also when the failure came before the completion.
  CloseBrackets();
  try {
    // The main window's bars and the media panel's own files.
    FHost->RefreshAfterGeneration();
    FHost->UpdateMediaPanel();
  } catch (...) {
    LogGeneration(QStringLiteral("the main window was not refreshed"));
  }
  FGenerating = false;
  if (Sender) Sender->SetModalResult(mrOk);
}
