// The preset catalogue the build writes: every preset loads and reads back to its own text, names its
// pictures and clips as the readers re-root them (no absolute path, no build folder) and only files
// that ship, and paints a known picture: a still preset the same on the interface thread and on a
// worker, one that draws noise or moves changes it on every paint and through its first second. Across the catalogue every shipped picture and clip
// is used and every kind appears in several presets.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <map>
#include <thread>

#include "engine/effects/EffectsLines.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsShake.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/effects/EffectsToning.h"
#include "engine/effects/EffectsVignette.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "plx/PlxUtils.h"
#include "support/PixelTestSupport.h"

namespace {

QStringList ShippedEffPresetFiles() {
  QStringList files;
  QDirIterator walk(TVideoEffectsManager::PresetsFolder(), {QStringLiteral("*.eff")}, QDir::Files, QDirIterator::Subdirectories);
  while (walk.hasNext()) files << walk.next();
  files.sort();
  return files;
}

// Every leaf text of the preset file's document.
void ShippedLeafTexts(const TElementDocXML* E, QStringList& Out) {
  if (E->Elements().empty()) Out << E->Text();
  for (const TElementDocXML* c : E->Elements()) ShippedLeafTexts(c, Out);
}

// The files an effect reads, as its reader re-rooted them; a folder for the hairs.
QStringList ShippedEffectFiles(const TImageEffect* E) {
  if (const auto* m = dynamic_cast<const TNewCoolMaskEffect*>(E)) return {m->EffImage()};
  if (const auto* l = dynamic_cast<const TNewCoolLightEffect*>(E)) return {l->EffImage()};
  if (const auto* t = dynamic_cast<const TToningEffect*>(E)) return t->EffType() == tt_image ? QStringList{t->EffImage()} : QStringList{};
  if (const auto* g = dynamic_cast<const TPhotoNoise_Effect*>(E)) return g->PHNType >= 2 ? QStringList{g->MaskFile()} : QStringList{};
  if (const auto* v = dynamic_cast<const TVillusEffect*>(E)) return {v->PathFiles()};
  if (const auto* h = dynamic_cast<const THorizLineEffect*>(E)) return {h->LineFile()};
  if (const auto* v = dynamic_cast<const TVertLineEffect*>(E)) return {v->LineFile()};
  if (const auto* s = dynamic_cast<const TSepiaEffect*>(E)) return {s->MaskFile()};
  if (const auto* v = dynamic_cast<const TVignetteEffect*>(E)) return {v->MaskFile()};
  if (const auto* o = dynamic_cast<const TVideoOverlayEffect*>(E)) return {o->VideoFile()};
  return {};
}

// A known picture: soft colour gradients with a few hard edges.
void ShippedKnownPicture(TBitmap32& b) {
  b.SetSize(320, 180);
  for (int32_t y = 0; y < 180; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const uint32_t r = static_cast<uint32_t>(x * 255 / 319), g = static_cast<uint32_t>(y * 255 / 179);
      const uint32_t blue = (x / 40 + y / 45) % 2 ? 200u : 60u;
      b.SetPixel(x, y, Argb(255, r, g, blue));
    }
}

// Paints a copy of Source at the chain's clock Us on a worker, under the chain's lock.
std::vector<TColor32> ShippedPaintOnWorker(TVideoEffectsManager& Chain, const TBitmap32& Source, int64_t Us) {
  TBitmap32 frame;
  frame.Assign(Source);
  std::thread worker([&] {
    std::lock_guard<std::recursive_mutex> lock(Chain.CS());
    Chain.SetFPS(25);
    Chain.SetFrameDuration(40000);
    Chain.SetCurrentPTS(Us);
    Chain.OnOutputPaint(frame, false);
  });
  worker.join();
  return Pixels(frame);
}

// A chain with an effect that draws noise from the thread's generator on every paint.
bool ShippedDrawsAtRandom(const TVideoEffectsManager& Chain) {
  for (int32_t i = 0; i < Chain.ImageEffectsCount(); ++i) {
    const TImageEffect* e = Chain.GetImageEffect(i);
    if (e->EFType() == eftJitterEffect || e->EFType() == eftAdditiveNoiseEffect) return true;
    if (const auto* g = dynamic_cast<const TPhotoNoise_Effect*>(e); g && g->PHNType < 2) return true;
  }
  return false;
}

}  // namespace

