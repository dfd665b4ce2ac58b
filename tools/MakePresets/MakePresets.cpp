// MakePresets: writes the program's preset database from the readable table
// tools/presets/Catalogue.json with the program's own model and writer.
//
//   MakePresets <Catalogue.json> <program folder>
//
// Into the program folder it writes "Presets/Presets.dat", the icon sheets, "Presets/icon_recent.png",
// "icon_user.png", "icon_find.png" and "Data/Media/Formats/MP4HD.png". The table is checked before
// writing and the written database after reading it back; any failure ends the program with its
// reason and exit code 1, which fails the build. The output depends on nothing but the table: no
// time stamps, "." as the decimal separator whatever the locale.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/export/Codecs.h"
#include "engine/export/ExportPresets.h"
#include "program/app/Startup.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "platform/base/FileNames.h"
#include "platform/base/FormatSettings.h"
#include "platform/media/FFOptions.h"

namespace {

using json = nlohmann::ordered_json;

// It derives from std::runtime_error so that main's one handler for std::exception catches these
// failures together with those the JSON library throws by itself.
struct TFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throwing instead of exiting lets destructors run and lets main still reach FinalizeFoundation.
// The noreturn mark allows callers to go on without an else branch after a failed check.
[[noreturn]] void Fail(const QString& Reason) { throw TFailure(Reason.toStdString()); }

// The test for the key comes first because operator[] on a const json object must not be given a
// key that is absent. A Node that is not an object fails here too, since contains is then false.
// An empty text passes.
QString Text(const json& Node, const char* Key) {
  if (!Node.contains(Key) || !Node[Key].is_string()) Fail(QStringLiteral("\"%1\" missing or not a text").arg(QLatin1String(Key)));
  return QString::fromStdString(Node[Key].get<std::string>());
}

// ---- Icons ----

QColor ColorOf(const QString& Hex) {
  // QColor reads "#RRGGBB" as well as the SVG colour names; a text it cannot read gives an invalid
  // colour, not an exception.
  const QColor c(Hex);
  if (!c.isValid()) Fail(QStringLiteral("colour \"%1\" is not valid").arg(Hex));
  return c;
}

// Painting is done on premultiplied canvases, so the pixels are turned back to straight alpha here
// before the bitmap takes them.
void ToBitmap(const QImage& Image, TBitmap32& Bitmap) { Bitmap.FromImage(Image.convertToFormat(QImage::Format_ARGB32)); }

// A new QImage holds undefined pixels, so the fill is what makes the area around an icon
// transparent.
QImage NewCanvas(int Side) {
  QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void DrawLabel(QPainter& P, const QRect& Box, const QString& Label, int PixelSize, const QColor& Color) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // A size in pixels, not points, keeps the label independent of the screen's resolution.
  font.setPixelSize(PixelSize);
  font.setBold(true);
  P.setFont(font);
  P.setPen(Color);
  P.drawText(Box, Qt::AlignCenter, Label);
}

// A 16 x 16 group icon: a rounded square of the group's colour with its letter.
void GroupIcon(const QColor& Color, const QString& Letter, TBitmap32& Bitmap) {
  QImage image = NewCanvas(16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Color);
  // The half pixel inset leaves the same soft edge on all four sides: the square spans 0.5 to 15.5
  // of the 16 pixels.
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  DrawLabel(p, QRect(0, 0, 16, 16), Letter, 11, Qt::white);
  p.end();
  ToBitmap(image, Bitmap);
}

// A 90 x 90 entry icon: a film strip, a disc, a note or a device silhouette, with a label.
void EntryIcon(const QString& Kind, const QString& Label, const QColor& Color, TBitmap32& Bitmap) {
  QImage image = NewCanvas(90);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor dark(40, 44, 52);
  // This box suits the film strip and the globe, whose middle line is at y 45. The other kinds
  // replace it further down.
  QRect labelBox(8, 30, 74, 30);
  if (Kind == QLatin1String("film")) {
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawRoundedRect(QRectF(4, 14, 82, 62), 6, 6);
    p.setBrush(Qt::white);
    // Two rows of seven perforations, 11 pixels apart: the last starts at x 75 and ends at 81,
    // inside the strip's right edge at 86. The rows end at y 24 and start at y 66, clear of the
    // coloured field from 28 to 62.
    for (int i = 0; i < 7; ++i) {
      p.drawRect(QRectF(9 + i * 11, 18, 6, 6));
      p.drawRect(QRectF(9 + i * 11, 66, 6, 6));
    }
    p.setBrush(Color);
    p.drawRect(QRectF(8, 28, 74, 34));
  } else if (Kind == QLatin1String("disc")) {
    p.setPen(QPen(dark, 3));
    p.setBrush(Color);
    p.drawEllipse(QRectF(6, 6, 78, 78));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(38, 38, 14, 14));
    // The label sits above the hole, which starts at y 38, while this box ends at y 36.
    labelBox = QRect(8, 14, 74, 22);
  } else if (Kind == QLatin1String("note")) {
    p.setPen(Qt::NoPen);
    p.setBrush(Color);
    p.drawRoundedRect(QRectF(6, 6, 78, 78), 14, 14);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(24, 54, 16, 12));
    p.drawEllipse(QRectF(50, 48, 16, 12));
    p.drawRect(QRectF(36, 20, 4, 40));
    p.drawRect(QRectF(62, 14, 4, 40));
    p.drawRect(QRectF(36, 14, 30, 6));
    labelBox = QRect(8, 64, 74, 22);
  } else if (Kind == QLatin1String("globe")) {
    p.setPen(QPen(dark, 3));
    p.setBrush(Color);
    p.drawEllipse(QRectF(6, 6, 78, 78));
    // Without a brush the inner ellipse is only an outline, a meridian that leaves the coloured
    // disc visible.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    p.drawEllipse(QRectF(28, 7, 34, 76));
    p.drawLine(QPointF(7, 45), QPointF(83, 45));
  } else {  // device silhouettes
    // The chain below either sets the body or fails, so an unknown kind never gets as far as
    // drawing with an empty rectangle.
    QRectF body;
    if (Kind == QLatin1String("phone")) body = QRectF(27, 4, 36, 82);
    else if (Kind == QLatin1String("tablet")) body = QRectF(12, 8, 66, 74);
    else if (Kind == QLatin1String("tv")) body = QRectF(4, 12, 82, 54);
    else if (Kind == QLatin1String("player")) body = QRectF(22, 10, 46, 70);
    else if (Kind == QLatin1String("console")) body = QRectF(4, 26, 82, 40);
    else Fail(QStringLiteral("icon kind \"%1\" is unknown").arg(Kind));
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawRoundedRect(body, 7, 7);
    p.setBrush(Color);
    // The screen is the body less a frame that is thicker at the bottom. For the phone, 36 x 82 at
    // (27, 4) becomes 28 x 68 at (31, 10).
    p.drawRoundedRect(body.adjusted(4, 6, -4, -8), 3, 3);
    // The stand continues the body, which ends at y 66: a neck down to 76, then a foot down to 81.
    if (Kind == QLatin1String("tv")) {
      p.setBrush(dark);
      p.drawRect(QRectF(38, 66, 14, 10));
      p.drawRect(QRectF(24, 76, 42, 5));
    }
    labelBox = body.adjusted(2, 6, -2, -8).toRect();
  }
  // The largest pixel size at which the label fits, taking a bold letter as 0.7 of its size wide.
  // Four letters on a phone have 32 pixels: 32 / 2.8 gives 11, which wins over the usual 15. "HD"
  // on the film strip has 74: 74 / 1.4 gives 52, so 19 stays. Counting at least one letter avoids
  // a division by zero for an empty label.
  const int fit = static_cast<int>(labelBox.width() / (0.7 * std::max<qsizetype>(Label.size(), 1)));
  DrawLabel(p, labelBox, Label, std::min(Label.size() > 3 ? 15 : 19, fit), Qt::white);
  p.end();
  ToBitmap(image, Bitmap);
}

