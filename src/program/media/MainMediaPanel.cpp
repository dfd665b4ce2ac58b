// The add-media panel of the "Файлы" page and the window's side of its media browser: what the
// browser asks of the window, the panel's creation, and the rebuilds after an open or a new project.
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "Dialogs/FrameAddSounds/FrameAddSounds.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "program/window/Main.h"
#include "engine/preview/PlayerFrm.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "platform/base/Folders.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "platform/widgets/Label.h"
#include "controls/DragWindow.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/audio/BassPlayer.h"
#include "services/tracking/TrackingSDK.h"
#include "platform/raster/Picture.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainFormFiles.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxCollection.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// Puts the add-media panel into the main window and connects the two in both directions. The panel
// reaches the window through TMainMediaHost, while the window's preview buttons and sliders reach
// the panel's browser or sound library through handlers set in BindMediaPanelPreview. The project
// rebuilds do nothing until CreateMediaPanel has run, and DestroyMediaPanel takes the handlers off
// before it deletes the panel. Files dragged from the browser go through the same ShellDrag
// functions as files from the file manager, so both share the drag flags and the timeline's
// marker.
const QString AudioMasks = QStringLiteral(
    "*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA");

// Forwards the panel's requests to the window. It holds the window by reference and the panel
// holds it by plain pointer, so it has to live no longer than the window and at least as long as
// the panel; FMediaPanelHost keeps it.
class TMainMediaHost final : public IMediaPanelHost {
public:
  explicit TMainMediaHost(TMainForm& Window) : W(Window) {}
  TFrameAudioRecord* MediaRecorder(QWidget*) override { return W.AudioRecordFrame(); }
  TFrameAudioRecord* MediaRecorderIfMade() override { return W.GetAudioRecordFrame(); }
  void MediaStopRecording() override { W.FrameAudioRecordStop(); }
  bool MediaCommandAvailable(const QString& Name) override { return W.CommandWindowAvailable(Name); }
  void MediaRunCommand(const QString& Name) override {
    // Availability is checked again here, so a command that has become unavailable is dropped. A
    // name that matches none of the branches below does nothing.
    if (!W.CommandWindowAvailable(Name)) return;
    if (Name == QLatin1String("ItemMusicCollection"))
      W.ItemMusicCollectionClick();
    else if (Name == QLatin1String("MI_TextToSpeech"))
      W.MI_TextToSpeechClick(nullptr);
    else if (Name == QLatin1String("MI_CaptureWeb"))
      W.MI_CaptureWebClick(nullptr);
    else if (Name == QLatin1String("ItemNewWizardPostcard"))
      W.ItemNewWizardPostcardClick(nullptr);
  }
  void MediaPauseSoundPlayer() override {
    // Pausing is limited to a player that is playing; a stopped or already paused one is left as
    // it is.
    if (W.BassPlayer && W.BassPlayer->Mode() == bsmPlay) W.BassPlayer->Pause();
  }
  // A click goes just to a button that is down, so a preview that is not running is not set off by
  // the attempt to stop it.
  void MediaStopPreviews() override {
    if (W.ButtonTransitionPlayDown()) W.ButtonTransitionPlayClick();
    if (W.ButtonPlay && W.ButtonPlay->Down()) W.ButtonPlayClick(W.ButtonPlay);
  }
  void MediaSendEvent(const QString& Name, const QString& Value) override { TTrackingAPI::SendEvent(Name, Value); }
  void MediaPageControlResize() override { W.PageControlResize(); }
  QString SoundsFolder() override { return AppPath + QStringLiteral("Data/Sounds/"); }
  QString SoundsUserFolder() override { return GetUserAppDataDir(); }
  bool SoundsAdd(const QStringList& Files, const QStringList& Names, const QStringList& Usage, bool Drop,
                 const QPoint& DragPoint, int32_t Dx, int32_t Dy) override {
    return W.MediaSoundsAdd(Files, Names, Usage, Drop, DragPoint, Dx, Dy);
  }
  TProjectSplicer* FilesEditor() override { return W.Editor; }
  TTimeLineEx* FilesTimeLine() override { return W.TimeLineEx; }
  void FilesPlayerShow() override {
    W.PlayerShow();
    if (W.TimerPlxProjectViewRealign) W.TimerPlxProjectViewRealign->SetEnabled(false);
  }
  // The dialog comes from the window and is not freed here, so mode, filters and selected name are
  // set anew on each call instead of being carried over from an earlier use. Cancelling gives an
  // empty list.
  QStringList FilesOpenDialog() override {
    QFileDialog* D = W.OpenDialogFiles();
    const QString VideoMasks = TMainForm::VideoFileMasks(), PictureMasks = TMainForm::PictureFileMasks();
    const QStringList Filters{TMainForm::FileDialogFilter(QStringLiteral("Видеофайлы"), VideoMasks),
                              TMainForm::FileDialogFilter(QStringLiteral("Фотографии"), PictureMasks),
                              TMainForm::FileDialogFilter(QStringLiteral("Музыкальные файлы"), AudioMasks),
                              TMainForm::FileDialogFilter(QStringLiteral("Медиафайлы"), VideoMasks + QLatin1Char(';') +
                                                                                            PictureMasks + QLatin1Char(';') +
                                                                                            AudioMasks)};
    D->setFileMode(QFileDialog::ExistingFiles);
    D->setNameFilters(Filters);
    // Index 3 is the filter that joins video, picture and audio masks; a filter inserted before it
    // would shift this index.
    D->selectNameFilter(Filters[3]);
    if (!ProgramOptions.FVideoPath.isEmpty()) D->setDirectory(ProgramOptions.FVideoPath);
    D->selectFile(QString());
    return D->exec() == QDialog::Accepted ? D->selectedFiles() : QStringList();
  }
  // Filling the queue is a sequence: FilesQueueBegin, FilesEnqueue for each file, then
  // FilesQueueEnd. The timer is off in between, so it cannot work on a half-filled queue.
  void FilesQueueBegin() override {
    if (W.TimerAddNewFiles) W.TimerAddNewFiles->SetEnabled(false);
    W.fAddMusicFiles = false;
  }
  void FilesEnqueue(int32_t Tag, int32_t Number, const QString& FileName) override {
    W.EnqueueNewFile(Tag, Number, FileName);
  }
  void FilesQueueEnd() override {
    // Counts the whole queue, including entries that were waiting before FilesQueueBegin, which
    // does not clear it: one old entry and one new one make this false.
    ProgramOptions.AddOneFile = NewFilesQueue.size() == 1;
    if (W.TimerAddNewFiles) W.TimerAddNewFiles->SetEnabled(true);
  }
  void FilesSetPhotosOrVideos(bool Value) override { W.IsDragPhotosOrVideos = Value; }
  void FilesAddFile(const QString& FileName) override { W.AddFile(FileName); }
  // Gives the index of the first picture layer made from this file, counted within its own page: a
  // match in the second layer of the third page returns 1, and the page is not reported. Names
  // must be equal to the letter, case included. Without a view or a match the result is -1.
  int32_t FilesFindPictureLayer(const QString& FileName) override {
    TPlxView* View = W.PlxProjectView ? W.PlxProjectView->View() : nullptr;
    if (!View || !View->Pages()) return -1;
    for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
      auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
      // Pages of another class, or without layers, are passed over, not treated as the end of the
      // search.
      if (!Page || !Page->Layers()) continue;
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l)
        if (auto* Picture = dynamic_cast<TPlxLayerPicture*>(Page->Layers()->Item(l));
            Picture && Picture->Image() && Picture->Image()->FileName() == FileName)
          return l;
    }
    return -1;
  }
  void FilesAlignThumbnails(TImageEnMView* View) override { AlignMViewThumbnails(View); }
  void FilesShowHintInfo(const QPoint& Global) override { W.ShowHintInfo(Global); }
  void FilesShowFilesPage() override { W.ButtonFilesClick(); }
  void FilesOpenPlayer(const QString& FileName) override {
    // The player lives on the stack, which works because exec returns after the player has closed.
    TPlayerFrm Player(&W);
    if (Player.BitBtnAddPrj) Player.BitBtnAddPrj->hide();
    Player.NameFile = FileName;
    Player.Host = &W;
    Player.exec();
  }
  void FilesFileInfo(const QString& FileName, int32_t Kind) override {
    // Every kind other than pfkPicture is probed as a media file, sound included.
    W.ShowMediaInformation(FileName, Kind == pfkPicture);
  }
  void FilesShowStill(const TBitmap32& Bitmap, bool Video) override {
    // With no still widget or an empty bitmap there is nothing to show, so the player comes up in
    // its place.
    if (!W.PreviewTitleSlideImage || Bitmap.Width() <= 0 || Bitmap.Height() <= 0) return FilesPlayerShow();
    W.PreviewTitleSlideImage->Bitmap().Assign(Bitmap);
    W.PreviewTitleSlideImage->update();
    // The still is shown after its bitmap has been replaced, so the previous file's picture does
    // not appear first.
    FilesStillShow();
    if (W.ButtonPlayFootage) W.ButtonPlayFootage->setEnabled(Video);
  }
  void FilesStillShow() override {
    // Both states are read before PreviewTitleSlideShow, because afterwards they would describe
    // the new layout. isHidden looks at the widget's own flag, so the answer does not depend on
    // whether the parents are visible.
    const bool Bottom = W.PanelPlayerTitleBottom && !W.PanelPlayerTitleBottom->isHidden();
    const bool Shown = W.PanelTitleSlidePreview && !W.PanelTitleSlidePreview->isHidden();
    W.PreviewTitleSlideShow();
    // The transport bar a video preview showed stays.
    if (Shown && Bottom && W.PanelPlayerTitleBottom) W.PanelPlayerTitleBottom->show();
  }
  void FilesPlayerSoundShow() override { W.PlayerSoundShow(); }
  bool FilesPageActive() override { return W.ActivePageIndex() == 0; }
  void FilesSetFullScreen(bool Full) override {
    // The flag covers the whole switch and is lowered on both ways out; an exception is passed on
    // after the reset, otherwise the window would go on looking as if a switch were under way.
    W.FFullScreenWorking = true;
    try {
      W.SwitchFullScreen(Full, W.PanelPlayerTitleBottom);
    } catch (...) {
      W.FFullScreenWorking = false;
      throw;
    }
    W.FFullScreenWorking = false;
  }
  bool FilesFullScreen() override { return W.FIsFullScreen; }
  QString FilesSaveFrameDialog(const QString& Proposed) override {
    QFileDialog* Dialog = W.SaveFrameDialog();
    // The proposed name ends in ".mmm)", which the dialog takes for an extension: the default one goes on.
    Dialog->selectFile(Proposed + QLatin1Char('.') + Dialog->defaultSuffix());
    // Cancelling and accepting without a file both give an empty name, which stands for no choice
    // made.
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty()) return QString();
    return Dialog->selectedFiles().constFirst();
  }
  bool FilesSaveFramePicture(const TBitmap32& Picture, const QString& FileName, QString& Error) override {
    return TMainForm::SaveFramePicture(Picture, FileName, Error);
  }
  void FilesFrameSaved(const QString& FileName) override {
    TFormFinalSave Done(&W);
    Done.Execute(QStringLiteral("Текущий кадр успешно сохранен.\nХотите его открыть?"), W.windowTitle(), FileName);
  }
  void FilesDragStart(const QStringList& Files, const QImage& Picture, const QPoint& DragPoint,
                      int32_t PictureDy) override {
    W.MediaDragStart(Files, Picture, DragPoint, PictureDy);
  }
  void FilesDragMove(const QPoint& DragPoint) override { W.MediaDragMove(DragPoint); }
  void FilesDragDrop(const QPoint& DragPoint) override { W.MediaDragDrop(DragPoint); }
  int32_t FilesStillHeight() override { return W.PreviewTitleSlideImage ? W.PreviewTitleSlideImage->height() : 1080; }
  QString FootageProgramFolder() override { return AppPath + QStringLiteral("Templates/FOOTAGES/"); }
  QString FootageUserFolder() override { return GetFootageBasePath(W.AppDataPath); }
  // Hands out plain pointers to the window's widgets; ownership stays with the window.
  // BindMediaPanelPreview fills the same fields for the browser, so a control added to
  // TStillPreviewControls has to be set in both places.
  TStillPreviewControls FootageStillControls() override {
    TStillPreviewControls C;
    C.PanelTitleSlidePreview = W.PanelTitleSlidePreview;
    C.PreviewTitleSlideImage = W.PreviewTitleSlideImage;
    C.ButtonPlayFootage = W.ButtonPlayFootage;
    C.ProgressBarTitle = W.ProgressBarTitle;
    C.ButtonTitlePlay = W.ButtonTitlePlay;
    C.ButtonBackTitleStep = W.ButtonBackTitleStep;
    C.ButtonNextTitleStep = W.ButtonNextTitleStep;
    C.ButtonMuteTitle = W.ButtonMuteTitle;
    C.ButtonFrameSaveTitle = W.ButtonFrameSaveTitle;
    C.Host = &W;
    return C;
  }
  void FootageStillShow() override { W.PreviewTitleSlideShow(); }
  void FootageAddClips(TImageEnMView* Grid, bool Drop, int32_t Index) override { W.AddFootageClips(Grid, Drop, Index); }
  void FootageAppendByDoubleClick(TImageEnMView* Grid) override { W.FootageAppendByDoubleClick(Grid); }
  void FootageAppendClip(const QString& File) override { W.FootageAppendClip(File); }
  void FootageAddVideoLayers(const QStringList& Files, int64_t StartMs) override { W.FootageAddVideoLayers(Files, StartMs); }
  void FootageDragStart(const QImage& Picture, const QPoint& DragPoint, int32_t Dy) override {
    W.FootageDragStart(Picture, DragPoint, Dy);
  }
  void FootageDragMove(const QPoint& DragPoint) override { W.FootageDragMove(DragPoint); }
  int32_t FootageDragDrop(const QPoint& DragPoint, int32_t Dx, int32_t Dy, int64_t& StartMs, int32_t& Index) override {
    return W.FootageDragDrop(DragPoint, Dx, Dy, StartMs, Index);
  }

