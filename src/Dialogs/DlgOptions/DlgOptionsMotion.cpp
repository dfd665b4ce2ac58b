// The clip-properties panel's motion page of a video or photo clip: a browser of the ready-made
// pan-and-zoom motions (no motion, a custom motion made in the editor, then the shipped presets); a
// tile chosen is the clip's motion at once, one undo step.
#include <QFileInfo>
#include <QPainter>
#include <QVBoxLayout>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgOptions/DlgOptionsParts.h"
#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/preview/Players.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"

namespace {

constexpr int32_t TileWidth = 108, TileHeight = 104;
constexpr int32_t PresetFiles = 8;

// A tile's picture: Picture fitted into 100 x 80 on the tile colour, or Icon centred when there is no
// picture.
QImage MotionTile(const QImage& Picture, const QString& Icon) {
  QImage Tile = SkinTile(100, 80, SkinLightestPanel, 6, Icon, Picture.isNull() ? 32 : 0, SkinIcon);
  if (!Picture.isNull()) {
    const QSize S = FitThumbnailSize(Picture.width(), Picture.height(), 100, 80);
    QPainter P(&Tile);
    P.setRenderHint(QPainter::SmoothPixmapTransform);
    P.drawImage(QRect((100 - S.width()) / 2, (80 - S.height()) / 2, S.width(), S.height()), Picture);
  }
  return Tile;
}

QString BareName(const QString& File) { return QFileInfo(File).completeBaseName(); }

}  // namespace

void TFormOptions::CreateMotionPage() {
  QVBoxLayout* Box = nullptr;
  QWidget* Group = OptionsGroup(PanelMotion, "PanelMotionMain", QStringLiteral("Эффект движения"), Box);
  BrowserMotion = new TImageEnMView(Group);
  BrowserMotion->setObjectName(QStringLiteral("BrowserMotion"));
  BrowserMotion->SetThumbWidth(TileWidth);
  BrowserMotion->SetThumbHeight(TileHeight);
  BrowserMotion->SetHorizBorder(12);
  BrowserMotion->SetVertBorder(12);
  BrowserMotion->SetBackground(SkinTColor(SkinPanel));
  BrowserMotion->SetThumbnailsBackground(SkinTColor(SkinPanel));
  BrowserMotion->SetSelectionColor(SkinTColor(SkinAccent));
  BrowserMotion->SetSelectionWidth(2);
  // The captions are drawn by the page, light on the dark tiles.
  BrowserMotion->SetShowText(false);
  BrowserMotion->OnImageDraw = [this](TObject*, int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas) {
    const QString Caption = BrowserMotion->ImageBottomText(Index);
    if (Caption.isEmpty()) return;
    Canvas.setPen(SkinText);
    const QRect Line(Left, Top + TileHeight - Canvas.fontMetrics().height() - 2, TileWidth, Canvas.fontMetrics().height());
    Canvas.drawText(Line, Qt::AlignCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(Caption, Qt::ElideRight, TileWidth - 4));
  };
  BrowserMotion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BrowserMotion->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BrowserMotion->setFixedHeight(2 * (TileHeight + 12) + 12);
  BrowserMotion->installEventFilter(this);
  BrowserMotion->setCursor(Qt::PointingHandCursor);
  BrowserMotion->OnImageSelect = [this](TObject*, int32_t Index) { BrowserMotionImageSelect(Index); };
  Box->addWidget(BrowserMotion);
}

void TFormOptions::LoadMotionPresets(const QString& Folder, bool Vertical) {
  const int32_t Selected = BrowserMotion->SelectedImage();
  BrowserMotion->Clear();
  const QStringList Names = ReadMotionPresetNames(MotionNamePresetsFile());
  auto Add = [&](const QImage& Picture, const QString& Icon, const QString& File, int32_t Caption) {
    const int32_t i = BrowserMotion->AppendImage(File);
    BrowserMotion->SetImage(i, MotionTile(Picture, Icon));
    BrowserMotion->SetImageFileName(i, File);
    // The name list starts at the custom motion's caption.
    if (Caption >= 1 && Caption - 1 < Names.size()) BrowserMotion->SetImageBottomText(i, Names[Caption - 1]);
  };
  Add(QImage(), QStringLiteral("close"), QString(), 0);
  Add(QImage(), Vertical ? QStringLiteral("phone") : QStringLiteral("panzoom"), QString(), 1);
  for (int32_t n = 1; n <= PresetFiles; ++n) {
    const QString Png = PanZoomPresetFile(Folder, n, QStringLiteral(".png"));
    // A missing picture leaves no tile and no gap.
    if (!QFileInfo(Png).isFile()) continue;
    Add(QImage(Png), QString(), Png, n + 1);
  }
  SelectMotionTile(std::max(Selected, 0));
  FitMotionBrowser();
}

