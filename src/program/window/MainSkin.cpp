#include "MainSkin.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <array>

#include "Main.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "controls/TimePosbarAccess.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"

static void InitTessaroResources() { Q_INIT_RESOURCE(TessaroMEDIA); }

void InitProgramResources() {
  static const bool done = (InitTessaroResources(), true);
  (void)done;
}

QString ApplicationStyleSheet() {
  InitProgramResources();
  QFile file(QStringLiteral(":/Tessaro.qss"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

void ImageToBitmap32(const QImage& Image, TBitmap32& Bitmap) {
  const QImage source = Image.convertToFormat(QImage::Format_ARGB32);
  Bitmap.SetSize(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(Bitmap.ScanLine(y), source.constScanLine(y), static_cast<size_t>(source.width()) * 4);
}

namespace {

// The page buttons: flat fills of the window's dark panels with a darker seam below each, the
// latched one in the accent colour; the captions are light on both.
QImage PageTile(int32_t W, int32_t H, const QColor& Fill) {
  QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32);
  image.fill(QColor(0x12, 0x14, 0x1A));
  QPainter p(&image);
  p.fillRect(0, 0, W, std::max(H - 1, 1), Fill);
  return image;
}

}  // namespace

void SkinPageButton(TImageButton* Button, int32_t W, int32_t H) {
  const QColor normal(0x23, 0x28, 0x31), hover(0x2C, 0x32, 0x3D), pressed(0x1D, 0x20, 0x27);
  const QColor active(0x2F, 0x6B, 0xD8), activeHover(0x3A, 0x78, 0xE4);
  Button->SetNormalImage(TPicture(PageTile(W, H, normal)));
  Button->SetMoveImage(TPicture(PageTile(W, H, hover)));
  Button->SetDownImage(TPicture(PageTile(W, H, pressed)));
  Button->SetDisabledImage(TPicture(PageTile(W, H, normal)));
  Button->SetNormalImage2(TPicture(PageTile(W, H, active)));
  Button->SetMoveImage2(TPicture(PageTile(W, H, activeHover)));
  Button->SetDownImage2(TPicture(PageTile(W, H, active)));
  Button->SetDisabledImage2(TPicture(PageTile(W, H, active)));
}

namespace {

// A horizontal slice picture of a lane element: a rounded body split into left, centre and right.
struct TSkinSlices {
  int32_t L, C, R;
};

TSkinSlices AddSlices(TBitmap32List& List, int32_t H, const QColor& Fill, const QColor& Edge) {
  const int32_t side = 6, total = side * 2 + 1;
  QImage image(total, H, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, total - 1.0, H - 1.0), 4, 4);
    p.fillPath(path, Fill);
    p.setPen(QPen(Edge, 1));
    p.drawPath(path);
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  TSkinSlices s{};
  const std::array<QRect, 3> parts{QRect(0, 0, side, H), QRect(side, 0, 1, H), QRect(side + 1, 0, side, H)};
  int32_t* out[3] = {&s.L, &s.C, &s.R};
  for (int i = 0; i < 3; ++i) {
    ImageToBitmap32(image.copy(parts[static_cast<size_t>(i)]), List.Add());
    *out[i] = List.Count() - 1;
  }
  return s;
}

int32_t AddPicture(TBitmap32List& List, const QImage& Image) {
  ImageToBitmap32(Image, List.Add());
  return List.Count() - 1;
}

void SetSlices(const std::array<TSkinSlices, 3>& States, const std::array<std::array<int32_t*, 3>, 3>& Targets) {
  for (size_t st = 0; st < 3; ++st) {
    *Targets[st][0] = States[st].L;
    *Targets[st][1] = States[st].C;
    *Targets[st][2] = States[st].R;
  }
}

}  // namespace

void TMainForm::LoadSkin() {
  // Transport row, timeline tools.
  SkinIconButton(ButtonBackStep, QStringLiteral("stepback"), 32, 18);
  SkinIconButton(ButtonPlay, QStringLiteral("play"), 40, 24, QStringLiteral("pause"));
  SkinIconButton(ButtonNextStep, QStringLiteral("stepnext"), 32, 18);
  SkinIconButton(ButtonMute, QStringLiteral("volume"), 32, 18, QStringLiteral("mute"));
  SkinIconButton(ButtonFrameSave, QStringLiteral("camera"), 32, 18);
  SkinIconButton(ButtonPlayFullScreen, QStringLiteral("fullscreen"), 32, 18);
  SkinIconButton(ButtonModeStoryBoard, QStringLiteral("storyboard"), 30, 18);
  SkinIconButton(ButtonModeTimeLine, QStringLiteral("timeline"), 30, 18);
  SkinIconButton(SpeedButtonUndo, QStringLiteral("undo"), 30, 18);
  SkinIconButton(SpeedButtonRedo, QStringLiteral("redo"), 30, 18);
  SkinIconButton(ButtonZoomOut, QStringLiteral("zoomout"), 28, 16);
  SkinIconButton(ButtonZoomIn, QStringLiteral("zoomin"), 28, 16);

  // Page buttons and their icons (normal and active pictures of each page).
  const std::array<TImageButton*, 5> buttons{ButtonImportFiles, ButtonTitles, ButtonLayers, ButtonTransitions,
                                             ButtonEffects};
  for (TImageButton* b : buttons) SkinPageButton(b, b->width(), fSectionButtonsHeight);

  SkinPosbar(PosbarZoom);

  SetTimePosbarColors(ProgressBar, 0xFF1D2027, 0xFF4A5260, 0xFFA8B0BE);
  // The transport row's bar is too narrow for a time scale: the time label beside it tells the time.
  SetTimePosbarScaleShown(ProgressBar, false);
  SetTimePosbarKnob(ProgressBar, 12, 0xFFE8ECF2, 0xFF000000u | uint32_t(SkinAccent.lighter(130).rgb() & 0xFFFFFF));

  if (ImageLogo) {
    const QImage logo = SkinArt(QStringLiteral("logo"), 96, 96, QColor());
    ImageLogo->setPixmap(QPixmap::fromImage(logo));
  }
  if (ImageProgramName) ImageProgramName->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("wordmark"), 170, 27)));

  if (!TimeLineEx) return;
  // The timeline's lanes: clips, overlay layers, video layers and sound strips in their colours, the
  // lane icons of the headers, transitions and arrows.
  TimeLineBitmapList = std::make_unique<TBitmap32List>();
  TBitmap32List& list = *TimeLineBitmapList;
  TTimeLineBitmaps s;
  s.Bitmap32List = &list;
  auto states = [&](int32_t H, QColor Fill) {
    return std::array<TSkinSlices, 3>{AddSlices(list, H, Fill, Fill.lighter(125)),
                                      AddSlices(list, H, Fill.lighter(118), Fill.lighter(150)),
                                      AddSlices(list, H, Fill.lighter(130), QColor(0xFF, 0xFF, 0xFF))};
  };
  SetSlices(states(98, QColor(0x2F, 0x4F, 0x86)), {{{&s.BitmapIdxFrameL, &s.BitmapIdxFrameC, &s.BitmapIdxFrameR},
                                                  {&s.BitmapIdxFrameMoveL, &s.BitmapIdxFrameMoveC, &s.BitmapIdxFrameMoveR},
                                                  {&s.BitmapIdxFrameDownL, &s.BitmapIdxFrameDownC, &s.BitmapIdxFrameDownR}}});
  SetSlices(states(27, QColor(0x1F, 0x6B, 0x5E)),
            {{{&s.BitmapIdxSlideTrackL, &s.BitmapIdxSlideTrackC, &s.BitmapIdxSlideTrackR},
              {&s.BitmapIdxSlideTrackMoveL, &s.BitmapIdxSlideTrackMoveC, &s.BitmapIdxSlideTrackMoveR},
              {&s.BitmapIdxSlideTrackDownL, &s.BitmapIdxSlideTrackDownC, &s.BitmapIdxSlideTrackDownR}}});
  SetSlices(states(27, QColor(0x1F, 0x6B, 0x5E)),
            {{{&s.BitmapIdxTrackL, &s.BitmapIdxTrackC, &s.BitmapIdxTrackR},
              {&s.BitmapIdxTrackMoveL, &s.BitmapIdxTrackMoveC, &s.BitmapIdxTrackMoveR},
              {&s.BitmapIdxTrackDownL, &s.BitmapIdxTrackDownC, &s.BitmapIdxTrackDownR}}});
  SetSlices(states(27, QColor(0x7A, 0x4A, 0x14)),
            {{{&s.BitmapIdxLayerTrackL, &s.BitmapIdxLayerTrackC, &s.BitmapIdxLayerTrackR},
              {&s.BitmapIdxLayerTrackMoveL, &s.BitmapIdxLayerTrackMoveC, &s.BitmapIdxLayerTrackMoveR},
              {&s.BitmapIdxLayerTrackDownL, &s.BitmapIdxLayerTrackDownC, &s.BitmapIdxLayerTrackDownR}}});
  SetSlices(states(27, QColor(0x5B, 0x3A, 0x8C)),
            {{{&s.BitmapIdxVideoLayerL, &s.BitmapIdxVideoLayerC, &s.BitmapIdxVideoLayerR},
              {&s.BitmapIdxVideoLayerMoveL, &s.BitmapIdxVideoLayerkMoveC, &s.BitmapIdxVideoLayerkMoveR},
              {&s.BitmapIdxVideoLayerDownL, &s.BitmapIdxVideoLayerDownC, &s.BitmapIdxVideoLayerDownR}}});
  const QColor lane(0xB8, 0xC2, 0xD0);
  // The lane icons sit on the header's own colour: the lanes copy them opaque.
  const QColor headerColor(0x23, 0x28, 0x31);
  auto headerIcon = [&](const char* Name) {
    return AddPicture(list, SkinTile(20, 20, headerColor, 0, QString::fromLatin1(Name), 18, lane));
  };
  s.BitmapIdxTimeIcon = headerIcon("clock");
  s.BitmapIdxLayersIcon = headerIcon("textlayer");
  s.BitmapIdxVideoLayersIcon = headerIcon("videolayer");
  s.BitmapIdxSlidesIcon = headerIcon("film");
  s.BitmapIdxMusicIcon = headerIcon("music");
  s.BitmapIdxRecIcon = headerIcon("mic");
  // A transition's tile over its clips' junction: 46 x 46 and opaque (the lane copies it), the mark
  // in the top part, where the transition's picture goes, and room below for the duration the lane
  // writes in its own text colour (light on the normal and hovered tiles, dark on the selected one).
  auto transitionTile = [&](const QColor& Fill, const QColor& Mark) {
    QImage tile(46, 46, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(0x2F, 0x4F, 0x86));  // the clips' own colour round the corners
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 45.0, 45.0), 6, 6);
    p.fillPath(path, Fill);
    p.setPen(QPen(Mark, 1.0));
    p.drawPath(path);
    p.drawImage(13, 6, SkinArt(QStringLiteral("transitionmark"), 20, 20, Mark));
    p.end();
    return AddPicture(list, tile.convertToFormat(QImage::Format_ARGB32));
  };
  s.BitmapIdxTransitionNormal = transitionTile(QColor(0x16, 0x1B, 0x24), lane);
  s.BitmapIdxTransitionMove = transitionTile(QColor(0x22, 0x2A, 0x38), SkinIconHover);
  s.BitmapIdxTransitionDown = transitionTile(QColor(0xDC, 0xE6, 0xF5), SkinAccent);
  s.BitmapIdxArrowL = AddPicture(list, SkinArt(QStringLiteral("arrowleft"), 12, 12, lane));
  s.BitmapIdxArrowR = AddPicture(list, SkinArt(QStringLiteral("arrowright"), 12, 12, lane));
  s.BitmapIdxArrowMoveL = AddPicture(list, SkinArt(QStringLiteral("arrowleft"), 12, 12, SkinIconHover));
  s.BitmapIdxArrowMoveR = AddPicture(list, SkinArt(QStringLiteral("arrowright"), 12, 12, SkinIconHover));
  s.BitmapIdxArrowDownL = AddPicture(list, SkinArt(QStringLiteral("arrowleft"), 12, 12, SkinAccent));
  s.BitmapIdxArrowDownR = AddPicture(list, SkinArt(QStringLiteral("arrowright"), 12, 12, SkinAccent));
  // The cursor: a head on the ruler above a line down through every lane, 60 high (20 rows of head
  // and 20 of line at the bottom kept, the middle stretched to the lanes' height), blended over them.
  auto cursorPicture = [&](const QColor& Colour) {
    QImage image(15, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath head;
    head.moveTo(1.5, 1.5);
    head.lineTo(13.5, 1.5);
    head.lineTo(13.5, 10.5);
    head.lineTo(7.5, 17.5);
    head.lineTo(1.5, 10.5);
    head.closeSubpath();
    p.fillPath(head, Colour);
    p.fillRect(7, 14, 1, 46, Colour);
    p.end();
    const int32_t index = AddPicture(list, image.convertToFormat(QImage::Format_ARGB32));
    list.Bitmap(index).SetDrawMode(dmBlend);
    return index;
  };
  s.BitmapIdxThumbNormal = cursorPicture(SkinPlayhead);
  s.BitmapIdxThumbMove = cursorPicture(SkinPlayhead.lighter(125));
  s.BitmapIdxThumbDown = cursorPicture(SkinPlayhead.lighter(140));
  s.BitmapIdxArrowLeft = s.BitmapIdxArrowL;
  s.BitmapIdxArrowRight = s.BitmapIdxArrowR;
  // The list and the lane icons are the control's own entries: set them first, the rest through the
  // setter, which keeps them.
  TTimeLineBitmaps& own = *TimeLineEx->TimeLineBitmaps;
  own.Bitmap32List = &list;
  own.BitmapIdxTimeIcon = s.BitmapIdxTimeIcon;
  own.BitmapIdxLayersIcon = s.BitmapIdxLayersIcon;
  own.BitmapIdxVideoLayersIcon = s.BitmapIdxVideoLayersIcon;
  own.BitmapIdxSlidesIcon = s.BitmapIdxSlidesIcon;
  own.BitmapIdxMusicIcon = s.BitmapIdxMusicIcon;
  own.BitmapIdxRecIcon = s.BitmapIdxRecIcon;
  TimeLineEx->SetTimeLineBitmaps(s);
  TimeLineEx->ChangeTimeLineBitmaps();
  // The buttons a clip shows (effect, turn, crop ...): the tool bar's glyphs, white on a small dark
  // tile, 16 x 16 as the lanes and the storyboard draw them.
  const std::array<std::pair<TIconIndex, const char*>, IconCount> clipButtons{
      {{iiEffect, "effects"}, {iiSound, "music"}, {iiText, "titles"}, {iiCut, "split"}, {iiImprove, "enhance"},
       {iiSpeed, "speed"}, {iiCrop, "crop"}, {iiRotate, "rotate"}, {iiMute, "mute"}, {iiPanZoom, "panzoom"},
       {iiNew, "videolayer"}}};
  for (const auto& [index, art] : clipButtons)
    TimeLineEx->SetIcon(index, TPicture(SkinTile(16, 16, QColor(0x12, 0x14, 0x1A, 0xE0), 4,
                                                 QString::fromLatin1(art), 12, SkinIconHover)));

  // The lanes' colours.
  TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
  block.SetBgColor(Color32(0x16, 0x18, 0x1D));
  const TColor32 header = Color32(0x23, 0x28, 0x31), border = Color32(0x2C, 0x31, 0x3B);
  const std::array<std::pair<TTimeLineLayer*, int32_t>, 6> lanes{
      {{block.LayerTime.get(), 0x20}, {block.LayerLayers.get(), 0x1D}, {block.LayerVideoLayers.get(), 0x1B},
       {block.LayerSlides.get(), 0x19}, {block.LayerMusic.get(), 0x1D}, {block.LayerRecords.get(), 0x1B}}};
  for (const auto& [lane, level] : lanes) {
    if (!lane) continue;
    lane->ColorBg = Color32(level, level + 3, level + 9);
    lane->ColorBgSel = Color32(level + 8, level + 12, level + 20);
    lane->ColorBorder = border;
    lane->ColorLeftPanel = header;
  }
  block.LayerTime->ColorLines = Color32(0x55, 0x5D, 0x6B);
  block.LayerTime->ColorMiniLines = Color32(0x3A, 0x41, 0x4D);
  block.LayerTime->ColorText = Color32(0xA8, 0xB0, 0xBE);
  block.LayerScroll->ColorBg = Color32(0x16, 0x18, 0x1D);
  block.LayerScroll->ColorBorder = Color32(0x16, 0x18, 0x1D);
  block.LayerScroll->ColorBgLeft = header;
  // One picture for every kind of transition: the mark on the tiles' dark fill, in the 65:50 shape of
  // the storyboard's boxes.
  TransitionPicture = std::make_unique<TBitmap32>();
  ImageToBitmap32(SkinTile(52, 40, QColor(0x16, 0x1B, 0x24), 0, QStringLiteral("transitionmark"), 22, lane),
                  *TransitionPicture);
  TimeLineEx->OnGetTransitionBitmap32 = [this](TObject*, int32_t, int32_t) { return TransitionPicture.get(); };
  // The scroll bars under and beside the lanes.
  SkinScrollBar(TimeLineEx->ScrollBar);
  SkinScrollBar(TimeLineEx->VertScrollBar);
  TimeLineEx->installEventFilter(this);
  LoadStoryboardSkin();
  TimeLineEx->InvalidateComponent();
}

