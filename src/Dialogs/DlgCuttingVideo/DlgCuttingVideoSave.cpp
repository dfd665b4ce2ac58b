// The cutting tool's save page: the fragments copied in the source's own format, or saved in another
// format through the export dialog, whose presets and quality pages the tool fills for its source.
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportPages.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "controls/ImageButton.h"
#include "engine/export/ExportPresets.h"
#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "engine/render/RenderCutting.h"
#include "engine/render/RenderModes.h"
#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "foundation/TempManager.h"
#include "foundation/Utils.h"
#include "platform/media/FFEncoder.h"

namespace {

QString Extension(const QString& File) {
  const QString Suffix = QFileInfo(File).suffix();
  return Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix;
}

}  // namespace

QString CuttingProposedName(const QString& VideoFile, const QString& Ext) {
  QString Name = QFileInfo(VideoFile).fileName();
  const QString Own = Extension(VideoFile);
  if (!Own.isEmpty()) Name.remove(Own);
  return Name + QStringLiteral("-Обрезка ") + QStringLiteral("#XX") + Ext;
}

QString TFormCuttingVideo::ProposedFileName(const QString& Ext) const {
  return Video ? CuttingProposedName(Video->VideoFile, Ext) : QString();
}

bool TFormCuttingVideo::CanSaveInSourceFormat() {
  if (!SourceOpen() || !FFEncoderNew) return false;
  // One trial task of the copy, set up and thrown away: nothing is written.
  const QString File = Video->VideoFile;
  TFFEncoder& E = *FFEncoderNew;
  E.ClearTasks();
  TOldOutputOptions O;
  InitOldOutputOptions(O);
  O.FileName = File;
  O.FileExt = Extension(File);
  O.VideoCodec = O.AudioCodec = O.SubtitleCodec = QStringLiteral("copy");
  O.TimeLength = Video->Duration * 1000;
  TOutputOptions Out;
  MakeOutputOptions(O, Out, 1.0);
  // The options the copy itself runs with: a container's own codec rules (".webm" names VP8 and
  // Vorbis) must not hide that the source's streams cannot go into it.
  Out.Options = CutSourceFormatOptionsOf(File, O.TimeLength);
  bool Result = false;
  const int32_t Task = E.AddTask(File, TInputOptions());
  const QString Folder = TempManager && !TempManager->TempPath().isEmpty() ? TempManager->TempPath() : QDir::tempPath() + QLatin1Char('/');
  if (Task >= 0) Result = E.SetOutput(Task, Folder + QFileInfo(File).fileName(), Out) >= 0;
  E.ClearTasks();
  return Result;
}

// ---- The export dialog of a save ----

TFormCreateVideo* TFormCuttingVideo::PrepareExportDialog() {
  PausePlayback();
  auto* D = new TFormCreateVideo(this, nullptr, this);
  // Each dialog's presets page loads the database of its own.
  FDatabaseLoaded = false;
  D->SetMainHost(FHost);
  D->resize(width(), height());
  AdaptExportDialogLook(D);
  D->setObjectName(QString());
  ExportDialog = D;
  return D;
}

void TFormCuttingVideo::AdaptExportDialogLook(TFormCreateVideo* D) {
  // The dialog's navigation takes the buttons' sizes of the tool's bottom bar.
  for (QPushButton* B : {D->SpeedButtonNext, D->SpeedButtonBack, D->SpeedButtonExit, D->SpeedButtonPause})
    if (B) B->setMinimumSize(ButtonClose->minimumWidth(), ButtonClose->sizeHint().height());
  if (D->SpeedButtonMinimize) D->SpeedButtonMinimize->setMinimumHeight(ButtonBack->sizeHint().height());
}

int32_t TFormCuttingVideo::RunExportDialog(TFormCreateVideo* D) {
  int32_t Result = 0;
  try {
    hide();
    Result = D->exec();
  } catch (...) {
    Result = 0;
  }
  DropExportDialog();
  return Result;
}