// The special group icons: a clock (recent), a person (user), a magnifier (search).
QImage SpecialIcon(const QString& Kind) {
  QImage image = NewCanvas(16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(52, 73, 94);
  if (Kind == QLatin1String("clock")) {
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
  } else if (Kind == QLatin1String("person")) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3, 3);
  } else {
    // Any kind other than the two above ends here; Run asks for it as "magnifier".
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
  }
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void SavePicture(const QImage& Image, const QString& FileName) {
  TBitmap32 bitmap;
  ToBitmap(Image, bitmap);
  if (!SaveBitmap32ToFile(&bitmap, FileName, -1)) Fail(QStringLiteral("cannot write \"%1\"").arg(FileName));
}

// ---- The table ----

void ApplyField(TPreset& Preset, const std::string& Key, const json& Value) {
  TOldOutputOptions& o = Preset.OO;
  // The two readers check the value's type only when a branch below calls them, so each field
  // demands its own type and the message can name the key.
  auto text = [&] {
    if (!Value.is_string()) Fail(QStringLiteral("\"%1\" is not a text").arg(QString::fromStdString(Key)));
    return QString::fromStdString(Value.get<std::string>());
  };
  // Only JSON integers pass: 5 is accepted, 5.0 and "5" are refused.
  auto number = [&] {
    if (!Value.is_number_integer()) Fail(QStringLiteral("\"%1\" is not a whole number").arg(QString::fromStdString(Key)));
    return Value.get<int32_t>();
  };
  // An unknown key ends the run, so a misspelt field cannot quietly leave a default in place. Mode
  // numbers out of range are instead pulled to the nearest end: an "FSM" of 5 becomes 1, a
  // "NormType" of -3 becomes 0. A "DisableVideo" that is not a boolean makes the JSON library
  // throw, which main reports as well.
  if (Key == "FileExt") o.FileExt = text();
  else if (Key == "VideoCodec") o.VideoCodec = text();
  else if (Key == "VideoPreset") o.VideoPreset = text();
  else if (Key == "FrameSize") o.FrameSize = text();
  else if (Key == "FrameRate") o.FrameRate = text();
  else if (Key == "VideoBitrate") o.VideoBitrate = number();
  else if (Key == "VideoTag") o.VideoTag = text();
  else if (Key == "AudioCodec") o.AudioCodec = text();
  else if (Key == "AudioChannels") o.AudioChannels = number();
  else if (Key == "AudioSampleRate") o.AudioSampleRate = number();
  else if (Key == "AudioBitrate") o.AudioBitrate = number();
  else if (Key == "DisableVideo") o.DisableVideo = Value.get<bool>();
  else if (Key == "NormType") o.NormType = static_cast<TOptionNormType_>(std::clamp(number(), 0, 2));
  else if (Key == "NormDefault") o.NormDefault = static_cast<TOptionNormType_>(std::clamp(number(), 0, 2));
  else if (Key == "TargetType") o.TargetType = static_cast<TOptionTargetType_>(std::clamp(number(), 0, 3));
  else if (Key == "FSM") Preset.FrameSizeMode = static_cast<TFrameSizeMode>(std::clamp(number(), 0, 1));
  else if (Key == "FRM") Preset.FrameRateMode = static_cast<TFrameRateMode>(std::clamp(number(), 0, 1));
  else if (Key == "VBM") Preset.VideoBitrateMode = static_cast<TVideoBitrateMode>(std::clamp(number(), 0, 1));
  else Fail(QStringLiteral("unknown preset field \"%1\"").arg(QString::fromStdString(Key)));
}