namespace {

// A three-piece group: a rounded body of height H (radius R) in Fill with a Border of width
// BorderWidth (none when transparent), cut into a left and a right piece Side wide and a centre
// column of one pixel. Each piece is drawn blended.
// The three pieces go into Pieces.
using TPieces = std::array<TBitmap32, 3>;
TPieces& StoryboardPieces(TPieces& Pieces, int32_t H, int32_t Side, const QColor& Fill, const QColor& Border,
                          qreal BorderWidth, qreal R) {
  const int32_t W = 2 * Side + 1;
  QImage image(W, std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal inset = Border.alpha() > 0 ? BorderWidth / 2 : 0;
    path.addRoundedRect(QRectF(inset, inset, W - 2 * inset, H - 2 * inset), R, R);
    p.fillPath(path, Fill);
    if (Border.alpha() > 0) p.strokePath(path, QPen(Border, BorderWidth));
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRect parts[3] = {QRect(0, 0, Side, H), QRect(Side, 0, 1, H), QRect(Side + 1, 0, Side, H)};
  for (int i = 0; i < 3; ++i) {
    ImageToBitmap32(image.copy(parts[i]), Pieces[static_cast<size_t>(i)]);
    Pieces[static_cast<size_t>(i)].SetDrawMode(dmBlend);
  }
  return Pieces;
}

// The button panel's pieces: a left one wide enough for the tile number and a right one for the
// length, a flat fill between.
TPieces& StoryboardPanel(TPieces& Pieces, int32_t H, int32_t Left, int32_t Right, const QColor& Fill) {
  const int32_t widths[3] = {Left, 1, Right};
  for (int i = 0; i < 3; ++i) {
    QImage image(widths[i], H, QImage::Format_ARGB32);
    image.fill(Fill);
    ImageToBitmap32(image, Pieces[static_cast<size_t>(i)]);
  }
  return Pieces;
}

}  // namespace

void TMainForm::LoadStoryboardSkin() {
  if (!TimeLineEx) return;
  TTimeLineEx& TL = *TimeLineEx;
  const int32_t H = TL.height();
  if (H <= 0 || H == FStoryboardSkinHeight) return;
  FStoryboardSkinHeight = H;
  // The geometry of the storyboard block for this height (its panels are the pictures made here).
  constexpr int32_t PanelHeight = 24, EffectPanelHeight = 18;
  const int32_t OB = TL.StoryBoardOutBorder;
  const int32_t B = TL.StoryBoardBottom + (TL.MusicBarVisible() ? TL.StoryboardMusicSize + TL.StoryboardMusicBorder : 0);
  const int32_t TH = std::max(H - TL.StoryBoardTop - B, 1);
  const int32_t E = static_cast<int32_t>(Round(H * double(TL.StoryBoard->EffectSize())));
  const int32_t EffectPicture = static_cast<int32_t>(Round(E * 50.0 / 65.0));
  const QColor tileFill(0x20, 0x24, 0x2C), panelFill(0x2A, 0x30, 0x3B), border(0x34, 0x3A, 0x46);
  const QColor hover(0x6B, 0x75, 0x86);
  using TSetter = void (TTimeLineEx::*)(const TBitmap32&);
  TPieces work;
  const auto set = [&](const TPieces& Pieces, TSetter L, TSetter C, TSetter R) {
    (TL.*L)(Pieces[0]);
    (TL.*C)(Pieces[1]);
    (TL.*R)(Pieces[2]);
  };
  // Clip tiles: a dark body framed, the selected one on the selection fill framed in the accent
  // colour, a glow around the one under the pointer.
  set(StoryboardPieces(work, TH + 2 * OB, 8, tileFill, border, 1, 6), &TTimeLineEx::SetStoryBoardFrameL,
      &TTimeLineEx::SetStoryBoardFrameC, &TTimeLineEx::SetStoryBoardFrameR);
  set(StoryboardPieces(work, TH + 2 * OB, 8, SkinSelection, SkinAccent, 2.5, 6), &TTimeLineEx::SetStoryBoardFrameSelL,
      &TTimeLineEx::SetStoryBoardFrameSelC, &TTimeLineEx::SetStoryBoardFrameSelR);
  set(StoryboardPieces(work, TH + 4 * OB, 10, Qt::transparent, hover, 2, 8), &TTimeLineEx::SetStoryBoardFrameMoveL,
      &TTimeLineEx::SetStoryBoardFrameMoveC, &TTimeLineEx::SetStoryBoardFrameMoveR);
  set(StoryboardPanel(work, PanelHeight, 40, 64, panelFill), &TTimeLineEx::SetStoryBoardFramePanL,
      &TTimeLineEx::SetStoryBoardFramePanC, &TTimeLineEx::SetStoryBoardFramePanR);
  // Transition boxes: the picture with its length below, framed as the tiles are.
  const int32_t effectFrame = EffectPicture + EffectPanelHeight + OB + 2;
  set(StoryboardPieces(work, effectFrame, 5, tileFill, border, 1, 4), &TTimeLineEx::SetStoryBoardEffectL,
      &TTimeLineEx::SetStoryBoardEffectC, &TTimeLineEx::SetStoryBoardEffectR);
  set(StoryboardPieces(work, effectFrame, 5, SkinSelection, SkinAccent, 2.5, 4), &TTimeLineEx::SetStoryBoardEffectSelL,
      &TTimeLineEx::SetStoryBoardEffectSelC, &TTimeLineEx::SetStoryBoardEffectSelR);
  set(StoryboardPieces(work, effectFrame + 2 * OB, 6, Qt::transparent, hover, 2, 5), &TTimeLineEx::SetStoryBoardEffectMoveL,
      &TTimeLineEx::SetStoryBoardEffectMoveC, &TTimeLineEx::SetStoryBoardEffectMoveR);
  set(StoryboardPanel(work, EffectPanelHeight, 4, 4, panelFill), &TTimeLineEx::SetStoryBoardEffectPanL,
      &TTimeLineEx::SetStoryBoardEffectPanC, &TTimeLineEx::SetStoryBoardEffectPanR);
  // The music bar's pieces in the sound strips' colour.
  const int32_t barHeight = std::max(TL.StoryboardMusicSize - 4, 1);
  const QColor sound(0x1F, 0x6B, 0x5E);
  const auto bar = [&](const TPieces& Pieces, TSetter L, TSetter C, TSetter R, TSetter Split) {
    set(Pieces, L, C, R);
    (TL.*Split)(Pieces[2]);
  };
  bar(StoryboardPieces(work, barHeight, 6, sound, sound.lighter(125), 1, 4), &TTimeLineEx::SetStoryBoardTrackLeft,
      &TTimeLineEx::SetStoryBoardTrackCenter, &TTimeLineEx::SetStoryBoardTrackRight,
      &TTimeLineEx::SetStoryBoardTrackSplit);
  bar(StoryboardPieces(work, barHeight, 6, sound.lighter(130), SkinIconHover, 1, 4), &TTimeLineEx::SetStoryBoardTrackLeftDown,
      &TTimeLineEx::SetStoryBoardTrackCenterDown, &TTimeLineEx::SetStoryBoardTrackRightDown,
      &TTimeLineEx::SetStoryBoardTrackSplitDown);
  bar(StoryboardPieces(work, barHeight, 6, sound.lighter(118), sound.lighter(150), 1, 4),
      &TTimeLineEx::SetStoryBoardTrackLeftMove, &TTimeLineEx::SetStoryBoardTrackCenterMove,
      &TTimeLineEx::SetStoryBoardTrackRightMove, &TTimeLineEx::SetStoryBoardTrackSplitMove);
  // The arrows that scroll the strip: a chevron on a column of the panel colour above the bottom
  // band; the first tile starts beside the left one.
  const auto arrow = [&](const char* Art, const QColor& Fill, const QColor& Mark) {
    QImage image(24, std::max(H - 31, 24), QImage::Format_ARGB32_Premultiplied);
    image.fill(Fill);
    QPainter p(&image);
    p.drawImage(2, (image.height() - 20) / 2, SkinArt(QString::fromLatin1(Art), 20, 20, Mark));
    p.end();
    return TPicture(image.convertToFormat(QImage::Format_ARGB32));
  };
  TL.SetArrowLeft1(arrow("arrowleft", SkinPanel, SkinIcon));
  TL.SetArrowLeft2(arrow("arrowleft", SkinHover, SkinIconHover));
  TL.SetArrowLeft3(arrow("arrowleft", SkinHover, SkinAccent));
  TL.SetArrowRight1(arrow("arrowright", SkinPanel, SkinIcon));
  TL.SetArrowRight2(arrow("arrowright", SkinHover, SkinIconHover));
  TL.SetArrowRight3(arrow("arrowright", SkinHover, SkinAccent));
  TStoryBoardBlock& block = *TL.StoryBoard;
  block.SetBgColor(Color32(0x16, 0x18, 0x1D));
  block.StripFill = Color32(0x1B, 0x1E, 0x24);
  block.StripFrame = Color32(0x2A, 0x2F, 0x39);
  TL.Resize();
  TL.InvalidateComponent();
}
