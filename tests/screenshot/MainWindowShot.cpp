// The screenshot test: starts the editor through the program's start routine on a real X server
// (CTest runs it under xvfb-run), waits until the window is exposed and drawn, grabs the screen from
// the X server, writes the PNG into the folder of its first argument and prints its path. It then
// checks that every area of the window shows pixels of its own: the title row, the page buttons, the
// tool page, the player with its transport row, the timeline's ruler and lane headers, the status
// bar, and each title of the menu row; and that the window keeps the desktop's frame. Exit status 0
// when all hold.
// With the second argument "--demo" it first writes a demo project (two clips and a photo, made by
// the project generator) and starts the editor with that file as its argument, as a user opens a
// project from the command line; the grab is taken once two grabs a second apart are equal (or after
// 30 s), and the picture must be far from blank and show the clips' pictures in the timeline. The
// demo then shows the storyboard with a clip selected and every page of the export dialog (output
// kinds, device and format catalogues, the HD and quality pages, the sites, the progress page with a
// preview and the end page), each written as a picture of its own.
// Every page passes the palette check: the colour most of its pixels show (its background), picture
// areas left out, is no lighter than the lightest panel colour of the program's look.
// With "--paste" the demo's three clips are then copied and pasted at the end of the storyboard
// through the timeline's pop-up commands, and the picture shows the six clips.
// With "--missing" the demo project's media are moved away first: the grab shows the missing-file
// question over the window (its text must stand out from its ground), each question is answered
// "Игнорировать", and the project must open with its three clips offline.
// The demo also shows the full-screen player, the ratio pop-up, and the options dialog, the window
// after a frame save, the error report and the voice recording dialog, each grabbed from its own
// pixels.
// The demo's timeline is scrolled down to its lowest lanes: the clips, the music and the voice-over.
#include <stdlib.h>
#include <sys/stat.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QListWidget>
#include <QSet>
#include <QToolButton>
#include <QStackedWidget>
#include <QTimer>
#include <QHash>
#include <functional>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "Dialogs/AboutDlg/AboutDlg.h"
#include "Dialogs/DlgBuyTemplates/DlgBuyTemplates.h"
#include "Dialogs/DlgCaseReviewGood/DlgCaseReviewGood.h"
#include "Dialogs/DlgCrossSales/DlgCrossSales.h"
#include "Dialogs/DlgCrossSalesKX/DlgCrossSalesKX.h"
#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "Dialogs/DlgUpdates/DlgUpdates.h"
#include "Dialogs/DlgUpdates2/DlgUpdates2.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "Dialogs/DlgVlmNews2/DlgVlmNews2.h"
#include "Dialogs/DlgAfterAddTextLayer/DlgAfterAddTextLayer.h"
#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"
#include "Dialogs/DlgCensorship/CensorBrowserBlock.h"
#include "Dialogs/DlgCensorship/CensorBrowserEx.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FrameAddSounds/FrameAddSounds.h"
#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"
#include "Dialogs/DlgMusicLibrary/MusicCoverLoader.h"
#include "engine/audio/BassPlayer.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Dialogs/DlgCrop/DlgCrop.h"
#include "platform/widgets/Forms.h"
#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "controls/NumberEdits.h"
#include "controls/PanZoomRubLayer.h"
#include "controls/HintBalloon.h"
#include "Dialogs/DlgTutorialHint/TutorialHint.h"
#include "platform/base/Registry.h"
#include "controls/RubberbandLayer.h"
#include "platform/widgets/ImageWidgets.h"
#include "Dialogs/DlgAudioRecord/DlgAudioRecord.h"
#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"
#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "Dialogs/DlgCutTitles/DlgCutTitles.h"
#include "Dialogs/DlgTemplateWizard/DlgTemplateWizard.h"
#include "Dialogs/DlgTitleWizard/DlgTitleWizard.h"
#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "controls/TimePosbarAccess.h"
#include "engine/preview/ClipPlayer.h"
#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "Dialogs/DlgFirstSave/DlgFirstSave.h"
#include "Dialogs/DlgFormCreateProject/DlgFormCreateProject.h"
#include "Dialogs/DlgRecentFiles/DlgRecentFiles.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "engine/project/SplicerClassRecent.h"
#include "Dialogs/DlgPrjExport/DlgPrjExport.h"
#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgProgramOptions/DlgProgramOptions.h"
#include "foundation/ExceptionDlg.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "foundation/Consts.h"
#include "foundation/MessageDialog.h"
#include "controls/DragWindow.h"
#include "program/window/Main.h"
#include "foundation/DesktopShell.h"
#include "Dialogs/FrameAudioRecord/FrameAudioRecord.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"
#include "Dialogs/DlgCurves/CurvesGraph.h"
#include "Dialogs/DlgCurves/DlgCurves.h"
#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "engine/effects/EffectsManager.h"
#include "program/window/MainSkin.h"
#include "program/app/MainProgram.h"
#include "program/titles/MainTitleWizard.h"
#include "engine/preview/Players.h"
#include "platform/raster/Bitmap32.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "program/app/Startup.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "plx/PlxStroke.h"
#include "support/TitleFixtures.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "platform/widgets/ImageTransitionPlayer.h"
#include "controls/ImageScrollBar.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include "XcbSupport.h"

namespace {

std::string gRoot;

// The colour most pixels of Image show outside the Excluded rectangles.
QRgb DominantColour(const QImage& Image, const std::vector<QRect>& Excluded) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QPoint p(x, y);
      if (std::any_of(Excluded.begin(), Excluded.end(), [&](const QRect& r) { return r.contains(p); })) continue;
      ++counts[Image.pixel(x, y) | 0xFF000000u];
    }
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  return best;
}

// The palette check of one page: its background no lighter than the look's lightest panel.
int CheckPalette(const char* Page, const QImage& Image, const std::vector<QRect>& Pictures = {}) {
  const QColor background = QColor::fromRgb(DominantColour(Image, Pictures));
  if (background.lightness() <= SkinLightestPanel.lightness()) return 0;
  std::fprintf(stderr, "shot: the %s's background %s is lighter than the lightest panel %s\n", Page,
               qPrintable(background.name()), qPrintable(SkinLightestPanel.name()));
  return 1;
}