private:
  TMainForm& W;
};

}  // namespace

// Builds the panel once; a second call returns at once until DestroyMediaPanel has cleared the
// pointer. The container must exist, and so should the preview controls, because they are bound
// here and a missing one is skipped.
void TMainForm::CreateMediaPanel() {
  if (FramePanelFilesNew || !PanelConteiner) return;
  // The newer panel is made whatever the option says: the older one is not built.
  auto Host = std::make_unique<TMainMediaHost>(*this);
  // The plain pointer is taken before the move, which leaves Host empty. The host is stored in the
  // window before the panel is built, so the panel can call it from its constructor on.
  IMediaPanelHost* PanelHost = Host.get();
  FMediaPanelHost = std::move(Host);
  FramePanelFilesNew = new TFramePanelFilesNew(PanelHost, PanelConteiner);
  // The frame itself stays hidden as a holder for its parts; what the user sees is PanelFiles,
  // which moves to the container below.
  FramePanelFilesNew->hide();
  QWidget* Files = FramePanelFilesNew->PanelFiles;
  // The page's content panel lives in the container, where the page switch shows it by its name.
  Files->setParent(PanelConteiner);
  // PanelFiles has to come with a QVBoxLayout, since the margins, the spacing and the header at
  // position 0 all rely on it.
  auto* Box = qobject_cast<QVBoxLayout*>(Files->layout());
  Box->setContentsMargins(18, 16, 18, 18);
  Box->setSpacing(10);
  auto* Header = new QLabel(QStringLiteral("Файлы"), Files);
  Header->setObjectName(QStringLiteral("PageHeader"));
  Box->insertWidget(0, Header);
  // The tabs and the recorder's page are the panel's.
  PanelAddFilesTop = FramePanelFilesNew->PanelAddFilesTop;
  ButtonFiles = FramePanelFilesNew->ButtonFiles;
  ButtonMicRecord = FramePanelFilesNew->ButtonMicRecord;
  PanelAudioRecordHost = FramePanelFilesNew->PanelFrameAudioRecord;
  PanelFilesContent = FramePanelFilesNew->FFrameProjectFiles;
  if (auto* Container = qobject_cast<QBoxLayout*>(PanelConteiner->layout())) Container->addWidget(Files, 1);
  // Qt hides a widget when its parent changes, so visibility is set explicitly. Page 0 is the
  // files page; on any other page the panel stays hidden until the page switch shows it.
  Files->setVisible(ActivePageIndex() == 0);
  // Not yet shown with the window: the page control gives way whenever the page shows.
  if (PageControl && !Files->isHidden()) PageControl->hide();
  // Binding needs the browser frame, so it follows the panel's construction. It comes before
  // ButtonFilesClick, so the controls are already connected when the first page opens.
  BindMediaPanelPreview();
  FramePanelFilesNew->ButtonFilesClick();
}

