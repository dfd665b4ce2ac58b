// The cutting tool's source page: one still of the source in the proportions it is shown in, with
// the file's name under it, and the menu that overrides the source's display aspect ratio.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <cmath>
#include <numeric>

#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "controls/SkinArt.h"
#include "engine/media/MediaProbe.h"
#include "engine/project/SplicerClass.h"
#include "platform/media/FFPlayer.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

// A pair with a zero or negative side counts as no ratio, which also keeps the divisions by it
// valid.
bool AspectSet(TPoint A) { return A.X >= 1 && A.Y >= 1; }

}  // namespace

// Swaps the sides for a quarter turn and, with Even, raises an odd height by one and scales the
// width to match. 720x405 becomes 722x406. The width itself is not forced to be even.
TPoint CuttingOutputSize(TPoint VideoSize, int32_t Turn, bool Even) {
  TPoint S = VideoSize;
  if (Turn % 180 != 0) S = TPoint(S.Y, S.X);
  if (Even && S.Y % 2 != 0 && VideoSize.X > 0 && VideoSize.Y > 0) {
    // The width must be scaled by the sides as they were before the height was raised.
    const TPoint Own = S;
    S.Y += 1;
    S.X = RoundEven(double(S.Y) * Own.X / Own.Y);
  }
  return S;
}

// Cuts the middle out of a name that is too wide and keeps its beginning, its last two characters
// and the extension, as in "holiday_re...ng.mp4".
QString TFormCuttingVideo::ShortenedCaption(const QString& Name, int32_t Width, const QFontMetrics& Metrics) {
  if (Metrics.horizontalAdvance(Name) <= Width) return Name;
  const QFileInfo I(Name);
  QString Ext = I.suffix().isEmpty() ? QString() : QLatin1Char('.') + I.suffix();
  QString Base = Ext.isEmpty() ? Name : Name.left(Name.size() - Ext.size());
  // Taken before the base is shortened, so these stay the end of the real name.
  const QString LastTwo = Base.right(2);
  // Cut only after the base was split off, which needs the extension's full length.
  if (Ext.size() > 10) Ext = Ext.left(10) + QLatin1Char('~');
  const auto Text = [&] { return Base + QStringLiteral("...") + LastTwo + Ext; };
  while (Metrics.horizontalAdvance(Text()) > Width && Base.size() > 4) Base.chop(1);
  // The cutting stops at four characters of the base, so in a very narrow space the text can still
  // be wider than Width.
  return Text();
}