// Expects a preset with all its fields applied. Where names the entry and the preset key and opens
// each message, so that the faulty place in the table can be found.
void CheckPreset(const QString& Where, const TPreset& Preset) {
  const TOldOutputOptions& o = Preset.OO;
  if (o.FileExt.isEmpty() || o.FileExt.startsWith(QLatin1Char('.'))) Fail(Where + QStringLiteral(": \"FileExt\" without a dot is needed"));
  if (IndexOfCodecName(AudioCodecNames, o.AudioCodec) < 0) Fail(Where + QStringLiteral(": audio encoder \"%1\" is not in the table").arg(o.AudioCodec));
  // The rate is compared as text, so "25.0" is refused although it is the same number.
  if (!(o.FrameRate == QLatin1String("25") || o.FrameRate == QLatin1String("29.97") || o.FrameRate == QLatin1String("30")))
    Fail(Where + QStringLiteral(": frame rate \"%1\" is not one of 25, 29.97, 30").arg(o.FrameRate));
  // A preset without video needs no video encoder or frame size, but it has already had to pass
  // the extension, audio encoder and frame rate checks above.
  if (o.DisableVideo) return;
  if (IndexOfCodecName(VideoCodecNames, o.VideoCodec) < 0) Fail(Where + QStringLiteral(": video encoder \"%1\" is not in the table").arg(o.VideoCodec));
  // Both sides must lie within 32 to 4096, ends included. Turning the size back into text and
  // comparing also refuses any spelling that differs from the program's own form.
  const TPoint size = ParseSizeText(o.FrameSize);
  if (size.X < 32 || size.Y < 32 || size.X > 4096 || size.Y > 4096 || SizeToText(size) != o.FrameSize)
    Fail(Where + QStringLiteral(": frame size \"%1\" does not parse").arg(o.FrameSize));
}

