// The texture, grain, motion, line and overlay effects inside chains: the shipped files they read,
// a chain of all ten kinds through its text and on worker threads, hostile stored values, and two
// chains painted at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <functional>
#include <thread>

#include "engine/effects/EffectsLines.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsShake.h"
#include "engine/effects/EffectsToning.h"
#include "engine/effects/EffectsVignette.h"
#include "foundation/UtilsPicture.h"
#include "foundation/ImageUtils.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "platform/media/FFDecoder.h"
#include "support/PixelTestSupport.h"

namespace {

// Exercises ten effect kinds together with the files they draw from. The first tests walk the
// program folder, decode its pictures and overlay clips, and check sizes, names and preview
// pictures. The later ones build chains, send them through their text form, and paint on worker
// threads while holding the lock of the chain. Times are in microseconds, with 40000 to a frame at
// 25 frames a second. Equality checks rely on FillRandom giving the same pixels for the same size
// and last argument.
constexpr TEffTypes kTexKinds[] = {eftToningEffect,      eftNewCoolMaskEffect, eftNewCoolLightEffect, eftVignetteEffect,
                                   eftPhotoNoise_Effect, eftShakeEffect,       eftVillusEffect,       eftHorizLineEffect,
                                   eftVertLineEffect,    eftVideoOverlayEffect};

// Paints Frames frames on a worker while this thread waits, under the chain's lock.
void TexPaintOnWorker(TVideoEffectsManager& Chain, TBitmap32& Frame, int Frames, int64_t FrameDuration) {
  std::thread worker([&] {
    // The lock is taken on the worker itself because a mutex belongs to the thread that locked it.
    // It covers the time settings as well as the paints, so no other holder can change them
    // between two frames.
    std::lock_guard<std::recursive_mutex> lock(Chain.CS());
    Chain.SetFrameDuration(FrameDuration);
    for (int f = 0; f < Frames; ++f) {
      // With a duration of 40000 three frames get the times 0, 40000 and 80000. With a duration of
      // 0 each frame gets -1 instead.
      Chain.SetCurrentPTS(FrameDuration > 0 ? f * FrameDuration : -1);
      // The frame is refilled with the same pixels before each paint, so effects do not pile up
      // and the final picture depends on the last time and the state of the chain.
      FillRandom(Frame, Frame.Width(), Frame.Height(), 3);
      Frame.ResetAlpha(255);
      Chain.OnOutputPaint(Frame, false);
    }
  });
  // Joining before the return keeps the captured references valid for the whole life of the
  // worker.
  worker.join();
}

}  // namespace

