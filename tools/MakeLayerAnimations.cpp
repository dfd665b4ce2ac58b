// Writes the pictures of the layer pages' animation browsers:
//   Data/AnimLayer/TextIn/<n>.png, TextOut/, ClipartIn/, ClipartOut/   71 x 59, item n of the browser
//                                       (0 "none"): the sample caught in the middle of its movement
//   Data/AnimLayer/<folder>/<n>.gif    for n >= 1: the movement itself, a sample text (text
//                                       browsers, in AnimationSampleFamily from the program's
//                                       Resources/Fonts) or a drawn star (picture browsers) driven by the
//                                       layer engine with that kind, printed per frame and encoded by
//                                       the writers' one GIF routine
// Usage: tm_make_layer_animations <program folder>
// The picture browsers' exit folder is written last, so its last GIF marks a complete run.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "EncodeFrames.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/LibTitleAnimation.h"
#include "program/app/Startup.h"
#include "controls/FolderList.h"
#include "foundation/Localization.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

[[noreturn]] void Fail(const QString& What) { throw std::runtime_error(What.toStdString()); }

constexpr int Width = 71, Height = 59;
// The movement: 16 frames 0.1 s apart; an entrance takes the first second, an exit the last.
constexpr int Frames = 16, Delay = 10;
constexpr int64_t Duration = Frames * 100, Moving = 1000;
const QColor Background(0x1B, 0x1E, 0x24);

TColor32 Colour32(const QColor& C) { return 0xFF000000u | (uint32_t(C.red()) << 16) | (uint32_t(C.green()) << 8) | uint32_t(C.blue()); }

// A drawn star, the picture browsers' sample.
QString DrawStar(const QString& Folder) {
  QImage image(120, 120, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xB4, 0x6A, 0x10), 4));
  p.setBrush(QColor(0xF5, 0xA6, 0x23));
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 == 0 ? 56 : 23;
    const QPointF pt(60 + r * std::cos(a), 62 + r * std::sin(a));
    if (i == 0) path.moveTo(pt); else path.lineTo(pt);
  }
  path.closeSubpath();
  p.drawPath(path);
  p.end();
  const QString file = Folder + QStringLiteral("star.png");
  if (!image.save(file, "PNG")) Fail(QStringLiteral("cannot write %1").arg(file));
  return file;
}

// One sample page with its layer moving by Set (an entrance when In).
class TSample {
public:
  TSample(bool Text, bool In, uint32_t Set, const QString& Star) : FView(TPlxView::Create(nullptr)) {
    FView->Empty();
    FView->Format()->SetUnits(u_Px);
    FView->Format()->SetDpi(96);
    FView->Format()->SetSize(TFloatPoint(Width, Height));
    FView->ApplyPageSize(TFloatPoint(Width, Height));
    auto* page = dynamic_cast<TPlxPage*>(FView->Pages()->Item(0));
    page->Fill()->SetMode(fm_Solid);
    page->Fill()->SetSolid(Colour32(Background));
    TPlxLayer* layer = nullptr;
    if (Text) {
      auto* t = TPlxLayerText::Create(page);
      t->Text()->SetHAlign(tah_Center);
      t->Text()->SetFont(AnimationSampleFamily);
      t->Text()->SetText(QStringLiteral("Аа"));
      t->Fill()->SetMode(fm_Solid);
      t->Fill()->SetSolid(Colour32(QColor(0xE8, 0xEC, 0xF2)));
      t->Stroke()->SetEnable(false);
      t->SetLocation(TFloatRect(14, 12, 57, 47));
      layer = t;
    } else {
      auto* p = TPlxLayerPicture::Create(page);
      p->Image()->SetFileName(Star);
      p->SetLocation(TFloatRect(16, 10, 55, 49));
      layer = p;
    }
    layer->SetID(1);
    CreateLayerAnimRec(layer, Duration);
    TLayerAnimRec& r = *LayerAnimRec(layer);
    r.CutBegin = 0;
    r.CutEnd = Duration;
    r.TimeIn = r.TimeOut = Moving;
    if (In) {
      r.AnimationIn = Set;
    } else {
      r.AnimationOut = Set;
    }
    // A running line runs through the whole sample.
    if (In && (HasLayerAnimation(Set, atRunLineHoriz) || HasLayerAnimation(Set, atRunLineVert) ||
               HasLayerAnimation(Set, atRunLineDiag)))
    {
      r.TimeIn = Duration;
      FRunLine = true;
    }
    FIn = In;
  }
  ~TSample() { FView->Free(); }
  TSample(const TSample&) = delete;
  TSample& operator=(const TSample&) = delete;

