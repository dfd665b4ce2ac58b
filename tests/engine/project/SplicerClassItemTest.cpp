#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/effects/Effects.h"
#include "engine/effects/EffectsManager.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "foundation/ContainerFile.h"
#include "foundation/TempManager.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"

namespace {

// A motion preset file with the two rectangles and the motion.
QString ItemTestPreset(const QString& Name, const TFloatRect& R1, const TFloatRect& R2, int32_t Motion) {
  const QString File = MakeTestDir(QStringLiteral("preset")) + Name;
  TPanZoomPresetData Preset;
  Preset.Start = R1;
  Preset.End = R2;
  Preset.Motion = static_cast<TMotionType>(Motion);
  WritePanZoomPresetFile(File, Preset, true);
  return File;
}

void ItemTestExpectRect(const TFloatRect& A, const TFloatRect& B, double Tolerance, const char* What) {
  EXPECT_NEAR(A.Left, B.Left, Tolerance) << What;
  EXPECT_NEAR(A.Top, B.Top, Tolerance) << What;
  EXPECT_NEAR(A.Right, B.Right, Tolerance) << What;
  EXPECT_NEAR(A.Bottom, B.Bottom, Tolerance) << What;
}

}  // namespace

TEST(SplicerItem, NewClipDefaults) {
  TVideoItemPhoto V;
  EXPECT_EQ(V.ID(), -1);
  EXPECT_EQ(V.TypeItem, tiPhoto);
  EXPECT_EQ(V.Duration, 7000);
  EXPECT_EQ(V.Transition.Index, 0);
  EXPECT_EQ(V.Transition.Duration, 2000);
  EXPECT_EQ(V.Volume, 128);
  EXPECT_EQ(V.GainVolume, 1.0);
  EXPECT_EQ(V.UpdateVideo.SpeedVideo, 1.0f);
  EXPECT_EQ(V.UpdateVideo.SpeedItemIndex, 3);
  EXPECT_EQ(V.PositionInfo.Tp, 1);
  EXPECT_FALSE(V.CropInfo.FApply);
  EXPECT_EQ(V.CropInfo.W, -1);
  EXPECT_EQ(V.CropInfo.H, -1);
  EXPECT_FALSE(V.PanZoomInfo.Apply);
  EXPECT_EQ(V.PanZoomInfo.TpMotion, mtLinear);
  EXPECT_EQ(V.PanZoomInfo.FilterMode, fmThreeLine);
  EXPECT_EQ(V.PanZoomInfo.TimeBgn, -1);
  EXPECT_EQ(V.BlurInfo.BlurRadius, 6.0);
  EXPECT_EQ(V.BlurInfo.BlurScale, 1.0);
  EXPECT_EQ(V.BlurInfo.BlurTransparent, 127);
  EXPECT_EQ(V.BlurInfo.OutRatio.X, -1);
  EXPECT_EQ(V.BlurInfo.OutRatio.Y, -1);
  EXPECT_EQ(V.Tag, -1);
  EXPECT_TRUE(V.AudioList->AudioFiles.empty());
  EXPECT_EQ(V.AudioList->Mode, tmMixing);
  // Photos, slides and videos carry an empty censorship list; titles none.
  ASSERT_NE(V.Censors(), nullptr);
  EXPECT_EQ(V.Censors()->Count(), 0);
  EXPECT_EQ(TVideoItemTitles().Censors(), nullptr);
  EXPECT_EQ(TVideoItemFile().CutDuration(), 0);
  EXPECT_EQ(V.CutDuration(), 7000);
  // Its own work folder, with the packed layer file's name inside it.
  EXPECT_TRUE(QFileInfo(V.PlxTempDir()).isDir());
  EXPECT_TRUE(V.PlxTempDir().endsWith(QLatin1Char('/')));
  EXPECT_EQ(V.ProjectPLX, V.PlxTempDir() + QStringLiteral("ClearTemplate.acdt"));
}

TEST(SplicerItem, RotationTable) {
  const std::pair<int32_t, int32_t> Rows[] = {{90, 90}, {180, 180}, {-180, 180}, {270, -90}, {-90, -90},
                                              {450, 90}, {-270, 90}, {45, 0},    {0, 0},     {360, 0}};
  for (const auto& [Set, Read] : Rows) {
    TVideoItemPhoto V;
    V.SetAngleRotate(Set);
    EXPECT_EQ(V.GetAngleRotate(), Read) << Set;
  }
}

