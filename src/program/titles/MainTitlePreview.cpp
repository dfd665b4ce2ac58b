// The title template picked on the titles page, over the player: its preview picture, and for a
// template that moves (its ".anim" marker beside it) the template itself played by the title frame.
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

#include "program/window/Main.h"
#include "engine/media/OldBackend.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/preview/FrameTitlePlayer.h"
#include "engine/preview/StillPreviewControls.h"
#include "controls/ImageEnMView.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "platform/media/FFPlayer.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageWidgets.h"

// Turns a picked title template into either a still picture or a moving preview in the same panel.
// A catalogue index becomes a file name, and the files beside it sharing its base name decide
// whether the template player runs or the still image stays. The player is created on first need
// and reused until it is destroyed, so the methods here test its pointer before using it. A
// picture that fails to decode gives a message, hides the play button and returns false.
bool TMainForm::LoadTitlePreviewPicture(const QString& File) {
  const QImage Picture(File);
  if (Picture.isNull() || Picture.width() < 1 || Picture.height() < 1) {
    MsgBox(QStringLiteral("Не удалось загрузить файл предпросмотра."), MB_ICONINFORMATION);
    if (ButtonPlayFootage) ButtonPlayFootage->hide();
    return false;
  }
  TBitmap32 B;
  B.FromImage(Picture);
  ShowStillFromTitlePicture(B);
  return true;
}

// A negative Index means the view's current selection; if that is negative too, nothing happens.
void TMainForm::ShowTitlePreview(TImageEnMView* View, int32_t Index) {
  if (!View) return;
  if (Index < 0) Index = View->SelectedImage();
  if (Index < 0 || Index >= View->ImageCount()) return;
  const QString File = GetTitleTemplateFileName(View->ImageBottomText(Index));
  PlayTitleTemplatePreview(File);
  // A missing picture is passed over silently here, since loading it would raise the message box.
  if (QFileInfo(File).isFile()) LoadTitlePreviewPicture(File);
}

// Stops playback and shows only the still; the play button is enabled only once the picture has
// loaded.
void TMainForm::ShowTitlePreviewPicture(int32_t Index) {
  if (!ImageEnTitles) return;
  if (Index < 0) Index = ImageEnTitles->SelectedImage();
  if (Index < 0 || Index >= ImageEnTitles->ImageCount()) return;
  const QString File = GetTitleTemplateFileName(ImageEnTitles->ImageBottomText(Index));
  StopPlayTytle();
  if (QFileInfo(File).isFile() && LoadTitlePreviewPicture(File) && ButtonPlayFootage) ButtonPlayFootage->setEnabled(true);
}

void TMainForm::PlayTitleTemplatePreview(const QString& FileName) {
  if (DragFromBrowser || FileName.isEmpty() || !PanelTitleSlidePreview) return;
  const QFileInfo Info(FileName);
  // Only the last suffix is dropped: "a/b.c.png" gives "a/b.c", so the template sought is
  // "a/b.c.acdt".
  const QString Base = Info.path() + QLatin1Char('/') + Info.completeBaseName();
  const QString Beside = MatchPathNoCase(Base + QStringLiteral(".acdt"));
  const QString Template = Beside.isEmpty() ? Base + QStringLiteral(".acdt") : Beside;
  // Without the marker file the template counts as still: a running player is stopped and hidden,
  // and the image control returns.
  if (!QFileInfo(MatchPathNoCase(Base + QStringLiteral(".anim"))).isFile()) {
    if (FrameTitleTemplatePlayer) {
      FrameTitleTemplatePlayer->PlayerStop();
      FrameTitleTemplatePlayer->hide();
    }
    if (ButtonPlayFootage) ButtonPlayFootage->hide();
    if (PreviewTitleSlideImage) PreviewTitleSlideImage->show();
    return;
  }
  if (ButtonPlayFootage) ButtonPlayFootage->hide();
  if (!FrameTitleTemplatePlayer) {
    TStillPreviewControls C;
    C.PanelTitleSlidePreview = PanelTitleSlidePreview;
    C.PreviewTitleSlideImage = PreviewTitleSlideImage;
    C.ButtonPlayFootage = ButtonPlayFootage;
    C.ProgressBarTitle = ProgressBarTitle;
    C.ButtonTitlePlay = ButtonTitlePlay;
    C.ButtonBackTitleStep = ButtonBackTitleStep;
    C.ButtonNextTitleStep = ButtonNextTitleStep;
    C.ButtonMuteTitle = ButtonMuteTitle;
    C.ButtonFrameSaveTitle = ButtonFrameSaveTitle;
    C.Host = this;
    FrameTitleTemplatePlayer = new TFrameTitleTemplatePlayer(C, PanelTitleSlidePreview);
  }
  TFrameTitleTemplatePlayer* P = FrameTitleTemplatePlayer;
  // The geometry is copied only while the image is visible; otherwise the player keeps the one it
  // has.
  if (PreviewTitleSlideImage && PreviewTitleSlideImage->isVisible()) P->setGeometry(PreviewTitleSlideImage->geometry());
  // Another template playing: its last frame stays on screen while the new one loads.
  if (P->IsPlayng() && P->FileName() != Template) {
    P->PlayerStop();
    TBitmap32 Last;
    Last.Assign(P->ImagePreview->Bitmap());
    ShowStillFromTitlePicture(Last);
    P->hide();
  }
  P->PreviewRealign();
  // Loading starts afresh for a different file, an unfinished load, or a missing or stopped
  // player; otherwise the loaded template is rewound to 0 and resumed.
  if (P->FileName() != Template || P->Loading() || !P->PlayerTitle() || P->PlayerTitle()->PlayState() == psStop) {
    P->PlayerStop();
    P->ThreadPlayTemplate(Template);
  } else {
    P->PlayerSeek(0, TSeekFlags(), true);
    P->show();
    if (PreviewTitleSlideImage) PreviewTitleSlideImage->hide();
    P->PreviewRealign();
    P->PlayerResume();
  }
}

// Picture is left untouched when the player is absent, or both idle and hidden. False can also
// follow a real stop, if the copied frame is empty.
bool TMainForm::StopTitleTemplatePreview(TBitmap32& Picture) {
  TFrameTitleTemplatePlayer* P = FrameTitleTemplatePlayer;
  if (!P || (!P->IsPlayng() && P->isHidden())) return false;
  P->PlayerStop();
  P->hide();
  Picture.Assign(P->ImagePreview->Bitmap());
  return !Picture.Empty();
}

void TMainForm::DestroyTitleTemplatePlayer() {
  delete FrameTitleTemplatePlayer;
  // Clearing the pointer lets the next moving preview build a new player.
  FrameTitleTemplatePlayer = nullptr;
}
