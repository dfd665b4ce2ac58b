// A main window over a headless storyboard and project, with helpers that put layers on its canvas
// and tracks on the two layer lanes.
#pragma once

#include <QString>
#include <initializer_list>
#include <memory>

#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "program/routines/LibMainForm.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/PreviewFixtures.h"
#include "support/Watchdog.h"
#include "engine/preview/Players.h"
#include "controls/TimePosbarAccess.h"

struct TOverlayWindow {
  TPreviewBoard B;
  TMainForm Main;

  TOverlayWindow() {
    Main.Editor = &B.Project;
    Main.TimeLine = &B.Board;
    Main.PanelPLX->resize(800, 450);
    Main.PlxProjectView->setGeometry(0, 0, 800, 450);
    Main.SetFrameWidth(800);
    Main.SetFrameHeight(450);
    View()->Empty();
    View()->Format()->SetSize(TFloatPoint(800, 450));
    View()->ApplyPageSize(TFloatPoint(800, 450));
  }
  TOverlayWindow(const TOverlayWindow&) = delete;

  TPlxView* View() const { return Main.PlxProjectView->View(); }
  TPlxPage* Page() const {
    return View()->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View()->Pages()->Item(0)) : nullptr;
  }
  int32_t LayerCount() const { return Page() ? Page()->Layers()->Count() : 0; }
  TPlxLayer* LayerAt(int32_t i) const { return dynamic_cast<TPlxLayer*>(Page()->Layers()->Item(i)); }

  TPlxLayerText* AddText(int64_t ID, const QString& Text, const TFloatRect& Where = TFloatRect(100, 100, 400, 200)) {
    TPlxLayerText* L = TPlxLayerText::Create(Page());
    L->SetID(ID);
    L->Text()->SetText(Text);
    L->SetLocation(Where);
    return L;
  }
  TPlxLayerPicture* AddPicture(int64_t ID, const QString& File, bool Video = false,
                               const TFloatRect& Where = TFloatRect(20, 20, 180, 140)) {
    TPlxLayerPicture* L = TPlxLayerPicture::Create(Page());
    L->SetID(ID);
    if (Video) L->Image()->SetIsVideo(true);
    L->Image()->SetFileName(File);
    L->SetLocation(Where);
    return L;
  }
  // A track on the overlay lane (or a video-layer track on the video-layer lane) over Begin .. End
  // holding Layers.
  TLayerTrack* AddTrack(bool VideoLane, int64_t TrackID, std::initializer_list<TPlxLayer*> Layers, int64_t Begin = 0,
                        int64_t End = 10000) {
    TlayersList& Lane = VideoLane ? B.Board.LayerVideoLayers() : B.Board.LayerLayers();
    std::unique_ptr<TLayerTrack> T = VideoLane ? std::make_unique<TVideoLayerTrack>(&Lane)
                                               : std::make_unique<TLayerTrack>(&Lane);
    T->ID = TrackID;
    T->CutBegin = Begin;
    T->CutEnd = End;
    for (TPlxLayer* L : Layers) T->AddPlxLayer(L->ID(), L);
    TLayerTrack* Result = T.get();
    Lane.AppendLayer(std::move(T));
    return Result;
  }
  // Every entry of both lanes points at the canvas layer with its ID, or at nothing when none.
  bool EntriesBound() {
    for (TlayersList* Lane : {&B.Board.LayerLayers(), &B.Board.LayerVideoLayers()})
      for (int32_t i = 0; i < Lane->Count(); ++i)
        for (const TPlxRec& R : Lane->GetLayer(i)->FArrPlxData)
          if (R.PlxLayer != FindLayerByID(View(), R.PlxID)) return false;
    return true;
  }
  // A pass at Time and a paint of the whole canvas, as the timers would run them next.
  void PassAndPaint(int64_t Time) {
    Main.PlxUpdateVisibleLayer(Time, false);
    TBitmap32 Frame(800, 450);
    View()->Paint(&Frame, pf_Bitmap);
  }
};

// The window over its own storyboard with a preview set of Width x Height on it, its players
// connected as the window's own.
struct TPreviewWindow : TOverlayWindow {
  TWatchdog Dog{240};
  std::unique_ptr<TPlayers> P;
  TPreviewWindow() { ProgramClosing = false; }
  ~TPreviewWindow() {
    Main.StopVisibleLayerWorker();
    Main.FFPlayers = Main.FPlayersOwned.get();
    P.reset();
    ProgramClosing = false;
  }
  TPreviewWindow(const TPreviewWindow&) = delete;
  void MakePlayers(int32_t Width = 800, int32_t Height = 450) {
    // The window's layer-visibility worker reads the players: it ends before they are swapped.
    Main.StopVisibleLayerWorker();
    P = PreviewPlayers(B, Width, Height);
    Main.FFPlayers = P.get();
    Main.ConnectPlayersEvents();
    Main.InitTimesOffset();
    SetTimePosbarMax(Main.ProgressBar, B.Project.GetProjectDuration());
  }
};