// Groups, entries and presets are added in the table's order, and CheckFixedEntries later looks
// entries up by position, so moving something in the table can break that check. A missing key
// read with at() throws and ends the run like a Fail.
void Build(const json& Table, TDatabasePresets& Db) {
  const json& presets = Table.at("Presets");
  const json& sections = Table.at("Sections");
  // A section has no number in the table; its place in the array is its index.
  if (!sections.is_array() || sections.size() != 3) Fail(QStringLiteral("the table needs sections 0, 1 and 2"));
  Db.EnsureSections();
  for (size_t s = 0; s < sections.size(); ++s) {
    const json& section = sections[s];
    const int32_t sectionIndex = static_cast<int32_t>(s);
    for (const json& group : section.at("Groups")) {
      const QString name = Text(group, "Name");
      const int32_t gi = Db.AddGroup(sectionIndex, name);
      if (gi < 0) Fail(QStringLiteral("group \"%1\" is named twice").arg(name));
      TGroupDevices* g = Db.GetSection(sectionIndex)->GetGroup(gi);
      const QColor color = ColorOf(Text(group, "Color"));
      // The icon is drawn straight into the group's own bitmap. The same colour goes on to the
      // icons of all its entries.
      GroupIcon(color, Text(group, "Letter"), *g->IconImage);
      for (const json& entry : group.at("Entries")) {
        const QString full = Text(entry, "FullName");
        const int32_t di = g->AddDevice(full);
        if (di < 0) Fail(QStringLiteral("entry \"%1\" is named twice in \"%2\"").arg(full, name));
        TDevicePresets* d = g->GetDevice(di);
        d->ShortName = Text(entry, "ShortName");
        EntryIcon(Text(entry, "Icon"), Text(entry, "Label"), color, *d->IconImage);
        const json& list = entry.at("Presets");
        if (list.size() < 2 || list.size() > 4) Fail(QStringLiteral("entry \"%1\" needs 2 to 4 presets").arg(full));
        for (const json& ref : list) {
          const std::string key = ref.get<std::string>();
          // Tested before the lookup below, because operator[] on the const table must not meet an
          // absent key.
          if (!presets.contains(key)) Fail(QStringLiteral("preset \"%1\" is not in the table").arg(QString::fromStdString(key)));
          // Several entries may refer to one key; each gets a preset object of its own. The
          // unique_ptr frees it if a field or a check fails, until release() hands it to the
          // entry.
          auto preset = std::make_unique<TPreset>(d);
          // Defaults go in first, so a field the table leaves out keeps its default and a field it
          // names overrides it.
          InitOldOutputOptions(preset->OO);
          for (const auto& [field, value] : presets[key].items()) ApplyField(*preset, field, value);
          // Worked out after the loop, since "FrameSize" may stand anywhere among the fields or be
          // left to its default.
          preset->FirstFrameSize = ParseSizeText(preset->OO.FrameSize);
          CheckPreset(full + QStringLiteral(" / ") + QString::fromStdString(key), *preset);
          d->AddPreset(preset.release());
        }
        // Both calls wait until the entry's list of presets is complete. An entry without
        // "Default" takes index 0, its first preset.
        d->SetDefaultPreset(entry.value("Default", 0));
        d->UpdateMaxFrameSize();
      }
    }
    // The defaults are stored as names and not looked up here; CheckFixedEntries makes sure that
    // those of sections 0 and 2 lead to an entry.
    Db.GetSection(sectionIndex)->DefaultGroup = Text(section, "DefaultGroup");
    Db.GetSection(sectionIndex)->DefaultDevice = Text(section, "DefaultDevice");
  }
  Db.SetDefaultSection(Table.at("DefaultSection").get<int32_t>());
}

