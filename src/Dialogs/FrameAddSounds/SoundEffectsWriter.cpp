/*
 * Builds a complete sounds folder from nothing: it creates the directories, renders each entry of
 * one static table to MP3, then writes the INI catalogues and the icons. The table is the source
 * for the encoded files and for both lists of sound names, whereas the category lists and "new"
 * lists spell their paths out and have to be kept in step with it by hand. Work stops at the first
 * failure, and what was written before it stays on disk.
 */
#include "Dialogs/FrameAddSounds/SoundEffectsWriter.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/SynthesisedSound.h"
#include "platform/base/IniFile.h"

namespace {

constexpr int32_t SfxRate = 22050;

// One sound: its file (below the sounds folder, "/"), key, display name and length.
struct TSfx {
  // Stored without extension; WriteSoundEffects appends ".mp3" and uses the "Base/" prefix to tell
  // base sounds from the pack's.
  const char* Path;
  // UTF-8, so it is read with fromUtf8, while Path is plain ASCII and read as Latin-1.
  const char* Name;
  double Seconds;
  // Seed is carried from call to call, so a noisy sound depends on its samples being asked for
  // once each and in order.
  std::function<double(double T, uint32_t& Seed)> Wave;  // -1 .. 1 at time T
};

// One step of a linear congruential generator, wrapping modulo 2^32 through unsigned arithmetic.
// The low 8 bits, the least random ones of such a generator, are dropped; the other 24 map to -1
// up to just below 1, so 0 gives -1 and 0x800000 gives 0.
double SfxNoise(uint32_t& Seed) {
  Seed = Seed * 1664525u + 1013904223u;
  return double(Seed >> 8) / double(1u << 24) * 2 - 1;
}

// Rises linearly from 0 to 1 during Attack, then falls linearly to 0 at Length and stays there.
// With Attack 0.5 and Length 3.0, T = 0.25 gives 0.5 and T = 1.75 gives 1 - 1.25 / 2.5 = 0.5. The
// 1e-6 floor keeps the division defined when Length is not greater than Attack.
double Env(double T, double Attack, double Length) {
  if (T < Attack) return T / Attack;
  return std::max(0.0, 1 - (T - Attack) / std::max(Length - Attack, 1e-6));
}

// Built on first use and shared by the encoding loop and the name loop. Sweeps put a quadratic
// phase inside the sine, so the pitch heard is the phase's derivative: 200 * T + 300 * T * T
// sounds at 200 + 600 * T Hz, from 200 Hz to 1100 Hz in 1.5 seconds.
const std::vector<TSfx>& Sounds() {
  static const std::vector<TSfx> List{
      {"Base/bell", "Колокольчик", 1.5,
       [](double T, uint32_t&) { return Env(T, 0.005, 1.5) * (0.6 * std::sin(2 * M_PI * 880 * T) + 0.3 * std::sin(2 * M_PI * 2211 * T)); }},
      {"Base/chime", "Перезвон", 2.0,
       [](double T, uint32_t&) {
         // The factor (T > 0.3) holds the second partial's phase at 0, hence silent, until 0.3
         // seconds, so the second note joins while the first is still fading.
         return Env(T, 0.01, 2.0) * (0.4 * std::sin(2 * M_PI * 1318.5 * T) + 0.4 * std::sin(2 * M_PI * 1568 * T * (T > 0.3)));
       }},
      {"Base/click", "Щелчок", 0.5, [](double T, uint32_t& S) { return T < 0.02 ? SfxNoise(S) * (1 - T / 0.02) : 0.0; }},
      {"Base/whoosh", "Взмах", 1.0,
       [](double T, uint32_t& S) { return SfxNoise(S) * std::sin(M_PI * T / 1.0) * 0.5; }},
      {"Base/rise", "Подъём", 1.5,
       [](double T, uint32_t&) { return 0.5 * Env(T, 0.05, 1.5) * std::sin(2 * M_PI * (200 * T + 300 * T * T)); }},
      {"Base/fall", "Спуск", 1.5,
       [](double T, uint32_t&) { return 0.5 * Env(T, 0.05, 1.5) * std::sin(2 * M_PI * (900 * T - 250 * T * T)); }},
      {"Base/rain", "Дождь", 3.0, [](double T, uint32_t& S) { return 0.25 * SfxNoise(S) * Env(T, 0.5, 3.0); }},
      {"Base/wind2", "Ветер 2", 2.5,
       [](double T, uint32_t& S) { return 0.3 * SfxNoise(S) * (0.5 + 0.5 * std::sin(2 * M_PI * 0.8 * T)) * Env(T, 0.4, 2.5); }},
      {"Base/wind10", "Ветер 10", 2.5,
       [](double T, uint32_t& S) { return 0.3 * SfxNoise(S) * (0.5 + 0.5 * std::sin(2 * M_PI * 1.7 * T)) * Env(T, 0.2, 2.5); }},
      {"Base/beep", "Сигнал", 0.6,
       [](double T, uint32_t&) { return (T < 0.25 || T > 0.35) ? 0.4 * std::sin(2 * M_PI * 1000 * T) : 0.0; }},
      {"Base/drum", "Барабан", 0.8,
       [](double T, uint32_t& S) {
         // exp(-T * 20) dies away quickly, so the factor before T drops from 180 towards 60 and
         // the tone settles at 60 Hz.
         return Env(T, 0.002, 0.8) * (0.7 * std::sin(2 * M_PI * (60 + 120 * std::exp(-T * 20)) * T) + 0.1 * SfxNoise(S));
       }},
      {"Base/pop", "Хлопок", 0.5,
       [](double T, uint32_t&) { return Env(T, 0.002, 0.15) * 0.7 * std::sin(2 * M_PI * (400 - 600 * T) * T); }},
      {"ADDITIONS/Pack1/owl", "Сова", 1.5,
       [](double T, uint32_t&) {
         // Starts a new hoot every 0.7 seconds: a half sine swells from 0 and back to 0 over the
         // first 0.4 seconds, and the other 0.3 are silent.
         const double Hoot = std::fmod(T, 0.7);
         return Hoot < 0.4 ? 0.5 * std::sin(M_PI * Hoot / 0.4) * std::sin(2 * M_PI * (380 - 60 * Hoot) * T) : 0.0;
       }},
      {"ADDITIONS/Pack1/cuckoo", "Кукушка", 1.5,
       [](double T, uint32_t&) {
         // Two notes with a gap: 660 Hz before 0.4 seconds, 523 Hz between 0.5 and 0.9. F = 0
         // marks silence.
         const double F = T < 0.4 ? 660 : (T > 0.5 && T < 0.9 ? 523 : 0);
         return F > 0 ? 0.5 * std::sin(2 * M_PI * F * T) : 0.0;
       }},
  };
  return List;
}

bool EncodeSound(const TSfx& Sfx, const QString& File, QString* Error) {
  // The seed restarts for each sound, so changing or adding one entry leaves the noise of the
  // others as it was.
  uint32_t Seed = 12345;
  // The frame count is length times rate, 33075 for 1.5 seconds, and the callback turns a frame
  // number back into seconds.
  return EncodeSynthesisedSound(
      File, SfxRate, 1, int64_t(Sfx.Seconds * SfxRate), QStringLiteral("-c:a libmp3lame -b:a 48k -ac 1"),
      [&](int64_t Frame, double* Values) { Values[0] = Sfx.Wave(double(Frame) / SfxRate, Seed); }, Error);
}

// A category icon: a rounded tile with a simple mark, 21 x 21.
bool WriteIcon(const QString& File, const QColor& Colour, int32_t Mark) {
  QImage I(21, 21, QImage::Format_ARGB32);
  I.fill(Qt::transparent);
  {
    // The painter has a block of its own so that it has finished with the image before I.save
    // reads it.
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(Colour);
    P.drawRoundedRect(QRectF(1, 1, 19, 19), 4, 4);
    P.setPen(QPen(Qt::white, 1.6));
    P.setBrush(Qt::NoBrush);
    switch (Mark) {
      case 0: P.drawEllipse(QRectF(6, 6, 9, 9)); break;
      case 1: P.drawLine(QPointF(5, 14), QPointF(10.5, 6)), P.drawLine(QPointF(10.5, 6), QPointF(16, 14)); break;
      case 2: P.drawLine(QPointF(5, 10.5), QPointF(16, 10.5)), P.drawLine(QPointF(10.5, 5), QPointF(10.5, 16)); break;
      default: P.drawRect(QRectF(6, 6, 9, 9)); break;
    }
  }
  return I.save(File, "PNG");
}

TIniSection Section(const QString& Name, std::vector<TIniKey> Keys) { return TIniSection{Name, std::move(Keys)}; }

}  // namespace