TEST(TextureEffectsChain, ShippedFilesLoad) {
  const QString dir = GetProgramDir();
  // The fixed names the effects and their pages ask for, and every picture of the texture folders.
  QStringList pictures{
      QStringLiteral("Data/EffTextures/NewMask/All/21.jpg"),  QStringLiteral("Data/EffTextures/Sunlight/Horizontal/32.jpg"),
      QStringLiteral("Data/EffTextures/Toning/1.jpg"),        QStringLiteral("Data/EffTextures/Toning/2.jpg"),
      QStringLiteral("Data/EffTextures/HLine/Line1.png"),     QStringLiteral("Data/EffTextures/HLine/Line2.png"),
      QStringLiteral("Data/EffTextures/VLine/VLine1.png"),    QStringLiteral("Data/EffTextures/VLine/VLine2.png"),
      QStringLiteral("Data/EffTextures/VLine/VLine3.png"),    QStringLiteral("Data/Mask.png"),
  };
  for (int v = 0; v < 3; ++v) pictures << QStringLiteral("Resources/Vignette/%1.jpg").arg(v);
  for (int m = 0; m < 6; ++m) pictures << QStringLiteral("Resources/OldPhoto/%1.jpg").arg(m);
  // The walk takes in every subfolder, so a stray file that is no picture fails the decoding
  // below. The program folder is cut off the found paths because it is put in front again when
  // loading. Fixed names inside this tree are simply checked twice.
  QDirIterator walk(dir + QStringLiteral("Data/EffTextures"), QDir::Files, QDirIterator::Subdirectories);
  while (walk.hasNext()) pictures << walk.next().mid(dir.size());
  // The browsers' category folders (two each) and the grain browser's folder hold only pictures.
  for (const char* set : {"NewMask", "Sunlight", "Toning"}) {
    const QDir folder(dir + QStringLiteral("Data/EffTextures/") + QLatin1String(set));
    const QStringList categories = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(categories.isEmpty()) << set;
    // Sunlight is left out of this check because its categories need not be called All and
    // Classic; one of them is Horizontal.
    if (QLatin1String(set) != QLatin1String("Sunlight")) {
      EXPECT_TRUE(categories.contains(QStringLiteral("All"))) << set;
      EXPECT_TRUE(categories.contains(QStringLiteral("Classic"))) << set;
    }
    for (const QString& c : categories) {
      // AllEntries lists folders too, so a nested folder is caught by the isFile check and not
      // silently passed over.
      const QFileInfoList files = QDir(folder.filePath(c)).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
      EXPECT_GE(files.size(), 3) << set << "/" << c.toStdString();
      for (const QFileInfo& f : files)
        EXPECT_TRUE(f.isFile() && f.suffix() == QLatin1String("jpg")) << f.filePath().toStdString();
    }
  }
  for (const QFileInfo& f : QDir(dir + QStringLiteral("Data/EffTextures/PhotoNoise")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
    EXPECT_TRUE(f.isFile() && f.suffix() == QLatin1String("jpg")) << f.filePath().toStdString();
  EXPECT_GE(QDir(dir + QStringLiteral("Data/EffTextures/PhotoNoise")).entryList(QDir::Files).size(), 3);
  for (const QString& p : pictures) {
    TBitmap32 b;
    // The loader reports failure as text, so an empty string means success. The bitmap is checked
    // as well, since a picture without pixels would be useless to the effects.
    EXPECT_EQ(LoadPictureToBitmap32(&b, dir + p, 0, 0), QString()) << p.toStdString();
    EXPECT_FALSE(b.Empty()) << p.toStdString();
    // Horizontal lines may span 1920 pixels. Other pictures must fit 960 by 540, which bounds the
    // cost of decoding and stretching them.
    EXPECT_LE(b.Width(), p.contains(QStringLiteral("HLine")) ? 1920 : 960) << p.toStdString();
    EXPECT_LE(b.Height(), 540) << p.toStdString();
  }
  TBitmap32 line;
  LoadPictureToBitmap32(&line, dir + QStringLiteral("Data/EffTextures/HLine/Line1.png"), 0, 0);
  EXPECT_EQ(line.Height(), 40);
  for (const char* folder : {"Black", "White"}) {
    TVillusEffect villus;
    villus.SetPathFiles(dir + QStringLiteral("Data/EffTextures/Villus/") + QLatin1String(folder));
    // The textures are counted after Init has been given a frame size, and the folder is set
    // before it without a closing slash.
    villus.Init(TPoint(64, 36));
    EXPECT_EQ(villus.TextureCount(), 3) << folder;
  }
  // Every default path of the effects.
  EXPECT_TRUE(QFileInfo(TNewCoolMaskEffect().EffImage()).isFile());
  EXPECT_TRUE(QFileInfo(TNewCoolLightEffect().EffImage()).isFile());
  // The line picture must be there straight after construction, before a size is known or a frame
  // is painted.
  EXPECT_FALSE(THorizLineEffect().OrigLine().Empty());
  TVillusEffect villus;
  villus.Init(TPoint(64, 36));
  EXPECT_EQ(villus.TextureCount(), 3);
  TVideoOverlayEffect overlay(true);
  EXPECT_EQ(overlay.VideoFile(), TVideoOverlayEffect::ProgramVEffFolder() + QStringLiteral("02.tsrclip"));
  EXPECT_GE(overlay.EffVideoDuration(), 2000000);
  EXPECT_EQ(TVideoOverlayEffect::InfoPreviewTime(overlay.VideoFile()), 1000);
  TFFDecoder decoder;
  ASSERT_TRUE(decoder.LoadFile(overlay.VideoFile()));
  EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, 640);
  EXPECT_EQ(decoder.FirstVideoStreamInfo().Height, 360);
}

// The mean difference of two pictures of one size over their colour bytes.
double TexMeanDifference(const QImage& A, const QImage& B) {
  // Sums the absolute steps of red, green and blue and divides by three times the pixel count, so
  // black against white gives 255 and equal pictures give 0. The size is taken from A, so B must
  // be at least as large. Empty pictures would give 0/0, which is why callers rule them out first.
  double sum = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  return sum / (3.0 * A.width() * A.height());
}

QImage TexFitted(const QImage& Frame) {
  TBitmap32 b;
  // The frame is copied into a bitmap because the fit works in place, and the caller still needs
  // the original.
  b.FromImage(Frame.convertToFormat(QImage::Format_ARGB32));
  ResizeBitmap32Fit(&b, 232, 152, true);
  // Going back to RGB32 drops the alpha and matches the format given to the browser picture.
  return b.ToImage().convertToFormat(QImage::Format_RGB32);
}

// Each overlay video: its size and length, a preview time inside it, its browser picture the frame at
// that time, and a loop without a jump (last to first frame no larger a change than any step).
TEST(TextureEffectsChain, ShippedOverlayClips) {
  const struct {
    const char* Name;
    int Seconds;
  } clips[] = {{"02", 3}, {"03", 4}, {"04", 3}, {"05", 3}, {"06", 4}};
  for (const auto& c : clips) {
    SCOPED_TRACE(c.Name);
    const QString file = TVideoOverlayEffect::ProgramVEffFolder() + QLatin1String(c.Name) + QStringLiteral(".tsrclip");
    TFFDecoder decoder;
    // The pixel depth is chosen before the file is opened, so it already holds when the first
    // frame is decoded.
    decoder.SetBitmapBitsPixel(32);
    ASSERT_TRUE(decoder.LoadFile(file));
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, 640);
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Height, 360);
    const int64_t time = TVideoOverlayEffect::InfoPreviewTime(file);
    EXPECT_GT(time, 0);
    // The preview time is in milliseconds and the clip length in seconds, so both are brought to
    // microseconds. For clip 02 that is 1000 * 1000 = 1000000, below 3 * 1000000.
    EXPECT_LT(time * 1000, c.Seconds * 1000000LL);
    std::vector<QImage> frames;
    QImage atTime;
    while (decoder.Decode(-1)) {
      QImage f;
      ASSERT_TRUE(decoder.CopyToBitmap(f));
      f = f.convertToFormat(QImage::Format_RGB32);
      // Keeps the first frame at or after the preview time. The isNull test stops later frames,
      // which also satisfy the time condition, from replacing it.
      if (atTime.isNull() && decoder.FrameInfo().PTS >= time * 1000) atTime = f;
      frames.push_back(f);
    }
    // Clips run at 25 frames a second, so 3 seconds must decode to 75 frames and 4 seconds to 100.
    EXPECT_EQ(static_cast<int>(frames.size()), c.Seconds * 25);
    ASSERT_GE(frames.size(), 2u);
    ASSERT_FALSE(atTime.isNull());
    QImage thumb(TVideoOverlayEffect::ProgramVEffFolder() + QLatin1String(c.Name) + QStringLiteral(".jpg"));
    ASSERT_FALSE(thumb.isNull());
    thumb = thumb.convertToFormat(QImage::Format_RGB32);
    const QImage want = TexFitted(atTime);
    ASSERT_EQ(thumb.size(), want.size());
    EXPECT_LE(thumb.width(), 232);
    EXPECT_LE(thumb.height(), 152);
    const double right = TexMeanDifference(thumb, want);
    // The browser picture is a JPEG, so small differences from the decoded frame are expected and
    // an exact match cannot be asked for.
    EXPECT_LT(right, 4.0);
    // Being close is not enough in a clip with little motion. The picture must also be nearer to
    // the frame at the preview time than to the opening frame, or it may have been taken at the
    // wrong time.
    EXPECT_LT(right, TexMeanDifference(thumb, TexFitted(frames.front())));
    double largestStep = 0;
    // The clip sets its own limit: the jump from last to first frame is compared with its largest
    // step between neighbours. At least two frames are needed for a step to exist, hence the
    // earlier assertion.
    for (size_t k = 1; k < frames.size(); ++k) largestStep = std::max(largestStep, TexMeanDifference(frames[k - 1], frames[k]));
    EXPECT_LE(TexMeanDifference(frames.back(), frames.front()), largestStep);
  }
}