// The entries the presets page takes by position, with their containers.
void CheckFixedEntries(const TDatabasePresets& Db) {
  // Indexes count from 0: {0, 1, 5, "avi"} is the sixth entry in the second group of section 0,
  // and all its presets must be avi. A null Ext asks only that the entry exists.
  struct TFixed {
    int32_t Section, Group, Entry;
    const char* Ext;
  } fixed[] = {{0, 1, 5, "avi"}, {0, 2, 4, "mp4"}, {2, 0, 0, nullptr}, {2, 2, 0, nullptr}, {2, 3, 0, nullptr}};
  for (const TFixed& f : fixed) {
    const TSectionGroups* s = Db.GetSection(f.Section);
    const TGroupDevices* g = s ? s->GetGroup(f.Group) : nullptr;
    const TDevicePresets* d = g ? g->GetDevice(f.Entry) : nullptr;
    if (!d) Fail(QStringLiteral("no entry at section %1, group %2, entry %3").arg(f.Section).arg(f.Group).arg(f.Entry));
    if (f.Ext)
      for (int32_t i = 0; i < d->CountPresets(); ++i)
        if (d->GetPreset(i)->OO.FileExt != QLatin1String(f.Ext))
          Fail(QStringLiteral("\"%1\" must hold only \"%2\" presets").arg(d->FullName, QLatin1String(f.Ext)));
  }
  const TSectionGroups* sites = Db.GetSection(2);
  if (sites->CountGroups() < 5) Fail(QStringLiteral("the sites need at least five groups"));
  // These minimum counts reach further than the list above, which has no entry in section 1 and
  // stops at group 2 in section 0.
  if (Db.GetSection(0)->CountGroups() < 6 || Db.GetSection(1)->CountGroups() < 4)
    Fail(QStringLiteral("formats need six groups and devices four"));
  for (int32_t s : {0, 2})
    if (!Db.GetSection(s)->GetDefaultDevice()) Fail(QStringLiteral("section %1 names no existing default entry").arg(s));
}

// Every preset, as the reader leaves it, names encoders this FFmpeg has.
void CheckEncoders(const TDatabasePresets& Db) {
  for (int32_t s = 0; s < Db.CountSections(); ++s)
    for (int32_t g = 0; g < Db.CountGroups(s); ++g) {
      const TGroupDevices* group = Db.GetSection(s)->GetGroup(g);
      for (int32_t d = 0; d < group->CountDevices(); ++d)
        for (int32_t p = 0; p < group->GetDevice(d)->CountPresets(); ++p) {
          // A copy, so that clearing the preset name below leaves the database as it was loaded.
          TOldOutputOptions oo = group->GetDevice(d)->GetPreset(p)->OO;
          oo.VideoPreset.clear();  // the render resolves preset files beside the program
          TOutputOptions out;
          // The preset is turned into option text, parsed and resolved, so the encoder names
          // looked up below are the resolved ones and not the raw texts of the table.
          MakeOutputOptions(oo, out, 1.0);
          TFFOptions options;
          const QString where = group->GetDevice(d)->FullName + QStringLiteral(" / ") + QString::number(p);
          if (!options.Parse(out.Options)) Fail(where + QStringLiteral(": ") + options.Error());
          const TFFOutputSettings settings = options.Resolve();
          // The video encoder is looked up only if neither the resolved settings nor the preset
          // turn video off.
          if (!settings.VideoDisabled && !oo.DisableVideo && !FindFFEncoder(settings.VideoEncoder, AVMEDIA_TYPE_VIDEO))
            Fail(where + QStringLiteral(": this FFmpeg has no video encoder \"%1\"").arg(settings.VideoEncoder));
          if (!settings.AudioDisabled && !FindFFEncoder(settings.AudioEncoder, AVMEDIA_TYPE_AUDIO))
            Fail(where + QStringLiteral(": this FFmpeg has no audio encoder \"%1\"").arg(settings.AudioEncoder));
        }
    }
}

