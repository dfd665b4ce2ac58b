/*
 * Builds a music library folder from a JSON catalogue: the axis files, synthesised MP3 tracks,
 * drawn covers, the lists of new items and the track table. WriteMusicLibrary drives it all; for
 * each track with a "synth" object EncodeTrack asks SynthSample for one sample at a time, and the
 * finished file is then decoded to learn its length. Tracks gather in a TVlmMusicLibrary that is
 * saved at the very end. The first failure stops the work with a message and leaves the files
 * written so far in place.
 */
#include "engine/audio/MusicLibraryWriter.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "engine/audio/SynthesisedSound.h"
#include "engine/audio/VlmMusicLibrary.h"
#include "platform/base/IniFile.h"
#include "platform/media/FFDecoder.h"

namespace {

constexpr int32_t LibraryRate = 22050;

// What one synthesised track plays.
struct TTrackSynth {
  // These defaults serve only a directly built value; the catalogue reader sets every field, and a
  // switch missing from the JSON reads as false, even Pad and Bass.
  double Seconds = 30, Bpm = 100;
  int32_t Root = 48;
  bool Minor = false, Pad = true, Arp = false, Bass = true, Perc = false;
  // Semitone offsets from Root, one per chord. The list must not be empty, since SynthSample takes
  // a remainder by its size.
  std::vector<int32_t> Chords{0};
  uint32_t Seed = 1;
};

// Equal temperament around note 69 at 440 Hz, with 12 notes to the octave: 57 gives 220 Hz and 81
// gives 880 Hz.
double NoteHz(double Midi) { return 440.0 * std::pow(2.0, (Midi - 69.0) / 12.0); }

double LibraryNoise(uint32_t& Seed) {
  // The unsigned product wraps, which the generator relies on. The upper 24 bits are scaled to the
  // range from -1 up to, but not including, 1. The same starting seed repeats the same noise.
  Seed = Seed * 1664525u + 1013904223u;
  return double(Seed >> 8) / double(1u << 24) * 2 - 1;
}

// One sample of the track at time T: two bars per chord of the progression.
double SynthSample(const TTrackSynth& S, double T, uint32_t& Seed) {
  // At 100 bpm a beat lasts 0.6 s and a chord 4.8 s. With two chords, T = 10 s falls into chord 2
  // % 2 = 0, so the progression has started over.
  const double Beat = 60.0 / S.Bpm;
  const double ChordLength = 8 * Beat;
  const size_t ChordIndex = size_t(T / ChordLength) % S.Chords.size();
  const double InChord = std::fmod(T, ChordLength);
  const double Root = S.Root + S.Chords[ChordIndex];
  // A minor third is 3 semitones above the root and a major one 4; the fifth is 7 above in both.
  const double Third = Root + (S.Minor ? 3 : 4), Fifth = Root + 7;
  const double Tones[3] = {Root, Third, Fifth};
  double V = 0;
  if (S.Pad) {
    // Each chord swells in over 0.8 s, while a slow wave with a period of 4 s moves the level
    // between 0.6 and 1. The slightly detuned second partial keeps the tone from sounding static.
    const double Swell = std::min(1.0, InChord / 0.8) * (0.8 + 0.2 * std::sin(2 * M_PI * 0.25 * T));
    for (double N : Tones) {
      const double F = NoteHz(N + 12);
      V += 0.07 * Swell * (std::sin(2 * M_PI * F * T) + 0.35 * std::sin(2 * M_PI * F * 1.003 * 2 * T));
    }
  }
  if (S.Arp) {
    const double Step = Beat / 4;
    // Four steps to a beat walk through root, third and fifth, then the same three an octave
    // higher, so the pattern repeats every six steps. The exponential decay restarts with each
    // step.
    const int64_t k = int64_t(T / Step);
    const double InStep = T - double(k) * Step;
    const double F = NoteHz(Tones[k % 3] + 24 + (k % 6 >= 3 ? 12 : 0));
    V += 0.14 * std::exp(-InStep * 9) * (std::sin(2 * M_PI * F * T) + 0.2 * std::sin(6 * M_PI * F * T));
  }
  if (S.Bass) {
    const double InBeat = std::fmod(T, Beat);
    const double F = NoteHz(Root - 12);
    V += 0.22 * std::exp(-InBeat * 3) * std::sin(2 * M_PI * F * T);
  }
  if (S.Perc) {
    const double InBeat = std::fmod(T, Beat);
    const int64_t BeatIndex = int64_t(T / Beat);
    // A drum hit on every second beat: the frequency term drops quickly from 145 towards 55 while
    // the sound dies away.
    if (BeatIndex % 2 == 0) V += 0.35 * std::exp(-InBeat * 18) * std::sin(2 * M_PI * (55 + 90 * std::exp(-InBeat * 30)) * InBeat);
    // Shifting by half a beat puts the noise burst between the beats. The seed advances once per
    // sample and only here, so repeatable output needs the samples requested in order.
    const double Half = std::fmod(T + Beat / 2, Beat);
    V += 0.05 * std::exp(-Half * 60) * LibraryNoise(Seed);
  }
  // A fade in and out.
  const double Fade = std::min({1.0, T / 1.0, (S.Seconds - T) / 2.0});
  return V * std::max(0.0, Fade);
}

bool EncodeTrack(const TTrackSynth& S, const QString& File, QString* Error) {
  // A local copy that the callback advances from frame to frame, so S stays unchanged and each
  // encoding starts from the same seed. A 30 s track asks for 30 * 22050 = 661500 frames.
  uint32_t Seed = S.Seed;
  return EncodeSynthesisedSound(
      File, LibraryRate, 1, int64_t(S.Seconds * LibraryRate), QStringLiteral("-c:a libmp3lame -b:a 48k -ac 1"),
      [&](int64_t Frame, double* Values) { Values[0] = SynthSample(S, double(Frame) / LibraryRate, Seed); }, Error);
}

// A cover: a diagonal gradient of the two colours with rings and a note, 98 x 98.
bool WriteCover(const QString& File, const QColor& From, const QColor& To, uint32_t Seed) {
  QImage I(98, 98, QImage::Format_ARGB32);
  I.fill(From);
  {
    // The inner block ends the painter before the image is saved.
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    QLinearGradient G(0, 0, 98, 98);
    G.setColorAt(0, From);
    G.setColorAt(1, To);
    P.fillRect(I.rect(), G);
    P.setBrush(Qt::NoBrush);
    for (int32_t k = 0; k < 4; ++k) {
      QColor Ring = To.lighter(130);
      Ring.setAlpha(70 - k * 12);
      P.setPen(QPen(Ring, 3));
      // The four rings share one centre, and the seed varies centre and size from cover to cover.
      // Seed 7 gives the centre (37, 61) and radii 16, 27, 38 and 49, each ring fainter than the
      // one before.
      const double R = 14 + k * 11 + (Seed % 5);
      P.drawEllipse(QPointF(30 + Seed % 40, 68 - Seed % 30), R, R);
    }
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(255, 255, 255, 220));
    P.drawEllipse(QRectF(52, 56, 14, 11));
    P.drawEllipse(QRectF(70, 50, 14, 11));
    P.setPen(QPen(QColor(255, 255, 255, 220), 3));
    P.drawLine(QPointF(64.5, 61), QPointF(64.5, 28));
    P.drawLine(QPointF(82.5, 55), QPointF(82.5, 22));
    P.drawLine(QPointF(64.5, 29), QPointF(82.5, 23));
  }
  return I.save(File, "PNG");
}