TEST(TextureEffectsChain, AllTenKindsThroughTextAndWorkers) {
  TVideoEffectsManager first;
  for (TEffTypes kind : kTexKinds) {
    std::unique_ptr<TImageEffect> e = first.CreateEffByType(kind);
    ASSERT_TRUE(e) << kind;
    e->Enabled = true;
    first.AddImageEffect(std::move(e));
  }
  // Read once, the text names the program's own files and reads back to itself.
  TVideoEffectsManager chain;
  chain.LoadFromString(first.SaveToString(), true, false);
  const QString text = chain.SaveToString();
  ASSERT_EQ(chain.ImageEffectsCount(), 10);
  TVideoEffectsManager again;
  again.LoadFromString(text, true, false);
  EXPECT_EQ(again.SaveToString(), text);

  TBitmap32 frame(1920, 1080);
  chain.SetFPS(25);
  // The first run paints without a usable time, the second at 0, 40000 and 80000. Both use the
  // same chain, so the effects must cope when timing appears after they have already painted.
  TexPaintOnWorker(chain, frame, 2, 0);
  TexPaintOnWorker(chain, frame, 3, 40000);
  EXPECT_EQ(frame.Width(), 1920);
  // The same time twice gives the same frame (the grain excepted, so without it).
  chain.DeleteImageEffect(chain.GetImageEffectIndex(eftPhotoNoise_Effect));
  // The frames shrink from 1920x1080 to 64x36, so anything the effects prepared for the old size
  // has to be rebuilt.
  TBitmap32 a(64, 36), b(64, 36);
  TexPaintOnWorker(chain, a, 2, 40000);
  // Both runs end at time 40000 on the same starting pixels. A difference would mean that state
  // left by the first run leaks into the second.
  TexPaintOnWorker(chain, b, 2, 40000);
  EXPECT_EQ(Pixels(a), Pixels(b));
}