TEST(ShippedEffectPresets, EveryPresetLoadsReadsBackAndNamesOnlyShippedFiles) {
  const QStringList files = ShippedEffPresetFiles();
  ASSERT_GE(files.size(), 60);
  const QString program = GetProgramDir();
  const QString buildFolder = QDir(program + QStringLiteral("..")).canonicalPath();
  const QRegularExpression absolute(QStringLiteral("^(/|[A-Za-z]:|\\\\\\\\)"));
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const bool none = QFileInfo(file).fileName() == QLatin1String("No_Effects.eff");
    TVideoEffectsManager chain;
    chain.LoadPresetFromFile(file);
    EXPECT_EQ(chain.ImageEffectsCount() == 0, none);
    const QString text = chain.SaveToString();
    TVideoEffectsManager again;
    again.LoadFromString(text, true, false);
    EXPECT_EQ(again.SaveToString(), text);

    // The file as stored: no absolute path, nothing of the build folder.
    TProjectFile stored;
    stored.SetFileName(file);
    stored.OpenFile(true, 0, true);
    ASSERT_NE(stored.GetRoot(), nullptr);
    QStringList leaves;
    ShippedLeafTexts(stored.GetRoot(), leaves);
    for (const QString& leaf : leaves) {
      EXPECT_FALSE(absolute.match(leaf).hasMatch()) << leaf.toStdString();
      EXPECT_FALSE(leaf.contains(buildFolder)) << leaf.toStdString();
    }
    // Read, each file it names lies in the program folder and exists.
    for (int32_t i = 0; i < chain.ImageEffectsCount(); ++i)
      for (const QString& named : ShippedEffectFiles(chain.GetImageEffect(i))) {
        EXPECT_TRUE(named.startsWith(program)) << named.toStdString();
        EXPECT_TRUE(QFileInfo::exists(named)) << named.toStdString();
      }
  }
}

TEST(ShippedEffectPresets, EveryPresetPaintsTheKnownPicture) {
  TBitmap32 source;
  ShippedKnownPicture(source);
  for (const QString& file : ShippedEffPresetFiles()) {
    SCOPED_TRACE(file.toStdString());
    const bool none = QFileInfo(file).fileName() == QLatin1String("No_Effects.eff");
    // A shake draws its offsets from this thread's generator when it is made: from the generator's
    // start, so that what ran before in this process decides none of them.
    PlxThreadRandom() = TPlxRandom{};
    TVideoEffectsManager chain;
    chain.LoadPresetFromFile(file);
    if (chain.UsedDinamicEffects()) {
      // A moving preset changes the picture, and not the same way all through its first second
      // (every frame of it painted: a shake's step may land on the same offset a few times).
      const std::vector<TColor32> first = ShippedPaintOnWorker(chain, source, 0);
      bool changes = false, moves = false;
      for (int64_t Us = 0; Us <= 1000000; Us += 40000) {
        const std::vector<TColor32> frame = Us == 0 ? first : ShippedPaintOnWorker(chain, source, Us);
        changes = changes || frame != Pixels(source);
        moves = moves || frame != first;
      }
      EXPECT_TRUE(changes);
      EXPECT_TRUE(moves);
      continue;
    }
    if (ShippedDrawsAtRandom(chain)) {
      // Noise is drawn anew for every paint: each paint changes the picture.
      TBitmap32 preview, original;
      original.Assign(source);
      chain.GetPreview(&original, &preview, 320, 180);
      EXPECT_NE(Pixels(preview), Pixels(source));
      EXPECT_NE(ShippedPaintOnWorker(chain, source, -1), Pixels(source));
      continue;
    }
    // A still preset: the thumbnail of the interface thread is the worker's frame, and it changes the
    // picture (the preset without effects aside).
    TBitmap32 preview;
    TBitmap32 original;
    original.Assign(source);
    chain.GetPreview(&original, &preview, 320, 180);
    ASSERT_EQ(preview.Width(), 320);
    ASSERT_EQ(preview.Height(), 180);
    const std::vector<TColor32> painted = ShippedPaintOnWorker(chain, source, -1);
    EXPECT_EQ(FirstDifference(Pixels(preview), painted), painted.size());
    if (none) EXPECT_EQ(painted, Pixels(source));
    else EXPECT_NE(painted, Pixels(source));
  }
}

TEST(ShippedEffectPresets, TheCatalogueUsesEveryPictureClipAndKind) {
  const QString program = GetProgramDir();
  QSet<QString> used;
  std::map<int, int> kinds;
  for (const QString& file : ShippedEffPresetFiles()) {
    TVideoEffectsManager chain;
    chain.LoadPresetFromFile(file);
    for (int32_t i = 0; i < chain.ImageEffectsCount(); ++i) {
      ++kinds[chain.GetImageEffect(i)->EFType()];
      for (const QString& named : ShippedEffectFiles(chain.GetImageEffect(i))) used.insert(QFileInfo(named).canonicalFilePath());
    }
  }
  for (int kind = eftGrayScaleEffect; kind <= eftVideoOverlayEffect; ++kind) EXPECT_GE(kinds[kind], 2) << "kind " << kind;
  // The pictures of the browsers' sets, the grain pictures and every overlay video.
  QStringList shipped;
  for (const char* folder : {"Data/EffTextures/NewMask", "Data/EffTextures/Sunlight", "Data/EffTextures/Toning",
                             "Data/EffTextures/PhotoNoise", "Resources/OldPhoto", "Resources/Vignette"}) {
    QDirIterator walk(program + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) shipped << walk.next();
  }
  for (const QFileInfo& clip : QDir(TVideoOverlayEffect::ProgramVEffFolder()).entryInfoList({QStringLiteral("*.tsrclip")}))
    shipped << clip.filePath();
  ASSERT_GE(shipped.size(), 30);
  for (const QString& file : shipped) EXPECT_TRUE(used.contains(QFileInfo(file).canonicalFilePath())) << file.toStdString();
}