// Connects the window's preview controls to the panel. The handlers keep plain pointers to the
// browser, the sound library and the panel, so they must be removed before the panel is deleted,
// as DestroyMediaPanel does.
void TMainForm::BindMediaPanelPreview() {
  TFrameProjectFiles* F = ProjectFilesFrame();
  if (!F) return;
  TProjectFilesPreviewControls C;
  C.Still.PanelTitleSlidePreview = PanelTitleSlidePreview;
  C.Still.PreviewTitleSlideImage = PreviewTitleSlideImage;
  C.Still.ButtonPlayFootage = ButtonPlayFootage;
  C.Still.ProgressBarTitle = ProgressBarTitle;
  C.Still.ButtonTitlePlay = ButtonTitlePlay;
  C.Still.ButtonBackTitleStep = ButtonBackTitleStep;
  C.Still.ButtonNextTitleStep = ButtonNextTitleStep;
  C.Still.ButtonMuteTitle = ButtonMuteTitle;
  C.Still.ButtonFrameSaveTitle = ButtonFrameSaveTitle;
  C.Still.Host = this;
  C.PanelPlayerTitleBottom = PanelPlayerTitleBottom;
  C.LabelTitleTime = LabelTitleTime;
  C.ButtonPlayFullScreenTitle = ButtonPlayFullScreenTitle;
  C.PanelPlayerSound = PanelPlayerSound;
  C.LabelSoundName = LabelSoundName;
  C.LabelSoundTime = LabelSoundTime;
  C.ProgressBarSound = ProgressBarSound;
  C.ButtonSoundPlay = ButtonSoundPlay;
  C.ButtonBackSoundStep = ButtonBackSoundStep;
  C.ButtonNextSoundStep = ButtonNextSoundStep;
  // The browser gets the player's bare pointer; the window keeps ownership.
  C.BassPlayer = BassPlayer.get();
  F->BindPreviewControls(C);
  // The preview controls run the browser's handlers (made once, with the panel).
  auto Click = [F](TImageButton* B, void (TFrameProjectFiles::*Handler)(), bool Double) {
    if (!B) return;
    B->OnClick = [F, Handler](TObject*) { (F->*Handler)(); };
    // Qt reports the second of two quick presses as a double click. Giving the step buttons the
    // same handler for both makes fast clicking step each time; play, mute and the others pass
    // false.
    if (Double) B->OnDblClick = B->OnClick;
  };
  Click(ButtonTitlePlay, &TFrameProjectFiles::ButtonVideoPlayClick, false);
  Click(ButtonBackTitleStep, &TFrameProjectFiles::ButtonBackVideoStepClick, true);
  Click(ButtonNextTitleStep, &TFrameProjectFiles::ButtonNextVideoStepClick, true);
  Click(ButtonMuteTitle, &TFrameProjectFiles::ButtonMuteTitleClick, false);
  Click(ButtonFrameSaveTitle, &TFrameProjectFiles::ButtonTitleFrameSaveClick, false);
  Click(ButtonPlayFullScreenTitle, &TFrameProjectFiles::ButtonPlayFullScreenTitleClick, false);
  // The sound strip runs the handlers of the page that shows: the sound library's, else the browser's.
  TFrameAddSounds* Sounds = SoundsFrame();
  // The library gets the same set of controls as the browser, so two owners share one sound strip
  // and the handlers below decide between them.
  if (Sounds) Sounds->BindPreviewControls(C);
  TFramePanelFilesNew* Panel = FramePanelFilesNew;
  // The page is asked at the moment of the click, not when the handlers are set, so one binding
  // serves both pages. When there is no library the test is false, and the null Sounds pointer is
  // never called through.
  auto SoundsShown = [Panel, Sounds] { return Sounds && Panel->Page() == TFramePanelFilesNew::pgSounds; };
  auto SoundClick = [F, Sounds, SoundsShown](TImageButton* B, void (TFrameProjectFiles::*Files)(),
                                             void (TFrameAddSounds::*Library)(), bool Double) {
    if (!B) return;
    // Each button carries a pair of handlers, one for the browser and one for the library. All
    // captures are copies, because the lambda outlives this function.
    B->OnClick = [F, Sounds, SoundsShown, Files, Library](TObject*) {
      if (SoundsShown())
        (Sounds->*Library)();
      else
        (F->*Files)();
    };
    if (Double) B->OnDblClick = B->OnClick;
  };
  SoundClick(ButtonSoundPlay, &TFrameProjectFiles::ButtonSoundPlayClick, &TFrameAddSounds::ButtonSoundPlayClick, false);
  SoundClick(ButtonBackSoundStep, &TFrameProjectFiles::ButtonBackSoundStepClick, &TFrameAddSounds::ButtonBackSoundStepClick,
             true);
  SoundClick(ButtonNextSoundStep, &TFrameProjectFiles::ButtonNextSoundStepClick, &TFrameAddSounds::ButtonNextSoundStepClick,
             true);
  auto Bar = [F](TPosbar* P, void (TFrameProjectFiles::*Begin)(), void (TFrameProjectFiles::*Moving)(),
                 void (TFrameProjectFiles::*End)()) {
    if (!P) return;
    // The slider's state and position are dropped here, since the browser's handlers take no
    // arguments.
    P->OnChangePosBegin = [F, Begin](TObject*, TMovingState, int64_t) { (F->*Begin)(); };
    P->OnChangePosMoving = [F, Moving](TObject*, TMovingState, int64_t) { (F->*Moving)(); };
    P->OnChangePosEnd = [F, End](TObject*, TMovingState, int64_t) { (F->*End)(); };
  };
  Bar(ProgressBarTitle, &TFrameProjectFiles::ProgressBarVideoChangePosBegin,
      &TFrameProjectFiles::ProgressBarVideoChangePosMoving, &TFrameProjectFiles::ProgressBarVideoChangePosEnd);
  if (ProgressBarSound) {
    // Builds one slider handler from a pair of methods, with the same choice of page as the
    // buttons. The choice is made for each event separately, so begin, moving and end each look at
    // the page showing at that time.
    auto Route = [F, Sounds, SoundsShown](void (TFrameProjectFiles::*Files)(), void (TFrameAddSounds::*Library)()) {
      return [F, Sounds, SoundsShown, Files, Library](TObject*, TMovingState, int64_t) {
        if (SoundsShown())
          (Sounds->*Library)();
        else
          (F->*Files)();
      };
    };
    ProgressBarSound->OnChangePosBegin =
        Route(&TFrameProjectFiles::ProgressBarSoundChangePosBegin, &TFrameAddSounds::ProgressBarSoundChangePosBegin);
    ProgressBarSound->OnChangePosMoving =
        Route(&TFrameProjectFiles::ProgressBarSoundChangePosMoving, &TFrameAddSounds::ProgressBarSoundChangePosMoving);
    ProgressBarSound->OnChangePosEnd =
        Route(&TFrameProjectFiles::ProgressBarSoundChangePosEnd, &TFrameAddSounds::ProgressBarSoundChangePosEnd);
  }
}

