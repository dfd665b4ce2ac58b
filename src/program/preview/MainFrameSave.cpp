// The camera button of the player: the picture the preview shows at the current position, at the
// clip's display shape and with the overlay layers on it, saved as a JPEG or BMP file.
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <mutex>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "program/window/Main.h"
#include "engine/media/ConversionTypes.h"
#include "engine/preview/Players.h"
#include "engine/project/StoryboardThumbnails.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/BmpStream.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

TPlxPage* FirstCanvasPage(const TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

}  // namespace

bool TMainForm::CurrentFramePicture(TBitmap32& Out) {
  if (!FFPlayers) return false;
  TPlayerContext* C = FFPlayers->MainPlayerContext();
  TPlxPage* Page = FirstCanvasPage(PlxView());
  if (!C || !Page || !Page->Bitmap()) return false;
  TBitmap32 Composed;
  uint64_t Generation = 0;
  {
    // The position's frame: without a decoded picture (the ring emptied for a seek or a change that
    // has not come back yet) there is nothing to save; an emptied frame's colour is no picture.
    const int32_t Index = std::clamp(C->IdxFramePlay(), 0, int32_t(PlayersRingSize) - 1);
    TFrameRec& Rec = C->Frame(Index);
    TFrameLock Lock(Rec, "ButtonFrameSaveClick");
    if (Rec.PTS.load() == PlayersNoPTS || !C->ComposeDue(Rec)) return false;
    Composed.Assign(Rec.BmpEff);
    Generation = Rec.BmpEff.ContentGeneration();
  }
  if (Composed.Empty()) return false;
  // In a transition the view blends the composed frame with the next clip's: it does so now, and
  // the page holds the picture of the position as the preview shows it.
  FUpdatePosition = true;
  TimerViewTimer();
  TBitmap32 Picture;
  {
    std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
    if (FPageBlended.Frame == Generation && FPageBlended.Page == Page->Bitmap()->ContentGeneration())
      Picture.Assign(*Page->Bitmap());
  }
  if (Picture.Empty()) {
    // Outside a transition: the composed frame as the view draws it, centred in the frame.
    const int32_t FW = std::max(FrameWidth(), Composed.Width()), FH = std::max(FrameHeight(), Composed.Height());
    Picture.SetSize(FW, FH);
    Picture.Clear(0xFF000000u);
    Composed.SetDrawMode(dmOpaque);
    Picture.Draw((FW - Composed.Width()) / 2, (FH - Composed.Height()) / 2, Composed);
  }
  if (Picture.Empty()) return false;
  bool Title = false;
  if (PPlayerItemCopy Item = C->ItemCopy()) Title = Item->TypeItem == tiTitle;
  Picture.SetDrawMode(dmOpaque);
  Picture.ResetAlpha();
  {
    std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
    if (Title) {
      // A title's page goes onto a copy that is then blended over the picture.
      TBitmap32 Second;
      Second.Assign(Picture);
      Page->Print(&Second);
      Second.SetDrawMode(dmBlend);
      Second.SetMasterAlpha(255);
      Picture.Draw(0, 0, Second);
    } else {
      Page->Print(&Picture);
    }
  }
  // The preview composes at its own size, at the clip's display shape; the file has the project's
  // frame size.
  const int32_t W = VideoWidth(), H = VideoHeigth();
  if (W > 0 && H > 0 && (W != Picture.Width() || H != Picture.Height())) {
    Picture.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    Out.SetSize(W, H);
    Out.Draw(TRect(0, 0, W, H), Picture.BoundsRect(), Picture);
  } else {
    Out.Assign(Picture);
  }
  Out.SetDrawMode(dmOpaque);
  return true;
}

QString TMainForm::FrameSaveProposedName() {
  QString File;
  if (FFPlayers)
    if (TPlayerContext* C = FFPlayers->MainPlayerContext())
      if (PPlayerItemCopy Item = C->ItemCopy()) File = !Item->VideoFile.isEmpty() ? Item->VideoFile : Item->PictureFile;
  QString Time = FormatMediaTime(TimePosbarPosition(ProgressBar) * 1000, true, true);
  Time.replace(QLatin1Char(':'), QLatin1Char('-'));
  return QStringLiteral("Кадр ") + QFileInfo(File).completeBaseName() + QStringLiteral(" (") + Time +
         QLatin1Char(')');
}