TEST(TextureEffectsChain, HostileStoredValuesNeverFault) {
  struct Row {
    const char* Class;
    std::vector<std::pair<const char*, const char*>> Values;
  };
  // Values sit at or past the edges: zero divisors, the ends of the 32-bit range, enumeration
  // numbers that do not exist, and texts that are not plain numbers such as nan or 0,5.
  const Row rows[] = {
      {"TToningEffect", {{"MasterAlpha", "100000"}, {"GradientType", "99"}, {"EffType", "7"}, {"RenderOperaton", "-9"}}},
      {"TToningEffect", {{"MasterAlpha", "-5"}, {"GradientType", "-99"}, {"EffType", "2"}, {"EffImage", "/nonexistent"}}},
      {"TNewCoolMaskEffect", {{"MasterAlpha", "4000"}, {"InsideMaskEffectIndex", "-3"}, {"FitImageTypeH", "77"}}},
      {"TNewCoolLightEffect",
       {{"MasterAlpha", "999"}, {"MaskZoom", "0"}, {"SecureSize", "2147483647"}, {"SecureX", "-2147483648"},
        {"UseSecure", "-1"}, {"MaskSaturation", "2147483647"}}},
      {"TNewCoolLightEffect", {{"MaskZoom", "2147483647"}, {"FillImage", "0"}}},
      {"TVignetteEffect", {{"MasterAlpha", "300"}, {"Sc", "0"}, {"Op", "-70"}, {"SmoothScale", "11"}, {"DinamicScale", "-1"}, {"F", "1"}}},
      {"TVignetteEffect", {{"Sc", "2147483647"}, {"SmoothScale", "-4"}, {"DinamicScale", "-1"}, {"F", "2"}}},
      {"TPhotoNoise_Effect", {{"MasterAlpha", "1000"}, {"PHNType", "9"}, {"NoiseVal", "2147483647"}}},
      {"TPhotoNoise_Effect", {{"PHNType", "1"}, {"NoiseVal", "-2147483648"}}},
      {"TShakeEffect", {{"ShakeValX", "2147483647"}, {"ShakeValY", "-9"}, {"ShakeSpeed", "0"}}},
      {"TVillusEffect", {{"SpeedVillus", "0"}, {"PathFiles", "C:\\x\\Data\\EffTextures\\Villus\\White\\"}}},
      {"THorizLineEffect",
       {{"CountLines", "0"}, {"DeltaY", "nan"}, {"SpeedShift", "-2147483648"}, {"RepeatDelayFrames", "2147483647"},
        {"PrcLineHeight", "1e30"}}},
      {"THorizLineEffect", {{"CountLines", "1000000"}, {"DeltaY", "-7"}, {"SpeedShift", "0"}, {"PrcLineHeight", "0,5"}}},
      {"THorizLineEffect", {{"SpeedShift", "2147483647"}, {"RepeatDelayFrames", "-2147483648"}}},
      {"TVertLineEffect", {{"DeltaHeight", "-5"}, {"SpeedShift", "-2147483648"}}},
      {"TVertLineEffect", {{"DeltaHeight", "2147483647"}, {"SpeedShift", "2147483647"}}},
      {"TVideoOverlayEffect", {{"Speed", "nan"}, {"RenderOperaton", "99"}, {"VideoFile", "..\\..\\etc\\passwd"}}},
  };
  for (const Row& row : rows) {
    for (int64_t duration : {int64_t{0}, int64_t{40000}}) {
      TProjectFile xml;
      TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
      TElementDocXML* e = xml.AddElementXML(QString::fromLatin1(row.Class), root);
      // Everything is written as text, numbers included, so the loader meets the value exactly as
      // a damaged project would hold it.
      for (const auto& [tag, value] : row.Values) xml.WriteString(e, QString::fromLatin1(tag), QString::fromLatin1(value));
      TVideoEffectsManager chain;
      chain.SetFPS(25);
      chain.SetFrameDuration(duration);
      std::unique_ptr<TImageEffect> effect = CreateEffectByClassName(QString::fromLatin1(row.Class));
      ASSERT_TRUE(effect) << row.Class;
      // The effect gets its chain for timing without being added to it. The chain is declared
      // first and so is destroyed after the effect, which keeps the pointer valid.
      effect->SetVideoEffectsManager(&chain);
      // The element is handed over directly, so no lookup by class name under a parent takes part
      // here.
      effect->LoadFromXMLElement(xml, e);
      EXPECT_GE(effect->MasterAlpha(), 0);
      EXPECT_LE(effect->MasterAlpha(), 255);
      // The times lie ten seconds before the start, at the start, and off the frame grid. Together
      // with a zero frame duration they cover negative frame numbers and division by zero.
      for (int64_t pts : {int64_t{-10'000'000}, int64_t{0}, int64_t{123456789}}) {
        chain.SetCurrentPTS(pts);
        TBitmap32 frame;
        FillRandom(frame, 48, 27, 9);
        // The pixels are not compared. The test passes when the paint returns for each combination
        // of values, duration and time.
        effect->OnPaint32(frame);
      }
    }
  }
}