// The checks that need only the table run before the first file is written. The read-back and the
// encoder check need the finished database, so they come after it.
void Run(const QString& TableFile, const QString& ProgramFolder) {
  QFile in(TableFile);
  if (!in.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read \"%1\"").arg(TableFile));
  // Malformed JSON throws here, and main reports the parser's message.
  const json table = json::parse(in.readAll().toStdString());

  const QString presetsPath = IncludeTrailingPathDelimiter(ProgramFolder) + QStringLiteral("Presets/");
  const QString formatsPath = IncludeTrailingPathDelimiter(ProgramFolder) + QStringLiteral("Data/Media/Formats/");
  // mkpath also succeeds when the folder is already there, so the tool can run repeatedly on one
  // program folder.
  if (!QDir().mkpath(presetsPath) || !QDir().mkpath(formatsPath)) Fail(QStringLiteral("cannot make the output folders"));

  TDatabasePresets db;
  Build(table, db);
  CheckFixedEntries(db);
  if (!db.SaveToPath(presetsPath, QString())) Fail(QStringLiteral("cannot write the database: ") + db.LastError);
  SavePicture(SpecialIcon(QStringLiteral("clock")), presetsPath + QStringLiteral("icon_recent.png"));
  SavePicture(SpecialIcon(QStringLiteral("person")), presetsPath + QStringLiteral("icon_user.png"));
  SavePicture(SpecialIcon(QStringLiteral("magnifier")), presetsPath + QStringLiteral("icon_find.png"));
  TBitmap32 hd;
  EntryIcon(QStringLiteral("film"), QStringLiteral("HD"), QColor(0x2A, 0xA8, 0x76), hd);
  if (!SaveBitmap32ToFile(&hd, formatsPath + QStringLiteral("MP4HD.png"), -1)) Fail(QStringLiteral("cannot write MP4HD.png"));

  // The program reads what its writer wrote: the same tree, as the reader sets it up.
  TDatabasePresets loaded;
  loaded.LoadFromPath(presetsPath, QString());
  // Build fills neither the names nor the icons of the three special groups. They are taken over
  // from the loaded tree, as otherwise the comparison below would report them as differences.
  db.GroupRecent->Name = loaded.GroupRecent->Name;
  db.GroupUser->Name = loaded.GroupUser->Name;
  db.GroupForFind->Name = loaded.GroupForFind->Name;
  db.GroupRecent->IconImage->Assign(*loaded.GroupRecent->IconImage);
  db.GroupUser->IconImage->Assign(*loaded.GroupUser->IconImage);
  db.GroupForFind->IconImage->Assign(*loaded.GroupForFind->IconImage);
  // Build does not set the last used device either; it is given the default entry of the default
  // section to match the loaded tree.
  db.LastDevice->CopyFrom(db.GetSection(db.DefaultSection())->GetDefaultDevice());
  // Copied icons cannot show up as a difference, so this needs a test of its own.
  if (loaded.GroupUser->IconImage->Empty()) Fail(QStringLiteral("the special icons do not load"));
  const QStringList read = PresetsTreeText(loaded).split(QLatin1Char('\n'));
  const QStringList written = PresetsTreeText(db).split(QLatin1Char('\n'));
  // The loop runs to the longer text, and value() gives an empty string past the end of the
  // shorter one. With 10 lines read and 12 written, the eleventh line is compared with an empty
  // one, and a lost line is reported without reading out of range.
  for (qsizetype i = 0; i < std::max(read.size(), written.size()); ++i)
    if (read.value(i) != written.value(i))
      Fail(QStringLiteral("the database does not read back as written: \"%1\" instead of \"%2\"")
               .arg(read.value(i), written.value(i)));
  // The loaded tree is checked, not the built one, so the test covers what the program will get
  // from the files.
  CheckEncoders(loaded);
}

}  // namespace

// Exit codes: 0 for success, 1 for a failure while building the files, 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: MakePresets <Catalogue.json> <program folder>\n");
    return 2;
  }
  // Has to be set before the QGuiApplication is made, which picks its platform then. Offscreen
  // lets fonts and painting work on a build machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The services start in a private home, so that a build touches no folder of the user.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8() + "/data");
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8() + "/config");
  qputenv("XDG_CACHE_HOME", home.path().toUtf8() + "/cache");
  QGuiApplication app(argc, argv);
  // FFmpeg's expression parser reads numbers in the C library's locale, which Qt set from the
  // environment.
  std::setlocale(LC_NUMERIC, "C");
  InitFoundation();
  SetDecimalSeparator(QLatin1Char('.'));
  int code = 0;
  // Run's databases and bitmaps are gone once it returns or throws, so they never outlive the
  // services that FinalizeFoundation ends on both paths.
  try {
    Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "MakePresets: %s\n", e.what());
    code = 1;
  }
  FinalizeFoundation();
  return code;
}