void TFormOptions::FitMotionBrowser() {
  // Every tile shows: the browser grows to its rows and the page scrolls.
  const int32_t Step = TileWidth + 12;
  const int32_t Columns = std::max(1, (BrowserMotion->width() - 12) / Step);
  const int32_t Rows = (BrowserMotion->ImageCount() + Columns - 1) / Columns;
  const int32_t Height = std::max(1, Rows) * (TileHeight + 12) + 12;
  if (BrowserMotion->height() != Height) BrowserMotion->setFixedHeight(Height);
}

void TFormOptions::SelectMotionTile(int32_t Index) {
  const bool Refr = FRefrData;
  FRefrData = true;
  BrowserMotion->SetSelectedImage(std::clamp(Index, 0, std::max(BrowserMotion->ImageCount() - 1, 0)));
  FRefrData = Refr;
}

void TFormOptions::RefrMotionOptions() {
  TVideoItem* C = SelectedClip();
  if (!C || (C->TypeItem != tiVideo && C->TypeItem != tiPhoto)) return;
  const bool Vertical = PanZoomClipIsPortrait(*C);
  fPanZoomOrient = Vertical ? 1 : 0;
  PathMotionPreset = PanZoomPresetsFolder(Vertical);
  LoadMotionPresets(PathMotionPreset, Vertical);
  const TPanZoomInfo& P = C->PanZoomInfo;
  int32_t Tile = 0;
  if (P.Apply) {
    Tile = P.PresetIndex;
    // A preset is found again by its bare file name when the tiles moved.
    if (P.PresetIndex > 1 && P.PresetIndex < BrowserMotion->ImageCount() &&
        BareName(BrowserMotion->ImageFileName(P.PresetIndex)) != BareName(P.PresetName))
      for (int32_t i = 1; i < BrowserMotion->ImageCount(); ++i)
        if (BareName(BrowserMotion->ImageFileName(i)) == BareName(P.PresetName)) {
          Tile = i;
          break;
        }
  }
  SelectMotionTile(Tile);
}

void TFormOptions::BrowserMotionImageSelect(int32_t Index) {
  if (FRefrOptionsFlag || FRefrData) return;
  TVideoItem* C = SelectedClip();
  TFrame* F = SelectedFrame();
  if (!C || !F || (C->TypeItem != tiVideo && C->TypeItem != tiPhoto) || Index < 0) return;
  TPanZoomInfo& P = C->PanZoomInfo;
  // The motion in force chosen again takes no step; the custom tile always opens the editor.
  if (Index == P.PresetIndex && ((Index == 0 && !P.Apply) || (Index > 1 && P.Apply))) return;
  const QString Kind = C->TypeItem == tiPhoto ? QStringLiteral("Photo") : QStringLiteral("Video");
  if (Index == 1) {
    // An editor of this kind already open keeps the clip as it is: no step taken, nothing held.
    if (C->TypeItem == tiPhoto ? FormPanZoomPhotoEditor != nullptr : FormPanZoomSplicer != nullptr) {
      SelectMotionTile(P.Apply ? P.PresetIndex : 0);
      return;
    }
    TOptionsEdit Edit(*this);
    if (FHost.OptionsPanZoomEditor(*C, PathMotionPreset, fPanZoomOrient) != 1) {
      Edit.Drop();
      SelectMotionTile(P.Apply ? P.PresetIndex : 0);
      return;
    }
    C->CropInfo.FApply = false;
    C->BlurInfo.UseBackgroundBlur = false;
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
    TTrackingAPI::SendEvent(QStringLiteral("EdMoveEffect"), Kind, QStringLiteral("DialogFromPanel"));
    SelectMotionTile(P.PresetIndex);
  } else {
    TOptionsEdit Edit(*this);
    if (Index == 0) {
      P.Apply = false;
      P.PresetIndex = 0;
    } else {
      QString File = BrowserMotion->ImageFileName(Index);
      File.replace(QStringLiteral(".png"), QStringLiteral(".dat"));
      const TPoint Size = C->TypeItem == tiVideo ? TPoint(int32_t(C->VideoSize.X), int32_t(C->VideoSize.Y)) : C->OrigSize;
      C->LoadMotionPreset(P, File, Size, PanZoomPresetKeepsShape(File), FHost.OptionsProjectHost());
      P.PresetIndex = Index;
      C->CropInfo.FApply = false;
      C->BlurInfo.UseBackgroundBlur = false;
      TTrackingAPI::SendEvent(QStringLiteral("EdMoveEffect"), Kind, QStringLiteral("EditPanel"));
    }
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  }
  F->SetPanZoomIconVisible(P.Apply);
  // The preview takes the clip again at the current position.
  IProjectHost* W = FHost.OptionsProjectHost();
  TPlayers* Players = FHost.OptionsPlayers();
  if (W && Players && !Players->Playing()) {
    Players->SetFilePlayIndex(-1);
    W->PlayersSeek(W->ProgressBarPosition() * 1000, true, false);
  }
  RefreshClipPreview(C);
  FHost.OptionsRedrawPreview(3);
  if (TTimeLineEx* TL = FHost.OptionsTimeLine()) TL->update();
}
