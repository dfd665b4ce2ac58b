// The effect preset thumbnail worker: passes, generations, breaks and resumes, unreadable presets,
// and stopping while a render is under way; results arrive on the user-interface thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "engine/effects/EffectsPresetPreviewGen.h"
#include "engine/effects/EffectsManager.h"
#include "platform/base/MainThread.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Presets of kinds that paint a picture of their own, and a file that is no preset.
class PresetThumbnails : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    for (TEffTypes Kind : {eftGrayScaleEffect, eftNegativeEffect, eftSepiaEffect, eftEmbossEffect, eftPixelizedEffect}) {
      TVideoEffectsManager Chain;
      std::unique_ptr<TImageEffect> E = Chain.CreateEffByType(Kind);
      ASSERT_NE(E, nullptr);
      E->Enabled = true;
      Chain.AddImageEffect(std::move(E));
      const QString File = Dir.filePath(QStringLiteral("p%1.eff").arg(int(Kind)));
      Chain.SavePresetToFile(File);
      Files.push_back(File);
    }
    Broken = Dir.filePath(QStringLiteral("broken.eff"));
    QFile F(Broken);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("this is no container");
    Source = std::make_shared<TBitmap32>();
    Source->SetSize(64, 36);
    for (int32_t y = 0; y < 36; ++y)
      for (int32_t x = 0; x < 64; ++x) Source->SetPixel(x, y, Color32(x * 4, y * 7, 128));
  }
  std::vector<TPresetPassEntry> Entries(const std::vector<QString>& Names) {
    std::vector<TPresetPassEntry> E;
    uint64_t Id = 100;
    for (const QString& N : Names) E.push_back({Id++, N});
    return E;
  }
  template <class F>
  static void WaitFor(F Done) {
    ASSERT_TRUE(::WaitFor(Done));
  }
  QTemporaryDir Dir;
  std::vector<QString> Files;
  QString Broken;
  std::shared_ptr<TBitmap32> Source;
  QObject Context;
  // Commits received: generation -> item id -> picture (null: the placeholder stays).
  std::map<uint64_t, std::map<uint64_t, std::shared_ptr<TBitmap32>>> Commits;
  std::vector<uint64_t> Ends;
  std::unique_ptr<TUpdaterCurrPresetPage> Make() {
    return std::make_unique<TUpdaterCurrPresetPage>(
        &Context,
        [this](uint64_t G, uint64_t Id, std::shared_ptr<TBitmap32> P) {
          EXPECT_TRUE(IsMainThread());
          Commits[G][Id] = P;
        },
        [this](uint64_t G) { Ends.push_back(G); });
  }
};

// Every entry is committed with its own chain's rendering of the source; an unreadable preset is
// committed without a picture; the pass ends once.
TEST_F(PresetThumbnails, EveryEntryGetsItsOwnPicture) {
  TWatchdog Watchdog;
  auto U = Make();
  std::vector<QString> Names = Files;
  Names.insert(Names.begin() + 2, Broken);
  U->NewPass(1, Source, Entries(Names));
  WaitFor([&] { return !Ends.empty(); });
  EXPECT_EQ(Ends, std::vector<uint64_t>{1});
  ASSERT_EQ(Commits[1].size(), Names.size());
  for (size_t i = 0; i < Names.size(); ++i) {
    SCOPED_TRACE(Names[i].toStdString());
    const std::shared_ptr<TBitmap32>& P = Commits[1][100 + i];
    if (Names[i] == Broken) {
      EXPECT_EQ(P, nullptr);
      continue;
    }
    ASSERT_NE(P, nullptr);
    TVideoEffectsManager Chain;
    ASSERT_TRUE(ReadEffectPresetFile(Chain, Names[i]));
    TBitmap32 Copy, Expected;
    Copy.Assign(*Source);
    Chain.GetPreview(&Copy, &Expected, Copy.Width(), Copy.Height());
    EXPECT_EQ(P->ToImage(), Expected.ToImage());
  }
  for (int32_t S : U->States()) EXPECT_EQ(S, 2);
}

