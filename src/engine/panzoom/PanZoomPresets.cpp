// Ready-made pan-and-zoom motions: folders, files, names and the fit of a preset on a picture.
#include "engine/panzoom/PanZoomPresets.h"

#include <utility>

#include <QFileInfo>
#include <cmath>

#include "foundation/UtilsGeometry.h"
#include "foundation/AppDataManager.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "platform/base/IniFile.h"
#include "platform/base/MathUtils.h"

namespace {

bool RegularFile(const QString& Name) { return QFileInfo(Name).isFile(); }

// The finite tests are needed beside the comparisons: an infinite right side would pass as greater
// than the left.
bool UsableRect(const TFloatRect& R) {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom) &&
         R.Right > R.Left && R.Bottom > R.Top;
}

// A missing side falls back alone, but an unusable result drops all four sides: a left of 0.8 with
// a right of 0.5 gives the whole picture, whatever top and bottom say.
TFloatRect ReadSides(TProjectFile& F, TElementDocXML* Root, const QString& Prefix) {
  auto Side = [&](const char* Name, double Default) {
    return static_cast<float>(F.ReadDouble(Root, Prefix + QLatin1String(Name), Default));
  };
  const TFloatRect R(Side("L", 0), Side("T", 0), Side("R", 1), Side("B", 1));
  return UsableRect(R) ? R : TFloatRect(0, 0, 1, 1);
}

void WriteSides(TProjectFile& F, TElementDocXML* Root, const QString& Prefix, const TFloatRect& R) {
  // Each value as the editor computes it: single precision, widened when written.
  F.WriteDouble(Root, Prefix + QLatin1String("L"), static_cast<double>(R.Left));
  F.WriteDouble(Root, Prefix + QLatin1String("T"), static_cast<double>(R.Top));
  F.WriteDouble(Root, Prefix + QLatin1String("R"), static_cast<double>(R.Right));
  F.WriteDouble(Root, Prefix + QLatin1String("B"), static_cast<double>(R.Bottom));
}

}  // namespace

QString PanZoomPresetsFolder(bool Vert) {
  return GetProgramDir() +
         (Vert ? QStringLiteral("Resources/PanZoomPresets/Vert/") : QStringLiteral("Resources/PanZoomPresets/Horz/"));
}

QString MotionNamePresetsFile() { return GetProgramDir() + QStringLiteral("Resources/PanZoomPresets/MotionNamePresets.dat"); }

// An empty Folder gets no slash, so the name stays relative to the current directory instead of
// pointing at the root.
QString PanZoomPresetFile(const QString& Folder, int32_t N, const QString& Ext) {
  QString Name = Folder;
  if (!Name.isEmpty() && !Name.endsWith(QLatin1Char('/'))) Name += QLatin1Char('/');
  return Name + QStringLiteral("Preset") + QString::number(N) + Ext;
}

// A missing picture ends the scan, a missing ".dat" only skips its number. With pictures 1, 2, 3
// and 5 and no "Preset2.dat" the list holds 1 and 3, so a place in the list is not the preset's
// number.
QStringList ScanPanZoomPresets(const QString& Folder) {
  QStringList Pictures;
  for (int32_t N = 1; N <= 999; ++N) {
    const QString Png = PanZoomPresetFile(Folder, N, QStringLiteral(".png"));
    if (!RegularFile(Png)) break;
    if (RegularFile(PanZoomPresetFile(Folder, N, QStringLiteral(".dat")))) Pictures << Png;
  }
  return Pictures;
}

// Gaps are stepped over here, unlike in ScanPanZoomPresets: without icon 3, icon 4 stands third in
// the list.
QStringList PanZoomPresetIcons(const QString& Folder) {
  QStringList Icons;
  for (int32_t N = 1; N <= 8; ++N) {
    const QString Icon = PanZoomPresetFile(Folder, N, QStringLiteral(".spng"));
    if (RegularFile(Icon)) Icons << Icon;
  }
  return Icons;
}

QStringList ReadMotionPresetNames(const QString& FileName) {
  QStringList Names;
  TIniSections Sections;
  if (!ReadIniFile(FileName, Sections)) return Names;
  const TIniSection* Section = FindIniSection(Sections, QStringLiteral("russian"));
  if (!Section) return Names;
  // The first key is skipped by its position, even when its name is empty.
  for (size_t i = 1; i < Section->Keys.size(); ++i) {
    const TIniKey& Key = Section->Keys[i];
    if (Key.Name.trimmed().isEmpty()) continue;
    // Trimming comes first, so a "||" at either end of the value still leaves a blank there.
    Names << QString(Key.Value.trimmed()).replace(QStringLiteral("||"), QStringLiteral(" "));
  }
  return Names;
}

bool ReadPanZoomPresetFile(const QString& FileName, TPanZoomPresetData& Preset) {
  if (FileName.isEmpty() || !RegularFile(FileName)) return false;
  TProjectFile F;
  F.SetFileName(FileName);
  F.OpenFile(true, 0, true);
  TElementDocXML* Root = F.GetRoot();
  if (!Root) return false;
  // Filled apart from Preset, so the caller's data is replaced in one step once the root is known
  // to exist.
  TPanZoomPresetData Read;
  Read.Start = ReadSides(F, Root, QStringLiteral("R1"));
  Read.End = ReadSides(F, Root, QStringLiteral("R2"));
  const int64_t Motion = F.ReadInteger(Root, QStringLiteral("TpMotion"), 0);
  // Compared as the 64-bit number read, before the cast, so a large value cannot be narrowed into
  // a known motion.
  Read.Motion = Motion >= mtLinear && Motion <= mtCubicOut ? static_cast<TMotionType>(Motion) : mtLinear;
  Preset = Read;
  return true;
}

