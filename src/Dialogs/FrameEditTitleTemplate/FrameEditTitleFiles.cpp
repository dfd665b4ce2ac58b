// The title editor: showing a title by mode, placing the canvas, applying the title and closing.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/media/OldBackend.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/titles/TitleDocument.h"
#include "engine/titles/TitleEditorPlacement.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"

namespace {

// Takes whichever separator comes last, so both "a/b/t" and "a\b\t" are cut before "t". A bare
// name gives an empty string, which makes FormShow fall back to the working folder.
QString TitleFolder(const QString& Name) {
  const int32_t Slash = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
  return Slash < 0 ? QString() : PlxDiskFolder(Name.left(Slash + 1));
}

}  // namespace

TPoint TFrameTitleTemplate::EditorRatio() const {
  TPoint Ratio = FSplicer ? FSplicer->Ratio() : TPoint(0, 0);
  TPoint Video;
  if (FSplicer && FSplicer->Host()) Video = TPoint(FSplicer->Host()->VideoWidth(), FSplicer->Host()->VideoHeigth());
  return TitleEditorRatio(Ratio, Video);
}

void TFrameTitleTemplate::SetFolders() {
  // Type 0 uses the slide folders and 1 to 3 the title folders; any other type leaves them as they
  // are.
  if (TypeItem < 0 || TypeItem > 3) return;
  FLibraryFolders.Set(TypeItem == 0 ? TTitleLibraryFolders::tkSlide : TTitleLibraryFolders::tkTitle);
}

void TFrameTitleTemplate::FormShow() {
  FitPagesColumn();
  SetFolders();
  ModalResult = 0;
  // Types 0 and 1 load from the template file, 2 and 3 from the text in TemplateData.
  if (TypeItem == 0 || TypeItem == 1) {
    const QString Folder = PlxManager && !PlxManager->FolderTemp.isEmpty() ? PlxManager->FolderTemp.constFirst() : QString();
    Doc.LoadTemplate(TemplateName, PlxDiskFolder(Folder), TemplateName, [this](int64_t D) { SetDuration(D); });
  } else if (TypeItem == 2 || TypeItem == 3) {
    Doc.LoadPlxTemplateFromString(TemplateData);
  }
  // Every layer carries its timing record from the start.
  Doc.ForEachLayer([this](TPlxLayer* L) { Doc.CreateLayerRec(L); });
  // Where the title's pictures live: the folder of its template file, else the working folder the
  // template was unpacked into.
  FPicturesFolder = TitleFolder(TemplateName);
  if (FPicturesFolder.isEmpty() && PlxManager && !PlxManager->FolderTemp.isEmpty())
    FPicturesFolder = PlxDiskFolder(PlxManager->FolderTemp.constFirst());
  if (TypeItem == 2 || TypeItem == 3) ProjectViewMenuSelectFirstLayer();
  // Follows the loading because the scale is computed from the loaded page's format.
  PlxProjectViewRealign();
  PlayerTitleOpenFile(TemplateName);
  // The title opens at its middle: a bar of 5000 starts at 2500, and the player seeks to 2500000.
  const int64_t Mid = ProgressBar->Max() / 2;
  ProgressBar->SetPosition(Mid);
  ShowTime(Mid);
  FPlxPrevTime.store(-1);
  FPlxNextTime.store(-1);
  UpdateVisibleLayersAt(Mid);
  FPlayerTitle->Seek(Mid * 1000, TSeekFlags{}, true);
  SettingsTimesToPanel();
  SettingsBkgndToPanel();
  UpdateLayerComponents();
  emit ModeShown();
}