// Null as long as there is no panel, so callers test the result before using it.
TFrameProjectFiles* TMainForm::ProjectFilesFrame() const {
  return FramePanelFilesNew ? FramePanelFilesNew->FFrameProjectFiles : nullptr;
}

TFrameAddSounds* TMainForm::SoundsFrame() const { return FramePanelFilesNew ? FramePanelFilesNew->FFrameAddSounds : nullptr; }

void TMainForm::PageControlResize() {
  // The library's loading box does not follow the size by itself and is centred again on each
  // resize; without a library there is nothing to do.
  if (TFrameAddSounds* Sounds = SoundsFrame()) Sounds->CentreLoadingBox();
}

// Rebuilds the browser after a project was opened. The old cells go first, so files of the
// previous project do not mix with the new ones.
void TMainForm::MediaPanelProjectLoaded() {
  TFrameProjectFiles* Frame = ProjectFilesFrame();
  if (!Frame || !Editor) return;
  Frame->ClearImageEnFiles();
  // A project that carries its own file list fills the browser from it. For one without, the list
  // is rebuilt from the project's view, which may be null.
  if (Editor->ProjectFilesExists()) {
    Frame->InitImageEnFiles();
    // Nothing should be selected after loading; the delete button is updated afterwards because it
    // depends on the selection.
    Frame->ImageEnFiles->Deselect();
    Frame->ButtonDeleteUpdate();
  } else {
    FramePanelFilesNew->UpdateFiles(PlxProjectView ? PlxProjectView->View() : nullptr, AppPath, AppDataPath);
  }
  // The panel opens on the browser when the project has media, else on its start page.
  FramePanelFilesNew->FilesMainMenu->setCurrentRow(Editor->ProjectFiles().isEmpty() ? TFramePanelFilesNew::pgAddFiles
                                                                                    : TFramePanelFilesNew::pgMyFiles);
  // The list reports a row change just when the row differs, so the refresh is called directly to
  // cover a project that opens on the row already showing.
  FramePanelFilesNew->PanelFilesRefr();
}