bool TMainForm::SaveFramePicture(const TBitmap32& Picture, const QString& FileName, QString& Error) {
  const QString Suffix = QFileInfo(FileName).suffix().toLower();
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) {
    Error = File.errorString();
    return false;
  }
  bool Written;
  if (Suffix == QLatin1String("bmp")) {
    // Our own bitmap's file: 32 bits a pixel, bottom-up.
    Written = WriteBmp32(&File, Picture, false);
    if (!Written) Error = File.errorString();
  } else {
    QImageWriter Writer(&File, Suffix.toLatin1());
    if (Suffix == QLatin1String("jpg") || Suffix == QLatin1String("jpeg")) {
      Writer.setFormat("jpeg");
      Writer.setQuality(95);
    }
    Written = Writer.write(Picture.ToImage().convertToFormat(QImage::Format_RGB32));
    if (!Written) Error = Writer.errorString();
  }
  if (!Written) {
    File.cancelWriting();
    return false;
  }
  if (!File.commit()) {
    Error = File.errorString();
    return false;
  }
  return true;
}

QFileDialog* TMainForm::SaveFrameDialog() {
  if (!FSaveFrameDialog) {
    FSaveFrameDialog = new QFileDialog(this);
    FSaveFrameDialog->setObjectName(QStringLiteral("SaveFrameDialog"));
    FSaveFrameDialog->setAcceptMode(QFileDialog::AcceptSave);
    FSaveFrameDialog->setFileMode(QFileDialog::AnyFile);
    FSaveFrameDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    FSaveFrameDialog->setDefaultSuffix(QStringLiteral("jpg"));
    FSaveFrameDialog->setNameFilters({QStringLiteral("Файлы JPEG (*.jpg *.jpeg)"), QStringLiteral("Файлы BMP (*.bmp)")});
  }
  return FSaveFrameDialog;
}

void TMainForm::ButtonFrameSaveClick() {
  if (!FFPlayers || FFPlayers->FilePlayIndex() < 0) return;
  EnablePlayerConrtols(false);
  // Paused through the play button, so that the button shows the paused state while it lasts.
  const bool WasPlaying = FFPlayers->Playing() && ButtonPlay && ButtonPlay->Down();
  try {
    if (WasPlaying) ButtonPlayClick();
    TBitmap32 Picture;
    const bool Have = CurrentFramePicture(Picture);
    FUpdatePosition = true;
    TimerViewTimer();
    if (Have) {
      QFileDialog* Dialog = SaveFrameDialog();
      // The proposed name ends in the position's milliseconds, ".250)", which the dialog takes for an
      // extension: it carries the default one, so that accepting it as it stands writes a JPEG.
      Dialog->selectFile(FrameSaveProposedName() + QLatin1Char('.') + Dialog->defaultSuffix());
      if (Dialog->exec() == QDialog::Accepted && !Dialog->selectedFiles().isEmpty()) {
        const QString FileName = Dialog->selectedFiles().constFirst();
        QString Error;
        if (SaveFramePicture(Picture, FileName, Error)) {
          TFormFinalSave Done(this);
          Done.Execute(QStringLiteral("Текущий кадр успешно сохранен.\nХотите его открыть?"), windowTitle(), FileName);
        } else {
          ShowMessageBox(QStringLiteral("Не удалось сохранить изображение:\nEInOutError - ") + Error,
                         MB_OK | MB_ICONWARNING);
        }
      } else if (WasPlaying && FFPlayers) {
        // Cancel goes on playing; a save, even a failed one, leaves the preview paused.
        ButtonPlayClick();
      }
    }
  } catch (...) {
    EnablePlayerConrtols(true);
    throw;
  }
  EnablePlayerConrtols(true);
}