  // The page at Time ms.
  QImage At(int64_t Time) {
    int64_t prev = 0, next = 0;
    std::atomic<bool> busy{false};
    UpdateTemplateLayersAtTime(FView, std::clamp<int64_t>(Time, 0, Duration - 1), prev, next, Duration, busy);
    TBitmap32 b(Width, Height);
    b.Clear(Colour32(Background));
    dynamic_cast<TPlxPage*>(FView->Pages()->Item(0))->Print(&b);
    return b.ToImage();
  }
  // Frame k of the movement.
  QImage Frame(int k) { return At(int64_t(k) * 100); }
  // The still: where the movement leads, over a faint trace of where it comes from.
  QImage Still() {
    int64_t Ghost = FIn ? Moving * 3 / 10 : Duration - Moving * 3 / 10, Solid = FIn ? Moving : Duration - Moving;
    if (FRunLine) {
      Ghost = Duration * 3 / 10;
      Solid = Duration * 6 / 10;
    }
    const QImage Trace = At(Ghost), Shown = At(Solid);
    QImage Out(Shown.size(), QImage::Format_ARGB32);
    Out.fill(Background);
    QPainter P(&Out);
    P.setOpacity(0.4);
    P.drawImage(0, 0, Trace);
    P.setOpacity(1);
    P.setCompositionMode(QPainter::CompositionMode_Lighten);
    P.drawImage(0, 0, Shown);
    return Out;
  }

private:
  TPlxView* FView;
  bool FIn = true;
  bool FRunLine = false;
};

void SavePng(const QImage& Image, const QString& File) {
  if (!Image.save(File, "PNG")) Fail(QStringLiteral("cannot write %1").arg(File));
}

void WriteBrowser(int Browser, const QString& Root, const QString& Star) {
  static const char* const Names[] = {"TextIn", "TextOut", "ClipartIn", "ClipartOut"};
  const bool text = Browser < 2, in = Browser % 2 == 0;
  const QString folder = Root + QStringLiteral("/Data/AnimLayer/") + QLatin1String(Names[Browser]) + QLatin1Char('/');
  QDir(folder).removeRecursively();
  if (!QDir().mkpath(folder)) Fail(QStringLiteral("cannot make %1").arg(folder));
  const int last = AnimationBrowserLastItem(Browser);
  for (int item = 0; item <= last; ++item) {
    const uint32_t set = in ? AnimationOfInBrowserItem(item, text) : AnimationOfOutBrowserItem(item);
    if (item > 0 && set == 0) Fail(QStringLiteral("%1: item %2 has no kind").arg(QLatin1String(Names[Browser])).arg(item));
    TSample sample(text, in, set, Star);
    QImage still = sample.Still();
    if (item == 0) {
      // "None": the sample at rest, struck through.
      QPainter p(&still);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor(0x8B, 0x94, 0xA3), 3));
      p.drawLine(QPointF(10, Height - 10), QPointF(Width - 10, 10));
    }
    SavePng(still, folder + QString::number(item) + QStringLiteral(".png"));
    if (item == 0) continue;
    std::vector<QImage> frames;
    for (int k = 0; k < Frames; ++k) frames.push_back(sample.Frame(k));
    const QString gif = folder + QString::number(item) + QStringLiteral(".gif");
    if (EncodeGif(gif, Width, Height, Frames, Delay, [&](int k) { return frames[size_t(k)]; }) != 0)
      Fail(QStringLiteral("cannot encode %1").arg(gif));
  }
}

void Make(const QString& Root) {
  // The samples' family comes from the fonts the program ships, never from the machine's own.
  LoadPrivateFonts(Root + QStringLiteral("/Resources/Fonts/"), false);
  if (!PrivateFontFamilies().contains(AnimationSampleFamily))
    Fail(QStringLiteral("the family %1 is not among the shipped fonts of %2/Resources/Fonts").arg(AnimationSampleFamily, Root));
  const QString scratch = QDir::tempPath() + QStringLiteral("/tm-anim-%1/").arg(QCoreApplication::applicationPid());
  QDir().mkpath(scratch);
  const QString star = DrawStar(scratch);
  try {
    for (int browser = 0; browser < 4; ++browser) WriteBrowser(browser, Root, star);
  } catch (...) {
    QDir(scratch).removeRecursively();
    throw;
  }
  QDir(scratch).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_layer_animations <program folder>\n");
    return 2;
  }
  InitFoundation();
  int result = 0;
  try {
    Make(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_layer_animations: %s\n", e.what());
    result = 1;
  }
  FinalizeFoundation();
  return result;
}