void TMainForm::MediaPanelNewProject() {
  TFrameProjectFiles* Frame = ProjectFilesFrame();
  if (!Frame || !Editor) return;
  Frame->ClearImageEnFiles();
  Frame->InitImageEnFiles();
  // The page is switched when the new project has no files and another page is open, for example
  // the sounds. If the start page is already showing, it is left alone without a refresh.
  if (Editor->ProjectFiles().isEmpty() && FramePanelFilesNew->Page() != TFramePanelFilesNew::pgAddFiles) {
    FramePanelFilesNew->FilesMainMenu->setCurrentRow(TFramePanelFilesNew::pgAddFiles);
    FramePanelFilesNew->PanelFilesRefr();
  }
}

// Can be called at any time, even before the panel exists or after it is gone; it then does
// nothing.
void TMainForm::FrameProjectFilesStopVideo() {
  if (TFrameProjectFiles* Frame = ProjectFilesFrame()) Frame->StopVideo();
}

// Returns true when the Delete key was used up here, and false to let it reach the window's other
// handling, for instance the timeline's.
bool TMainForm::MessageFilterMediaPanelDelete() {
  TFrameProjectFiles* Frame = ProjectFilesFrame();
  if (!Frame) return false;
  TImageEnMView* Grid = Frame->ImageEnFiles;
  // The window's own focus: the key comes only while the window is the active one.
  const QWidget* Focus = focusWidget();
  // A scrolling view may hold the focus itself or through its viewport, so both count as the grid.
  const bool Focused = Focus && (Focus == Grid || Focus == Grid->viewport());
  // With no selected cell the key is not taken, even though the grid has the focus.
  if (!Focused || Grid->MultiSelectedImages().empty()) return false;
  Frame->MI_DeleteClick();
  return true;
}