TEST(SplicerItem, TurningKeepsFlipsAndImageEffects) {
  TVideoItemPhoto V;
  EXPECT_EQ(V.GetAngleRotate(), 0);
  {
    TVideoEffectsManager M;
    M.FlipHEffect()->Enabled = true;
    M.AddImageEffect(M.CreateEffByType(eftPixelizedEffect));
    V.EffectsData = M.SaveToString();
  }
  V.SetAngleRotate(90);
  bool H = false, Vf = true;
  EXPECT_EQ(V.GetAngleRotate(H, Vf), 90);
  EXPECT_TRUE(H);
  EXPECT_FALSE(Vf);
  H = false;
  V.GetFlips(H, Vf);
  EXPECT_TRUE(H);
  TVideoEffectsManager Check;
  Check.LoadFromString(V.EffectsData, true, false);
  EXPECT_EQ(Check.ImageEffectsCount(), 1);
}

TEST(SplicerItem, PanAndZoomAtPositions) {
  TVideoItemFile V;
  V.CutBegin = 1000;
  V.CutEnd = 5000;
  V.PanZoomInfo.RectBgn = TFloatRect(0, 0, 0.5f, 0.5f);
  V.PanZoomInfo.RectEnd = TFloatRect(0.5f, 0.5f, 1, 1);
  TFloatRect R(1, 1, 1, 1);
  EXPECT_FALSE(V.GetCurrentRectPanAndZoom(2000, R));
  ItemTestExpectRect(R, TFloatRect(0, 0, 0, 0), 0, "off");
  V.PanZoomInfo.Apply = true;
  ASSERT_TRUE(V.GetCurrentRectPanAndZoom(0, R));
  ItemTestExpectRect(R, V.PanZoomInfo.RectBgn, 0, "before the cut");
  V.GetCurrentRectPanAndZoom(9000, R);
  ItemTestExpectRect(R, V.PanZoomInfo.RectEnd, 0, "after the cut");
  V.GetCurrentRectPanAndZoom(3000, R);
  ItemTestExpectRect(R, TFloatRect(0.25f, 0.25f, 0.75f, 0.75f), 1e-6, "middle");
  // Each easing at a quarter of the way (the base time of a video is its cut start).
  for (int32_t M = mtLinear; M <= mtCubicOut; ++M) {
    V.PanZoomInfo.TpMotion = TMotionType(M);
    V.GetCurrentRectPanAndZoom(2000, R);
    EXPECT_NEAR(R.Left, 0.5 * EaseByChoice(M, 0.25f), 1e-6) << M;
  }
  // Other kinds count from the clip's start.
  TVideoItemPhoto P;
  P.Duration = 4000;
  P.PanZoomInfo = V.PanZoomInfo;
  P.PanZoomInfo.TpMotion = mtLinear;
  P.GetCurrentRectPanAndZoom(1000, R);
  EXPECT_NEAR(R.Left, 0.125, 1e-6);
  // No length: at the end, never NaN.
  V.CutEnd = V.CutBegin;
  V.GetCurrentRectPanAndZoom(1000, R);
  ItemTestExpectRect(R, V.PanZoomInfo.RectEnd, 0, "no length");
}