// The time axis value of a length in milliseconds.
QString TimeValue(int64_t Ms) {
  // Upper bounds are exclusive: 29999 is "short", 30000 is "medium" and 180000 is already
  // "verylong".
  if (Ms < 30000) return QStringLiteral("short");
  if (Ms < 60000) return QStringLiteral("medium");
  if (Ms < 180000) return QStringLiteral("long");
  return QStringLiteral("verylong");
}

// Returns false so that a caller can report and leave in one statement; Error may be null.
bool Fail(QString* Error, const QString& Message) {
  if (Error) *Error = Message;
  return false;
}

}  // namespace

bool WriteMusicLibrary(const QString& CatalogueFile, const QString& Folder, QString* Error) {
  QFile In(CatalogueFile);
  if (!In.open(QIODevice::ReadOnly)) return Fail(Error, QStringLiteral("cannot read %1").arg(CatalogueFile));
  QJsonParseError Parse;
  const QJsonObject Table = QJsonDocument::fromJson(In.readAll(), &Parse).object();
  if (Parse.error != QJsonParseError::NoError) return Fail(Error, Parse.errorString());
  const QString Root = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
  if (!QDir().mkpath(Root + QStringLiteral("Audio")) || !QDir().mkpath(Root + QStringLiteral("Cover")))
    return Fail(Error, QStringLiteral("cannot create %1").arg(Root));
  const QString Version = Table.value(QStringLiteral("version")).toString(QStringLiteral("21.1"));

  TVlmMusicLibrary Library;
  const QJsonObject Axes = Table.value(QStringLiteral("axes")).toObject();
  // The library decides which axis files exist and the catalogue only fills them. Each entry is a
  // pair of key and value, and an axis missing from the catalogue still gets its file, with no
  // keys.
  for (const TVlmMusicLibrary::TAxisFile& A : Library.Axes()) {
    std::vector<TIniKey> Keys;
    for (const QJsonValue& V : Axes.value(A.Category->Tag()).toArray())
      Keys.push_back({V.toArray().at(0).toString(), V.toArray().at(1).toString()});
    // WriteIniFile reports failure by throwing, which is turned here into this function's false
    // and message.
    try {
      WriteIniFile(Root + QLatin1String(A.FileName), {TIniSection{QStringLiteral("russian"), Keys}});
    } catch (const std::exception& E) {
      return Fail(Error, QString::fromUtf8(E.what()));
    }
  }

  for (const QJsonValue& Value : Table.value(QStringLiteral("tracks")).toArray()) {
    const QJsonObject T = Value.toObject();
    auto Track = std::make_unique<TLibraryTrack>();
    Track->FileName = T.value(QStringLiteral("file")).toString();
    Track->Author = T.value(QStringLiteral("author")).toString();
    Track->Title = T.value(QStringLiteral("title")).toString();
    Track->Keywords = T.value(QStringLiteral("keywords")).toString();
    Track->Cover = T.value(QStringLiteral("cover")).toString();
    Track->Rating = uint8_t(T.value(QStringLiteral("rating")).toInt(0));
    Track->IsFromSite = true;
    const QJsonArray Colours = T.value(QStringLiteral("colours")).toArray();
    // Read outside the "synth" branch because the cover uses it too; a track without one draws its
    // cover with seed 7.
    const uint32_t Seed = uint32_t(T.value(QStringLiteral("synth")).toObject().value(QStringLiteral("seed")).toInt(7));
    if (T.contains(QStringLiteral("synth"))) {
      const QJsonObject J = T.value(QStringLiteral("synth")).toObject();
      TTrackSynth S;
      S.Seconds = J.value(QStringLiteral("seconds")).toDouble(30);
      S.Bpm = J.value(QStringLiteral("bpm")).toDouble(100);
      S.Root = J.value(QStringLiteral("root")).toInt(48);
      S.Minor = J.value(QStringLiteral("minor")).toBool();
      S.Pad = J.value(QStringLiteral("pad")).toBool();
      S.Arp = J.value(QStringLiteral("arp")).toBool();
      S.Bass = J.value(QStringLiteral("bass")).toBool();
      S.Perc = J.value(QStringLiteral("perc")).toBool();
      S.Chords.clear();
      for (const QJsonValue& C : J.value(QStringLiteral("chords")).toArray()) S.Chords.push_back(C.toInt());
      // Keeps the list usable for SynthSample: no chords means the root chord throughout.
      if (S.Chords.empty()) S.Chords.push_back(0);
      S.Seed = Seed;
      const QString File = Root + QStringLiteral("Audio/") + Track->FileName;
      if (!EncodeTrack(S, File, Error)) return false;
      // The length is taken from the encoded file instead of the requested seconds, because MP3
      // encoding can pad a track. Dividing by 1000 brings it to the milliseconds that TimeValue
      // expects.
      TFFDecoder Decoder;
      if (!Decoder.LoadFile(File) || Decoder.FileStreamInfo().Duration <= 0)
        return Fail(Error, QStringLiteral("cannot measure %1").arg(File));
      Track->Duration = Decoder.FileStreamInfo().Duration / 1000;
    } else {
      // Without "synth" no audio is written, and the length comes from the catalogue: 2.5 seconds
      // becomes 2500.
      Track->Duration = int64_t(T.value(QStringLiteral("service")).toObject().value(QStringLiteral("seconds")).toDouble() * 1000);
    }
    if (!Track->Cover.isEmpty() &&
        !WriteCover(Root + QStringLiteral("Cover/") + Track->Cover, QColor(Colours.at(0).toString()),
                    QColor(Colours.at(1).toString()), Seed))
      return Fail(Error, QStringLiteral("cannot write the cover %1").arg(Track->Cover));
    const QJsonObject Categories = T.value(QStringLiteral("categories")).toObject();
    for (const char* Axis : {"category", "genre", "tempo", "mood", "vocal"}) {
      QStringList Values;
      for (const QJsonValue& V : Categories.value(QLatin1String(Axis)).toArray()) Values << V.toString();
      if (!Values.isEmpty()) Track->SetCategoryValues(QLatin1String(Axis), Values);
    }
    // These two axes are derived from the track itself, so the catalogue's categories are not
    // consulted for them. The length must be settled by now.
    Track->SetCategoryValue(QStringLiteral("time"), TimeValue(Track->Duration));
    Track->SetCategoryValue(QStringLiteral("rating"), QString::number(Track->Rating));
    Library.AddTrack(std::move(Track));
  }

  const auto NewList = [&](const char* Key, const QString& File) {
    std::vector<TIniKey> Names;
    for (const QJsonValue& V : Table.value(QLatin1String(Key)).toArray())
      Names.push_back({QStringLiteral("Name%1").arg(Names.size() + 1), V.toString()});
    WriteIniFile(Root + File, {TIniSection{Version, Names}});
  };
  try {
    NewList("new_tracks", QStringLiteral("NewTracks.dat"));
    NewList("new_categories", QStringLiteral("NewAudioCtg.dat"));
  } catch (const std::exception& E) {
    return Fail(Error, QString::fromUtf8(E.what()));
  }
  // Saved last, once every track is added and its files are written, so the track table is not
  // produced by a run that failed earlier.
  if (!Library.SaveToFolder(Root)) return Fail(Error, QStringLiteral("cannot write %1Tracks.dat").arg(Root));
  return true;
}