TEST(TextureEffectsChain, TwoChainsOnTwoWorkersEqualInTurn) {
  const auto makeChain = [](TVideoEffectsManager& Chain) {
    auto toning = std::make_unique<TToningEffect>();
    toning->Enabled = true;
    auto light = std::make_unique<TNewCoolLightEffect>();
    light->Enabled = true;
    auto vignette = std::make_unique<TVignetteEffect>();
    vignette->Enabled = true;
    // A vignette without a mask leaves the frame alone, so the mask is set to make this effect
    // take part in the comparison.
    vignette->SetMaskFile(GetProgramDir() + QStringLiteral("Resources/Vignette/1.jpg"));
    Chain.AddImageEffect(std::move(toning));
    Chain.AddImageEffect(std::move(light));
    Chain.AddImageEffect(std::move(vignette));
  };
  // The chains c1 and c2 are painted at once, t1 and t2 one after another as the reference. They
  // are built alike but share no effect objects.
  TVideoEffectsManager c1, c2, t1, t2;
  for (TVideoEffectsManager* c : {&c1, &c2, &t1, &t2}) makeChain(*c);
  TBitmap32 f1, f2, g1, g2;
  for (TBitmap32* f : {&f1, &g1}) FillRandom(*f, 320, 180, 1);
  // The second pair differs in size and content from the first, so a buffer shared by mistake
  // between the workers would show up in the pixels.
  for (TBitmap32* f : {&f2, &g2}) FillRandom(*f, 160, 90, 2);
  const auto paint = [](TVideoEffectsManager& C, TBitmap32& F) {
    std::lock_guard<std::recursive_mutex> lock(C.CS());
    C.OnOutputPaint(F, false);
  };
  std::thread w1([&] { paint(c1, f1); });
  std::thread w2([&] { paint(c2, f2); });
  w1.join();
  w2.join();
  // The reference paints start after both joins, so nothing runs beside them.
  paint(t1, g1);
  paint(t2, g2);
  EXPECT_EQ(Pixels(f1), Pixels(g1));
  EXPECT_EQ(Pixels(f2), Pixels(g2));
}
