// The clip's records, the audio list, the clip base (defaults, rotation and flips, pan and zoom,
// motion presets) and the work folders.
#include <atomic>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>

#include "engine/effects/Effects.h"
#include "engine/effects/EffectsManager.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "foundation/TempManager.h"
#include "platform/base/Folders.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxManagerFolder.h"

// ---- TAudioList ----

void TAudioList::ResetEndFileName() {
  for (TAudioFile& F : AudioFiles) F.EndFile.clear();
}

// ---- TVideoItem ----

namespace {
std::atomic<uint64_t> VideoItemEditMarks{0};
}  // namespace

TVideoItem::TVideoItem() : AudioList(std::make_unique<TAudioList>()), FPreviewMini(std::make_unique<TBitmap32>()) {
  FPreviewMini->SetResampler(TResampler(TResamplerClass::TDraftResampler));
  CropInfo.W = -1;
  CropInfo.H = -1;
  InitTemplateWorkFolder();
  MarkEdited();
}

void TVideoItem::MarkEdited() {
  FEditMark.store(VideoItemEditMarks.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

TVideoItem::~TVideoItem() {
  if (TProjectLoadCache* C = CurrentProjectLoadCache()) C->ForgetComposed(this);
  if (TProjectClipFiles* F = CurrentProjectClipFiles()) F->Forget(this);
}

void TVideoItem::CreateCensors() {
  if (!FCensors) FCensors = std::make_unique<TCensors>();
}

void TVideoItem::GetPreview(TBitmap32*, const QString&) {}

std::unique_ptr<TBitmap32> TVideoItem::GetPreview(TPoint, int64_t, bool) { return nullptr; }

std::unique_ptr<TBitmap32> TVideoItem::GetPreviewToPlx(TPoint, TPlxView*) { return nullptr; }

// ---- Rotation and flips ----

namespace {

std::unique_ptr<TVideoEffectsManager> SplicerItemChain(const QString& EffectsData, bool OnlySys) {
  auto M = std::make_unique<TVideoEffectsManager>();
  M->VideoOverlayEffectPlayerFlag = false;
  if (!EffectsData.isEmpty()) M->LoadFromString(EffectsData, true, OnlySys);
  return M;
}

void SplicerItemReadFlips(const TVideoEffectsManager& M, bool& HFlip, bool& VFlip) {
  if (const TImageEffect* E = M.FlipHEffect()) HFlip = E->Enabled;
  if (const TImageEffect* E = M.FlipVEffect()) VFlip = E->Enabled;
}

}  // namespace

namespace {

// The turn of the pictures by effects text: it depends on the text alone, and the storyboard's
// copies of a project's clips ask it for every clip, whose texts are mostly a few repeated ones.
// Kept for the process, forgotten whole once it holds SplicerAngleMemoSize texts.
constexpr size_t SplicerAngleMemoSize = 256;
std::mutex SplicerAngleMemoLock;  // guards SplicerAngleMemo
std::map<QString, int32_t> SplicerAngleMemo;

}  // namespace

int32_t TVideoItem::GetAngleRotate() const {
  if (EffectsData.isEmpty()) return 0;
  {
    std::lock_guard<std::mutex> G(SplicerAngleMemoLock);
    if (auto It = SplicerAngleMemo.find(EffectsData); It != SplicerAngleMemo.end()) return It->second;
  }
  const int32_t Angle = SplicerItemChain(EffectsData, true)->AngleRotate();
  std::lock_guard<std::mutex> G(SplicerAngleMemoLock);
  if (SplicerAngleMemo.size() >= SplicerAngleMemoSize) SplicerAngleMemo.clear();
  SplicerAngleMemo.emplace(EffectsData, Angle);
  return Angle;
}

int32_t TVideoItem::GetAngleRotate(bool& HFlip, bool& VFlip) const {
  HFlip = false;
  VFlip = false;
  if (EffectsData.isEmpty()) return 0;
  const auto M = SplicerItemChain(EffectsData, true);
  SplicerItemReadFlips(*M, HFlip, VFlip);
  return M->AngleRotate();
}

void TVideoItem::GetFlips(bool& HFlip, bool& VFlip) const {
  HFlip = false;
  VFlip = false;
  if (EffectsData.isEmpty()) return;
  SplicerItemReadFlips(*SplicerItemChain(EffectsData, false), HFlip, VFlip);
}

void TVideoItem::SetAngleRotate(int32_t Value) {
  const auto M = SplicerItemChain(EffectsData, false);
  M->SetAngleRotate(Value);
  EffectsData = M->SaveToString();
}

// ---- Pan and zoom ----

bool TVideoItem::GetCurrentRectPanAndZoom(int64_t APTS, TFloatRect& CurRect) const {
  CurRect = TFloatRect(0, 0, 0, 0);
  if (!PanZoomInfo.Apply) return false;
  const int64_t Base = TypeItem == tiVideo ? CutBegin : 0;
  const int64_t Length = CutDuration();
  // A clip of no length is at its end.
  double t = Length > 0 ? (double(APTS) - double(Base)) / double(Length) : 1.0;
  if (!(t >= 0)) t = 0;  // NaN counts as the start
  t = std::min(t, 1.0);
  const double e = EaseByChoice(PanZoomInfo.TpMotion, static_cast<float>(t));
  const TFloatRect& B = PanZoomInfo.RectBgn;
  const TFloatRect& E = PanZoomInfo.RectEnd;
  auto Mix = [e](float From, float To) { return static_cast<float>(From + (double(To) - From) * e); };
  CurRect = TFloatRect(Mix(B.Left, E.Left), Mix(B.Top, E.Top), Mix(B.Right, E.Right), Mix(B.Bottom, E.Bottom));
  return true;
}

namespace {

// 270 -> -90, -270 -> 90, +-360 -> 0, -180 -> 180: the turn as one of 0, 90, -90, 180 (others kept
// reduced into -180 .. 180).
int32_t SplicerItemNormalAngle(int32_t Angle) {
  int32_t a = Angle % 360;
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

}  // namespace

TFloatRect RotateFloatRect(const TFloatRect& R, int32_t Angle) {
  switch (Angle) {
    case -90: return TFloatRect(1 - R.Bottom, R.Left, 1 - R.Top, R.Right);
    case 90: return TFloatRect(R.Top, 1 - R.Right, R.Bottom, 1 - R.Left);
    case 180: return TFloatRect(1 - R.Right, 1 - R.Bottom, 1 - R.Left, 1 - R.Top);
    default: return R;
  }
}

TFloatRect RotateFlipFloatRect(const TFloatRect& R, int32_t Angle, bool FlipH, bool FlipV) {
  TFloatRect r = R;
  const bool Quarter = Angle == 90 || Angle == 270;
  if ((FlipH && Angle == 0) || (FlipV && Quarter)) {
    const float W = r.Right - r.Left;
    r.Left = 1 - (W + r.Left);
    r.Right = r.Left + W;
  }
  if ((FlipV && Angle == 0) || (FlipH && Quarter)) {
    const float H = r.Bottom - r.Top;
    r.Top = 1 - (H + r.Top);
    r.Bottom = r.Top + H;
  }
  return RotateFloatRect(r, Angle);
}

void TVideoItem::LoadMotionPreset(TPanZoomInfo& APanZoomInfo, const QString& AFileName, TPoint ImgSize,
                                  bool NotChangeProportions, IProjectHost* Host) const {
  APanZoomInfo.Apply = false;
  if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile()) return;
  // The turn first brought to one of 0, 90, -90 and 180, so that 270 swaps and maps as -90 does.
  const int32_t Angle = SplicerItemNormalAngle(GetAngleRotate());
  if (Angle == 90 || Angle == -90) std::swap(ImgSize.X, ImgSize.Y);
  QString Name = AFileName;
  const QString ProgramDir = GetProgramDir();
  if (!ProgramDir.isEmpty()) Name.remove(ProgramDir);
  APanZoomInfo.PresetName = Name;

  TPanZoomPresetData Preset;
  if (ReadPanZoomPresetFile(AFileName, Preset)) {
    // A preset that keeps its shape is laid from the picture's top left, the others centred.
    const bool Centre = !NotChangeProportions && std::max(ImgSize.X, ImgSize.Y) > 0;
    const TPoint Terms = PanZoomAspectTerms(HostAspect(Host));
    const TAlignment HA = Centre ? taCenter : taLeftJustify;
    const TVerticalAlignment VA = Centre ? taVerticalCenter : taAlignTop;
    auto Fit = [&](const TFloatRect& Fractions) {
      const double W = ImgSize.X, H = ImgSize.Y;
      if (!(W > 0 && H > 0)) return Fractions;
      const TFloatRect R = FitPanZoomPresetRect(Fractions, W, H, Terms.X, Terms.Y, Centre, HA, VA);
      return TFloatRect(static_cast<float>(R.Left / W), static_cast<float>(R.Top / H), static_cast<float>(R.Right / W),
                        static_cast<float>(R.Bottom / H));
    };
    APanZoomInfo.RectBgn = RotateFloatRect(Fit(Preset.Start), Angle);
    APanZoomInfo.RectEnd = RotateFloatRect(Fit(Preset.End), Angle);
    APanZoomInfo.TpMotion = Preset.Motion;
  }
  APanZoomInfo.Apply = true;
}

// ---- Greatest common divisor ----

int32_t GreatestCommonDivisor(int32_t A, int32_t B) {
  // Stein's algorithm on magnitudes (a negative term counts by its size).
  uint32_t a = A < 0 ? 0u - uint32_t(A) : uint32_t(A), b = B < 0 ? 0u - uint32_t(B) : uint32_t(B);
  if (a == 0 && b == 0) return 0;
  uint32_t k = 1;
  while (a % 2 == 0 && b % 2 == 0 && a > 0 && b > 0) {
    a /= 2;
    b /= 2;
    k *= 2;
  }
  while (a > 0 && b > 0) {
    if (a % 2 == 0)
      a /= 2;
    else if (b % 2 == 0)
      b /= 2;
    else if (a > b)
      a = (a - b) / 2;
    else
      b = (b - a) / 2;
  }
  return static_cast<int32_t>(k * (a != 0 ? a : b));
}

// ---- Kinds ----

std::unique_ptr<TVideoItem> CreateVideoItem(TVideoItemType Kind) {
  switch (Kind) {
    case tiVideo: return std::make_unique<TVideoItemFile>();
    case tiPhoto: return std::make_unique<TVideoItemPhoto>();
    case tiSlide: return std::make_unique<TVideoItemSlide>();
    case tiTitle: return std::make_unique<TVideoItemTitles>();
    default: return nullptr;
  }
}

// ---- Work folders ----

QString TemplateWorkRoot() {
  if (QDir::isAbsolutePath(TempFolderName)) return TempFolderName + QLatin1Char('/');
  const QString Data = AppDataManager ? AppDataManager->AppDirectory() : GetUserAppDataDir();
  return Data.isEmpty() ? QString() : Data + TempFolderName + QLatin1Char('/');
}

namespace {

constexpr int32_t SplicerWorkFolderTries = 100000;

std::mutex SplicerWorkFolderLock;                 // guards SplicerWorkFolderNext
std::map<QString, int32_t> SplicerWorkFolderNext;  // per root: the number after the last one claimed

// A fresh folder below the process's temporary folder.
QString SplicerWorkFolderInTemp() {
  QString Base = TempManager ? TempManager->TempPath() : QString();
  if (Base.isEmpty()) Base = GetSystemTempDir();
  QByteArray Pattern = QFile::encodeName(Base + QStringLiteral("template_XXXXXX"));
  if (!mkdtemp(Pattern.data())) return QString();
  return QFile::decodeName(Pattern) + QLatin1Char('/');
}

}  // namespace

QString ClaimTemplateWorkFolder(const QString& Root) {
  const QString Folder = ClaimWorkFolderBelow(Root);
  return Folder.isEmpty() ? SplicerWorkFolderInTemp() : Folder;
}

QString ClaimWorkFolderBelow(const QString& Root) {
  if (!Root.isEmpty()) {
    const QString R = Root.endsWith(QLatin1Char('/')) ? Root : Root + QLatin1Char('/');
    // mkdir fails when the folder exists, so a number another thread or process took is passed
    // over; any other failure passes over that number as well. The search starts after the number
    // this process claimed last below Root: the numbers below it were taken, and the few given back
    // (a load's folders claimed ahead and not used) are not looked for again, so a claim never walks
    // the folders already there. Only a root emptied since (its first number gone as well) is
    // searched from its first number again. The root is made, and checked to be a folder, only after
    // a first failure (a load claims a folder per clip: one mkdir each); a root that cannot be a
    // folder ends the search.
    int32_t Start = 0;
    {
      std::lock_guard<std::mutex> G(SplicerWorkFolderLock);
      if (auto It = SplicerWorkFolderNext.find(R); It != SplicerWorkFolderNext.end()) Start = It->second;
    }
    if (Start > 0 && !QFileInfo::exists(R + QStringLiteral("template_") + QString::number(Start - 1)) &&
        !QFileInfo::exists(R + QStringLiteral("template_0")))
      Start = 0;
    bool RootReady = false;
    for (int32_t i = 0; i < SplicerWorkFolderTries;) {
      const int32_t n = Start + i;
      const QString F = R + QStringLiteral("template_") + QString::number(n);
      if (::mkdir(QFile::encodeName(F).constData(), 0777) == 0) {
        std::lock_guard<std::mutex> G(SplicerWorkFolderLock);
        int32_t& Next = SplicerWorkFolderNext[R];
        Next = std::max(Next, n + 1);
        return F + QLatin1Char('/');
      }
      const int Error = errno;
      if (!RootReady) {
        if (!(QDir().mkpath(R) && QFileInfo(R).isDir())) break;
        RootReady = true;
        if (Error == ENOENT) continue;  // the root was missing: the same number again
      }
      ++i;
    }
  }
  return QString();
}

QString CreateTemplateWorkFolder() {
  const QString Folder = ClaimTemplateWorkFolder(TemplateWorkRoot());
  if (!Folder.isEmpty() && PlxManager) PlxManager->AddBaseFolder(Folder);
  return Folder;
}

void TVideoItem::InitTemplateWorkFolder() {
  // A clip a load reads takes a folder the load claimed ahead, when one is ready.
  TProjectClipFiles* Files = CurrentProjectClipFiles();
  FPlxTempDir = Files ? Files->TakeFolder() : QString();
  if (FPlxTempDir.isEmpty()) FPlxTempDir = ClaimTemplateWorkFolder(TemplateWorkRoot());
  ProjectPLX = FPlxTempDir + QStringLiteral("ClearTemplate.acdt");
  const QString Blank = GetProgramDir() + QStringLiteral("Data/ClearTemplate.acdt");
  // A clip a load reads has its copy written on a worker while the load reads on.
  if (Files && Files->Accepting() && !FPlxTempDir.isEmpty()) {
    TBlankLayerFiles Kept;
    if (TakeBlankLayerDocument(Blank, Kept)) {
      LayersData = Kept.LayersData;
      Files->AddBlank(FPlxTempDir, std::move(Kept));
      return;
    }
  }
  // Every clip starts from the same blank document: unpacked once, copied afterwards.
  if (CopyBlankLayerDocument(Blank, FPlxTempDir, LayersData)) return;
  QString ErrorKey;
  LoadPlxTemplateFromFile(ErrorKey, Blank);
  if (ErrorKey.isEmpty()) KeepBlankLayerDocument(Blank, FPlxTempDir, LayersData);
}