void TMainForm::AddMediaFile(const QString& FileName) {
  if (FramePanelFilesNew) FramePanelFilesNew->AddFile(FileName);
}

void TMainForm::DestroyMediaPanel() {
  // Nothing to undo without a panel, so a repeated call ends here.
  if (!FramePanelFilesNew) return;
  // The controls the browser drove forget it.
  for (TImageButton* B : {ButtonTitlePlay, ButtonBackTitleStep, ButtonNextTitleStep, ButtonMuteTitle, ButtonFrameSaveTitle,
                          ButtonPlayFullScreenTitle, ButtonSoundPlay, ButtonBackSoundStep, ButtonNextSoundStep})
    if (B) B->OnClick = B->OnDblClick = nullptr;
  // The handlers below hold pointers into the panel; a slider moved after the deletion would call
  // a freed object. They are therefore cleared before anything is deleted.
  for (TPosbar* P : {ProgressBarTitle, ProgressBarSound})
    if (P) P->OnChangePosBegin = P->OnChangePosMoving = P->OnChangePosEnd = nullptr;
  // PanelFiles was moved to the container, so deleting the frame would not take it along and it is
  // deleted separately. Its pointer has to be read while the frame still exists.
  QWidget* Files = FramePanelFilesNew->PanelFiles;
  // The browser goes with its panel, and with it the recorder's tabs and host that moved in.
  delete Files;
  // FMediaPanelHost is not released here, so the panel can still call its host while it is being
  // destroyed.
  delete FramePanelFilesNew;
  FramePanelFilesNew = nullptr;
  // These pointed into the deleted panel; as null they can be tested, and CreateMediaPanel sets
  // them again.
  PanelFilesContent = nullptr;
  PanelAddFilesTop = nullptr;
  PanelAudioRecordHost = nullptr;
}