TEST(SplicerItem, MotionPresets) {
  TProjectHostRecorder Host;
  TVideoItemPhoto V;
  TPanZoomInfo P;
  P.Apply = true;
  V.LoadMotionPreset(P, QStringLiteral("/nonexistent/preset.pzp"), TPoint(1600, 900), true, &Host);
  EXPECT_FALSE(P.Apply);
  // A file that does not open: on with the rectangles kept.
  const QString Bad = MakeTestDir(QStringLiteral("badpreset")) + QStringLiteral("bad.pzp");
  ASSERT_TRUE(WriteTestFile(Bad, QByteArray("not a container")));
  P.RectBgn = TFloatRect(0.1f, 0.2f, 0.3f, 0.4f);
  V.LoadMotionPreset(P, Bad, TPoint(1600, 900), true, &Host);
  EXPECT_TRUE(P.Apply);
  ItemTestExpectRect(P.RectBgn, TFloatRect(0.1f, 0.2f, 0.3f, 0.4f), 0, "unreadable");

  // Upright: the rectangle shrunk to 16:9 at its top left, the motion read.
  const QString File = ItemTestPreset(QStringLiteral("half.pzp"), TFloatRect(0, 0, 1, 0.5f), TFloatRect(0, 0, 1, 1), 4);
  V.LoadMotionPreset(P, File, TPoint(900, 1600), true, &Host);
  EXPECT_TRUE(P.Apply);
  EXPECT_EQ(P.TpMotion, mtCubicIn);
  EXPECT_TRUE(Host.Calls.contains(QStringLiteral("GetAspect")));
  const double H = 900.0 * 1000 / 1778 / 1600;  // 16:9 height of a 900-wide rectangle, as a fraction
  ItemTestExpectRect(P.RectBgn, TFloatRect(0, 0, 1, float(H)), 1e-4, "upright");

  // Turned right: the stored 1600 x 900 is shown 900 x 1600, and the rectangle maps back.
  V.SetAngleRotate(90);
  V.LoadMotionPreset(P, File, TPoint(1600, 900), true, &Host);
  ItemTestExpectRect(P.RectBgn, TFloatRect(0, 0, float(H), 1), 1e-4, "90");
  // A left turn and a turn of 270 (right plus half) give the same rectangles.
  V.SetAngleRotate(-90);
  TPanZoomInfo Left;
  V.LoadMotionPreset(Left, File, TPoint(1600, 900), true, &Host);
  ItemTestExpectRect(Left.RectBgn, TFloatRect(float(1 - H), 0, 1, 1), 1e-4, "-90");
  {
    TVideoEffectsManager M;
    M.GetSysEffect(0)->Enabled = true;  // right quarter turn
    M.GetSysEffect(2)->Enabled = true;  // half turn
    V.EffectsData = M.SaveToString();
  }
  ASSERT_EQ(V.GetAngleRotate(), 270);
  TPanZoomInfo Turned;
  V.LoadMotionPreset(Turned, File, TPoint(1600, 900), true, &Host);
  ItemTestExpectRect(Turned.RectBgn, Left.RectBgn, 1e-6, "270");
  ItemTestExpectRect(Turned.RectEnd, Left.RectEnd, 1e-6, "270 end");
}

TEST(SplicerItem, GreatestCommonDivisor) {
  const struct {
    int32_t A, B, G;
  } Rows[] = {{1920, 1080, 120}, {0, 8, 8}, {8, 0, 8}, {0, 0, 0}, {7, 13, 1}, {12, 18, 6}, {720, 576, 144}, {5, 5, 5}};
  for (const auto& R : Rows) EXPECT_EQ(GreatestCommonDivisor(R.A, R.B), R.G) << R.A << " " << R.B;
}

TEST(SplicerWorkFolder, LowestFreeNumberAndFallback) {
  const QString Root = MakeTestDir(QStringLiteral("workroot"));
  ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("template_0")));
  ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("template_1")));
  EXPECT_EQ(ClaimTemplateWorkFolder(Root), Root + QStringLiteral("template_2/"));
  const QString Other = MakeTestDir(QStringLiteral("workroot1"));
  ASSERT_TRUE(QDir().mkpath(Other + QStringLiteral("template_1")));
  EXPECT_EQ(ClaimTemplateWorkFolder(Other), Other + QStringLiteral("template_0/"));
  // A root that is a regular file: a fresh folder in the process's temporary folder.
  const QString FileRoot = MakeTestDir(QStringLiteral("fileroot")) + QStringLiteral("Temp");
  ASSERT_TRUE(WriteTestFile(FileRoot, QByteArray("x")));
  const QString Fallback = ClaimTemplateWorkFolder(FileRoot);
  ASSERT_NE(TempManager, nullptr);
  EXPECT_TRUE(Fallback.startsWith(TempManager->TempPath())) << Fallback.toStdString();
  EXPECT_TRUE(QFileInfo(Fallback).isDir());
  EXPECT_NE(ClaimTemplateWorkFolder(FileRoot), Fallback);
}

TEST(SplicerWorkFolder, TwoThreadsGetDistinctFolders) {
  std::mutex Lock;
  QSet<QString> Folders;
  auto Make = [&] {
    for (int i = 0; i < 50; ++i) {
      TVideoItemPhoto V;
      const std::lock_guard<std::mutex> Guard(Lock);
      Folders.insert(V.PlxTempDir());
    }
  };
  std::thread A(Make), B(Make);
  A.join();
  B.join();
  EXPECT_EQ(Folders.size(), 100);
  for (const QString& F : Folders) EXPECT_TRUE(F.startsWith(TemplateWorkRoot())) << F.toStdString();
}