// A break while entry 3 renders leaves it waiting; a resume renders it and the rest: all reach 2.
// The break returns while the render is held: the worker is never waited for.
TEST_F(PresetThumbnails, BreakMidRenderThenResumeCompletes) {
  TWatchdog Watchdog;
  auto U = Make();
  std::mutex M;
  std::condition_variable CV;
  bool Entered = false, Release = false;
  U->OnBeforeRender = [&](int32_t Entry) {
    if (Entry != 3) return;
    std::unique_lock<std::mutex> L(M);
    if (Release) return;
    Entered = true;
    CV.notify_all();
    CV.wait(L, [&] { return Release; });
  };
  U->NewPass(7, Source, Entries(Files));
  {
    std::unique_lock<std::mutex> L(M);
    CV.wait(L, [&] { return Entered; });
  }
  U->BreakCurUpdate();
  EXPECT_TRUE(U->ExecutePaused());
  EXPECT_EQ(U->States()[3], 0);
  {
    std::lock_guard<std::mutex> L(M);
    Release = true;
  }
  CV.notify_all();
  U->ResumeExecute();
  WaitFor([&] { return !Ends.empty(); });
  for (int32_t S : U->States()) EXPECT_EQ(S, 2);
  EXPECT_EQ(Commits[7].size(), Files.size());
}

// A new generation mid-pass (another category of the same name, another source) throws the old
// pass's render away: every commit of the new generation is for its own entries.
TEST_F(PresetThumbnails, NewGenerationMidPassCommitsOnlyItsOwnEntries) {
  TWatchdog Watchdog;
  auto U = Make();
  std::atomic<bool> Hold{true};
  std::atomic<bool> Entered{false};
  U->OnBeforeRender = [&](int32_t Entry) {
    if (Entry == 1 && Hold) {
      Entered = true;
      while (Hold) std::this_thread::yield();
    }
  };
  U->NewPass(1, Source, Entries(Files));
  while (!Entered) std::this_thread::yield();
  std::vector<TPresetPassEntry> Second;
  for (size_t i = 0; i < 2; ++i) Second.push_back({500 + i, Files[4 - i]});
  U->NewPass(2, Source, Second);
  Hold = false;
  WaitFor([&] { return std::find(Ends.begin(), Ends.end(), 2) != Ends.end(); });
  ASSERT_EQ(Commits[2].size(), 2u);
  EXPECT_TRUE(Commits[2].count(500) && Commits[2].count(501));
  // The entry held while the generation changed was never committed for the new one.
  EXPECT_EQ(Commits[2].count(101), 0u);
}

// Stopping (as the window's destruction does) while a render is held waits only for that render;
// nothing is posted for it afterwards.
TEST_F(PresetThumbnails, StopWhileARenderIsHeld) {
  TWatchdog Watchdog;
  auto U = Make();
  std::atomic<bool> Entered{false};
  std::atomic<bool> Hold{true};
  U->OnBeforeRender = [&](int32_t) {
    Entered = true;
    while (Hold) std::this_thread::yield();
  };
  U->NewPass(3, Source, Entries(Files));
  while (!Entered) std::this_thread::yield();
  std::thread Releaser([&] {
    while (!U->ExecutePaused() && Hold) std::this_thread::yield();
    Hold = false;
  });
  U->BreakCurUpdate();
  U->Stop();
  Releaser.join();
  EXPECT_TRUE(U->Finished());
  QCoreApplication::processEvents();
  EXPECT_TRUE(Commits[3].size() <= 1u);
  U.reset();
}