// Runs the events for Ms milliseconds.
void Pump(int Ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The rectangle of Child in Parent's coordinates.
QRect RectIn(QWidget* Parent, QWidget* Child) {
  return QRect(Child->mapTo(Parent, QPoint(0, 0)), Child->size());
}

// The crop window Open shows, laid out at 1000 x 640 with its width box at half its maximum and
// settled, handed to Act (which closes it); false when it did not open.
bool WithCropWindow(const std::function<void()>& Open, const std::function<void(TFormCrop*)>& Act) {
  QTimer finder;
  finder.setInterval(20);
  bool shot = false;
  QObject::connect(&finder, &QTimer::timeout, [&] {
    auto* F = qobject_cast<TFormCrop*>(QApplication::activeModalWidget());
    if (!F || shot) return;
    shot = true;
    finder.stop();
    F->resize(1000, 640);
    F->CropWEdit->setFocus();
    F->CropWEdit->SetValue(F->CropWEdit->MaxValue() / 2);
    Pump(800);
    Act(F);
  });
  finder.start();
  Open();
  return shot;
}

// Runs Add, which opens the text and animation window over a new text layer; the window is shown
// with the entrance "Рисовать по направлению" and a fade out (their direction and motion rows),
// saved as "TextLayerWindow.png" into Out and closed. The failures.
int ShotAfterAddTextLayer(const std::string& Out, const std::function<void()>& Add) {
  int failures = 0;
  bool shot = false;
  QTimer finder;
  finder.setInterval(20);
  QObject::connect(&finder, &QTimer::timeout, [&] {
    auto* D = qobject_cast<TFormAfterAddTextLayer*>(QApplication::activeModalWidget());
    if (!D || shot) return;
    shot = true;
    finder.stop();
    for (auto [Box, Item] : {std::pair{D->ComboBoxTextAnimationIn, 9}, std::pair{D->ComboBoxTextAnimationOut, 1}}) {
      Box->setCurrentIndex(Item);
      emit Box->activated(Item);
    }
    Pump(400);
    const QImage image = D->grab().toImage();
    const QString file = QDir(QString::fromStdString(Out)).absoluteFilePath(QStringLiteral("TextLayerWindow.png"));
    if (!image.save(file)) ++failures;
    std::printf("screenshot: %s\n", qPrintable(file));
    const QRect row(D->PanelTextRunLineDirection->mapTo(D, QPoint(0, 0)), D->PanelTextRunLineDirection->size());
    if (!D->TextTypeDrawDirection->isVisible() || DistinctColours(image, row) < 4 ||
        DistinctColours(image, image.rect()) < 8) {
      std::fprintf(stderr, "shot: the text window's direction row shows %d colours\n", DistinctColours(image, row));
      ++failures;
    }
    failures += CheckPalette("text window", image);
    D->ButtonApply->click();
  });
  finder.start();
  Add();
  if (!shot) {
    std::fprintf(stderr, "shot: no text window after adding a styled text layer\n");
    ++failures;
  }
  return failures;
}

// Grabs the whole screen once two grabs a second apart are equal, or the last one after Seconds.
QImage SettledGrab(QScreen* Screen, int Seconds) {
  QImage last;
  QElapsedTimer total;
  total.start();
  for (;;) {
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage shot = Screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (shot == last || total.elapsed() > Seconds * 1000) return shot;
    last = shot;
  }
}

// Runs Open, which shows the music library over the shipped tracks: a card selected, another marked a
// favourite, a track loaded in the player panel (paused, so that the picture settles) and the covers
// loaded; saved as "MainWindowMusicLibrary.png" into Out with its areas and palette checked. The
// failures.
int ShotMusicLibrary(const std::string& Out, const std::function<void()>& Open) {
  int failures = 0;
  const bool shown = ActInModal<TFormMusicLibrary>(Open, [&](TFormMusicLibrary* D) {
    if (D->CurrentTracks.size() < 4) {
      std::fprintf(stderr, "shot: the music library shows %d tracks\n", int(D->CurrentTracks.size()));
      ++failures;
    } else {
      D->CurrentTracks[1]->IsFavorites = true;
      D->UpdateFavoritesCount();
      TLibraryTrack* played = nullptr;
      for (TLibraryTrack* T : D->CurrentTracks)
        if (!played && D->TrackInstalled(T)) played = T;
      if (played) {
        D->PlayTrack(played);
        if (D->BassPlayer && D->BassPlayer->Mode() == bsmPlay) D->ButtonPlayClick();
      }
      D->SelectTracks = {D->CurrentTracks[0]};
      D->UpdateTracksView();
    }
    // The covers arrive from the loader: the list is drawn until every shown card has its own.
    QElapsedTimer wait;
    wait.start();
    for (;;) {
      Pump(100);
      D->ListBoxTracks->viewport()->repaint();
      int missing = 0;
      for (const TLibraryTrackDrawInfo& I : D->CurrentTracksDrawInfo)
        if (I.Track && !I.Track->Cover.isEmpty() && !I.TrackRect.isEmpty()) {
          QImage probe(98, 98, QImage::Format_ARGB32_Premultiplied);
          QPainter p(&probe);
          if (!D->ThreadLoadCoverTracks->DrawCoverPngImage(I.Track->Cover, p, 0, 0)) ++missing;
        }
      if (missing == 0 || wait.elapsed() > 20000) break;
    }
    Pump(300);
    const QImage image = D->grab().toImage();
    const QString file = QDir(QString::fromStdString(Out)).absoluteFilePath(QStringLiteral("MainWindowMusicLibrary.png"));
    if (!image.save(file)) ++failures;
    std::printf("screenshot: %s\n", qPrintable(file));
    struct TPart {
      const char* Name;
      QWidget* Widget;
      int MinColours;
    };
    for (const TPart& part : {TPart{"music categories", D->ListBoxCategories, 12}, TPart{"music tracks", D->ListBoxTracks, 60},
                              TPart{"music player", D->PanelPlayer, 8}}) {
      const int colours = part.Widget->isVisible() ? DistinctColours(image, RectIn(D, part.Widget)) : 0;
      if (colours < part.MinColours) {
        std::fprintf(stderr, "shot: the %s shows %d colours (at least %d expected)\n", part.Name, colours, part.MinColours);
        ++failures;
      }
    }
    std::vector<QRect> covers;
    for (const TLibraryTrackDrawInfo& I : D->CurrentTracksDrawInfo)
      if (!I.CoverRect.isEmpty()) covers.push_back(QRect(D->ListBoxTracks->viewport()->mapTo(D, I.CoverRect.topLeft()), I.CoverRect.size()));
    failures += CheckPalette("music library", image, covers);
    D->ButtonCancel->click();
  });
  if (!shown) {
    std::fprintf(stderr, "shot: the music library did not open\n");
    ++failures;
  }
  return failures;
}

// The title editor open on the title fixture: its picture page on the fixture's picture with an
// entrance drawn by direction and an exit erased by direction: both lists, both durations and their
// direction rows. The failures.
int ShotTitleEditorAnimation(TFormTEMPLATEWizard& editor, const std::function<void(QDialog*, const char*)>& Grab) {
  int failures = 0;
  TFrameTitleTemplate* frame = editor.FrameTitleTemplate;
  editor.show();
  TPlxView* V = frame->ProjectViewMenu->View();
  if (V->Pages()->Count() > 0) {
    V->UnSelectLayer(false);
    V->SelectLayer(dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Layers()->Item(2), false);
    frame->ProjectViewMenuChangeActiveLayer();
  }
  const auto page = TFrameTitleTemplate::apImage;
  frame->AnimationList(page, true)->setCurrentIndex(9);
  frame->AnimationList(page, false)->setCurrentIndex(7);
  TsVxDecimalSpinEdit* timeIn = frame->AnimationTimeField(page, true);
  timeIn->SetValue(1.5);
  frame->DecimalSpinEditAnimTimeChange(timeIn);
  Pump(400);
  const TLayerAnimRec* rec = LayerAnimRec(frame->ActiveLayer());
  QWidget* draw = frame->findChild<QWidget*>(QStringLiteral("ImageTypeDrawDirection"));
  QWidget* erase = frame->findChild<QWidget*>(QStringLiteral("ImageTypeEraseDirection"));
  if (!rec || rec->AnimationIn != LayerAnimationBit(atDrawByDirection) ||
      rec->AnimationOut != LayerAnimationBit(atEraseByDirection) || rec->TimeIn != 1500 || !draw ||
      !draw->isVisible() || !erase || !erase->isVisible() || !timeIn->isEnabled()) {
    std::fprintf(stderr, "shot: the title editor's picture page does not show the chosen animations\n");
    ++failures;
  }
  editor.hide();
  Grab(&editor, "TitleEditorAnimation");
  return failures;
}

// The fixture title handed to an editor window as a title clip's edit hands it (mode 2), shown.
void ShowFixtureInTitleEditor(TFormTEMPLATEWizard& Editor, const TTitleFixture& Fixture) {
  TFrameTitleTemplate* frame = Editor.FrameTitleTemplate;
  frame->SetDuration(Fixture.Duration);
  frame->TypeItem = 2;
  frame->TemplateName = Fixture.TemplateFile;
  frame->TemplateData = Fixture.TemplateString;
  Editor.resize(1200, 760);
  Editor.show();
  Pump(400);
}

// The title editor on the fixture title with the picture selected and the canvas menu open over it,
// where a right click on the picture opens it; the screen as the user sees it.
int ShotTitleEditorCanvasMenu(TMainForm* Window, const std::string& Out) {
  int failures = 0;
  QScreen* screen = Window->screen();
  const TTitleFixture fixture = MakeTitleFixture(QStringLiteral("shot-menu"));
  TFormTEMPLATEWizard editor(Window->Editor, Window);
  TFrameTitleTemplate* frame = editor.FrameTitleTemplate;
  ShowFixtureInTitleEditor(editor, fixture);
  TPlxView* V = frame->ProjectViewMenu->View();
  QMenu* menu = frame->MenuProjectView;
  if (V->Pages()->Count() > 0 && menu) {
    auto* picture = dynamic_cast<TPlxLayer*>(dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Layers()->Item(2));
    V->UnSelectLayer(false);
    V->SelectLayer(picture, false);
    frame->ProjectViewMenuChangeActiveLayer();
    const TFloatRect r = picture->Location();
    const TFloatPoint scale = V->ViewScale(), shift = V->ViewShift();
    const QPoint at(int((r.Left + r.Right) / 2 * scale.X + shift.X), int((r.Top + r.Bottom) / 2 * scale.Y + shift.Y));
    menu->popup(frame->ProjectViewMenu->mapToGlobal(at));
    const QImage shot = SettledGrab(screen, 30);
    const QString file = QDir(QString::fromStdString(Out)).absoluteFilePath(QStringLiteral("TitleEditorCanvasMenu.png"));
    if (!shot.save(file)) ++failures;
    std::printf("screenshot: %s\n", qPrintable(file));
    const QRect area(menu->geometry().topLeft() - screen->geometry().topLeft(), menu->size());
    if (!menu->isVisible() || DistinctColours(shot, area) < 8) {
      std::fprintf(stderr, "shot: the title editor's canvas menu shows %d colours\n", DistinctColours(shot, area));
      ++failures;
    }
    menu->hide();
  } else {
    std::fprintf(stderr, "shot: the title editor has no page or no canvas menu\n");
    ++failures;
  }
  editor.hide();
  frame->FrameClose();
  return failures;
}

// The title editor's effects tab on the fixture title, a preset of the second category chosen: the
// categories, the grid with every thumbnail rendered from the title, the strength and the live
// preview in the canvas's place. The number of faults found.
int ShotTitleEditorEffects(TMainForm* Window, const QString& Out) {
  int Failures = 0;
  const TTitleFixture Fixture = MakeTitleFixture(QStringLiteral("shot-effects"));
  TFormTEMPLATEWizard Editor(Window->Editor, Window);
  TFrameTitleTemplate* Frame = Editor.FrameTitleTemplate;
  ShowFixtureInTitleEditor(Editor, Fixture);
  Frame->PageControlEditor->setCurrentWidget(Frame->PageEffects);
  if (Frame->PopupMenuPresetCategoryes->actions().size() > 1)
    Frame->PresetCategoryItemClick(Frame->PopupMenuPresetCategoryes->actions().at(1));
  TImageEnMView* Grid = Frame->BrowserEffects;
  if (Grid->ImageCount() > 3) Grid->SetSelectedImage(3);
  QElapsedTimer Waited;
  Waited.start();
  const auto Rendered = [&] {
    for (int32_t i = 0; i < Grid->ImageCount(); ++i)
      if (Grid->ImageTag(i) != 2) return false;
    return Grid->ImageCount() > 0;
  };
  while (!Rendered() && Waited.elapsed() < 60000) Pump(50);
  Pump(300);
  const QImage Image = Editor.grab().toImage();
  const QRect Cells = RectIn(&Editor, Grid);
  const QRect Preview = RectIn(&Editor, Frame->ImageEffectPreview);
  if (!Rendered() || DistinctColours(Image, Cells) < 16) {
    std::fprintf(stderr, "shot: the title editor's effect thumbnails show %d colours\n", DistinctColours(Image, Cells));
    ++Failures;
  }
  if (!Frame->ImageEffectPreview->isVisible() || DistinctColours(Image, Preview) < 4) {
    std::fprintf(stderr, "shot: the title editor's effect preview shows %d colours\n", DistinctColours(Image, Preview));
    ++Failures;
  }
  const QString File = QDir(Out).absoluteFilePath(QStringLiteral("TitleEditorEffects.png"));
  if (!Image.save(File)) ++Failures;
  std::printf("screenshot: %s\n", qPrintable(File));
  Failures += CheckPalette("TitleEditorEffects", Image, {Cells, Preview});
  Editor.hide();
  Frame->FrameClose();
  return Failures;
}

// The title wizard's first page as the slideshow wizard opens it: the window's title templates as
// thumbnails under the heading, "Далее" and "Отмена" below. Saved as TitleWizard.png; the count of
// failures.
int ShotTitleWizard(TMainForm& Window, const std::string& Out) {
  int failures = 0;
  std::unique_ptr<TFormTitleWizard> wizard = NewTitleWizard(Window);
  wizard->setWindowTitle(QStringLiteral("Редактирование титров"));
  wizard->LabelTab1->setText(QStringLiteral("Выберите шаблон титров"));
  wizard->Duration = 7000;
  wizard->show();
  Pump(800);
  const QImage image = wizard->grab().toImage();
  const QString file = QDir(QString::fromStdString(Out)).absoluteFilePath(QStringLiteral("TitleWizard.png"));
  if (!image.save(file)) ++failures;
  std::printf("screenshot: %s\n", qPrintable(file));
  const QRect grid = RectIn(wizard.get(), wizard->ViewerMenu);
  if (wizard->PageIndex() != 0 || wizard->ViewerMenu->ImageCount() == 0 || DistinctColours(image, grid) < 8) {
    std::fprintf(stderr, "shot: the title wizard's templates show %d colours\n", DistinctColours(image, grid));
    ++failures;
  }
  failures += CheckPalette("TitleWizard", image, {grid});
  wizard->done(2);
  return failures;
}


// The slideshow wizard as a user sees it: its files page with four thumbnails (three photos and a
// video, the video selected, so its time panels and the floating buttons show), then its
// transitions step with "Растворение" down. Saved as SlideshowWizardFiles.png and
// SlideshowWizardTransitions.png; the count of failures.
int ShotSlideshowWizard(const std::string& Out) {
  int failures = 0;
  std::unique_ptr<TMainForm::IProjectWizard> wizard = TMainForm::WizardFactory.Make(TMainForm::wkSlideshow);
  auto* form = wizard ? qobject_cast<TFormWizardProject*>(wizard->Window()) : nullptr;
  if (!form) {
    std::fprintf(stderr, "shot: no slideshow wizard is registered\n");
    return 1;
  }
  const QString folder = QString::fromStdString(gRoot) + QStringLiteral("/wizard/");
  QDir().mkpath(folder);
  QStringList files;
  const QColor colours[] = {QColor(214, 96, 58), QColor(70, 150, 210), QColor(120, 180, 90)};
  for (int i = 0; i < 3; ++i) {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(colours[i]);
    QPainter p(&picture);
    p.setBrush(colours[i].lighter(150));
    p.drawEllipse(QRect(160, 80, 320, 320));
    p.end();
    files << folder + QStringLiteral("Отпуск %1.jpg").arg(i + 1);
    picture.save(files.back(), "JPEG", 90);
  }
  const QString video = folder + QStringLiteral("Прогулка.mp4");
  QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), video);
  files.insert(2, video);
  form->show();
  form->AddFiles(files, false);
  form->BrowserFiles->SetSelectedImage(2);
  form->UpdateComponents();
  Pump(600);
  const auto save = [&](const QImage& image, const char* name) {
    const QString file = QDir(QString::fromStdString(Out)).absoluteFilePath(QString::fromLatin1(name));
    if (!image.save(file)) ++failures;
    std::printf("screenshot: %s\n", qPrintable(file));
  };
  QImage image = form->grab().toImage();
  save(image, "SlideshowWizardFiles.png");
  const QRect grid = RectIn(form, form->BrowserFiles->viewport());
  std::vector<QRect> thumbs;
  for (int32_t i = 0; i < form->BrowserFiles->ImageCount(); ++i)
    thumbs.push_back(QRect(form->BrowserFiles->viewport()->mapTo(form, QPoint(form->BrowserFiles->ImageX(i),
                                                                             form->BrowserFiles->ImageY(i))),
                           QSize(form->BrowserFiles->ThumbWidth(), form->BrowserFiles->ThumbHeight())));
  // The four in one row: the grid spreads its columns over its width.
  if (form->BrowserFiles->ImageCount() != 4 || form->BrowserFiles->ImageY(0) != form->BrowserFiles->ImageY(3) ||
      !form->ButtonRotate->isVisible() || !form->ButtonMute->isVisible() ||
      form->BrowserTimePanels.size() != 4 || form->BrowserTimePanels[3].Left < 0 || DistinctColours(image, grid) < 12) {
    std::fprintf(stderr, "shot: the wizard's files page shows %d thumbnails and %d colours\n",
                 form->BrowserFiles->ImageCount(), DistinctColours(image, grid));
    ++failures;
  }
  failures += CheckPalette("SlideshowWizardFiles", image, thumbs);
  for (int step = 0; step < 3; ++step) form->ButtonNextClick();
  form->ButtonTransitionClick(form->ButtonDissolvingTransition);
  Pump(400);
  image = form->grab().toImage();
  save(image, "SlideshowWizardTransitions.png");
  const QRect styles = RectIn(form, form->PanelTransitions_);
  if (form->ActivePageIndex() != 3 || !form->ButtonDissolvingTransition->Down() || DistinctColours(image, styles) < 8) {
    std::fprintf(stderr, "shot: the wizard's transitions step shows %d colours\n", DistinctColours(image, styles));
    ++failures;
  }
  failures += CheckPalette("SlideshowWizardTransitions", image);
  form->done(2);
  return failures;
}
}  // namespace