void TFormCuttingVideo::DropExportDialog() {
  delete ExportDialog.data();
  ExportDialog = nullptr;
  FormCreateVideo = nullptr;
}

void TFormCuttingVideo::ButtonOtherFormatsClick() {
  fConvSrcFormat = false;
  int32_t Result = 0;
  try {
    TFormCreateVideo* D = PrepareExportDialog();
    ShowPagePresets(0, true);
    Result = RunExportDialog(D);
  } catch (...) {
    // What went wrong before the dialog ran leaves no dialog behind.
    DropExportDialog();
    Result = 0;
  }
  if (Result == QDialog::Accepted) {
    accept();
    return;
  }
  CloseRenderForm();
  show();
  ButtonOtherFormats->setDefault(false);
  ButtonOtherFormats->setEnabled(false);
  ButtonOtherFormats->setEnabled(true);
}

void TFormCuttingVideo::ButtonSourceFormatClick() {
  fConvSrcFormat = true;
  PausePlayback();
  ButtonSourceFormatTag = 1;
  SetCuttingSourceFormat(true);
  // A save that starts anew says afresh whether the source can be copied.
  SetCuttingSourceFormatFailed(false);
  int32_t Result = 0;
  try {
    TFormCreateVideo* D = PrepareExportDialog();
    ShowPagePresets(0, true);
    ShowPageQuality(3);
    hide();
    const QString Ext = Extension(Video->VideoFile);
    const QString Chosen = AskSourceFormatFile
                               ? AskSourceFormatFile(CuttingProposedName(Video->VideoFile, Ext),
                                                     TFormCreateVideo::ExtensionFilter(Ext), TFormCreateVideo::CuttingSaveTitle)
                               : QString();
    if (!Chosen.isEmpty()) {
      D->EnterProgressPage(Chosen);
      Result = RunExportDialog(D);
    } else {
      // Nothing is encoded.
      DropExportDialog();
    }
  } catch (...) {
    DropExportDialog();
    Result = 0;
  }
  ButtonSourceFormatTag = 0;
  SetCuttingSourceFormat(false);
  if (Result == QDialog::Accepted) {
    accept();
    return;
  }
  const bool Failed = CuttingSourceFormatFailed();
  CloseRenderForm();
  show();
  ButtonSourceFormat->setDefault(false);
  ButtonSourceFormat->setEnabled(false);
  ButtonSourceFormat->setEnabled(!Failed);
}

// ---- The export pages for the source ----

void TFormCuttingVideo::ShowPagePresets(int32_t CategoryIndex, bool) {
  TFormCreateVideo* D = FormCreateVideo;
  if (!D) return;
  CategorySelect = CategoryIndex;
  ModeSelect = -1;
  FillExportPresetsPage(*D, CategoryIndex, FDatabaseLoaded);
}