// A load's clips take the folders claimed ahead for them: each a folder of its own that exists; the
// folders left over are removed when the load joins its files, and by the load's end without a join.
TEST(SplicerWorkFolder, FoldersClaimedAheadAreTakenOnceAndTheRestRemoved) {
  for (const bool Joined : {true, false}) {
    const QString Root = MakeTestDir(Joined ? QStringLiteral("aheadjoin") : QStringLiteral("aheadend"));
    QStringList Taken;
    {
      TProjectClipFiles Files;
      Files.ReserveFolders([Root] { return ClaimWorkFolderBelow(Root); }, 6);
      const TProjectClipFilesScope Scope(&Files);
      while (Taken.size() < 3) {
        TVideoItemPhoto V;
        // A clip made before its folder is ready claims one itself; both kinds count.
        Taken << V.PlxTempDir();
      }
      if (Joined) (void)Files.Join();
    }
    EXPECT_EQ(QSet<QString>(Taken.begin(), Taken.end()).size(), 3);
    for (const QString& F : Taken) EXPECT_TRUE(QFileInfo(F).isDir()) << F.toStdString();
    // Nothing else is left below the root than the folders taken (the photo clips' own claims land
    // below the clips' usual root).
    QStringList Left = QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& F : Taken)
      if (F.startsWith(Root)) Left.removeAll(QDir(F).dirName());
    EXPECT_TRUE(Left.isEmpty()) << Left.join(QLatin1Char(' ')).toStdString();
  }
}

// Folders given back below a root (a load's leftovers) are not searched for again: the next claim
// goes on after the last one this process made, without walking the folders already there; only a
// root emptied since starts from its first number again.
TEST(SplicerWorkFolder, ClaimsGoOnAfterFoldersGivenBack) {
  const QString Root = MakeTestDir(QStringLiteral("givenback"));
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(ClaimWorkFolderBelow(Root), Root + QStringLiteral("template_%1/").arg(i));
  ASSERT_TRUE(QDir(Root + QStringLiteral("template_4")).removeRecursively());
  ASSERT_TRUE(QDir(Root + QStringLiteral("template_1")).removeRecursively());
  EXPECT_EQ(ClaimWorkFolderBelow(Root), Root + QStringLiteral("template_5/"));
  ASSERT_TRUE(QDir(Root).removeRecursively());
  EXPECT_EQ(ClaimWorkFolderBelow(Root), Root + QStringLiteral("template_0/"));
}

TEST(SplicerPanZoomRects, TurnsAndMirrors) {
  const TFloatRect R(0.1f, 0.2f, 0.5f, 0.6f);
  const auto Near = [](const TFloatRect& A, const TFloatRect& B) {
    return std::abs(A.Left - B.Left) < 1e-6f && std::abs(A.Top - B.Top) < 1e-6f &&
           std::abs(A.Right - B.Right) < 1e-6f && std::abs(A.Bottom - B.Bottom) < 1e-6f;
  };
  struct TRow {
    int32_t Angle;
    bool FlipH, FlipV;
    TFloatRect Result;
  };
  const TRow Rows[] = {
      {90, false, false, TFloatRect(0.2f, 0.5f, 0.6f, 0.9f)},
      {-90, false, false, TFloatRect(0.4f, 0.1f, 0.8f, 0.5f)},
      {180, false, false, TFloatRect(0.5f, 0.4f, 0.9f, 0.8f)},
      {270, false, false, R},                                  // not turned
      {0, true, false, TFloatRect(0.5f, 0.2f, 0.9f, 0.6f)},    // mirrored only
      {0, false, true, TFloatRect(0.1f, 0.4f, 0.5f, 0.8f)},
      {90, true, false, TFloatRect(0.4f, 0.5f, 0.8f, 0.9f)},   // the vertical mirror first, then the turn
      {270, false, true, TFloatRect(0.5f, 0.2f, 0.9f, 0.6f)},  // a quarter turn's flip, no turn
      {180, true, true, TFloatRect(0.5f, 0.4f, 0.9f, 0.8f)},   // a half turn mirrors nothing
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Angle);
    EXPECT_TRUE(Near(RotateFlipFloatRect(R, Row.Angle, Row.FlipH, Row.FlipV), Row.Result));
  }
  EXPECT_TRUE(Near(RotateFloatRect(R, 90), TFloatRect(0.2f, 0.5f, 0.6f, 0.9f)));
}