// The support library's media fixtures live in the process's private tree.
QString TestRootDir() { return QString::fromStdString(gRoot) + QStringLiteral("/fixtures/"); }

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : ".";
  const bool paste = argc > 2 && std::string(argv[2]) == "--paste";
  const bool missing = argc > 2 && std::string(argv[2]) == "--missing";
  const bool demo = paste || missing || (argc > 2 && std::string(argv[2]) == "--demo");
  const std::string root = PrepareXcbProcess("tessaromedia-shot");
  if (root.empty()) return 2;
  gRoot = root;

  int failures = 0;
  {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VLM Software"));
    QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
    QStringList arguments;
    if (demo) {
      // The generator writes the project with the program's services, which then stay for the window.
      InitFoundation();
      const QString project = GenerateDemoProjectFile(QString::fromStdString(root) + QStringLiteral("/home/Demo/"),
                                                      QStringLiteral("Demo.prjsp"));
      if (project.isEmpty()) {
        std::fprintf(stderr, "shot: the demo project was not written\n");
        return 1;
      }
      arguments << project;
      if (missing) {
        const QString media = QFileInfo(project).path() + QStringLiteral("/media");
        // Out of the project's folder, whose subfolders a load searches.
        if (!QDir().rename(media, QFileInfo(project).path() + QStringLiteral("/../moved-away"))) {
          std::fprintf(stderr, "shot: the demo's media could not be moved away\n");
          return 1;
        }
      }
    }
    // The missing-file question: grabbed once it has settled, then answered "Игнорировать".
    QImage question;
    QRect questionText;
    QTimer answer;
    if (missing) {
      answer.setInterval(100);
      QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = qobject_cast<TFormFileNotFound*>(modal);
        // The other messages of the load (the missing music and voice tracks) are taken note of.
        if (!form && modal && modal->isVisible())
          if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Accepted);
        if (!form || !form->isVisible()) return;
        if (question.isNull()) {
          answer.stop();
          question = SettledGrab(form->screen(), 10);
          questionText = QRect(form->LabelInfo->mapToGlobal(QPoint(0, 0)) - form->screen()->geometry().topLeft(),
                               form->LabelInfo->size());
          answer.start();
        }
        form->ButtonIgnore->click();
      });
      answer.start();
    }
    // The editing layout at once; the plain run shows the start window at its end.
    TMainForm* window = ProgramStart(arguments, false);
    if (!window) {
      std::fprintf(stderr, "shot: the main window was not created\n");
      return 1;
    }
    // The painted first-time hints wait for a key or a press: every run but the hint's own sees none.
    {
      TRegistry reg;
      if (OpenProgramRegKey(&reg))
        for (const char* seen : {"FormTransitionHintShow", "FormCuttingHintShow", "FormEffectsHintShow",
                                 "FormTitlesHintShow", "FormTextTitlesHintShow"})
          reg.WriteBool(QString::fromLatin1(seen), true);
    }
    window->move(0, 0);
    // The demo fills the screen, as a user works with the editor.
    if (demo) window->resize(window->screen()->availableGeometry().size());
    if (!WaitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 60)) {
      std::fprintf(stderr, "shot: the window was never exposed\n");
      ++failures;
    }
    if (demo && !WaitUntil([&] { return window->Editor && window->Editor->Count() == 3 && !window->FProjectBusy; }, 120)) {
      std::fprintf(stderr, "shot: the demo project did not open with its three clips\n");
      ++failures;
    }
    if (paste && window->Editor && window->Editor->Count() == 3) {
      TTimeLineEx& timeline = *window->TimeLineEx;
      timeline.SetFrameIndex(0);
      for (int32_t i = 0; i < 3; ++i) timeline.FrameList().GetFrame(i)->SetSelect(true);
      if (!window->PopupMenuTimeLineCopyClpbrdClick()) {
        std::fprintf(stderr, "shot: the clips were not copied\n");
        ++failures;
      }
      timeline.DeselectAll(-1);
      timeline.SetFrameIndex(-1);
      window->PopupMenuTimeLinePasteClick(nullptr);
      if (window->Editor->Count() != 6) {
        std::fprintf(stderr, "shot: the paste left %d clips (6 expected)\n", window->Editor->Count());
        ++failures;
      }
    }
    if (missing) {
      int offline = 0;
      for (const auto& clip : window->Editor->List) offline += clip->Offline();
      if (offline != 3) {
        std::fprintf(stderr, "shot: %d clips are offline (3 expected)\n", offline);
        ++failures;
      }
      const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MissingFile.png"));
      QDir().mkpath(QString::fromStdString(out));
      if (question.isNull() || !question.save(file)) {
        std::fprintf(stderr, "shot: the missing-file question was not grabbed\n");
        ++failures;
      } else {
        std::printf("screenshot: %s\n", qPrintable(file));
        // Readable: the question's text stands out from its ground.
        int darkest = 255, lightest = 0;
        const QRect r = questionText.intersected(question.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x <= r.right(); ++x) {
            const int l = qGray(question.pixel(x, y));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
          }
        if (lightest - darkest < 120) {
          std::fprintf(stderr, "shot: the question's text differs from its ground by %d grey levels\n", lightest - darkest);
          ++failures;
        }
      }
    }
    // The demo's timeline shows its lowest lanes: the clips, the music and the voice-over.
    if (demo && window->TimeLineEx && window->TimeLineEx->VertScrollBar)
      window->TimeLineEx->VertScrollBar->SetPosition(window->TimeLineEx->VertScrollBar->Max());
    window->repaint();
    QScreen* screen = window->screen();
    // Let the deferred paints (the timeline's repaint window, the clips' pictures) run.
    const QImage shot = SettledGrab(screen, 30);
    QDir().mkpath(QString::fromStdString(out));
    const QString file = QDir(QString::fromStdString(out))
                             .absoluteFilePath(paste     ? QStringLiteral("MainWindowPaste.png")
                                               : missing ? QStringLiteral("MainWindowMissing.png")
                                               : demo    ? QStringLiteral("MainWindowDemo.png")
                                                         : QStringLiteral("MainWindow.png"));
    if (!shot.save(file)) {
      std::fprintf(stderr, "shot: cannot write %s\n", qPrintable(file));
      ++failures;
    }
    std::printf("screenshot: %s\n", qPrintable(file));

    // Each area shows its own drawing: several colours inside its rectangle on the screen.
    auto areaOf = [&](QWidget* w, const QRect& local) {
      return QRect(w->mapToGlobal(local.topLeft()) - screen->geometry().topLeft(), local.size());
    };
    struct TArea {
      const char* Name;
      QWidget* Widget;
      QRect Local;
      int MinColours;
    };
    // Every shown area of Image has at least its number of colours; a hidden one counts none.
    auto checkAreas = [&](const QImage& Image, const std::vector<TArea>& Areas) {
      for (const TArea& a : Areas) {
        const int colours = a.Widget->isVisible() ? DistinctColours(Image, areaOf(a.Widget, a.Local)) : 0;
        if (colours < a.MinColours) {
          std::fprintf(stderr, "shot: the %s shows %d colours (at least %d expected)\n", a.Name, colours, a.MinColours);
          ++failures;
        }
      }
    };
    TTimeLineEx* tl = window->TimeLineEx;
    const std::vector<TArea> areas{
        {"title row", window->PanelMainTop, window->PanelMainTop->rect(), 8},
        {"page buttons", window->PanelTools, window->PanelTools->rect(), 8},
        {"tool page", window->PageControl, window->PageControl->rect(), 4},
        {"player", window->PanelPLX, window->PanelPLX->rect(), 8},
        {"transport row", window->ButtonPlay, window->ButtonPlay->rect(), 3},
        {"time ruler", tl, QRect(100, 0, std::max(1, tl->width() - 100), 22), 3},
        {"lane headers", tl, QRect(0, 24, 90, std::max(1, tl->height() - 36)), 3},
        {"status bar", window->PanelStatusBar, window->PanelStatusBar->rect(), 4}};
    for (const TArea& a : areas) {
      const int colours = DistinctColours(shot, areaOf(a.Widget, a.Local));
      if (colours < a.MinColours) {
        std::fprintf(stderr, "shot: the %s shows %d colours (at least %d expected)\n", a.Name, colours, a.MinColours);
        ++failures;
      }
    }
    // The menu row shows each visible title's text inside its own place on the bar.
    int titles = 0;
    for (const TMainForm::THorizMenuItem& item : window->HorizMenuItems) {
      if (!item.mLabel->isVisible()) continue;
      ++titles;
      const QRect place = window->MainMenu->actionGeometry(item.mLabel);
      const int colours = DistinctColours(shot, areaOf(window->MainMenu, place));
      if (place.isEmpty() || colours < 3) {
        std::fprintf(stderr, "shot: the menu title %s shows %d colours (at least 3 expected)\n",
                     qPrintable(item.mLabel->text()), colours);
        ++failures;
      }
    }
    if (titles != 6) {
      std::fprintf(stderr, "shot: the menu row shows %d titles (6 expected)\n", titles);
      ++failures;
    }
    if (demo && !missing) {
      // Far from blank: the clips' pictures and the player's picture bring hundreds of colours.
      const int colours = DistinctColours(shot, shot.rect(), 2000);
      if (colours < 500) {
        std::fprintf(stderr, "shot: the demo shows %d colours (at least 500 expected)\n", colours);
        ++failures;
      }
      // The timeline's lanes show the clips' pictures: many colours right of the lane headers.
      const QRect lanes = areaOf(tl, QRect(100, 24, std::max(1, tl->width() - 100), std::max(1, tl->height() - 36)));
      const int inLanes = DistinctColours(shot, lanes, 1000);
      if (inLanes < 200) {
        std::fprintf(stderr, "shot: the timeline's lanes show %d colours (at least 200 expected)\n", inLanes);
        ++failures;
      }
    }
    // The main window's areas have the look's dark backgrounds; the player shows a picture.
    failures += CheckPalette("main window", shot.copy(QRect(window->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(),
                                                              window->size())),
                             {RectIn(window, window->PanelPLX)});
    // The Files page of an empty project: the tabs, the start page's drop area with its button and
    // the row of action buttons.
    if (!demo && !paste && !missing && window->FramePanelFilesNew) {
      TFramePanelFilesNew* panel = window->FramePanelFilesNew;
      window->ButtonImportFilesClick();
      window->ButtonFilesClick();
      const QImage start = SettledGrab(screen, 30);
      const QString startFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowStartPage.png"));
      if (!start.save(startFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(startFile));
      const std::vector<TArea> parts{{"files tabs", panel->PanelAddFilesTop, panel->PanelAddFilesTop->rect(), 6},
                                     {"drop area", panel->ShapeAddFiles, panel->ShapeAddFiles->rect(), 6},
                                     {"action row", panel->PanelAddFilesButtons, panel->PanelAddFilesButtons->rect(), 6}};
      checkAreas(start, parts);
      failures += CheckPalette("files start page", panel->PanelFiles->grab().toImage());
      // The sound library: the categories with their icons and "new" marker, the grid of sounds
      // (the new one first, with its badge) and a chosen sound in the sound strip.
      if (TFrameAddSounds* sounds = panel->FFrameAddSounds) {
        panel->ButtonAddSound->click();
        if (sounds->ImageEnSounds->ImageCount() > 1) sounds->ImageEnSounds->SetSelectedImage(1);
        const QImage library = SettledGrab(screen, 30);
        const QString libraryFile =
            QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowSoundLibrary.png"));
        if (!library.save(libraryFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(libraryFile));
        const std::vector<TArea> soundParts{
            {"sound categories", sounds->ListCtgSounds, sounds->ListCtgSounds->rect(), 20},
            {"sound grid", sounds->ImageEnSounds, sounds->ImageEnSounds->rect(), 20},
            {"sound strip", window->PanelPlayerSound, window->PanelPlayerSound->rect(), 6}};
        checkAreas(library, soundParts);
        failures += CheckPalette("sound library", sounds->grab().toImage());
        panel->ButtonFilesClick();
      }
      // The footage library: the categories with their icons and "new" marker, the grid of stills
      // (download badges on those only the server has) and the chosen footage's still with its play
      // button.
      if (TFrameAddFootages* footage = panel->FFrameAddFootages) {
        // The first activation's installation puts the shipped stills in the user's folder.
        window->TimerInstallFootagesTimer();
        panel->ButtonAddFootagesClick();
        footage->ListCtgFootages->setCurrentRow(2);
        WaitFor([&] { return footage->ThumbnailsMade(); }, 30);
        if (footage->ImageEnFootages->ImageCount() > 1) footage->ImageEnFootages->SetSelectedImage(1);
        footage->StopPlayerFootage();
        if (window->ButtonPlayFootage) window->ButtonPlayFootage->show();
        const QImage page = SettledGrab(screen, 30);
        const QString pageFile =
            QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowFootageLibrary.png"));
        if (!page.save(pageFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(pageFile));
        const std::vector<TArea> footageParts{
            {"footage categories", footage->ListCtgFootages, footage->ListCtgFootages->rect(), 20},
            {"footage grid", footage->ImageEnFootages, footage->ImageEnFootages->rect(), 20},
            {"footage still", window->PreviewTitleSlideImage, window->PreviewTitleSlideImage->rect(), 6}};
        checkAreas(page, footageParts);
        failures += CheckPalette("footage library", footage->grab().toImage());
        panel->ButtonFilesClick();
      }
      // The music library from the action row's button.
      panel->UpdateActionButtons();
      failures += ShotMusicLibrary(out, [&] { panel->ButtonMusicCollection->click(); });
    }
    // The storyboard and the export dialog's pages: once, in the plain demo run.
    if (demo && !paste && !missing) {
      const auto save = [&](const QImage& Image, const char* Name) {
        const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QString::fromLatin1(Name) + ".png");
        if (!Image.save(file)) {
          std::fprintf(stderr, "shot: cannot write %s\n", qPrintable(file));
          ++failures;
        }
        std::printf("screenshot: %s\n", qPrintable(file));
      };
      // The first clips' painted hint over the demo (the only hint due), then the undo balloon after an edit.
      {
        const QImage plain = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        TRegistry reg;
        if (OpenProgramRegKey(&reg)) reg.DeleteValue(QStringLiteral("FormCuttingHintShow"));
        window->OnMainWindowActive = [] { return true; };
        QImage hinted;
        QRect square;
        QTimer::singleShot(300, window, [&] {
          if (auto* hint = window->findChild<TFormTutorialHint*>()) {
            square = hint->Targets.value(0);
            hinted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            hint->Done(2);
          }
        });
        window->TimerCuttingHintTimer();
        window->OnMainWindowActive = nullptr;
        if (hinted.isNull() || square.isEmpty()) {
          std::fprintf(stderr, "shot: the cutting hint did not show\n");
          ++failures;
        } else {
          save(hinted, "MainWindowCuttingHint");
          // The veil darkens the window, the disc lets it through, the ring is amber and the text white.
          const auto light = [](const QImage& Image, const QRect& Area) {
            qint64 sum = 0, n = 0;
            for (int y = Area.top(); y <= Area.bottom(); y += 3)
              for (int x = Area.left(); x <= Area.right(); x += 3) {
                sum += qGray(Image.pixel(x, y));
                ++n;
              }
            return n ? double(sum) / n : 0.0;
          };
          const QRect far(window->width() / 2 - 100, 150, 200, 100);
          const QRect disc = QRect(square.center() - QPoint(12, 12), QSize(24, 24)) & hinted.rect();
          int amber = 0, white = 0;
          for (int y = 0; y < hinted.height(); ++y)
            for (int x = 0; x < hinted.width(); ++x) {
              const QColor c(hinted.pixel(x, y));
              amber += c.red() > 230 && c.green() > 170 && c.green() < 215 && c.blue() > 80 && c.blue() < 140;
              white += c.red() > 245 && c.green() > 245 && c.blue() > 245;
            }
          if (!(light(hinted, far) < light(plain, far)) || !(light(hinted, disc) > light(hinted, far)) || amber < 20 ||
              white < 50) {
            std::fprintf(stderr, "shot: the cutting hint looks wrong (veil %.1f of %.1f, disc %.1f, amber %d, white %d)\n",
                         light(hinted, far), light(plain, far), light(hinted, disc), amber, white);
            ++failures;
          }
        }
        ProgramOptions.FormHintHistory = true;
        window->HistoryManager->Lock();
        window->HistoryManager->Unlock();
        THintBalloon* balloon = window->findChild<THintBalloon*>(QStringLiteral("FormHintHistory"));
        while (balloon && balloon->TimerShow->Enabled()) balloon->TimerShowTimer();
        Pump(300);
        if (!balloon || !balloon->isVisible()) {
          std::fprintf(stderr, "shot: the undo balloon did not show\n");
          ++failures;
        } else {
          const QImage shot = window->grab().toImage();
          save(shot, "MainWindowUndoBalloon");
          const QRect area(balloon->geometry().topLeft() + QPoint(5, 5), QSize(30, 20));
          int blue = 0;
          for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) blue += QColor(shot.pixel(x, y)) == QColor(33, 151, 196);
          if (blue < 200) {
            std::fprintf(stderr, "shot: the undo balloon is not drawn (%d blue pixels)\n", blue);
            ++failures;
          }
          balloon->CloseHint(true);
        }
      }
      // The storyboard with its second clip selected.
      window->ButtonModeStoryboardClick(window->ButtonModeStoryBoard);
      window->TimeLine->SelectFrame(1, true, false);
      Pump(1500);
      const QImage board = tl->grab().toImage();
      save(window->grab().toImage(), "MainWindowStoryboard");
      // The clips' pictures are left out: the tiles grow with the timeline's height.
      std::vector<QRect> tiles;
      if (tl->StoryBoard) {
        const TStoryBoardGeometry G = tl->StoryBoard->Geometry();
        for (int32_t i = 0; i < window->TimeLine->FrameList().Count(); ++i) tiles.push_back(QRect(G.TileX(i), G.T, G.FW, G.TH));
      }
      failures += CheckPalette("storyboard", board, tiles);
      if (!window->ButtonModeStoryBoard->Down() || window->ButtonModeTimeLine->Down()) {
        std::fprintf(stderr, "shot: the view switch does not show the storyboard as the active view\n");
        ++failures;
      }
      window->ButtonModeStoryboardClick(window->ButtonModeTimeLine);
      Pump(500);
      // The first clip turned right and mirrored: the storyboard's picture of it stands upright and
      // the player's slot holds the turned chain.
      {
        window->FFPlayersSeek(0, true, false);
        window->TimeLine->SelectFrame(0, true, false);
        window->MenuItemEditRotateRightClick(nullptr);
        window->MirrorCurrentClip(true, true);
        Pump(1500);
        TVideoItem* first = window->Editor->List[0].get();
        bool flipH = false, flipV = false;
        first->GetFlips(flipH, flipV);
        const QImage thumb = first->PreviewMini().ToImage();
        const int32_t slot = window->SlotIndexOfClip(0);
        TPlayerContext* ctx = slot >= 0 ? window->FFPlayers->GetPlayerContext(slot) : nullptr;
        if (first->GetAngleRotate() != 90 || !flipH || thumb.height() <= thumb.width() || !ctx ||
            !ctx->EffectsManager() || ctx->EffectsManager()->AngleRotate() != 90) {
          std::fprintf(stderr, "shot: the turned clip does not show turned (angle %d, thumbnail %dx%d)\n",
                       first->GetAngleRotate(), thumb.width(), thumb.height());
          ++failures;
        }
        save(window->grab().toImage(), "MainWindowTurned");
        // The crop window on the turned clip: the frame stands upright, darkened outside the band,
        // with its handles, its boxes and its list.
        {
          const bool shot = WithCropWindow([&] { window->SpeedButtonToolsCropClick(); }, [&](TFormCrop* F) {
            const QImage image = F->grab().toImage();
            save(image, "CropDialog");
            TBitmap32 buffer;
            F->PreviewImage->PaintToBuffer(buffer);
            const TBitmap32& picture = F->PreviewImage->Bitmap();
            const TFloatRect band = F->CropLayer->GetAdjustedLocation();
            const int32_t inY = int32_t(band.Top + band.Height() / 2);
            const int32_t outX = int32_t(band.Right + (buffer.Width() - band.Right) / 2);
            auto luma = [&](int32_t x, int32_t y) {
              const TColor32 c = buffer.PixelS(x, y);
              return int32_t(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
            };
            const TColor32 handle = buffer.PixelS(int32_t(std::lround(band.Left)) - 4, int32_t(std::lround(band.Top)) - 4);
            if (picture.Height() <= picture.Width() || !F->CropLayer->Visible() || handle != 0xFF000000u ||
                F->CropProportionsBox->count() < 4 || F->CropWEdit->Value() <= 0) {
              std::fprintf(stderr, "shot: the crop window does not show the turned frame with its band (%dx%d)\n",
                           picture.Width(), picture.Height());
              ++failures;
            }
            // Outside the band the picture is darker than itself.
            const TFloatPoint at = F->PreviewImage->ControlToBitmap(TFloatPoint(float(outX), float(inY)));
            const TColor32 own = picture.PixelS(int32_t(at.X), int32_t(at.Y));
            const int32_t ownLuma = int32_t(((own >> 16) & 0xFF) + ((own >> 8) & 0xFF) + (own & 0xFF));
            if (outX >= buffer.Width() || (ownLuma > 60 && luma(outX, inY) >= ownLuma)) {
              std::fprintf(stderr, "shot: the crop window does not darken the frame outside the band\n");
              ++failures;
            }
            failures += CheckPalette("CropDialog", image, {RectIn(F, F->PreviewImage)});
            F->ButtonClose->click();
          });
          if (!shot) {
            std::fprintf(stderr, "shot: the crop window did not open\n");
            ++failures;
          }
        }
        // The censorship window on the turned clip: a mosaic area with three key points and an
        // ellipse blur area over the turned frame, the band on the selected point, the strip's ruler
        // and numbered frames, and both lists.
        {
          QTimer finder;
          finder.setInterval(20);
          bool shot = false;
          QObject::connect(&finder, &QTimer::timeout, [&] {
            auto* F = qobject_cast<TFormCensorship*>(QApplication::activeModalWidget());
            if (!F || shot) return;
            shot = true;
            finder.stop();
            F->resize(1184, 680);
            Pump(300);
            F->ButtonAddArea_Click();
            F->ButtonAddPoint_Click();
            F->ButtonAddPoint_Click();
            F->ButtonAddArea_Click();
            F->ComboBoxAreaMode->setFocus();
            F->ComboBoxAreaMode->setCurrentIndex(1);
            F->ButtonShapeEllipse->click();
            const float w = float(F->PreviewImage->Bitmap().Width()), h = float(F->PreviewImage->Bitmap().Height());
            TFloatRect moved(w * 0.15f, h * 0.55f, w * 0.55f, h * 0.85f);
            F->CensorLayerResizing(F->CensorLayer->Location(), moved, dsMove);
            F->ListCensorAreas->setCurrentRow(0);
            F->ListCensorAreasClick();
            F->PreviewTimerTag = 2;
            F->PreviewTimerTimer();
            Pump(800);
            const QImage image = F->grab().toImage();
            save(image, "CensorshipDialog");
            const QImage strip = F->CensorBrowser->grab().toImage();
            QSet<QRgb> stripColours;
            for (int y = 0; y < strip.height(); ++y)
              for (int x = 0; x < strip.width(); ++x) stripColours.insert(strip.pixel(x, y));
            if (F->FCensors.Count() != 2 || F->ListCensorAreas->count() != 2 || F->ListCensorPoints->count() != 3 ||
                !F->CensorLayer->Visible() || F->CensorBrowserBlock().LayerFrames->VisibleFrames.size() != 3 ||
                stripColours.size() < 8 || F->PreviewImage->Bitmap().Height() <= F->PreviewImage->Bitmap().Width()) {
              std::fprintf(stderr, "shot: the censorship window does not show its areas, band, strip and lists\n");
              ++failures;
            }
            failures += CheckPalette("CensorshipDialog", image, {RectIn(F, F->PreviewImage)});
            F->AskApply = [] { return int32_t(CensorAnswerNo); };
            F->ButtonClose->click();
          });
          finder.start();
          window->SpeedButtonCensorshipClick(window->SpeedButtonCensorship);
          if (!shot) {
            std::fprintf(stderr, "shot: the censorship window did not open\n");
            ++failures;
          }
        }
        // The pan-and-zoom editor on the turned clip with a ready-made motion: both views with
        // their frames, the darkened outside and the path, and the preview.
        {
          const bool shown = ActInModal<TFormPanZoomSplicer>([&] { window->SpeedButtonToolsPanZoomClick(); }, [&](TFormPanZoomSplicer* F) {
            F->resize(1280, 720);
            // A motion across the frame, so that the end view draws its path.
            const int32_t preset = std::min(3, int32_t(F->ComboBoxPresets->count()) - 1);
            if (preset > 0) {
              F->ComboBoxPresets->setCurrentIndex(preset);
              F->ComboBoxPresetsChange(preset);
            }
            F->SeekTimerTimer();
            Pump(1500);
            F->ProgressTimerTimer();
            Pump(300);
            const QImage image = F->grab().toImage();
            save(image, "PanZoomEditor");
            const bool framed = F->CanApply() && !F->Image32Start->Bitmap().Empty() &&
                                !F->Image32End->Bitmap().Empty() && !F->ImagePreview->Bitmap().Empty();
            if (!framed || F->ComboBoxPresets->count() < 2) {
              std::fprintf(stderr, "shot: the pan-and-zoom editor does not show its frames and motions\n");
              ++failures;
            }
            // The end view darkens the frame outside its rectangle: a corner outside it shows
            // darker than the frame's own pixel (unless that pixel is nearly black already).
            TBitmap32 painted;
            F->Image32End->PaintToBuffer(painted);
            const TFloatRect end = F->RubLayerEnd ? F->RubLayerEnd->Location() : TFloatRect();
            const TFloatPoint corner = F->Image32End->BitmapToControl(TFloatPoint(1, 1));
            const TColor32 own = F->Image32End->Bitmap().PixelS(1, 1);
            const TColor32 shown = painted.PixelS(int32_t(corner.X) + 1, int32_t(corner.Y) + 1);
            auto luma = [](TColor32 c) { return int32_t(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)); };
            const bool outside = end.Left > 2 || end.Top > 2;
            const bool differs = !outside || luma(own) < 30 || luma(shown) < luma(own);
            if (!differs) {
              std::fprintf(stderr, "shot: the pan-and-zoom editor does not darken outside the end rectangle\n");
              ++failures;
            }
            failures += CheckPalette("PanZoomEditor", image,
                                     {RectIn(F, F->ImagePreview), RectIn(F, F->Image32Start), RectIn(F, F->Image32End)});
            F->ButtonCancel->click();
          });
          if (!shown) {
            std::fprintf(stderr, "shot: the pan-and-zoom editor did not open\n");
            ++failures;
          }
        }
        // The photo's pan-and-zoom editor on the demo's photo with a ready-made motion: the photo in
        // both views, the display time, and the motion's preview.
        if (window->Editor->Count() > 2 && window->Editor->List[2]->TypeItem == tiPhoto) {
          window->TimeLine->SelectFrame(2, true, false);
          window->SpeedButtonsToolsTestEnable();
          const bool shown = ActInModal<TFormPanZoomPhotoEditor>([&] { window->SpeedButtonToolsPanZoomClick(); }, [&](TFormPanZoomPhotoEditor* F) {
            F->resize(1280, 720);
            if (F->ComboBoxPresets->count() > 1) {
              F->ComboBoxPresets->setCurrentIndex(1);
              F->ComboBoxPresetsChange(1);
            }
            F->ProgressBar->SetPosition(F->ProgressBar->Max() / 2);
            F->SeekTimerTimer();
            Pump(500);
            const QImage image = F->grab().toImage();
            save(image, "PanZoomPhotoEditor");
            if (!F->CanApply() || F->ImagePreview->Bitmap().Empty() || F->EditDurationSlide->Value() <= 0) {
              std::fprintf(stderr, "shot: the photo's pan-and-zoom editor does not show its photo and preview\n");
              ++failures;
            }
            failures += CheckPalette("PanZoomPhotoEditor", image,
                                     {RectIn(F, F->ImagePreview), RectIn(F, F->Image32Start), RectIn(F, F->Image32End)});
            F->ButtonCancel->click();
          });
          if (!shown) {
            std::fprintf(stderr, "shot: the photo's pan-and-zoom editor did not open\n");
            ++failures;
          }
          window->TimeLine->SelectFrame(0, true, false);
        }
        window->SpeedButtonUndoClick();
        window->SpeedButtonUndoClick();
        Pump(500);
      }
      // The cutting tool on its cutting page over the demo's first clip: the player's picture, both
      // markers on the bar and three fragments with their thumbnails, the middle one selected.
      {
        const QString clip = window->Editor->Count() > 0 ? window->Editor->List[0]->MediaFile() : QString();
        const bool shown = ActInModal<TFormCuttingVideo>([&] { window->MI_CuttingClick(nullptr); }, [&](TFormCuttingVideo* F) {
          F->resize(1280, 760);
          Pump(200);
          F->OpenSourceVideo(clip);
          const int64_t end = F->FDuration / 1000;
          const auto type = [&](QLineEdit* edit, int64_t ms) {
            edit->setText(CutTimeText(ms));
            edit->setModified(true);
            if (edit == F->CutBeginEdit)
              F->CutBeginEditExit();
            else
              F->CutEndEditExit();
          };
          type(F->CutEndEdit, end / 3);
          F->ButtonAddCuttingClick();
          type(F->CutBeginEdit, end / 4);
          type(F->CutEndEdit, end * 2 / 3);
          F->ButtonAddCuttingClick();
          F->ListBoxCutting->setCurrentRow(1);
          F->SelectFragment();
          F->TimerSeekPosition->SetEnabled(false);
          F->SeekTimer_Timer();
          Pump(800);
          const QImage image = F->grab().toImage();
          save(image, "CuttingTool");
          const QRect player = RectIn(F, F->Panel1);
          const QRect bar = RectIn(F, TimePosbarWidget(F->TimePosbar));
          const QRect rows = RectIn(F, F->ListBoxCutting);
          bool thumbnails = F->CutArray.size() == 3;
          for (const TCutRec& r : F->CutArray) thumbnails = thumbnails && !r.Bitmap.isNull() && DistinctColours(r.Bitmap, r.Bitmap.rect()) >= 4;
          if (!F->SourceOpen() || F->ActivePage() != TFormCuttingVideo::pageCutting || !thumbnails ||
              DistinctColours(image, player) < 8 || DistinctColours(image, bar) < 6 || DistinctColours(image, rows) < 8 ||
              F->Markers().Begin >= F->Markers().End) {
            std::fprintf(stderr, "shot: the cutting tool does not show its picture, markers and three fragments\n");
            ++failures;
          }
          failures += CheckPalette("CuttingTool", image, {player});
          F->ButtonClose->click();
        });
        if (!shown) {
          std::fprintf(stderr, "shot: the cutting tool did not open\n");
          ++failures;
        }
      }
      // Every page of the export dialog, shown from inside its modal loop.
      QTimer::singleShot(0, [&] {
        TFormCreateVideo* D = FormCreateVideo;
        if (!D) {
          std::fprintf(stderr, "shot: the export dialog did not open\n");
          ++failures;
          return;
        }
        struct TPage {
          const char* Name;
          std::function<void()> Show;
        };
        TBitmap32 frame;
        frame.SetSize(640, 480);
        for (int y = 0; y < 480; ++y)
          for (int x = 0; x < 640; ++x) frame.SetPixel(x, y, Color32(x * 255 / 640, y * 255 / 480, 160));
        const TPage pages[] = {
            {"ExportKinds", [] {}},
            {"ExportDevices", [D] { D->ButtonVideoDevicesClick(); }},
            {"ExportQuality", [D] {
               D->FramePagePresets->SelectDevice(0);
               D->SpeedButtonNextClick();
             }},
            {"ExportFormats", [D] {
               D->SetActivePage(TFormCreateVideo::pageVideoButtons);
               D->ButtonOtherFormatsClick();
             }},
            {"ExportHD", [D] {
               D->SetActivePage(TFormCreateVideo::pageVideoButtons);
               D->ButtonHDVideoClick();
             }},
            {"ExportSites", [D] {
               D->SetActivePage(TFormCreateVideo::pageVideoButtons);
               D->ButtonSitesVideoClick();
             }},
            {"ExportProgress", [D, &frame] {
               D->SetActivePage(TFormCreateVideo::pageProgress);
               D->Show = true;
               D->SetGaugePrepareFiles(100);
               D->SetGaugeAudio(100);
               D->SetGaugeVideo(40);
               D->SetPreview(frame);
             }},
            {"ExportProgressUpload", [D] {
               // The saved video on its way to a site: the upload row under the others.
               D->GaugeProgressWeb->setVisible(true);
               D->LabelProgressWeb->setVisible(true);
               D->SetGaugeVideo(100);
               D->GaugeProgressWeb->setValue(35);
             }},
            {"ExportEnd", [D] { D->SetActivePage(TFormCreateVideo::pageEndConvert); }},
        };
        for (const TPage& page : pages) {
          page.Show();
          Pump(400);
          const QImage image = D->grab().toImage();
          save(image, page.Name);
          std::vector<QRect> pictures;
          if (D->Image32->isVisible()) pictures.push_back(RectIn(D, D->Image32));
          failures += CheckPalette(page.Name, image, pictures);
        }
        D->CloseWithoutQuery();
      });
      window->ButtonConvertClick();
    }
    if (demo && !paste && !missing) {
      // The effects page on the second clip, open on the shipped textures, every thumbnail rendered.
      window->ButtonEffectsClick();
      window->TimeLineEx->DeselectAll(-1);
      window->TimeLineEx->SelectFrame(1, true, false);
      window->ManagerEffectsInvalidate();
      QListWidget* fxCategories = window->ListBoxPresetCategoryesList;
      for (int row = 0; row < fxCategories->count(); ++row)
        if (fxCategories->item(row)->text() == QLatin1String("05_Textures")) fxCategories->setCurrentRow(row);
      if (fxCategories->currentItem() && fxCategories->currentItem()->text() == QLatin1String("05_Textures")) {
        window->ListBoxPresetCategoryesListClick();
      } else {
        std::fprintf(stderr, "shot: the shipped catalogue has no texture category\n");
        ++failures;
      }
      window->TimerEffectPreviewUpdateTimer();
      TImageEnMView* grid = window->BrowserImages;
      const bool rendered = WaitUntil([&] {
        if (grid->ImageCount() < 4 || window->TimerEffectPreviewUpdate->Enabled() || window->PreviewEffectsParams.Index < 0)
          return false;
        for (int32_t i = 0; i < grid->ImageCount(); ++i)
          if (grid->ImageTag(i) != 2) return false;
        return true;
      }, 120);
      if (!rendered) {
        std::fprintf(stderr, "shot: the effects page's thumbnails were not all rendered\n");
        ++failures;
      }
      const QImage fx = SettledGrab(screen, 30);
      const QString fxFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowEffects.png"));
      if (!fx.save(fxFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(fxFile));
      // The category column (icons, names, the "new" marker), the differing cells with names and the
      // strength label each show pixels of their own.
      QListWidget* categories = window->ListBoxPresetCategoryesList;
      const QRect cell0(grid->ImageX(0), grid->ImageY(0), grid->ThumbWidth(), grid->ThumbHeight());
      const QRect cell1(grid->ImageX(1), grid->ImageY(1), grid->ThumbWidth(), grid->ThumbHeight());
      const std::vector<TArea> fxAreas{
          {"effect categories", categories->viewport(), categories->viewport()->rect(), 24},
          {"first preset cell", grid->viewport(), cell0, 64},
          {"second preset cell", grid->viewport(), cell1, 64},
          {"strength label", window->LabelPresetVal, window->LabelPresetVal->rect(), 3}};
      // Each area of a shot shows at least its number of colours.
      auto checkAreas = [&](const QImage& Shot, const std::vector<TArea>& Areas) {
        for (const TArea& a : Areas) {
          const int colours = DistinctColours(Shot, areaOf(a.Widget, a.Local), 200);
          if (colours < a.MinColours) {
            std::fprintf(stderr, "shot: the %s shows %d colours (at least %d expected)\n", a.Name, colours, a.MinColours);
            ++failures;
          }
        }
      };
      checkAreas(fx, fxAreas);
      // Every texture preset's cell looks different from every other (those in view).
      std::vector<QImage> cells;
      for (int32_t i = 0; i < grid->ImageCount(); ++i) {
        const QRect cell(grid->ImageX(i), grid->ImageY(i), grid->ThumbWidth(), grid->ThumbHeight());
        if (grid->viewport()->rect().contains(cell)) cells.push_back(fx.copy(areaOf(grid->viewport(), cell)));
      }
      if (cells.size() < 4) {
        std::fprintf(stderr, "shot: only %zu texture preset cells are in view\n", cells.size());
        ++failures;
      }
      for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
          if (cells[i] == cells[j]) {
            std::fprintf(stderr, "shot: the preset cells %zu and %zu look the same\n", i, j);
            ++failures;
          }
      failures += CheckPalette("effects page", window->PanelEffects->grab().toImage(),
                               {RectIn(window->PanelEffects, grid)});

      {
        // The layers page on the holiday stickers: icons, names, the "new" markers and the tiles.
        window->ButtonLayersClick();
        QListWidget* pictureCtg = window->ListCtgPictures;
        for (int32_t row = 0; row < pictureCtg->count(); ++row)
          if (window->PicturesCategoryKey(row) == QLatin1String("holidays")) pictureCtg->setCurrentRow(row);
        window->ListCtgPicturesClick();
        TImageEnMView* pictures = window->BrowserPictures;
        const bool tiled = WaitUntil([&] {
          if (pictures->ImageCount() < 2 || !pictures->RequestedIds().empty()) return false;
          for (int32_t i = 0; i < pictures->ImageCount(); ++i)
            if (!pictures->HasThumbnail(i)) return false;
          return true;
        }, 60);
        if (!tiled) {
          std::fprintf(stderr, "shot: the layers page's tiles were not all made\n");
          ++failures;
        }
        const QImage layers = SettledGrab(screen, 30);
        const QString layersFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowLayers.png"));
        if (!layers.save(layersFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(layersFile));
        const QRect tile1(pictures->ImageX(1), pictures->ImageY(1), pictures->ThumbWidth(), pictures->ThumbHeight());
        checkAreas(layers, {{"picture categories", pictureCtg->viewport(), pictureCtg->viewport()->rect(), 24},
                            {"first sticker tile", pictures->viewport(), tile1, 16}});
        failures += CheckPalette("layers page", window->PanelPicturesMain->grab().toImage(),
                                 {RectIn(window->PanelPicturesMain, pictures)});

        // A sticker added and selected, its property page open; taken back afterwards.
        const int32_t steps = window->HistoryManager->Count();
        window->AddStickerFromBrowser(1, -1);
        if (window->PlxProjectView->GetActiveLayer()) {
          window->SpeedButtonOptionsClick();
          const QImage page = SettledGrab(screen, 30);
          const QString pageFile =
              QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowPicturePage.png"));
          if (!page.save(pageFile)) ++failures;
          std::printf("screenshot: %s\n", qPrintable(pageFile));
          if (!window->PanelClipartOptions || !window->PanelClipartOptions->isVisible()) {
            std::fprintf(stderr, "shot: the picture page did not open\n");
            ++failures;
          } else {
            failures += CheckPalette("picture page", window->PanelClipartOptions->grab().toImage());
          }
          window->ButtonOptionsCloseClick();
        } else {
          std::fprintf(stderr, "shot: no sticker was added\n");
          ++failures;
        }
        if (window->HistoryManager->Count() > steps) window->HistoryManager->Undo();
        window->ButtonEffectsClick();
      }

      {
        // The titles page on the text styles of its first category, then a styled text layer over
        // the clip with its property page open; taken back afterwards.
        window->ButtonTitlesClick();
        QListWidget* textCtg = window->ListBoxSimpleTextCtg;
        if (textCtg && textCtg->count() > 1) textCtg->setCurrentRow(1);
        window->ListBoxSimpleTextCtgClick();
        const QImage titles = SettledGrab(screen, 30);
        const QString titlesFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowTitlesText.png"));
        if (!titles.save(titlesFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(titlesFile));
        TImageEnMView* texts = window->BrowserAddText;
        if (!texts || texts->ImageCount() == 0 || !texts->isVisible()) {
          std::fprintf(stderr, "shot: the titles page shows no text styles\n");
          ++failures;
        } else {
          const QRect tile0(texts->ImageX(0), texts->ImageY(0), texts->ThumbWidth(), texts->ThumbHeight());
          checkAreas(titles, {{"text categories", textCtg->viewport(), textCtg->viewport()->rect(), 24},
                              {"first text style", texts->viewport(), tile0, 16}});
        }
        const int32_t steps = window->HistoryManager->Count();
        if (texts && texts->ImageCount() > 1) texts->SetSelectedImage(1);
        failures += ShotAfterAddTextLayer(out, [&] { window->BrowserAddTextDblClick(); });
        if (window->PlxProjectView->GetActiveLayer()) {
          window->SpeedButtonOptionsClick();
          const QImage page = SettledGrab(screen, 30);
          const QString pageFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowTextPage.png"));
          if (!page.save(pageFile)) ++failures;
          std::printf("screenshot: %s\n", qPrintable(pageFile));
          if (!window->PanelTextOptions || !window->PanelTextOptions->isVisible()) {
            std::fprintf(stderr, "shot: the text page did not open\n");
            ++failures;
          } else {
            checkAreas(page, {{"text page", window->PanelTextOptions, window->PanelTextOptions->rect(), 24},
                              {"styled text over the clip", window->PlxProjectView, window->PlxProjectView->rect(), 64}});
            // Its animation tab with a kind chosen (the zoom entrance) by the user's click.
            QTest::mouseClick(window->ImageButtonTextAnimation, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            TImageEnMView* in = window->BrowserTextAnimationIn;
            if (in && in->ImageCount() > 8 && in->isVisible()) {
              in->SetViewY(std::max(0, in->ImageY(8) + in->ViewY() - 2));
              const QPoint at(in->ImageX(8) + in->ThumbWidth() / 2, in->ImageY(8) + in->ThumbHeight() / 2);
              QTest::mouseClick(in->viewport(), Qt::LeftButton, Qt::NoModifier, at);
              in->SetViewY(0);
              const QImage anim = SettledGrab(screen, 30);
              const QString animFile =
                  QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowTextAnimation.png"));
              if (!anim.save(animFile)) ++failures;
              std::printf("screenshot: %s\n", qPrintable(animFile));
              const QRect tile1(in->ImageX(1), in->ImageY(1), in->ThumbWidth(), in->ThumbHeight());
              checkAreas(anim, {{"entrance kinds", in->viewport(), tile1, 16},
                                {"exit kinds", window->BrowserTextAnimationOut->viewport(),
                                 window->BrowserTextAnimationOut->viewport()->rect(), 16}});
              failures += CheckPalette("text animation tab", window->PanelTextOptions->grab().toImage());
            } else {
              std::fprintf(stderr, "shot: the text page's animation tab did not open\n");
              ++failures;
            }
            // Its style tab: the shipped styles' thumbnails under the category list.
            QTest::mouseClick(window->ImageButtonTextStyle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            TImageEnMView* styles = window->BrowserTextStyle;
            if (styles && styles->ImageCount() > 1 && styles->isVisible()) {
              styles->SetViewY(0);
              const QImage styleTab = SettledGrab(screen, 30);
              const QString styleFile =
                  QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowTextStyle.png"));
              if (!styleTab.save(styleFile)) ++failures;
              std::printf("screenshot: %s\n", qPrintable(styleFile));
              const QRect tile0(styles->ImageX(0), styles->ImageY(0), styles->ThumbWidth(), styles->ThumbHeight());
              const QRect tile1(styles->ImageX(1), styles->ImageY(1), styles->ThumbWidth(), styles->ThumbHeight());
              checkAreas(styleTab, {{"first style thumbnail", styles->viewport(), tile0, 16},
                                    {"second style thumbnail", styles->viewport(), tile1, 16},
                                    {"style categories", window->ListBoxCtgTextStyle->viewport(),
                                     window->ListBoxCtgTextStyle->viewport()->rect(), 16}});
              failures += CheckPalette("text style tab", window->PanelTextOptions->grab().toImage());
              if (styles->height() < window->PanelPageTextStyle->height() / 2) {
                std::fprintf(stderr, "shot: the style browser leaves most of its tab empty (%d of %d)\n", styles->height(),
                             window->PanelPageTextStyle->height());
                ++failures;
              }
            } else {
              std::fprintf(stderr, "shot: the text page's style tab shows no styles\n");
              ++failures;
            }
          }
          window->ButtonOptionsCloseClick();
        } else {
          std::fprintf(stderr, "shot: no text layer was added\n");
          ++failures;
        }
        if (window->HistoryManager->Count() > steps) window->HistoryManager->Undo();
        window->ButtonEffectsClick();
      }

      {
        // The clip-properties panel on the demo's video clip: its general page, the speed page, the
        // picture page with its category column and bars, and the motion page with its tiles.
        int32_t video = -1;
        for (int32_t i = 0; i < window->Editor->Count() && video < 0; ++i)
          if (window->Editor->List[size_t(i)]->TypeItem == tiVideo) video = i;
        TTimeLineEx& clips = *window->TimeLineEx;
        const int32_t oldIndex = clips.FrameIndex();
        std::vector<bool> oldSelect;
        for (int32_t i = 0; i < clips.FrameList().Count(); ++i) oldSelect.push_back(clips.FrameList().GetFrame(i)->Select());
        clips.DeselectAll(-1);
        clips.DeselectLayers(-1);
        if (window->PlxProjectView->GetActiveLayerCount() > 0) window->PlxView()->UnSelectLayer(false);
        clips.SetFrameIndex(video);
        for (int32_t i = 0; i < clips.FrameList().Count(); ++i) clips.FrameList().GetFrame(i)->SetSelect(i == video);
        window->SpeedButtonsToolsTestEnable();
        window->SpeedButtonOptionsClick();
        if (video < 0 || !IsFormOptionsVisible()) {
          std::fprintf(stderr, "shot: the clip-properties panel did not open (clip %d, layers %d %d, active %d)\n", video,
                       clips.IsLayersSelect(), clips.IsVideoLayersSelect(), window->PlxProjectView->GetActiveLayerCount());
          ++failures;
        } else {
          const struct {
            TImageButton* Button;
            const char* File;
            QWidget* Page;
          } pages[] = {{FormOptions->ButtonCtgGeneral, "MainWindowClipGeneral.png", FormOptions->PanelGeneral},
                       {FormOptions->ButtonCtgSpeed, "MainWindowClipSpeed.png", FormOptions->PanelSpeed},
                       {FormOptions->ButtonCtgQuality, "MainWindowClipPicture.png", FormOptions->PanelQuality},
                       {FormOptions->ButtonCtgMotion, "MainWindowClipMotion.png", FormOptions->PanelMotion}};
          for (const auto& p : pages) {
            FormOptions->ButtonCtgGeneralClick(p.Button);
            const QImage page = SettledGrab(screen, 30);
            const QString pageFile = QDir(QString::fromStdString(out)).absoluteFilePath(QString::fromLatin1(p.File));
            if (!page.save(pageFile)) ++failures;
            std::printf("screenshot: %s\n", qPrintable(pageFile));
            checkAreas(page, {{"clip categories", FormOptions->PanelCtgProp, FormOptions->PanelCtgProp->rect(), 16},
                              {"clip page", p.Page, p.Page->rect(), 16}});
            failures += CheckPalette("clip-properties panel", FormOptions->grab().toImage());
          }
          window->ButtonOptionsCloseClick();
        }
        // The selection as it was, for the pages that follow.
        clips.SetFrameIndex(oldIndex);
        for (int32_t i = 0; i < clips.FrameList().Count(); ++i) clips.FrameList().GetFrame(i)->SetSelect(oldSelect[size_t(i)]);
        window->SpeedButtonsToolsTestEnable();
      }

      // Settings mode on the clip with three effects of its own making, the levels page open.
      window->SpeedButtonEffectsModeClick();
      TVideoEffectsManager& chain = *window->ManagerEffects;
      chain.ClearImageEffects();
      for (TEffTypes kind : {eftBCSHEffect, eftSepiaEffect, eftLevelsEffect}) {
        std::unique_ptr<TImageEffect> e = chain.CreateEffByType(kind);
        e->Enabled = kind != eftSepiaEffect;
        chain.AddImageEffect(std::move(e));
      }
      window->SaveManagerEffect();
      TFormEditPreset* editor = window->FormEditPreset;
      editor->SetOldSelectedIDX(2);
      editor->UpdatePreset();
      editor->ListBoxApplyedEffects->setCurrentRow(2);
      editor->ListBoxApplyedEffectsClick();
      QApplication::processEvents();
      if (TFormLevels* levels = editor->Levels()) levels->UpdateLevels(TFormLevels::All);
      const QImage settings = SettledGrab(screen, 30);
      const QString settingsFile =
          QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowEffectSettings.png"));
      if (!settings.save(settingsFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(settingsFile));
      if (TFormLevels* levels = editor->Levels()) {
        const std::vector<TArea> settingAreas{
            {"applied effects with their state marks", editor->ListBoxApplyedEffects->viewport(),
             editor->ListBoxApplyedEffects->viewport()->rect(), 6},
            {"levels histogram", levels->ImageHistogram, levels->ImageHistogram->rect(), 2},
            {"levels input bar and sliders", levels->ImageInputBar, levels->ImageInputBar->rect(), 24},
            {"levels output bar and sliders", levels->ImageOutputBar, levels->ImageOutputBar->rect(), 24}};
        checkAreas(settings, settingAreas);
      } else {
        std::fprintf(stderr, "shot: the levels page shows no levels panel\n");
        ++failures;
      }
      failures += CheckPalette("effect settings", window->PanelEffects->grab().toImage(),
                               {RectIn(window->PanelEffects, editor->ListBoxApplyedEffects)});
      // The old-photo page: the six shipped masks as pictures in two rows.
      editor->ListBoxApplyedEffects->setCurrentRow(1);
      editor->ListBoxApplyedEffectsClick();
      QApplication::processEvents();
      const QImage masks = SettledGrab(screen, 30);
      const QString masksFile =
          QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowEffectOldPhoto.png"));
      if (!masks.save(masksFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(masksFile));
      QWidget* upperMasks = editor->PageControlEffectsParams->findChild<QWidget*>(QStringLiteral("PanelImageMask1"));
      QWidget* lowerMasks = editor->PageControlEffectsParams->findChild<QWidget*>(QStringLiteral("PanelImageMask2"));
      if (upperMasks && lowerMasks) {
        checkAreas(masks, {{"old-photo masks, upper row", upperMasks, upperMasks->rect(), 6},
                           {"old-photo masks, lower row", lowerMasks, lowerMasks->rect(), 6}});
      } else {
        std::fprintf(stderr, "shot: the old-photo page shows no masks\n");
        ++failures;
      }
      window->SpeedButtonEffectsModeClick();
      window->ButtonImportFilesClick();

      {
        // The titles page on the full-frame templates of their first category, the picked moving
        // template playing over the player.
        window->ButtonTitlesClick();
        QListWidget* titleCtg = window->ListBoxTitleCtg;
        if (titleCtg && titleCtg->count() > 1) titleCtg->setCurrentRow(1);
        if (window->ListBoxSimpleTextCtg) window->ListBoxSimpleTextCtg->setCurrentRow(-1);
        window->ListBoxTitleCtgClick();
        TImageEnMView* templates = window->ImageEnTitles;
        // The moving one of the category.
        int32_t moving = 0;
        for (int32_t i = 0; templates && i < templates->ImageCount(); ++i)
          if (QFileInfo::exists(QFileInfo(templates->ImageFileName(i)).path() + QLatin1Char('/') +
                                QFileInfo(templates->ImageFileName(i)).completeBaseName() + QStringLiteral(".anim")))
            moving = i;
        if (templates && templates->ImageCount() > 0) {
          templates->SetSelectedImage(moving);
          window->ImageEnTitlesImageSelect();
        }
        QWidget* player = window->findChild<QWidget*>(QStringLiteral("FrameTitleTemplatePlayer"));
        for (int i = 0; i < 400 && !(player && player->isVisible()); ++i) {
          Pump(25);
          player = window->findChild<QWidget*>(QStringLiteral("FrameTitleTemplatePlayer"));
        }
        Pump(1500);
        const QImage shot = SettledGrab(screen, 30);
        const QString shotFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowTitleTemplates.png"));
        if (!shot.save(shotFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(shotFile));
        if (!templates || templates->ImageCount() == 0 || !templates->isVisible()) {
          std::fprintf(stderr, "shot: the titles page shows no title templates\n");
          ++failures;
        } else {
          const QRect tile0(templates->ImageX(0), templates->ImageY(0), templates->ThumbWidth(), templates->ThumbHeight());
          checkAreas(shot, {{"title categories", titleCtg->viewport(), titleCtg->viewport()->rect(), 24},
                            {"first title template", templates->viewport(), tile0, 24},
                            {"template preview", window->PanelTitleSlidePreview, window->PanelTitleSlidePreview->rect(), 64}});
        }
        window->StopPlayTytle();
        window->ButtonEffectsClick();
      }
      window->ButtonImportFilesClick();
    }
    if (demo && !paste && !missing) {
      // The transitions page: "Все переходы", a gradient transition selected and stepped to 50 %.
      window->ButtonTransitionsClick();
      window->ListBoxTransitionCtg->setCurrentRow(0);
      window->ListBoxTransitionCtgClick();
      TImageEnMView* browser = window->ImageEnMViewTransitions;
      int32_t gradient = -1;
      for (int32_t i = 0; i < browser->ImageCount() && gradient < 0; ++i)
        if (browser->ImageTag(i) >= 59) gradient = i;
      if (gradient < 0) {
        std::fprintf(stderr, "shot: the transitions page shows no gradient transition\n");
        ++failures;
      } else {
        browser->SetSelectedImage(gradient);
        window->ImageEnMViewTransitionsImageSelect(gradient);
        window->TimerPicShowTimer();
        Pump(200);
        window->TimerInitPicShowImagesTimer();
        window->ButtonTransitionPlayDblClick();
        window->ProgressBarTransitionChangePosBegin(1000);
        window->ProgressBarTransition->SetPosition(1000);
        window->ProgressBarTransitionChangePos(1000);
      }
      const QImage tr = SettledGrab(screen, 30);
      const QString trFile =
          QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowTransitions.png"));
      if (!tr.save(trFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(trFile));
      // The category list with its icons and the new category's marker, the thumbnails and the
      // player's half-blended picture each show pixels of their own.
      QListWidget* trCategories = window->ListBoxTransitionCtg;
      const QRect thumbs(0, 0, browser->viewport()->width(), std::min(browser->viewport()->height(), 200));
      const std::vector<TArea> trAreas{
          {"transition categories", trCategories->viewport(), trCategories->viewport()->rect(), 24},
          {"transition thumbnails", browser->viewport(), thumbs, 64},
          {"transition preview", window->PicShowPreview, window->PicShowPreview->rect(), 64}};
      for (const TArea& a : trAreas) {
        const int colours = DistinctColours(tr, areaOf(a.Widget, a.Local), 200);
        if (colours < a.MinColours) {
          std::fprintf(stderr, "shot: the %s shows %d colours (at least %d expected)\n", a.Name, colours, a.MinColours);
          ++failures;
        }
      }
      // The "new" marker's red in the category column.
      const QImage column = tr.copy(areaOf(trCategories->viewport(), trCategories->viewport()->rect()));
      bool marker = false;
      for (int y = 0; y < column.height() && !marker; ++y)
        for (int x = 0; x < column.width() && !marker; ++x) marker = column.pixel(x, y) == qRgb(0xE5, 0x4B, 0x4B);
      if (!marker) {
        std::fprintf(stderr, "shot: the new category shows no marker\n");
        ++failures;
      }
      // Half-blended: the preview differs from both sample pictures at their ends.
      if (window->PicShowPreview->Progress() != 50) {
        std::fprintf(stderr, "shot: the preview stands at %d %%\n", window->PicShowPreview->Progress());
        ++failures;
      }
      failures += CheckPalette("transitions page", window->PanelTransitionMain->grab().toImage(),
                               {RectIn(window->PanelTransitionMain, browser)});
      window->ButtonImportFilesClick();
    }
    if (demo && !paste && !missing) {
      // The Files page: the demo's media with their thumbnails, lengths and check marks, and the
      // first video's still in the player area.
      window->ButtonImportFilesClick();
      if (TFrameProjectFiles* files = window->ProjectFilesFrame()) {
        TImageEnMView* grid = files->ImageEnFiles;
        const bool ready = WaitUntil([&] {
          if (grid->ImageCount() == 0) return false;
          for (int32_t i = 0; i < grid->ImageCount(); ++i)
            if (grid->ImageTag(i) / 10 != 1 && grid->ImageTag(i) / 10 != 4) return false;
          return true;
        }, 120);
        if (!ready) {
          std::fprintf(stderr, "shot: the Files page's thumbnails were not made\n");
          ++failures;
        }
        for (int32_t i = 0; i < grid->ImageCount(); ++i)
          if (grid->ImageTag(i) % 10 == pfkVideo) {
            grid->SetSelectedImage(i);
            break;
          }
        WaitUntil([&] { return window->PanelTitleSlidePreview && window->PanelTitleSlidePreview->isVisible(); }, 30);
        const QImage page = SettledGrab(screen, 30);
        const QString pageFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowFiles.png"));
        if (!page.save(pageFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(pageFile));
        if (DistinctColours(page, areaOf(grid->viewport(), grid->viewport()->rect()), 200) < 64) {
          std::fprintf(stderr, "shot: the Files page shows no thumbnails\n");
          ++failures;
        }
        if (!window->PanelTitleSlidePreview || !window->PanelTitleSlidePreview->isVisible()) {
          std::fprintf(stderr, "shot: the selected video shows no still\n");
          ++failures;
        }
        failures += CheckPalette("files page", files->grab().toImage(), {RectIn(files, grid)});
        // The selected video's preview: played a second in and paused, its transport bar below.
        if (files->FFramePlayerVideo) {
          WaitUntil([&] { return window->ProgressBarTitle->Max() > 0 && !files->FFramePlayerVideo->Loading(); }, 60);
          files->ButtonVideoPlayClick();
          WaitUntil([&] { return window->ProgressBarTitle->Position() >= 1000; }, 60);
          files->ButtonVideoPlayClick();
          const QImage preview = SettledGrab(screen, 30);
          const QString previewFile =
              QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowFilesPreview.png"));
          if (!preview.save(previewFile)) ++failures;
          std::printf("screenshot: %s\n", qPrintable(previewFile));
          if (!window->PanelPlayerTitleBottom->isVisible() || window->ProgressBarTitle->Position() <= 0) {
            std::fprintf(stderr, "shot: the video preview shows no transport bar or stands at its start\n");
            ++failures;
          }
          if (DistinctColours(preview, areaOf(window->PreviewTitleSlideImage, window->PreviewTitleSlideImage->rect()),
                              200) < 2) {
            std::fprintf(stderr, "shot: the video preview shows no picture\n");
            ++failures;
          }
          failures += CheckPalette("video preview bar", window->PanelPlayerTitleBottom->grab().toImage());
        } else {
          std::fprintf(stderr, "shot: the selected video made no preview player\n");
          ++failures;
        }
        // A picture of the browser dragged over the timeline's lanes, held there.
        int32_t dragged = 0;
        for (int32_t i = 0; i < grid->ImageCount(); ++i)
          if (grid->ImageTag(i) % 10 == pfkPicture) dragged = i;
        grid->Deselect();
        const QPoint press(grid->ImageX(dragged) + grid->ThumbWidth() / 2, grid->ImageY(dragged) + grid->ThumbHeight() / 2);
        files->ImageEnFilesMouseDown(mbLeft, TShiftState(), press.x(), press.y());
        files->ImageEnFilesDragMove(press.x() + 8, press.y() + 8);
        const QPoint over = grid->viewport()->mapFromGlobal(
            window->TimeLineEx->mapToGlobal(QPoint(window->TimeLineEx->width() / 2, window->TimeLineEx->height() / 3)));
        files->ImageEnFilesDragMove(over.x(), over.y());
        // Held still for the grab: a drag picture that has not moved for 3 s closes itself, and a slow
        // machine can take that long to settle.
        if (FormDrag) FormDrag->TimerExit->stop();
        const QImage drag = SettledGrab(screen, 30);
        const QString dragFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowFilesDrag.png"));
        if (!drag.save(dragFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(dragFile));
        if (!FormDrag || !FormDrag->isVisible()) {
          std::fprintf(stderr, "shot: the drag shows no picture\n");
          ++failures;
        }
        // Released over the browser: nothing is added.
        files->ImageEnFilesDragDrop(press.x(), press.y());
        grid->Deselect();
        window->PlayerShow();
      }
      // Chosen files waiting to be placed: their picture at the pointer over the clip lane, the mark
      // where they would go.
      if (window->Editor && window->Editor->Count() > 1) {
        NewFilesQueue.clear();
        int32_t number = 0;
        for (const auto& item : window->Editor->List) {
          const QString file = item->MediaFile();
          if (number < 3 && QFileInfo(file).isFile()) window->EnqueueNewFile(IsPictureFile(file) ? 11 : 10, ++number, file);
        }
        TTimeLineEx* tl = window->TimeLineEx;
        tl->TimeLineBlock->Resize();
        const TTimeLineLayerSlides& lane = *tl->TimeLineBlock->LayerSlides;
        const QPoint at = tl->mapToGlobal(QPoint(tl->width() / 8, lane.Top + lane.Height() / 2));
        QCursor::setPos(at);
        window->FFirstAddFrameIndex = window->Editor->Count();
        tl->setEnabled(false);
        window->StartPlacingChosenFiles();
        const QPointF local = tl->mapFromGlobal(QPointF(at));
        QMouseEvent move(QEvent::MouseMove, local, local, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        window->ApplicationEventsMessage(tl, &move);
        const QImage placing = SettledGrab(screen, 30);
        const QString placingFile =
            QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowPlacingFiles.png"));
        if (!placing.save(placingFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(placingFile));
        if (!NewFilesPlacing || !FormDrag || !FormDrag->isVisible() || FormDrag->Image1->Picture().Empty()) {
          std::fprintf(stderr, "shot: the chosen files show no picture at the pointer\n");
          ++failures;
        }
        window->LeaveNewFilesPlacing();
        NewFilesQueue.clear();
      }
      // The recorder page with its settings block open, then its countdown over the player.
      window->ButtonImportFilesClick();
      window->ButtonMicRecordClick();
      if (TFrameAudioRecord* recorder = window->GetAudioRecordFrame()) {
        if (!recorder->PanelBlockParams->isVisibleTo(recorder)) recorder->ToggleCodecBlock();
        const QImage page = SettledGrab(screen, 30);
        const QString pageFile =
            QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowRecorder.png"));
        if (!page.save(pageFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(pageFile));
        failures += CheckPalette("recorder page", recorder->grab().toImage());
        if (DistinctColours(page, areaOf(recorder, recorder->rect()), 200) < 8) {
          std::fprintf(stderr, "shot: the recorder page shows nothing\n");
          ++failures;
        }
        // The countdown's first frame, held while it is grabbed.
        recorder->StartCounter();
        Pump(300);
        const QImage count = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QString countFile =
            QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowCountdown.png"));
        if (!count.save(countFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(countFile));
        if (!recorder->CounterBitmap() || recorder->CounterBitmap()->Width() == 0) {
          std::fprintf(stderr, "shot: the countdown shows no picture\n");
          ++failures;
        }
        recorder->StopCounter();
        window->ButtonFilesClick();
      }
      // The player full screen: the picture spreads over the screen's width, the timeline is gone.
      window->EnablePlayerConrtols(true);
      window->SetFullScreen(true);
      const QImage full = SettledGrab(screen, 30);
      const QString fullFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowFullScreen.png"));
      if (!full.save(fullFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(fullFile));
      if (!window->isFullScreen() || window->PanelPLX->width() < screen->geometry().width() * 9 / 10 ||
          window->PanelTimeLine->isVisible()) {
        std::fprintf(stderr, "shot: the full-screen player is %d wide on a %d screen\n", window->PanelPLX->width(),
                     screen->geometry().width());
        ++failures;
      }
      if (DistinctColours(full, areaOf(window->PanelPLX, window->PanelPLX->rect()), 200) < 100) {
        std::fprintf(stderr, "shot: the full-screen player shows no picture\n");
        ++failures;
      }
      window->SetFullScreen(false);
      SettledGrab(screen, 10);
      // The ratio button's pop-up where its click opens it.
      window->PopupMenuRatioPopup();
      window->PopupMenuRatio->popup(window->PopupMenuRatioPlace());
      const QImage menu = SettledGrab(screen, 30);
      const QString menuFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowRatioMenu.png"));
      if (!menu.save(menuFile)) ++failures;
      std::printf("screenshot: %s\n", qPrintable(menuFile));
      const QRect menuArea(window->PopupMenuRatio->geometry().topLeft() - screen->geometry().topLeft(),
                           window->PopupMenuRatio->size());
      if (!window->PopupMenuRatio->isVisible() || DistinctColours(menu, menuArea) < 8) {
        std::fprintf(stderr, "shot: the ratio pop-up shows %d colours\n", DistinctColours(menu, menuArea));
        ++failures;
      }
      window->PopupMenuRatio->hide();
      // A selected two-layer title with the canvas menu open where the right click was.
      if (TPlxPage* page = window->PlxView() && window->PlxView()->Pages()->Count() > 0
                               ? dynamic_cast<TPlxPage*>(window->PlxView()->Pages()->Item(0))
                               : nullptr) {
        const float w = window->PlxView()->Format()->Size().X, h = window->PlxView()->Format()->Size().Y;
        auto* top = TPlxLayerText::Create(page);
        top->Text()->SetText(QStringLiteral("Заголовок"));
        top->SetLocation(TFloatRect(w * 0.2f, h * 0.2f, w * 0.8f, h * 0.4f));
        TLayerTrack* title = window->AddLayerTrackAtCursor(top, 5000);
        auto* under = TPlxLayerText::Create(page);
        under->Text()->SetText(QStringLiteral("Подзаголовок"));
        under->SetLocation(TFloatRect(w * 0.3f, h * 0.45f, w * 0.7f, h * 0.55f));
        under->SetID(title ? title->ID * 10 + 1 : 1);
        window->AddLayerToLayerTrack(under, title);
        window->SaveTemplate();
        window->TimeLineEx->Resize();
        window->TimeLineVertScrollBarOnChange(window->TimeLineEx);
        window->PlxView()->SelectLayer(top, false);
        const QPoint at(int(w * 0.5f), int(h * 0.3f));
        window->PLXCursorPos = TPoint(at.x(), at.y());
        window->PopupMenuPLX->popup(window->PlxProjectView->mapToGlobal(at));
        const QImage canvasMenu = SettledGrab(screen, 30);
        const QString canvasFile =
            QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowCanvasMenu.png"));
        if (!canvasMenu.save(canvasFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(canvasFile));
        const QRect canvasMenuArea(window->PopupMenuPLX->geometry().topLeft() - screen->geometry().topLeft(),
                                   window->PopupMenuPLX->size());
        if (!window->PopupMenuPLX->isVisible() || DistinctColours(canvasMenu, canvasMenuArea) < 8) {
          std::fprintf(stderr, "shot: the canvas menu shows %d colours\n", DistinctColours(canvasMenu, canvasMenuArea));
          ++failures;
        }
        window->PopupMenuPLX->hide();
      }
      // The first video clip turned into a video layer, with the video-layer lane's menu open over it.
      if (TTimeLineEx* tl = window->TimeLineEx) {
        int32_t video = -1;
        for (int32_t i = 0; i < tl->FrameList().Count() && video < 0; ++i)
          if (TFrame* f = tl->FrameList().GetFrame(i); f->DataPointer && f->DataPointer->TypeItem == tiVideo) video = i;
        if (video >= 0) {
          tl->DeselectAll(-1);
          tl->TimeLineBlock->MultySelectFrame(video, false);
          if (window->TimeLineAbilityDragDropToTrackVideoLayers() && tl->OnMoveSlideToVideoLayers) {
            // The question before the linked lanes give up what lies over the clip, answered "Да".
            QTimer answer;
            answer.setInterval(5);
            QObject::connect(&answer, &QTimer::timeout, [] {
              if (auto* box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget()))
                for (QPushButton* b : box->findChildren<QPushButton*>())
                  if (b->text() == QStringLiteral("Да")) return b->click();
            });
            answer.start();
            tl->OnMoveSlideToVideoLayers(tl->TimeLineBlock->LayerSlides.get(), tl->TimePosition());
            answer.stop();
            // The question's window took the keyboard, and with no window manager nothing gives it back:
            // the application goes inactive a moment after the window has closed, which closes any
            // pop-up menu open by then. The window is made active, as a user clicking it would, and the
            // menu opens once that activation has arrived.
            window->activateWindow();
            if (!WaitUntil([&] { return window->isActiveWindow(); }, 60)) {
              std::fprintf(stderr, "shot: the main window did not become active after the question\n");
              ++failures;
            }
          }
          window->TimeLineVertScrollBarOnChange(tl);
          // The lane the clip went to scrolled to the top of the lanes, as a user dropping it there sees it.
          if (const TTimeLineBlock& b = *tl->TimeLineBlock; tl->VertScrollBar && b.LayerVideoLayers)
            tl->VertScrollBar->SetPosition(tl->VertScrollBar->Position() + b.LayerVideoLayers->Top -
                                           (b.LayerTime->Top + b.LayerTime->Height() + 1));
          if (tl->LayerVideoLayers().Count() > 0) {
            const TTimeLineLayer& lane = *tl->TimeLineBlock->LayerVideoLayers;
            const QPoint at(200, lane.Top + lane.Height() / 2);
            window->PopupMenuTimeLineVideoLayer->popup(tl->mapToGlobal(at));
            const QImage laneMenu = SettledGrab(screen, 30);
            const QString laneFile =
                QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowVideoLayerMenu.png"));
            if (!laneMenu.save(laneFile)) ++failures;
            std::printf("screenshot: %s\n", qPrintable(laneFile));
            const QRect laneMenuArea(window->PopupMenuTimeLineVideoLayer->geometry().topLeft() - screen->geometry().topLeft(),
                                     window->PopupMenuTimeLineVideoLayer->size());
            if (!window->PopupMenuTimeLineVideoLayer->isVisible() || DistinctColours(laneMenu, laneMenuArea) < 8) {
              std::fprintf(stderr, "shot: the video-layer menu shows %d colours\n", DistinctColours(laneMenu, laneMenuArea));
              ++failures;
            }
            window->PopupMenuTimeLineVideoLayer->hide();
            // The lane menu's volume item (or its edit item on a silent video), the panel closed on
            // the animation tab before: the picture page opens on its settings tab for the layer.
            TLayerTrack* track = tl->LayerVideoLayers().GetLayer(0);
            if (auto* layer = dynamic_cast<TPlxLayerPicture*>(track->GetPlxLayerFromIndex(0))) {
              tl->DeselectAll(-1);
              tl->SelectVideoLayer(0);
              window->PlxView()->SelectLayer(layer, false);
              if (window->ImageButtonClipartAnimation) window->ImageButtonClipartOptionClick(window->ImageButtonClipartAnimation);
              window->ButtonOptionsCloseClick();
              emit window->PopupMenuTimeLineVideoLayer->aboutToShow();
              QAction* volume = window->PopupMenuTimeLineVideoLayer->findChild<QAction*>(QStringLiteral("ItemVideoLayerChangeVolume"));
              QAction* edit = window->PopupMenuTimeLineVideoLayer->findChild<QAction*>(QStringLiteral("ItemVideoLayerEdit"));
              (volume && volume->isEnabled() ? volume : edit)->trigger();
              const QImage settings = SettledGrab(screen, 30);
              const QString settingsFile =
                  QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowVideoLayerSettings.png"));
              if (!settings.save(settingsFile)) ++failures;
              std::printf("screenshot: %s\n", qPrintable(settingsFile));
              if (!window->PanelClipartOptions || !window->PanelClipartOptions->isVisible() ||
                  !window->ImageButtonClipartOption->Down()) {
                std::fprintf(stderr, "shot: the lane menu's edit item did not open the settings tab\n");
                ++failures;
              } else {
                failures += CheckPalette("video layer settings", window->PanelClipartOptions->grab().toImage());
              }
              window->ButtonOptionsCloseClick();
            }
          }
        }
      }
      // The options dialog, the window after a frame save and the error report, each drawn by
      // itself (grabbed from its own pixels, not from the screen).
      const auto grabDialog = [&](QDialog* D, const char* Name) {
        D->show();
        Pump(400);
        const QImage image = D->grab().toImage();
        const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QString::fromLatin1(Name) + ".png");
        if (!image.save(file)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(file));
        if (DistinctColours(image, image.rect()) < 8) {
          std::fprintf(stderr, "shot: the %s shows %d colours\n", Name, DistinctColours(image, image.rect()));
          ++failures;
        }
        failures += CheckPalette(Name, image);
        D->hide();
      };
      {
        TFormProgramOptions options(window);
        options.FormCreate();
        grabDialog(&options, "ProgramOptions");
      }
      {
        TFormFinalSave saved(window);
        saved.LabelMsg->setText(QStringLiteral("Текущий кадр успешно сохранен.\nХотите его открыть?"));
        saved.setWindowTitle(window->windowTitle());
        grabDialog(&saved, "FrameSaved");
      }
      {
        TExceptionForm report(window);
        report.LoadFromException(std::runtime_error("Access violation at address 0000 in module TessaroMEDIA"), window,
                                 QStringLiteral("Main"));
        grabDialog(&report, "ErrorReport");
      }
      {
        // The notices: each window as it shows, downloaded pictures left out of the look's check.
        const auto grabNotice = [&](QDialog* D, const char* Name, const std::vector<QRect>& Pictures) {
          D->show();
          Pump(400);
          const QImage image = D->grab().toImage();
          const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QString::fromLatin1(Name) + ".png");
          if (!image.save(file)) ++failures;
          std::printf("screenshot: %s\n", qPrintable(file));
          if (DistinctColours(image, image.rect()) < 8) {
            std::fprintf(stderr, "shot: the %s shows %d colours\n", Name, DistinctColours(image, image.rect()));
            ++failures;
          }
          failures += CheckPalette(Name, image, Pictures);
          D->hide();
        };
        QImage announcement(420, 260, QImage::Format_ARGB32);
        {
          QPainter p(&announcement);
          QLinearGradient g(0, 0, 420, 260);
          g.setColorAt(0, QColor(0x18, 0x30, 0x60));
          g.setColorAt(1, QColor(0x50, 0x20, 0x70));
          p.fillRect(announcement.rect(), g);
          p.drawImage(QRect(20, 40, 160, 160), UpdateGlobePicture(160));
          p.setPen(Qt::white);
          p.drawText(QRect(200, 60, 200, 40), Qt::AlignLeft, QStringLiteral("Tessaro 22.0"));
          p.fillRect(QRect(200, 180, 180, 44), QColor(0x3c, 0xb8, 0x5a));
          p.drawText(QRect(200, 180, 180, 44), Qt::AlignCenter, QStringLiteral("Скачать"));
        }
        {
          TFormUpdate2 update(window);
          update.FirstActive = false;
          update.ShowAnnounced(announcement, QString(), {ParseButtonInfo(QStringLiteral("ButtonDownload|||(200,180,380,224)"))});
          grabNotice(&update, "UpdatePicture", {update.rect()});
        }
        {
          TFormUpdate list(window);
          list.FirstActive = false;
          list.ShowAnnounced({QStringLiteral("22.0"), QStringLiteral("01.02.2027"), QStringLiteral("Новые переходы"),
                              QStringLiteral("Быстрое сохранение видео"), QStringLiteral("Титры с анимацией")});
          grabNotice(&list, "UpdateList", {RectIn(&list, list.Image)});
        }
        {
          TFormNews2 news(window);
          news.FillNews({QStringLiteral("Active=1"), QStringLiteral("NewsID=1"), QStringLiteral("Title=Новый выпуск"),
                         QStringLiteral("ButtonsCountA=1"), QStringLiteral("ButtonA1_URL=https://maker.example/")},
                        announcement, false);
          grabNotice(&news, "News", {RectIn(&news, news.Image32)});
        }
        for (const auto& [kind, name] : {std::pair{&CrossSalesKind(), "AdvertFirst"}, std::pair{&CrossSalesKXKind(), "AdvertSecond"}}) {
          TCrossSalesForm advert(*kind, window);
          grabNotice(&advert, name, {advert.rect()});
        }
        {
          // Each answer's button as it shows with its address set.
          TFormNewReview review(window);
          review.ButtonProblems->show();
          review.ButtonExcellent->show();
          grabNotice(&review, "ReviewPrompt", {RectIn(&review, review.Image)});
          TFormCaseReviewGood sites(window);
          sites.ButtonOtzovik->show();
          sites.ButtonVK->show();
          grabNotice(&sites, "ReviewSites", {RectIn(&sites, sites.Image)});
        }
        {
          TFormBuyTemplates templates(window);
          grabNotice(&templates, "TemplatesWindow", {RectIn(&templates, templates.ImageClient)});
        }
      }
      {
        // The picture browser on the shipped masks, its thumbnails made.
        TFormImageBrowser browser(window);
        browser.LoadFromParam = 0;
        browser.FillCatalog();
        browser.show();
        WaitUntil([&] {
          for (int32_t i = 0; i < browser.TempView->ImageCount(); ++i)
            if (!browser.TempView->HasThumbnail(i)) return false;
          return browser.TempView->ImageCount() > 0;
        }, 30);
        if (browser.TempView->ImageCount() == 0) {
          std::fprintf(stderr, "shot: the picture browser shows no masks\n");
          ++failures;
        }
        grabDialog(&browser, "PictureBrowser");
      }
      if (window->FormEditPreset) {
        // The curves dialog over the player's frame, the value curve bent and held (nothing pushed).
        TFormCurves curves(*window, *window->FormEditPreset, window);
        curves.CheckBoxPreview->setChecked(false);
        curves.LoadStartParams();
        curves.FrameShow();
        curves.img32GraphMouseDown(90, 160);
        curves.img32GraphMouseMove(100, 90, true);
        grabDialog(&curves, "CurvesDialog");
        const QImage graph = curves.img32Graph->grab().toImage();
        if (DistinctColours(graph, graph.rect()) < 4 || DistinctColours(curves.img32XRange->grab().toImage(),
                                                                         curves.img32XRange->rect()) < 8) {
          std::fprintf(stderr, "shot: the curves graph or its bar shows too few colours\n");
          ++failures;
        }
      } else {
        std::fprintf(stderr, "shot: no preset editor for the curves dialog\n");
      }
      if (window->Editor && window->Editor->Count() > 0) {
        // The clip curves dialog on the demo's first clip, the value curve bent: the graph, its bars,
        // the preview and the transport each show pixels of their own.
        TVideoItem* clip = window->Editor->List[0].get();
        TFormCurvesEx clipCurves(*window, window);
        clipCurves.OpenItem(clip, 0);
        clipCurves.img32GraphMouseDown(90, 160);
        clipCurves.img32GraphMouseMove(110, 80, true);
        clipCurves.img32GraphMouseUp();
        clipCurves.show();
        WaitUntil([&] { return !clipCurves.PanelPLX->Bitmap().Empty(); }, 30);
        grabDialog(&clipCurves, "ClipCurvesDialog");
        const struct {
          QWidget* Part;
          int32_t Colours;
        } parts[] = {{clipCurves.img32Graph, 4}, {clipCurves.img32XRange, 8}, {clipCurves.PanelPLX, 8},
                     {clipCurves.PanelPlayerBottom, 3}};
        for (const auto& part : parts) {
          const QImage image = part.Part->grab().toImage();
          if (DistinctColours(image, image.rect()) < part.Colours) {
            std::fprintf(stderr, "shot: the clip curves dialog's %s shows %d colours\n",
                         qPrintable(part.Part->objectName()), DistinctColours(image, image.rect()));
            ++failures;
          }
        }
      } else {
        std::fprintf(stderr, "shot: no clip for the clip curves dialog\n");
        ++failures;
      }
      {
        TFormAudioRecord voice(window);
        grabDialog(&voice, "VoiceRecording");
      }
      // The speech dialog with a text, a result spoken by the offline voice and the voice list open:
      // the voice cards show colours of their own.
      {
        TFormTextToSpeech speech(window, nullptr);
        speech.FResultFolder = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("speech/"));
        speech.OnSendEvent = nullptr;
        speech.EditVoice->setFocus();
        QTest::keyClick(speech.EditVoice, Qt::Key_Down);
        speech.Memo->setPlainText(QStringLiteral("Добрый день! Этот текст озвучен встроенным голосом программы."));
        speech.show();
        speech.ButtonSpeechClick();
        QElapsedTimer spoken;
        spoken.start();
        while (speech.PanelWait->isVisible() && spoken.elapsed() < 60000) Pump(50);
        if (speech.FSpeechFileName.isEmpty() || !speech.ButtonSoundPlay->isEnabled()) {
          std::fprintf(stderr, "shot: the speech dialog has no result\n");
          ++failures;
        }
        if (speech.BassPlayer->Mode() == bsmPlay) speech.ButtonSoundPlayClick();
        speech.PanelVoicesMouseDown();
        grabDialog(&speech, "TextToSpeech");
        const QImage list = speech.ListBoxVoices->grab().toImage();
        if (DistinctColours(list, list.rect()) < 12) {
          std::fprintf(stderr, "shot: the speech dialog's voice list shows %d colours\n", DistinctColours(list, list.rect()));
          ++failures;
        }
        speech.FormClose();  // the result goes with the dialog
        QDir().rmdir(speech.FResultFolder);
      }
      {
        TFormPrjExport exporting(window);
        exporting.NeedSize = 734003200;
        exporting.LabelToolSize->setText(FormatFileSize(exporting.NeedSize));
        exporting.EditPath->setText(QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/Проект Tessaro")));
        exporting.EditPathChange();
        grabDialog(&exporting, "ProjectExport");
      }
      {
        TFormFirstSave note(window);
        grabDialog(&note, "FirstSaveNote");
      }
      {
        TAboutForm about(window);
        grabDialog(&about, "About");
      }
      // The trim window over the demo's first clip, a cut inside it: the picture, the bar with both
      // handles and the cut text each show pixels of their own.
      if (auto* first = window->Editor->Count() > 0 ? dynamic_cast<TVideoItemFile*>(window->Editor->List[0].get()) : nullptr) {
        TFormCutVideo trim(window);
        trim.Prepare(QStringLiteral("Обрезать видео"), first->VideoFile, first->CropInfo, first->GetAngleRotate(), 1000000,
                     4000000, first->Duration * 1000, true, 0);
        trim.resize(960, 680);
        trim.show();
        trim.Player->Seek(1000000, true);
        Pump(600);
        const QImage image = trim.grab().toImage();
        const auto areaIn = [&](QWidget* W) { return QRect(W->mapTo(&trim, QPoint(0, 0)), W->size()); };
        for (auto [widget, name] : {std::pair<QWidget*, const char*>{trim.PanelPreview, "picture"},
                                    {trim.ProgressBar, "cut bar"}, {trim.CutEdit, "cut text"}})
          if (DistinctColours(image, areaIn(widget)) < 4) {
            std::fprintf(stderr, "shot: the trim window's %s shows %d colours\n", name, DistinctColours(image, areaIn(widget)));
            ++failures;
          }
        if (trim.ProgressBar->LastCutLeft().X >= trim.ProgressBar->LastCutRight().X) {
          std::fprintf(stderr, "shot: the trim window's handles are not both drawn\n");
          ++failures;
        }
        trim.hide();
        grabDialog(&trim, "TrimWindow");
      }
      TVideoItemPhoto* photo = nullptr;
      for (int32_t i = 0; i < window->Editor->Count() && !photo; ++i)
        photo = dynamic_cast<TVideoItemPhoto*>(window->Editor->List[size_t(i)].get());
      if (photo) {
        TFormCutPhoto time(window);
        time.Prepare(QStringLiteral("Длительность фото"), photo->PhotoFile, photo->CropInfo, photo->GetAngleRotate(),
                     photo->Duration);
        grabDialog(&time, "PhotoDurationWindow");
        // The crop window on a picture layer showing the photo: the picture, darkened outside a
        // band narrowed by the width box, with its handles.
        {
          TPlxView* view = TPlxView::Create(nullptr);
          view->Empty();
          auto* page = dynamic_cast<TPlxPage*>(view->Pages()->Item(0));
          TPlxLayerPicture* layer = TPlxLayerPicture::Create(page);
          layer->SetID(7);
          layer->Image()->SetFileName(photo->PhotoFile);
          TlayersList lane;
          auto track = std::make_unique<TLayerTrack>(&lane);
          track->ID = 7;
          track->AddPlxLayer(7, layer);
          TLayerTrack* picture = track.get();
          lane.AppendLayer(std::move(track));
          const auto open = [&] { ShowCropPictureLayer(*picture, layer, nullptr, TPoint(16, 9)); };
          const bool shot = WithCropWindow(open, [&](TFormCrop* F) {
            const QImage image = F->grab().toImage();
            const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("CropLayerDialog.png"));
            if (!image.save(file)) ++failures;
            std::printf("screenshot: %s\n", qPrintable(file));
            const QRect area = RectIn(F, F->PreviewImage);
            if (F->PreviewImage->Bitmap().Empty() || !F->CropLayer->Visible() || DistinctColours(image, area) < 8) {
              std::fprintf(stderr, "shot: the layer crop window does not show the picture with its band (%d colours)\n",
                           DistinctColours(image, area));
              ++failures;
            }
            failures += CheckPalette("CropLayerDialog", image, {area});
            F->ButtonClose->click();
          });
          if (!shot) {
            std::fprintf(stderr, "shot: the layer crop window did not open\n");
            ++failures;
          }
          view->Free();
        }
      }
      // The title display-time window over a title page with one text layer.
      {
        QString document;
        {
          TPlxProjectView source;
          TPlxView* V = source.View();
          V->Empty();
          V->Format()->SetSize(TFloatPoint(1280, 720));
          V->ApplyPageSize(TFloatPoint(1280, 720));
          TPlxLayerText* text = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(V->Pages()->Item(0)));
          text->Text()->SetText(QStringLiteral("Титр"));
          text->Fill()->SetSolid(0xFFFFFFFFu);
          text->SetLocation(TFloatRect(200, 200, 1000, 500));
          V->SaveToString(document);
        }
        TFormCutTitles titles(window);
        titles.Prepare(QStringLiteral("Длительность титров"), document, 7000);
        titles.show();
        Pump(400);
        const QImage image = titles.grab().toImage();
        const QRect page(titles.ProjectViewMenu->mapTo(&titles, QPoint(0, 0)), titles.ProjectViewMenu->size());
        if (DistinctColours(image, page) < 3) {
          std::fprintf(stderr, "shot: the title window's page shows %d colours\n", DistinctColours(image, page));
          ++failures;
        }
        titles.hide();
        grabDialog(&titles, "TitleDurationWindow");
        // The texts window offered after a title is added, on a title of two texts.
        QString twoTexts;
        {
          TPlxView* V = TPlxView::Create(nullptr);
          V->Empty();
          V->Format()->SetSize(TFloatPoint(1280, 720));
          V->ApplyPageSize(TFloatPoint(1280, 720));
          auto* page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
          TPlxLayerText* first = TPlxLayerText::Create(page);
          first->Text()->SetText(QStringLiteral("С днём рождения!"));
          first->SetLocation(TFloatRect(200, 100, 1000, 300));
          TPlxLayerText* second = TPlxLayerText::Create(page);
          second->Text()->SetText(QStringLiteral("Анна\r\n2026"));
          second->SetLocation(TFloatRect(200, 400, 1000, 600));
          V->SaveToString(twoTexts);
          V->Free();
        }
        TFormAfterTitles afterTitles(window);
        if (!afterTitles.ReadFromLayersData(twoTexts, QString(), false)) {
          std::fprintf(stderr, "shot: the texts window found no texts\n");
          ++failures;
        }
        grabDialog(&afterTitles, "TitleTextsWindow");
      }
      failures += ShotTitleWizard(*window, out);
      failures += ShotSlideshowWizard(out);
      // The title editor on a title of two texts, a picture, a rectangle and a GIF, the second text
      // selected: its span on the bar's cut handles and in the layer-time row.
      {
        const TTitleFixture fixture = MakeTitleFixture(QStringLiteral("shot"));
        TFormTEMPLATEWizard editor(window->Editor, window);
        TFrameTitleTemplate* frame = editor.FrameTitleTemplate;
        ShowFixtureInTitleEditor(editor, fixture);
        TPlxView* V = frame->ProjectViewMenu->View();
        if (V->Pages()->Count() > 0) {
          V->UnSelectLayer(false);
          V->SelectLayer(dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Layers()->Item(1), false);
          frame->ProjectViewMenuChangeActiveLayer();
        }
        Pump(400);
        const QImage image = editor.grab().toImage();
        const QRect canvas(frame->ProjectViewMenu->mapTo(&editor, QPoint(0, 0)), frame->ProjectViewMenu->size());
        if (!fixture.Ok || DistinctColours(image, canvas) < 4 || !frame->ProgressBar->CutMode()) {
          std::fprintf(stderr, "shot: the title editor's canvas shows %d colours\n", DistinctColours(image, canvas));
          ++failures;
        }
        // The selected text layer's page: its style sheet with the shipped styles' thumbnails.
        TImageEnMView* styles = frame->BrowserTextStyles;
        const QRect browser(styles ? styles->mapTo(&editor, QPoint(0, 0)) : QPoint(), styles ? styles->size() : QSize());
        if (!styles || !styles->isVisible() || styles->ImageCount() == 0 || DistinctColours(image, browser) < 4) {
          std::fprintf(stderr, "shot: the title editor's text styles show %d colours\n",
                       styles ? DistinctColours(image, browser) : 0);
          ++failures;
        }
        editor.hide();
        grabDialog(&editor, "TitleEditor");
        // The shape page on a selected star: its fill, shape values, shadow and outline rows.
        if (V->Pages()->Count() > 0) {
          auto* star = TPlxLayerShapeStar::Create(dynamic_cast<TPlxPage*>(V->Pages()->Item(0)));
          star->SetLocation(TFloatRect(380, 120, 580, 320));
          star->Fill()->SetSolid(0xFFF0B428u);
          star->Stroke()->SetEnable(true);
          star->Stroke()->SetSolid(0xFF202020u);
          V->UnSelectLayer(false);
          V->SelectLayer(star, false);
          frame->ProjectViewMenuChangeActiveLayer();
          editor.show();
          Pump(400);
          const QImage shape = editor.grab().toImage();
          QWidget* shapePage = frame->TabSheetShape;
          const QRect pageRect(shapePage->mapTo(&editor, QPoint(0, 0)), shapePage->size());
          if (frame->PageControlEditor->currentWidget() != shapePage || DistinctColours(shape, pageRect) < 6) {
            std::fprintf(stderr, "shot: the title editor's shape page shows %d colours\n", DistinctColours(shape, pageRect));
            ++failures;
          }
          editor.hide();
          grabDialog(&editor, "TitleEditorShapePage");
        }
        failures += ShotTitleEditorAnimation(editor, grabDialog);
        frame->FrameClose();
      }
      failures += ShotTitleEditorCanvasMenu(window, out);
      failures += ShotTitleEditorEffects(window, QString::fromStdString(out));
    }
    // DVD clips: a DVD's folder dropped on the window, its two titles at the project's end, the
    // player standing near the end of the first one.
    if (demo && !paste && !missing) {
      const QString Dvd = DVDFixture(QStringLiteral("pal"));
      const int32_t Before = window->Editor->Count();
      window->DropFiles({Dvd});
      const bool Added = WaitUntil([&] {
        return NewFilesQueue.empty() && window->Editor->Count() == Before + 2 && window->TimeLineEx->isEnabled();
      }, 120);
      if (!Added) {
        std::fprintf(stderr, "shot: the DVD's titles did not become clips\n");
        ++failures;
      } else {
        window->TimeLine->SelectFrame(Before + 1, true, false);
        window->FFPlayersSeek((window->Editor->GetProjectDuration() - 2400) * 1000, true, false);
        Pump(1500);
        const QImage dvd = SettledGrab(screen, 30);
        const QString dvdFile = QDir(QString::fromStdString(out)).absoluteFilePath(QStringLiteral("MainWindowDVD.png"));
        if (!dvd.save(dvdFile)) ++failures;
        std::printf("screenshot: %s\n", qPrintable(dvdFile));
        const QRect player = areaOf(window->PanelPLX, window->PanelPLX->rect());
        // The title's pictures grow lighter frame by frame: near its end the player is far from black.
        const QColor centre = dvd.pixelColor(player.center());
        if (centre.lightness() < 100) {
          std::fprintf(stderr, "shot: the player shows no picture of the DVD clip (lightness %d)\n", centre.lightness());
          ++failures;
        }
        failures += CheckPalette("DVD clips", window->grab().toImage(), {RectIn(window, window->PanelPLX)});
      }
    }
    if (!demo) {
      // The start window as a user started without a project sees it: two projects in the recent
      // list (the newest first), then its recent popup open; the new-project chooser by itself.
      const QString home = QString::fromStdString(root) + QStringLiteral("/home/");
      const QString first = GenerateDemoProjectFile(home + QStringLiteral("Trip/"), QStringLiteral("Поездка на море.prjnsp"));
      const QString second = GenerateDemoProjectFile(home + QStringLiteral("Party/"), QStringLiteral("День рождения.prjnsp"));
      if (first.isEmpty() || second.isEmpty()) {
        std::fprintf(stderr, "shot: the recent projects were not written\n");
        ++failures;
      }
      window->Editor->RecentFile->RecentListProjects = {first, second};
      window->ShowStartWindow();
      TFormStart* start = window->FormStart;
      const auto save = [&](const QImage& Image, const char* Name) {
        const QString file = QDir(QString::fromStdString(out)).absoluteFilePath(QString::fromLatin1(Name) + ".png");
        if (!Image.save(file)) {
          std::fprintf(stderr, "shot: cannot write %s\n", qPrintable(file));
          ++failures;
        }
        std::printf("screenshot: %s\n", qPrintable(file));
      };
      if (!start || !window->StartWindowVisible() || window->PanelMain->isVisible()) {
        std::fprintf(stderr, "shot: the start window did not take the editing area's place\n");
        ++failures;
      } else {
        const QImage startShot = SettledGrab(screen, 10);
        save(startShot, "StartWindow");
        failures += CheckPalette("start window", startShot.copy(areaOf(start, start->rect())));
        for (QWidget* card : std::initializer_list<QWidget*>{start->ButtonNewProject, start->ButtonOpenProject,
                                                             start->ButtonOpenRecentFiles, start->ButtonCutting,
                                                             start->ButtonChromakey, start->ButtonWebCam, start->ButtonCard}) {
          const int colours = DistinctColours(startShot, areaOf(card, card->rect()));
          if (!card->isVisible() || colours < 6) {
            std::fprintf(stderr, "shot: the start card %s shows %d colours\n", qPrintable(card->objectName()), colours);
            ++failures;
          }
        }
        start->ButtonOpenRecentFilesClick();
        TFormRecentFiles* popup = start->FormRecentFiles;
        const QImage recentShot = SettledGrab(screen, 10);
        save(recentShot, "StartWindowRecent");
        if (!popup || !popup->isVisible() || popup->RecentFiles.size() != 2) {
          std::fprintf(stderr, "shot: the recent popup does not list the two projects\n");
          ++failures;
        } else {
          for (int k = 0; k < 2; ++k) {
            QWidget* row = popup->RecentFilesButtons[size_t(k)];
            const int colours = DistinctColours(recentShot, QRect(row->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(),
                                                                  row->size()));
            if (colours < 20 || !popup->RowHasPreview[size_t(k)]) {
              std::fprintf(stderr, "shot: the recent row %d shows %d colours (preview %d)\n", k, colours,
                           int(popup->RowHasPreview[size_t(k)]));
              ++failures;
            }
          }
          popup->hide();
        }
        TFormCreateProject chooser(window, window);
        chooser.show();
        Pump(400);
        const QImage chooserShot = chooser.grab().toImage();
        save(chooserShot, "NewProjectChooser");
        failures += CheckPalette("new-project chooser", chooserShot);
        for (QWidget* card : std::initializer_list<QWidget*>{chooser.ButtonNewProject, chooser.ButtonWizardProject})
          if (DistinctColours(chooserShot, QRect(card->mapTo(&chooser, QPoint(0, 0)), card->size())) < 6) {
            std::fprintf(stderr, "shot: the chooser's card %s shows too few colours\n", qPrintable(card->objectName()));
            ++failures;
          }
        chooser.hide();
      }
    }
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
      std::fprintf(stderr, "shot: the window is frameless\n");
      ++failures;
    }
    ProgramEnd();
    if (demo) FinalizeFoundation();
  }
  QDir(QString::fromStdString(root)).removeRecursively();
  return failures == 0 ? 0 : 1;
}