void TFormCuttingVideo::ShowPageQuality(int32_t Mode) {
  TFormCreateVideo* D = FormCreateVideo;
  if (!D || !Video) return;
  if (!D->FrameQuality) D->SetFrameQuality(new TFrameQuality(D));
  TFrameQuality* Q = D->FrameQuality;
  D->ShowPresets = false;
  Q->PanelHint->setContentsMargins(0, Q->sPanel4->isVisibleTo(Q) ? 4 : 0, 0, 0);

  // The source's size as shown, turned as the clip is.
  const TPoint Shown(int32_t(std::lround(Video->VideoSize.X)), int32_t(std::lround(Video->VideoSize.Y)));
  const int32_t Turn = Video->GetAngleRotate() + Video->MetaInfo.AngleRotate;
  const TPoint Even = CuttingOutputSize(Shown, Turn, true);
  VideoWidth = Even.X;
  VideoHeigth = Even.Y;
  Q->MaxW = VideoWidth;
  Q->MaxH = VideoHeigth;
  QString T = QString::number(VideoWidth) + QLatin1Char('x') + QString::number(VideoHeigth);
  int64_t Duration = 0;
  for (const TCutRec& C : CutArray) Duration += C.CutEnd - C.CutBegin;
  Duration = std::max<int64_t>(Duration, 0);
  Q->HintsForButtons.clear();
  Q->CaptionsForButtons.clear();

  TFramePagePresets* P = D->FramePagePresets;
  const auto Load = [&](TDevicePresets* E, const QString& Hint) {
    Q->HintsForButtons << Hint;
    Q->LoadPresets(E, TPoint(VideoWidth, VideoHeigth), Duration, P->DatabasePresets.get(), false);
  };
  const auto SizeLimit = [&] {
    Q->MaxW = 1920;
    Q->MaxH = 1080;
  };
  const auto HDFit = [&] { return ExportHDFit(TPoint(0, 0), Shown.X, Shown.Y); };
  // The nested routine of the quality set-up: the size text's limits over the source.
  const auto FitPresetFrameSize = [&](const QString& SizeText, bool OnlyWidth) {
    const TPoint Current(VideoWidth, VideoHeigth);
    const TPoint Source = CuttingOutputSize(Shown, Turn, false);
    const TPoint S = ExportSizeLimit(SizeText, OnlyWidth, Source, Current, Q->MaxW, Q->MaxH);
    VideoWidth = S.X;
    VideoHeigth = S.Y;
  };
  const auto SetEditSize = [&](int32_t W, int32_t H) {
    Q->EditFrameSize->setText(QString::number(W) + QLatin1Char('x') + QString::number(H));
    Q->SetFrameSize(Q->EditFrameSize);
  };
  const auto MultipleOf8 = [&] {
    FitPresetFrameSize(T, true);
    SetEditSize(ExportMultipleOf8(VideoWidth), ExportMultipleOf8(VideoHeigth));
  };

  switch (Mode) {
    case 1: {
      TDevicePresets* E = nullptr;
      const QString* Hint = &ExportHintFrameSize;
      switch (P->Category) {
        case 0: E = P->LastFormatPresets.get(); break;
        case 1:
          E = P->LastDevicePresets.get();
          Hint = &ExportHintDevices;
          break;
        case 2:
          E = P->LastSitePresets.get();
          Hint = &ExportHintSites;
          break;
        default: break;
      }
      // A group without a default preset stops here: its limits set, nothing loaded.
      if (!E || E->GetDefaultPreset() < 0) return;
      const TPreset* Default = E->GetPreset(E->GetDefaultPreset());
      const bool Original = Default && Default->FrameSizeMode == fsmOriginalSize;
      if (Original) {
        const TPoint F = HDFit();
        if (P->Category != 1) T = QString::number(F.X) + QLatin1Char('x') + QString::number(F.Y);
        SizeLimit();
        Load(E, *Hint);
        MultipleOf8();
      } else if (P->Category == 0) {
        if (E->FullName.contains(QStringLiteral(" HD ")))
          SizeLimit();
        else
          FitPresetFrameSize(T, false);
        Load(E, *Hint);
        SetEditSize(VideoWidth, VideoHeigth);
      } else {
        T = E->MaxFrameSize();
        FitPresetFrameSize(T, false);
        Load(E, *Hint);
      }
      break;
    }
    case 3:
      SizeLimit();
      Q->HintsForButtons << ExportHintXvid << ExportHintDivx << ExportHintH264;
      Q->LoadPresets(P->GetAVIPresets(), TPoint(VideoWidth, VideoHeigth), Duration, P->DatabasePresets.get(), false);
      ShowQualityCodecs(*Q, 3, 1);
      break;
    case 4:
    case 5:
    case 6: {
      TDevicePresets* E = Mode == 4 ? P->GetYouTubePresets() : Mode == 5 ? P->GetVKPresets() : P->GetOdnoklPresets();
      Load(E, ExportHintSites);
      ShowQualityCodecs(*Q, 3, 0);
      if (Mode == 4) Q->PanelHint->setContentsMargins(0, 4, 0, 0);
      break;
    }
    default: break;
  }
  // The upload panel in mode 4 takes the kept login from the desktop's secret store, never from the
  // settings file.
  FinishQualityPage(*D, this, *Q, Mode);
  ModeSelect = Mode;
}
