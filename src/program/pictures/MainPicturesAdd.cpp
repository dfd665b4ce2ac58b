// Adding from the pictures page: the browser's add-your-own tile (the user's pictures and videos through
// a file dialog), catalogue pictures as stickers by double click and Enter, and the replacement of the
// active sticker's picture.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

const QString UserPictureMasks = QStringLiteral(
    "*.gif;*.cur;*.pcx;*.png;*.tif;*.jpg;*.jpeg;*.bmp;*.tiff;*.ico;*.webp");
const QString UserVideoMasks = QStringLiteral(
    "*.3gp;*.asf;*.avi;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.mpg;*.ts;*.vob;*.wmv;*.mts;*.m2t;*.webm");

}  // namespace

void TMainForm::ButtonAddClipartClick() {
  const QString Pictures = FileDialogFilter(QStringLiteral("Все изображения"), UserPictureMasks);
  const QString Both = FileDialogFilter(TxtWizardVideosAndPhotos, UserPictureMasks + QLatin1Char(';') + UserVideoMasks);
  const QStringList Chosen =
      ChooseLayerFiles({Both, Pictures, FileDialogFilter(TxtMediaVideoFiles, UserVideoMasks)}, ProgramOptions.FImagePath);
  // Cancelled: nothing changes, a playing preview goes on.
  if (Chosen.isEmpty()) return;
  PLXUpdated();
  AddFilesAsLayers(Chosen, TimeLineEx ? TimeLineEx->TimePosition() : 0, alkUserFiles);
}

void TMainForm::ButtonAddStickerClick() {
  if (!BrowserPictures || BrowserPictures->ImageCount() == 0) return;
  if (BrowserPictures->SelectedImage() < 0 && BrowserPictures->ImageCount() > 1) BrowserPictures->SetSelectedImage(1);
  const int32_t Index = BrowserPictures->SelectedImage();
  if (Index < 1) return;
  const QString File = BrowserPictures->ImageBottomText(Index);
  // A picture that vanished after the fill adds nothing.
  if (!QFileInfo(File).isFile()) return;
  AddFilesAsLayers({File}, TimeLineEx ? TimeLineEx->TimePosition() : 0, alkSticker);
}

void TMainForm::BrowserPicturesClick() {
  if (!BrowserPictures || FDragPictureIndex == -2) return;
  if (BrowserPictures->SelectedImage() != 0) return;
  ButtonAddClipartClick();
  if (BrowserPictures->SelectedImage() == 0) BrowserPictures->setFocus();
}

void TMainForm::BrowserPicturesDblClick() {
  if (!BrowserPictures || FDragPictureIndex == -2) return;
  const int32_t Index = BrowserPictures->SelectedImage();
  if (Index == 0) {
    BrowserPicturesClick();
    return;
  }
  if (Index < 0) return;
  AddStickerFromBrowser(Index, -1);
}

void TMainForm::AddStickerFromBrowser(int32_t Index, int64_t Time) {
  LockWindowUpdateNested(this);
  try {
    if (Time >= 0 && TimeLineEx) TimeLineEx->SetTimePosition(Time);
    BrowserPictures->SetSelectedImage(Index);
    ButtonAddStickerClick();
    if (Time >= 0 && TimeLineEx) TimeLineEx->SetTimePosition(Time);
    BrowserPictures->SetSelectedImage(Index);
    if (Editor) Editor->StickerCurIndex = Index;
    BrowserStickersClick();
  } catch (...) {
    LockWindowUpdateNested(nullptr);
    throw;
  }
  LockWindowUpdateNested(nullptr);
}

void TMainForm::BrowserPicturesKeyPress(int Key) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return;
  FDragPictureIndex = -1;
  BrowserPicturesDblClick();
}

void TMainForm::BrowserStickersClick() {
  if (!BrowserPictures) return;
  if (BrowserPicturesTag == 1) {
    BrowserPicturesTag = 0;
    return;
  }
  BrowserPictures->viewport()->update();
  const int32_t Index = BrowserPictures->SelectedImage();
  if (Index >= 0 && Editor) Editor->StickerCurIndex = Index;
  auto* L = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  const QString File = Index >= 1 ? BrowserPictures->ImageBottomText(Index) : QString();
  if (L && L->Sticker() && !File.isEmpty() && QFileInfo(File).isFile() && File != L->Image()->FileName() &&
      HistoryManager) {
    HistoryManager->AddRecord(hssrtOnlyLayers);
    HistoryManager->Lock();
    try {
      const bool AutoProp = L->Image()->AutoProp();
      L->Image()->SetAutoProp(true);
      PreparePLXUpdate();
      L->BeginUpdate();
      try {
        L->Image()->SetFileName(File);
      } catch (...) {
        L->EndUpdate(0);
        L->Image()->SetAutoProp(AutoProp);
        PLXUpdated();
        throw;
      }
      L->EndUpdate(0);
      L->Image()->SetAutoProp(AutoProp);
      PLXUpdated();
      SaveTemplate();
      UpdateLayerComponents();
    } catch (...) {
      HistoryManager->Unlock();
      UndoRedoTestEnable();
      BrowserPicturesTag = 0;
      throw;
    }
    HistoryManager->Unlock();
    UndoRedoTestEnable();
  }
  BrowserPicturesTag = 0;
}