void WritePanZoomPresetFile(const QString& FileName, const TPanZoomPresetData& Preset, bool WithMotion) {
  TProjectFile F;
  F.SetFileName(FileName);
  F.OpenFile(false, 0, false);
  TElementDocXML* Root = F.AddElementXML(QStringLiteral("PanZoomPreset"));
  WriteSides(F, Root, QStringLiteral("R1"), Preset.Start);
  WriteSides(F, Root, QStringLiteral("R2"), Preset.End);
  // Left out, the motion reads back as mtLinear through ReadPanZoomPresetFile.
  if (WithMotion) F.WriteInteger(Root, QStringLiteral("TpMotion"), static_cast<int64_t>(Preset.Motion));
  F.FlushXML();
  F.CloseFile();
}

// Fills the lowest gap: with 1, 2 and 4 present it gives 3. Anything bearing the name counts as
// taken, a folder too. The number is not reserved, so a second call before the file is written
// gives the same one.
int32_t NextFreePanZoomPresetNumber(const QString& Folder) {
  int32_t N = 1;
  while (QFileInfo::exists(PanZoomPresetFile(Folder, N, QStringLiteral(".dat")))) ++N;
  return N;
}

bool PanZoomClipIsPortrait(const TVideoItem& C) {
  TPoint S{int32_t(C.VideoSize.X), int32_t(C.VideoSize.Y)};
  // A photo's own size takes the place of VideoSize; OrigSize serves when either side of the
  // chosen size is not positive.
  if (const auto* P = dynamic_cast<const TVideoItemPhoto*>(&C)) S = P->PhotoSize;
  if (S.X <= 0 || S.Y <= 0) S = C.OrigSize;
  // The remainder of a negative angle is negative, so a full turn is added: -90 becomes 270 and
  // swaps the sides like 90.
  const int32_t Angle = ((C.GetAngleRotate() % 360) + 360) % 360;
  if (Angle == 90 || Angle == 270) std::swap(S.X, S.Y);
  return S.X < S.Y;
}

bool PanZoomPresetKeepsShape(const QString& FileName) {
  // Backslashes are turned so that the folder and the base name split alike on every platform. The
  // extension plays no part: "Horz/Preset3.png" and "Horz/Preset3.dat" both match, with letter
  // case as written.
  const QString Path = QString(FileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo Info(Path);
  const QString Folder = QFileInfo(Info.path()).fileName();
  const QString Name = Info.completeBaseName();
  return Folder == QLatin1String("Horz") && (Name == QLatin1String("Preset3") || Name == QLatin1String("Preset4"));
}

TPoint PanZoomAspectTerms(double Aspect) {
  // Written as a negated test so that a NaN also falls back to 16:9. The upper bound keeps Aspect
  // x 1000 within 32 bits; 16:9 gives 1778 : 1000.
  if (!(Aspect > 0 && Aspect < 1e6)) Aspect = 16.0 / 9.0;
  return TPoint(static_cast<int32_t>(Round(Aspect * 1000)), 1000);
}

// On a 1600 x 900 picture with the shape 1778:1000, fractions 0, 0.25, 0.25, 0.75 scale to 400 x
// 450. Lengthened about its centre the rectangle runs from -200 to 600, is clamped to 0 .. 600 and
// so loses the shape, which the closing fit restores at about 600 x 337.
TFloatRect FitPanZoomPresetRect(const TFloatRect& Fractions, double W, double H, int32_t AX, int32_t AY, bool Expand,
                                TAlignment HAlign, TVerticalAlignment VAlign) {
  if (!(W > 0 && H > 0)) return Fractions;
  TFloatRect R(static_cast<float>(Fractions.Left * W), static_cast<float>(Fractions.Top * H),
               static_cast<float>(Fractions.Right * W), static_cast<float>(Fractions.Bottom * H));
  // A rectangle lengthened past the picture's whole side would be clipped back to that side and
  // fitted about the picture's middle: every preset rectangle that narrow (a landscape motion on a
  // portrait photo) would land on the same place, so the motion would stand still. Such a rectangle
  // keeps its own extent and only the largest rectangle of the shape inside it is taken.
  const TFloatRect Grown = Expand ? CenterFloatRectToAspect(R, AX, AY) : R;
  // The half pixel lets a side that rounding pushed just past the picture still count as fitting.
  // On a 900 x 1600 picture a 450 x 800 rectangle would need a width of 1422, so it is not
  // lengthened and the fit makes it about 450 x 253.
  if (Expand && WidthOfFloatRect(Grown) <= W + 0.5 && HeightOfFloatRect(Grown) <= H + 0.5) {
    R = Grown;
    R.Left = std::max(R.Left, 0.0f);
    R.Top = std::max(R.Top, 0.0f);
    R.Right = std::min(R.Right, static_cast<float>(W));
    R.Bottom = std::min(R.Bottom, static_cast<float>(H));
  }
  return FitFloatRectToAspect(R, AX, AY, HAlign, VAlign);
}