// ---- Dragging browser files onto the timeline ----

void TMainForm::MediaDragStart(const QStringList& Files, const QImage& Picture, const QPoint& DragPoint,
                               int32_t PictureDy) {
  // The files are kept for MediaDragDrop, because the moves in between carry nothing but the
  // pointer.
  FMediaDragFiles = Files;
  FMediaDragDy = PictureDy;
  // The browser's files are packed like a drag from the file manager, so ShellDragEnter sorts them
  // into videos, pictures and sounds by the same rules. It reads the data during the call, so an
  // object on the stack is enough.
  QMimeData Mime;
  QList<QUrl> Urls;
  for (const QString& F : Files) Urls << QUrl::fromLocalFile(F);
  Mime.setUrls(Urls);
  // This sets the drag flags; without them ShellDragOver returns early and no marker appears.
  ShellDragEnter(&Mime);
  StopPlayTytle();
  if (BassPlayer && BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  ShowMediaDragWindow(Picture, DragPoint, PictureDy);
  // The first move is made by hand, so the marker shows before the pointer moves again. It needs
  // the drag window, which is why that is created first.
  MediaDragMove(DragPoint);
}

void TMainForm::ShowMediaDragWindow(const QImage& Picture, const QPoint& DragPoint, int32_t PictureDy) {
  // There is one drag window at a time; one left from an earlier drag is removed before the new
  // one is made.
  if (FormDrag) delete FormDrag.data();
  FormDrag = new TFormDrag(this);
  // The picture's own size (a browser cell, a sound's cell); the several-files picture's otherwise.
  FormDrag->resize(Picture.isNull() ? QSize(140, 104) : Picture.size());
  FormDrag->Image1->Picture().Clear();
  if (!Picture.isNull()) {
    FormDrag->Image1->SetPicture(TPicture(Picture));
    FormDrag->Image2->hide();
    FormDrag->Image1->show();
  } else {
    FormDrag->Image1->hide();
    FormDrag->Image2->show();
  }
  FormDrag->Image1->Picture().SetTransparent(false);
  FormDrag->Image2->Picture().SetTransparent(false);
  // The window sits PictureDy above the pointer: a pointer at 500 with PictureDy 52 gives a top
  // edge at 448. The position is in screen coordinates.
  FormDrag->move(DragPoint.x(), DragPoint.y() - PictureDy);
  FormDrag->show();
  // Showing the drag window can take the activation away, so the main window asks for it back.
  activateWindow();
}

void TMainForm::MediaDragMove(const QPoint& DragPoint) {
  // Without a drag window no drag is running, so late moves are ignored.
  if (!FormDrag) return;
  FormDrag->move(DragPoint.x(), DragPoint.y() - FMediaDragDy);
  // ShellDragOver expects window coordinates and gets the pointer itself, without the picture's
  // vertical shift.
  ShellDragOver(mapFromGlobal(DragPoint));
}

void TMainForm::MediaDragDrop(const QPoint& DragPoint) {
  if (FormDrag) delete FormDrag.data();
  // The list is copied and cleared first, so the stored one is empty whatever the drop does.
  const QStringList Files = FMediaDragFiles;
  FMediaDragFiles.clear();
  const bool Inside = TimeLineEx && TimeLineEx->rect().contains(TimeLineEx->mapFromGlobal(DragPoint));
  if (Inside && !Files.isEmpty()) {
    // ShellDropAt does its work later, from the event loop, and ShellDrop then still reads the
    // drag flags to choose the lane. ShellDragLeave would clear them, so it is called just when
    // nothing is dropped.
    ShellDropAt(Files, mapFromGlobal(DragPoint));
  } else {
    ShellDragLeave();
  }
  if (TimeLineEx) TimeLineEx->StopMoving();
  if (TFrameProjectFiles* Frame = ProjectFilesFrame(); Frame && ButtonPlayFootage) {
    const int32_t Current = Frame->CurrentItem();
    // The last decimal digit of a cell's tag is the file's kind: a tag of 42 is compared as 2. The
    // button is enabled for a current cell that is a video.
    ButtonPlayFootage->setEnabled(Current >= 0 && Frame->ImageEnFiles->ImageTag(Current) % 10 == pfkVideo);
  }
}

// ---- Sounds of the sound-effects library ----

bool TMainForm::MediaSoundsAdd(const QStringList& Files, const QStringList& Names, const QStringList& Usage, bool Drop,
                               const QPoint& DragPoint, int32_t Dx, int32_t Dy) {
  TTimeLineEx* TL = TimeLineEx;
  bool IsMusic = false;
  // Without a drop the sounds are always accepted and keep the defaults: the voice lane, and a
  // start of -1, meaning that no position was given. A drop has to prove below that it hit the
  // timeline.
  bool Counts = !Drop;
  int64_t TimeStart = -1;
  if (Drop && FormDrag) delete FormDrag.data();
  FMediaDragFiles.clear();
  if (Drop && TL && TL->TimeLineBlock) {
    TTimeLineBlock& B = *TL->TimeLineBlock;
    for (TTimeLineLayerTracks* Lane : {B.LayerMusic.get(), B.LayerRecords.get()})
      if (Lane) Lane->SetSelected(false);
    const QPoint P = TL->mapFromGlobal(DragPoint);
    // As with footage, Dx and Dy let the pointer pass the right and bottom edges: with a width of
    // 800 and Dx of 30, x may reach 830.
    Counts = P.y() >= 0 && P.y() - Dy <= TL->height() && P.x() >= 0 && P.x() - Dx <= TL->width();
    if (Counts && B.LayerMusic && B.LayerRecords) {
      // The music lane's band below the ruler takes music; the rest of the timeline voice.
      const int32_t Ruler = B.LayerTime ? B.LayerTime->Top + B.LayerTime->Height() : 0;
      IsMusic = P.y() >= std::max(Ruler, B.LayerMusic->Top) && P.y() <= B.LayerMusic->Top + B.LayerMusic->Height();
      TTimeLineLayerTracks* Lane = IsMusic ? B.LayerMusic.get() : B.LayerRecords.get();
      // The visible tracks are brought up to date first, because the search for the track under
      // the pointer relies on them.
      Lane->UpdateVisibleTracks();
      DropTrackInfo = Lane->GetIndexTrackForPointPos(TPoint(P.x() + Dx, P.y()), false);
      // A position before the start of the timeline becomes 0, so a dropped sound never gets the
      // -1 that stands for no position.
      TimeStart = std::max<int64_t>(0, TL->GetTimeForPosition(P.x()));
    } else {
      Counts = false;
    }
  }
  bool Added = false;
  if (Counts && !Files.isEmpty() && TL && HistoryManager) {
    // Usage is reported once it is clear that adding will be tried; a drop beside the timeline
    // sends nothing.
    for (const QString& U : Usage) TTrackingAPI::SendEvent(QStringLiteral("AddSound"), U);
    THistoryStep Step(*this, hssrtOnlyTracks);
    if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
    // Both lanes are counted together, so the comparison holds whichever lane receives the sounds.
    // Going from 3 to 5 tracks means added; staying at 3 means no file gave a track.
    const int32_t Before = TL->LayerMusic().Count() + TL->LayerRecords().Count();
    AddMusic(Files, &Names, IsMusic, TimeStart);
    Added = TL->LayerMusic().Count() + TL->LayerRecords().Count() > Before;
    // The history step learns whether there is a change worth keeping.
    Step.Changed = Added;
    if (Added) {
      if (Editor) Editor->Modified = true;
      // The cursor moves just after a drop; otherwise TimeStart is still -1 and no place on the
      // timeline.
      if (Drop) {
        SetProgressBarPosition(TimeStart);
        TL->SetTimePosition(TimeStart);
      }
      SpeedButtonsToolsTestEnable();
      if (Drop) SetVideoPosition(false, true);
    }
  }
  // The drop's target is reset to -1, so the next add is not steered to a track from this one.
  DropTrackInfo.Index = -1;
  DropTrackInfo.NearIndex = -1;
  // Runs for failed drops too, so the drag flags, the lane selection and the marker do not outlast
  // the drag.
  if (Drop) ShellDragLeave();
  if (TL) TL->StopMoving();
  return Added;
}

// ---- The page button ----

void TMainForm::ButtonImportFilesClick() {
  // Coming from another page, the panel opens on the browser when the project has media, else on
  // its start page.
  if (ActivePageIndex() != 0 && FramePanelFilesNew) {
    // This is decided when coming from another page; a click while the files page is already
    // active keeps the panel page the user has open.
    const bool Files = Editor && !Editor->ProjectFiles().isEmpty();
    FramePanelFilesNew->FilesMainMenu->setCurrentRow(Files ? TFramePanelFilesNew::pgMyFiles
                                                           : TFramePanelFilesNew::pgAddFiles);
    FramePanelFilesNew->PanelFilesRefr();
  }
  // The page is switched after the panel has been prepared, and the test above needs the old
  // index, so this cannot move up.
  SetActivePageIndex(0);
  PageControlChange();
}