bool WriteSoundEffects(const QString& Folder, QString* Error) {
  const QString Root = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
  const QString Pack = Root + QStringLiteral("ADDITIONS/Pack1/");
  if (!QDir().mkpath(Root + QStringLiteral("Base")) || !QDir().mkpath(Pack + QStringLiteral("Info"))) {
    if (Error) *Error = QStringLiteral("cannot create %1").arg(Root);
    return false;
  }
  // The sounds come before the catalogues, so a failed encoding returns before any catalogue
  // naming the missing file is written.
  for (const TSfx& S : Sounds())
    if (!EncodeSound(S, Root + QLatin1String(S.Path) + QStringLiteral(".mp3"), Error)) return false;
  try {
    std::vector<TIniKey> Names, PackNames;
    for (const TSfx& S : Sounds()) {
      // The key's form depends on the origin: mid(5) cuts "Base/" and leaves "bell", while mid(10)
      // cuts "ADDITIONS/" and the separator is switched, which gives "Pack1\owl".
      const QString Path = QString::fromLatin1(S.Path);
      if (Path.startsWith(QStringLiteral("Base/")))
        Names.push_back({Path.mid(5), QString::fromUtf8(S.Name)});
      else
        PackNames.push_back({Path.mid(10).replace(QLatin1Char('/'), QLatin1Char('\\')), QString::fromUtf8(S.Name)});
    }
    WriteIniFile(Root + QStringLiteral("CtgSoundNames.dat"),
                 {Section(QStringLiteral("russian"), {{QStringLiteral("all"), QStringLiteral("Все")},
                                                      {QStringLiteral("signals"), QStringLiteral("Сигналы")},
                                                      {QStringLiteral("nature"), QStringLiteral("Природа")},
                                                      {QStringLiteral("motion"), QStringLiteral("Движение")}})});
    WriteIniFile(Root + QStringLiteral("SoundNames.dat"), {Section(QStringLiteral("russian"), Names)});
    // One path without its extension: it means ".mp3".
    WriteIniFile(Root + QStringLiteral("SoundPresetsCtg.dat"),
                 {Section(QStringLiteral("signals"), {{QStringLiteral("1"), QStringLiteral("Base\\bell.mp3")},
                                                      {QStringLiteral("2"), QStringLiteral("Base\\chime.mp3")},
                                                      {QStringLiteral("3"), QStringLiteral("Base\\beep.mp3")},
                                                      {QStringLiteral("4"), QStringLiteral("Base\\click.mp3")},
                                                      {QStringLiteral("5"), QStringLiteral("Base\\pop.mp3")}}),
                  Section(QStringLiteral("nature"), {{QStringLiteral("1"), QStringLiteral("Base\\rain")},
                                                     {QStringLiteral("2"), QStringLiteral("Base\\wind2.mp3")},
                                                     {QStringLiteral("3"), QStringLiteral("Base\\wind10.mp3")}}),
                  Section(QStringLiteral("motion"), {{QStringLiteral("1"), QStringLiteral("Base\\whoosh.mp3")},
                                                     {QStringLiteral("2"), QStringLiteral("Base\\rise.mp3")},
                                                     {QStringLiteral("3"), QStringLiteral("Base\\fall.mp3")},
                                                     {QStringLiteral("4"), QStringLiteral("Base\\drum.mp3")}})});
    WriteIniFile(Root + QStringLiteral("NewSounds.dat"),
                 {Section(QStringLiteral("21.1"), {{QStringLiteral("Name1"), QStringLiteral("Base\\chime.mp3")}})});
    WriteIniFile(Root + QStringLiteral("NewSoundCtg.dat"),
                 {Section(QStringLiteral("21.1"), {{QStringLiteral("Name1"), QStringLiteral("motion")}})});
    WriteIniFile(Pack + QStringLiteral("Info/SoundsCtgName.dat"),
                 {Section(QStringLiteral("russian"), {{QStringLiteral("birds"), QStringLiteral("Птицы")}})});
    WriteIniFile(Pack + QStringLiteral("Info/SoundNames.dat"), {Section(QStringLiteral("russian"), PackNames)});
    WriteIniFile(Pack + QStringLiteral("Info/SoundPresetsCtg.dat"),
                 {Section(QStringLiteral("birds"), {{QStringLiteral("1"), QStringLiteral("ADDITIONS\\Pack1\\owl.mp3")},
                                                    {QStringLiteral("2"), QStringLiteral("ADDITIONS\\Pack1\\cuckoo.mp3")}})});
  } catch (const std::exception& E) {
    // Error is optional, so the failure text is dropped when the caller passed none; the false
    // result still reports it.
    if (Error) *Error = QString::fromUtf8(E.what());
    return false;
  }
  // The icons, named so that the sorted listing gives the categories' order.
  const bool Icons = WriteIcon(Root + QStringLiteral("01_all.png"), QColor(0x3B, 0x82, 0xF6), 3) &&
                     WriteIcon(Root + QStringLiteral("02_signals.png"), QColor(0xF5, 0x9E, 0x0B), 0) &&
                     WriteIcon(Root + QStringLiteral("03_nature.png"), QColor(0x22, 0xC5, 0x5E), 1) &&
                     WriteIcon(Root + QStringLiteral("04_motion.png"), QColor(0xA8, 0x55, 0xF7), 2) &&
                     WriteIcon(Pack + QStringLiteral("Info/Icon_ctg.png"), QColor(0xEF, 0x44, 0x44), 1);
  // The && chain ends at the first icon that cannot be saved; the ones after it are not attempted.
  if (!Icons && Error) *Error = QStringLiteral("cannot write the icons");
  return Icons;
}
