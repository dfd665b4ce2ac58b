// Adding from the pictures page: the browser's add-your-own tile (the user's pictures and videos through
// a file dialog), catalogue pictures as stickers by double click and Enter, and the replacement of the
// active sticker's picture.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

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
  // One picture of the user's while a sticker is active takes the sticker's place, as a picture of
  // the catalogue does; videos and several files become layers of their own.
  if (TPlxLayerPicture* L = ActiveSticker(); L && Chosen.size() == 1 && IsPictureFile(Chosen.first()) &&
                                            QImageReader(Chosen.first()).canRead()) {
    ReplaceStickerPicture(L, Chosen.first());
    AddMediaFile(Chosen.first());
    return;
  }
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
  const int32_t Index = BrowserPictures->SelectedImage();
  // A picture chosen while a sticker is active replaces the sticker's picture.
  if (Index >= 1) {
    if (ActiveSticker()) BrowserStickersClick();
    return;
  }
  if (Index != 0) return;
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
  // While a sticker is active the choice goes to it (its click did so already); a new sticker
  // comes by dragging the picture, or once no sticker is active.
  if (ActiveSticker()) {
    BrowserStickersClick();
    return;
  }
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

TPlxLayerPicture* TMainForm::ActiveSticker() const {
  auto* L = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  return L && L->Sticker() ? L : nullptr;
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
  const QString File = Index >= 1 ? BrowserPictures->ImageBottomText(Index) : QString();
  BrowserPicturesTag = 0;
  if (TPlxLayerPicture* L = ActiveSticker(); L && !File.isEmpty() && QFileInfo(File).isFile())
    ReplaceStickerPicture(L, File);
}

void TMainForm::ReplaceStickerPicture(TPlxLayerPicture* L, const QString& File) {
  if (!L || !HistoryManager || File == L->Image()->FileName()) return;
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
    if (Editor) Editor->Modified = true;
    SaveTemplate();
    UpdateLayerComponents();
  } catch (...) {
    HistoryManager->Unlock();
    UndoRedoTestEnable();
    throw;
  }
  HistoryManager->Unlock();
  UndoRedoTestEnable();
}