// Runs again at each resize of the page with an open source, so the grabbed frame is kept and only
// the scaling is redone. Returns false, with the old picture left in place, when no frame can be
// read.
bool TFormCuttingVideo::BuildSourcePreview(const QString& FileName) {
  // The aspect the still is shown in.
  if (AspectSet(Video->DARUserInfo)) {
    Video->PARInfo = TPoint(100, 100);
    Video->DARInfo = Video->DARUserInfo;
  } else {
    // A file that states no ratio keeps what the menu's automatic choice found for it.
    TPoint PAR, DAR;
    if (GetFileAspectInfo(FileName, PAR, DAR) && AspectSet(DAR)) {
      Video->PARInfo = PAR;
      Video->DARInfo = DAR;
    }
  }
  // The frame at half the length, else the first; the grab is kept for the next layout.
  if (FShownPreviewName != FileName || FPreviewFrame.isNull()) {
    QImage Frame;
    const int64_t Duration = GetMediaDuration(FileName);
    if (!(Duration > 0 && GetVideoFrameBitmap(FileName, Duration / 2, Frame, QString()) && !Frame.isNull()))
      if (!GetVideoFrameBitmap(FileName, 0, Frame, QString()) || Frame.isNull()) return false;
    // Stored only after a successful grab, so a failed one is tried again at the next call.
    FPreviewFrame = Frame;
    FShownPreviewName = FileName;
  }
  QImage Frame = FPreviewFrame;
  const TPoint DAR = Video->DARInfo;
  // The width stays and the height follows the ratio: 720x576 shown as 16:9 becomes 720x405. A
  // ratio with equal sides leaves the frame as it was read.
  if (AspectSet(DAR) && !(DAR.X == DAR.Y)) {
    const int32_t H = std::max(1, RoundEven(double(Frame.width()) / DAR.X * DAR.Y));
    Frame = Frame.scaled(Frame.width(), H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // The turn comes after the stretch, because the ratio describes the frame before it is turned.
  // Angles other than quarter turns are not applied.
  const int32_t A = FAngleRotate == -90 ? 270 : FAngleRotate;
  if (A == 90 || A == 180 || A == 270) Frame = Frame.transformed(QTransform().rotate(A));

  // The box the still fits into.
  const QMargins M = sPanelVideoMain->contentsMargins();
  const int32_t BoxW = std::max(40, PanelPageSelectVideo->width() - M.left() - M.right() - 80);
  // The button's top edge limits the height, so the button has to be in place before this runs.
  const int32_t BoxH = std::max(40, sBitBtnAddVideo->y() - M.top() - M.bottom() - 80);
  // The still is only ever made smaller. A 1920x1080 frame in a box of 800x600 is first fitted by
  // height to 1067x600; that is too wide, so it becomes 800x450.
  if (Frame.width() > BoxW || Frame.height() > BoxH) {
    QSize S;
    if (Frame.width() > Frame.height()) {
      S = QSize(RoundEven(double(Frame.width()) * BoxH / Frame.height()), BoxH);
      if (S.width() > BoxW) S = QSize(BoxW, RoundEven(double(Frame.height()) * BoxW / Frame.width()));
    } else {
      S = QSize(BoxW, RoundEven(double(Frame.height()) * BoxW / Frame.width()));
      if (S.height() > BoxH) S = QSize(RoundEven(double(Frame.width()) * BoxH / Frame.height()), BoxH);
    }
    // A very long, thin frame can round to a side of 0, so each side is held at 1 or more.
    Frame = Frame.scaled(S.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  // The caption under the still, white, 14 points.
  QFont Font = font();
  Font.setPointSize(14);
  const QFontMetrics Metrics(Font);
  const int32_t TextH = Metrics.height();
  QImage Picture(Frame.width(), Frame.height() + RoundEven(1.5 * TextH), QImage::Format_RGB32);
  Picture.fill(SkinPanelDark);
  {
    QPainter P(&Picture);
    P.drawImage(QPoint(0, 0), Frame);
    P.setFont(Font);
    P.setPen(Qt::white);
    const QString Caption = ShortenedCaption(QFileInfo(FileName).fileName(), Picture.width() - 20, Metrics);
    const int32_t W = Metrics.horizontalAdvance(Caption);
    P.drawText(QPoint((Picture.width() - W) / 2, Frame.height() + TextH / 2 + Metrics.ascent() - TextH / 2), Caption);
  }
  Image2->setPixmap(QPixmap::fromImage(Picture));
  Image2->setFixedSize(Picture.size());
  const QSize Main = Picture.size() + QSize(8, 8);
  sPanelVideoMain->setFixedSize(Main);
  sPanelVideoMain->move(std::max(0, (PanelPageSelectVideo->width() - Main.width()) / 2),
                        std::max(0, (sBitBtnAddVideo->y() - Main.height()) / 2));
  return true;
}

void TFormCuttingVideo::PanelPageSelectVideoResize() {
  if (!PanelPageSelectVideo || !sBitBtnAddVideo) return;
  const int32_t W = PanelPageSelectVideo->width(), H = PanelPageSelectVideo->height();
  sBitBtnAddVideo->setFixedWidth(320);
  // The button is placed first, since both the preview and the empty panel are measured from its
  // top edge.
  sBitBtnAddVideo->move((W - sBitBtnAddVideo->width()) / 2, H - sBitBtnAddVideo->height() - 30);
  if (SourceOpen()) {
    BuildSourcePreview(Video->VideoFile);
    return;
  }
  const QSize Main(std::max(40, W - 40), std::max(40, sBitBtnAddVideo->y() - 40));
  sPanelVideoMain->setFixedSize(Main);
  sPanelVideoMain->move((W - Main.width()) / 2, 20);
}

void TFormCuttingVideo::PopupMenuVideoPopup() {
  const bool Open = SourceOpen() && Video->TypeItem == tiVideo && Image2->isVisible();
  PopupMenuVideoDARItems->setEnabled(Open);
  // 0:0 means the automatic choice. A ratio that matches none of the items leaves them all
  // unchecked.
  const TPoint U = Video->DARUserInfo;
  PopupMenuVideoDARAuto->setChecked(U.X == 0 && U.Y == 0);
  PopupMenuVideoDAR4_3->setChecked(U.X == 4 && U.Y == 3);
  PopupMenuVideoDAR5_4->setChecked(U.X == 5 && U.Y == 4);
  PopupMenuVideoDAR16_9->setChecked(U.X == 16 && U.Y == 9);
}

// Keeps the width and derives the height from the ratio. 720x576 at 16:9 gives a VideoSize of
// 720x405, while the output size is made even, as 722x406.
void TFormCuttingVideo::SetUserAspect(int32_t A, int32_t B) {
  if (!SourceOpen() || Video->TypeItem != tiVideo || A <= 0 || B <= 0) return;
  TFloatPoint Size(float(Video->Size.X), float(Video->Size.Y));
  // Set before the preview is built, which reads the user's ratio again and prefers it to the
  // file's.
  Video->DARUserInfo = TPoint(A, B);
  Video->DARInfo = TPoint(A, B);
  Video->PARInfo = TPoint(100, 100);
  Size.Y = float(RoundEven(double(Size.X) / A * B));
  Video->VideoSize = Size;
  BuildSourcePreview(Video->VideoFile);
  FFPlayer->SetAspectRatio(float(double(A) / B));
  FFPlayer->RecreateScreen();
  VideoWidth = RoundEven(Size.X);
  VideoHeigth = RoundEven(Size.Y);
  if (VideoHeigth % 2 != 0) {
    ++VideoHeigth;
    VideoWidth = RoundEven(double(VideoHeigth) * A / B);
  }
  PageControlChange();
}

void TFormCuttingVideo::PopupMenuVideoDARAutoClick() {
  if (!SourceOpen()) return;
  // Cleared first, or BuildSourcePreview would go on using the user's ratio.
  Video->DARUserInfo = TPoint(0, 0);
  TFloatPoint Size(float(Video->Size.X), float(Video->Size.Y));
  TPoint PAR, DAR;
  if (GetFileAspectInfo(Video->VideoFile, PAR, DAR) && AspectSet(DAR)) {
    Video->PARInfo = PAR;
    Video->DARInfo = DAR;
    Size.Y = float(RoundEven(double(Size.X) * DAR.Y / DAR.X));
  } else if (Video->Size.X > 0 && Video->Size.Y > 0) {
    // No ratio stated: the size's own, in lowest terms.
    const int32_t G = std::gcd(Video->Size.X, Video->Size.Y);
    // 1920x1080 has the common divisor 120, which gives 16:9, and the line below then gives
    // 120:120, a square pixel.
    Video->DARInfo = TPoint(Video->Size.X / G, Video->Size.Y / G);
    Video->PARInfo = TPoint(Video->Size.X / Video->DARInfo.X, Video->Size.Y / Video->DARInfo.Y);
  }
  Video->VideoSize = Size;
  BuildSourcePreview(Video->VideoFile);
  VideoWidth = RoundEven(Size.X);
  VideoHeigth = RoundEven(Size.Y);
  if (VideoHeigth % 2 != 0 && VideoHeigth > 0) {
    // The width is scaled by the size from before the height is raised.
    const int32_t W = VideoWidth, H = VideoHeigth;
    ++VideoHeigth;
    VideoWidth = RoundEven(double(VideoHeigth) * W / H);
  }
  FFPlayer->SetAspectRatio(0);
  FFPlayer->RecreateScreen();
  PageControlChange();
}

TFloatPoint TFormCuttingVideo::DARInfo() {
  return Video ? TFloatPoint(float(Video->DARInfo.X), float(Video->DARInfo.Y)) : TFloatPoint(0, 0);
}

// The clip's own turn and the one from the file's metadata add up.
int32_t TFormCuttingVideo::AngleRotate() { return Video ? Video->GetAngleRotate() + Video->MetaInfo.AngleRotate : 0; }