// Files that are no preset: missing, not a container, cut short, another root, too many effects.
TEST_F(PresetThumbnails, UnreadablePresetFiles) {
  TVideoEffectsManager Many;
  for (int32_t i = 0; i <= MaxPresetEffects; ++i) {
    std::unique_ptr<TImageEffect> E = Many.CreateEffByType(eftGrayScaleEffect);
    E->Enabled = true;
    Many.AddImageEffect(std::move(E));
  }
  const QString TooMany = Dir.filePath(QStringLiteral("many.eff"));
  Many.SavePresetToFile(TooMany);
  QFile Good(Files[0]);
  ASSERT_TRUE(Good.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Good.readAll();
  const QString Cut = Dir.filePath(QStringLiteral("cut.eff"));
  {
    QFile F(Cut);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes.left(Bytes.size() / 2));
  }
  for (const QString& File : {Dir.filePath(QStringLiteral("missing.eff")), Broken, Cut, TooMany}) {
    SCOPED_TRACE(File.toStdString());
    TVideoEffectsManager Chain;
    EXPECT_FALSE(ReadEffectPresetFile(Chain, File));
    EXPECT_EQ(Chain.ImageEffectsCount(), 0);
  }
  TVideoEffectsManager Chain;
  EXPECT_TRUE(ReadEffectPresetFile(Chain, Files[0]));
  EXPECT_EQ(Chain.ImageEffectsCount(), 1);
}

}  // namespace

// The pass's finish runs on the worker, so the commit receives each picture fitted already: into its
// cell on the page's background, then into the grid's picture area, as the routine makes it from the
// plain render.
TEST_F(PresetThumbnails, PicturesArriveFittedByTheWorker) {
  TWatchdog Watchdog;
  auto U = Make();
  std::atomic<int> OnMainThread{0};
  const TColor Back = 0x261F1B;
  const auto Fit = [&](TBitmap32& P) {
    if (IsMainThread()) ++OnMainThread;
    FitPresetThumbnail(P, 121, 72, Back, 120, 71);
  };
  std::vector<QString> Names = {Files[0], Broken, Files[3]};
  U->NewPass(5, Source, Entries(Names), Fit);
  WaitFor([&] { return !Ends.empty(); });
  EXPECT_EQ(OnMainThread.load(), 0);
  ASSERT_EQ(Commits[5].size(), Names.size());
  EXPECT_EQ(Commits[5][101], nullptr);  // the unreadable preset: no picture to fit
  for (uint64_t Id : {uint64_t(100), uint64_t(102)}) {
    const std::shared_ptr<TBitmap32>& P = Commits[5][Id];
    ASSERT_NE(P, nullptr) << Id;
    EXPECT_EQ(P->Width(), 119) << Id;  // 121 x 72 fitted into 120 x 71
    EXPECT_EQ(P->Height(), 71) << Id;
    TVideoEffectsManager Chain;
    ASSERT_TRUE(ReadEffectPresetFile(Chain, Names[Id - 100]));
    TBitmap32 Copy, Expected;
    Copy.Assign(*Source);
    Chain.GetPreview(&Copy, &Expected, Copy.Width(), Copy.Height());
    FitPresetThumbnail(Expected, 121, 72, Back, 120, 71);
    EXPECT_EQ(P->ToImage(), Expected.ToImage()) << Id;
  }
}

// The cell: the picture fitted and centred on the background, letterboxed; a cell within the area is
// kept as it is; an empty picture stays empty.
TEST(PresetThumbnailFit, CellsAndAreas) {
  TBitmap32 Wide;
  Wide.SetSize(320, 90);  // 4:1 into 120 x 72: 120 x 30, bands above and below
  Wide.Clear(Color32(250, 250, 250));
  const TColor Back = 0x0000FF;  // red in window colour order
  TBitmap32 P;
  P.Assign(Wide);
  FitPresetThumbnail(P, 120, 72, Back, 120, 72);
  ASSERT_EQ(P.Width(), 120);
  ASSERT_EQ(P.Height(), 72);
  const QImage I = P.ToImage();
  EXPECT_EQ(I.pixel(60, 2), qRgb(255, 0, 0));
  EXPECT_EQ(I.pixel(60, 69), qRgb(255, 0, 0));
  EXPECT_EQ(I.pixel(60, 36), qRgb(250, 250, 250));
  // A cell wider than the area is fitted into it.
  P.Assign(Wide);
  FitPresetThumbnail(P, 121, 72, Back, 120, 71);
  EXPECT_EQ(P.Width(), 119);
  EXPECT_EQ(P.Height(), 71);
  TBitmap32 Empty;
  FitPresetThumbnail(Empty, 121, 72, Back, 120, 71);
  EXPECT_TRUE(Empty.Empty());
}