void TFrameTitleTemplate::PlxProjectViewRealign() {
  const TPoint Ratio = EditorRatio();
  const TTitleCanvasRect R = TitleCanvasRect(PanelPlxView->width(), PanelPlxView->height(), Ratio);
  // A panel not laid out yet gives no area; the canvas then keeps its place.
  if (R.Width <= 0 || R.Height <= 0) return;
  const bool WasPlaying = Playing() || (ButtonPlay->Down() && FPlayerTag == 0);
  if (WasPlaying) {
    // The tag marks a pause made by this method, so playback resumes below only if it was stopped
    // here. The second click undoes the first.
    FPlayerTag = 1;
    ButtonPlayClick();
  }
  ProjectViewMenu->setGeometry(R.Left, R.Top, R.Width, R.Height);
  // A canvas 960 wide for a page 1920 wide gives a scale of 0.5. Each axis has its own scale, and
  // a zero page size is skipped to avoid the division.
  const TFloatPoint F = ProjectViewMenu->View()->Format()->Size();
  if (F.X > 0 && F.Y > 0)
    ProjectViewMenu->SetViewScale(
        TFloatPoint(float(double(ProjectViewMenu->width()) / F.X), float(double(ProjectViewMenu->height()) / F.Y)));
  if (FPlayerTag == 1) ButtonPlayClick();
  FPlayerTag = 0;
  ProjectViewMenu->update();
  PlaceEffectPreview();
  FUpdatePosition = true;
}

void TFrameTitleTemplate::ApplyTitleTemplate() {
  // Comes first because a changed strength is not in the effect text yet, and that text goes into
  // UserData below.
  StoreEffectsData();
  TPlxView* View = ProjectViewMenu->View();
  // The pictures go to the title's own folder (never copied onto themselves).
  if (!FPicturesFolder.isEmpty()) {
    QDir().mkpath(FPicturesFolder);
    CopyPictureLayerFiles(View, FPicturesFolder);
    CorrectPlxPathLayers(View, FPicturesFolder, true);
  }
  ApplyLayerRecTransparency(View);
  View->UserData = BuildLayersUserData(View, Doc.FDuration, Doc.FEffectsData, false);
  QString Text;
  // On failure TemplateData keeps its old text and ModalResult says nothing was applied.
  if (!View->SaveToString(Text)) {
    ModalResult = 0;
    return;
  }
  auto* Page = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  if (Page && Page->Fill() && Page->Fill()->Picture() && !FPicturesFolder.isEmpty()) {
    const QString Source = PlxDiskPath(Page->Fill()->Picture()->FileName());
    const QString Target = FPicturesFolder + QFileInfo(Source).fileName();
    // Canonical paths see through links and different spellings of one file. Without this test,
    // removing the target could delete the source itself.
    if (!Source.isEmpty() && QFileInfo(Source).isFile() &&
        QFileInfo(Source).canonicalFilePath() != QFileInfo(Target).canonicalFilePath()) {
      // QFile::copy does not overwrite, so an older file of that name has to go first.
      QFile::remove(Target);
      QFile::copy(Source, Target);
    }
  }
  TemplateData = Text;
  ModalResult = 6;
  // The host's flag limits the event to the first applied title for as long as the flag stays set.
  if (FSplicer && FSplicer->Host() && !FSplicer->Host()->TitleChangeEndFlag()) {
    TTrackingAPI::SendEvent(QStringLiteral("EdTitle"));
    FSplicer->Host()->SetTitleChangeEndFlag(true);
  }
}

void TFrameTitleTemplate::FrameClose() {
  // Raised first, so a preview tick that still arrives stops its timer instead of painting.
  FClose = true;
  try {
    // Errors from stopping playback are swallowed so that the rest of the closing still runs.
    if (Playing() || (ButtonPlay && ButtonPlay->Down())) ButtonPlayClick();
  } catch (...) {
  }
  if (TimerView) TimerView->stop();
  if (TimerViewPreviewEffect) TimerViewPreviewEffect->stop();
  // The project's layers find their media through the lists again.
  FLibraryFolders.Restore();
  // The editor's working folder goes with it, unless the title's pictures live there (it is the
  // title's folder, or the first temporary folder a template was unpacked into).
  const QString Work = FLibraryFolders.WorkFolder();
  // Both sides are compared as PlxDiskFolder spells them. An empty working folder counts as not
  // used.
  const bool Used = !Work.isEmpty() && (PlxDiskFolder(FPicturesFolder) == Work ||
                                        (PlxManager && !PlxManager->FolderTemp.isEmpty() &&
                                         PlxDiskFolder(PlxManager->FolderTemp.constFirst()) == Work));
  if (!Used) FLibraryFolders.RemoveWorkFolder();
  if (PlxUpdateVisibleLayerTherad) {
    // The thread must have ended before its object is destroyed.
    PlxUpdateVisibleLayerTherad->Join();
    PlxUpdateVisibleLayerTherad.reset();
  }
}
