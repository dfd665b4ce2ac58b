/*
 * Saves and loads the preset database through real files in test folders and compares the results.
 * BuildSample makes a full tree, SavedSample writes it, and Load reads it back as text from
 * PresetsTreeText, so two databases can be compared in one step. WriteDat and WriteGroup write
 * containers by hand, for records whose counts do not fit or whose values are out of range. Steps
 * that need a write to fail or memory to be limited run in a child process, so the limit does not
 * touch the test program itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <random>

#include "engine/export/Codecs.h"
#include "engine/export/PresetIcons.h"
#include "engine/export/ExportPresets.h"
#include "foundation/ContainerFile.h"
#include "foundation/Localization.h"
#include "platform/media/FFOptions.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace preset_files_test {

// Derives the colour from seed and position, so swapped icons or a shifted crop give different
// pixels. With Seed 1 the pixel at (2, 1) is 40503 + 14 + 13 = 40530, stored opaque as 0xFF009E52.
// Seed is unsigned, so large products wrap in a defined way.
void Paint(TBitmap32& Icon, int32_t W, int32_t H, uint32_t Seed) {
  Icon.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      Icon.SetPixel(x, y, ((Seed * 40503u + static_cast<uint32_t>(x * 7 + y * 13)) & 0x00FFFFFFu) | 0xFF000000u);
  Icon.SetPixel(0, 0, 0x40112233u);  // translucent pixels survive the sheets
}

// Fills a preset with a wide range of settings, so that a value lost between save and load can be
// noticed. Variant 0 gives "mp4", 640x360 and an audio bitrate of 160000; variant 1 gives "avi",
// 1280x720, 160001 and the Default mark. AddPreset hands the preset to Entry, and no caller here
// deletes the returned pointer.
TPreset* NewPresetOf(TDevicePresets* Entry, int Variant) {
  auto* p = new TPreset(Entry);
  TOldOutputOptions& o = p->OO;
  o.FileExt = Variant ? QStringLiteral("avi") : QStringLiteral("mp4");
  o.ForceFormat = QStringLiteral("mp4");
  o.PacketSize = 188;
  o.MuxRate = 10080000;
  o.MuxDelay = 0.7f;
  o.MuxPreload = 0.5f;
  o.AudioCodec = QStringLiteral("libfaac");
  o.AudioPreset = QStringLiteral("a.ffpreset");
  o.AudioVolume = 300;
  o.AudioChannels = 6;
  o.AudioSampleRate = 48000;
  o.AudioBitrate = 160000 + Variant;
  o.AudioBitRateTolerance = 1000;
  o.AudioLanguage = QStringLiteral("rus");
  o.AudioSyncMethod = 1;
  o.AudioTag = QStringLiteral("mp4a");
  o.VideoCodec = QStringLiteral("libx264");
  o.VideoPreset = QStringLiteral("mobile.ffpreset");
  o.FrameRate = QStringLiteral("29.97");
  o.FrameSize = Variant ? QStringLiteral("1280x720") : QStringLiteral("640x360");
  o.FrameAspectRatio = QStringLiteral("16:9");
  o.GroupPictureSize = 25;
  o.VideoBitrate = 2000000;
  o.VideoMaxRate = 3000000;
  o.VideoMinRate = 100000;
  o.VideoBitRateTolerance = 5000;
  o.VideoBufSize = 1835000;
  o.VideoSyncMethod = 2;
  o.VideoTag = QStringLiteral("avc1");
  o.VideoLanguage = QStringLiteral("en");
  o.SubtitleCodec = QStringLiteral("mov_text");
  o.SubtitlePreset = QStringLiteral("s.ffpreset");
  o.DisableSubtitle = true;
  o.SubtitleLanguage = QStringLiteral("ru");
  o.InputSync = true;
  o.CopyTimestamp = true;
  o.TargetType = ttDVD;
  o.NormType = ntNTSC;
  o.NormDefault = ntPAL;
  // The line break inside the value is deliberate. XML readers normally turn "\r\n" into "\n", and
  // SavedDatabaseLoadsBackEqual expects both characters back.
  o.ExtOptions = QStringLiteral("g=25\r\nbf=2");
  o.Tag = 42;
  p->FrameSizeMode = fsmOriginalSize;
  p->FrameRateMode = frmOriginalRate;
  p->VideoBitrateMode = vbmAuto;
  p->Default = Variant == 1;
  Entry->AddPreset(p);
  return p;
}

// Three sections in use, group and entry icons, default entries, a user group, a recent choice.
void BuildSample(TDatabasePresets& db) {
  // The sections have to exist before groups are added to them by number.
  db.EnsureSections();
  const char* groups[][2] = {{"0", "Видео MP4"}, {"0", "Звук"}, {"1", "Телефоны"}, {"2", "Сайт видео"},
                             {"2", "Свой сайт"}};
  uint32_t seed = 1;
  for (const auto& g : groups) {
    const int section = QString::fromLatin1(g[0]).toInt();
    db.AddGroup(section, QString::fromUtf8(g[1]));
    // Groups are counted from 1 and devices from 0. Right after AddGroup the count itself is
    // therefore the position of the new group.
    TGroupDevices* group = db.GetGroup(section, db.CountGroups(section));
    Paint(*group->IconImage, 16, 16, seed++);
    for (int e = 0; e < 2; ++e) {
      group->AddDevice(QString::fromUtf8(g[1]) + QStringLiteral(" %1").arg(e));
      TDevicePresets* entry = group->GetDevice(e);
      entry->ShortName = QStringLiteral("S%1").arg(e);
      // The two entries of a group get icons of different sizes, 90x90 and 60x45, so the saved
      // positions and sizes have to be right for each icon.
      Paint(*entry->IconImage, e ? 60 : 90, e ? 45 : 90, seed++);
      NewPresetOf(entry, 0);
      NewPresetOf(entry, 1);
      // Has to follow the presets, because the maximum is taken from them; an entry without
      // presets reports "0x0".
      entry->UpdateMaxFrameSize();
    }
  }
  // Defaults are kept as names, not as pointers, so they still mean something after a load has
  // built new objects.
  db.GetSection(0)->DefaultGroup = QStringLiteral("Видео MP4");
  db.GetSection(0)->DefaultDevice = QStringLiteral("Видео MP4 1");
  db.GetSection(2)->DefaultGroup = QStringLiteral("Сайт видео");
  db.GetSection(2)->DefaultDevice = QStringLiteral("Сайт видео 0");
  db.SetDefaultSection(0);
  db.GroupUser->AddDevice(QStringLiteral("Мой формат"));
  TDevicePresets* mine = db.GroupUser->GetDevice(0);
  Paint(*mine->IconImage, 90, 90, 99);
  NewPresetOf(mine, 0);
  mine->UpdateMaxFrameSize();
  // The order matters: the later call decides LastDevice, and
  // LastIconFileMustLieInsideTheUserFolder expects "Сайт видео 1" there.
  db.SetLastDevice(db.GetGroup(1, 1)->GetDevice(0));
  db.SetLastDevice(db.GetGroup(2, 1)->GetDevice(1));
  // Loading gives the recent group its name even where no user file exists. The sample sets these
  // names by hand so that its tree text can equal that of a loaded database.
  db.GroupRecent->Name = TxtWizardRecentlyChosen;
  db.GroupUser->Name = TxtGeneralCustom;
  db.GroupForFind->Name = TxtWizardSearchResults;
}

// Both paths have to end with a slash, because file names are appended to them directly.
struct TFolders {
  QString Program;
  QString User;
};

// Fills the caller's database as well as the folders, since the caller may compare it with what is
// loaded or go on changing it.
TFolders SavedSample(const QString& Name, TDatabasePresets& db) {
  TFolders f{MakeTestDir(Name + QStringLiteral("-prog")), MakeTestDir(Name + QStringLiteral("-user"))};
  BuildSample(db);
  EXPECT_TRUE(db.SaveToPath(f.Program, f.User));
  return f;
}

// A container written by Body under a root named Root.
void WriteDat(const QString& File, const QString& Root, const std::function<void(TProjectFile&, TElementDocXML*)>& Body) {
  TProjectFile f;
  f.SetFileName(File);
  // The first argument of OpenFile is false for writing; ReadingRules passes true to read a
  // container. Body has to add all its elements before FlushXML, and CloseFile comes last.
  f.OpenFile(false, 0, false);
  TElementDocXML* root = f.AddElementXML(Root);
  Body(f, root);
  f.FlushXML();
  f.CloseFile();
}

// Name, Section and DCount are the first three children, so entry j is Elements()[3 + j], and
// tests that add values to an entry rely on this. DCount is passed apart from Entries so that a
// record can claim more entries than it has.
TElementDocXML* WriteGroup(TProjectFile& f, TElementDocXML* root, int k, const QString& Name, int Section,
                           int64_t DCount, int Entries) {
  TElementDocXML* g = f.AddElementXML(QStringLiteral("Group%1").arg(k), root);
  f.WriteString(g, QStringLiteral("Name"), Name);
  f.WriteInteger(g, QStringLiteral("Section"), Section);
  f.WriteInteger(g, QStringLiteral("DCount"), DCount);
  for (int j = 0; j < Entries; ++j) {
    TElementDocXML* d = f.AddElementXML(QStringLiteral("Device%1").arg(j), g);
    f.WriteString(d, QStringLiteral("FullName"), Name + QStringLiteral(" %1").arg(j));
    f.WriteString(d, QStringLiteral("ShortName"), QStringLiteral("s%1").arg(j));
  }
  return g;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Reads the first number of /proc/self/statm, the total size in pages, and multiplies it by the
// page size: 50000 pages of 4096 bytes give 204800000. If the file cannot be opened the result is
// 0, and the limit built on it is then 512 MiB in all.
int64_t PresetsAddressSpaceInUse() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}
#endif

// Whatever db held before is meant to be replaced, so a second call on the same object also tests
// that old contents are dropped.
QString Load(TDatabasePresets& db, const TFolders& f) {
  db.LoadFromPath(f.Program, f.User);
  return PresetsTreeText(db);
}

}  // namespace preset_files_test

using namespace preset_files_test;

TEST(PresetFiles, SavedDatabaseLoadsBackEqual) {
  TDatabasePresets db;
  const TFolders f = SavedSample(QStringLiteral("roundtrip"), db);
  // The program folder gets the icon sheets. The user folder gets the recent list and the icon of
  // the user's own entry, as a single file named after group and entry.
  EXPECT_TRUE(QFileInfo::exists(f.Program + QStringLiteral("GroupIcons1.png")));
  EXPECT_TRUE(QFileInfo::exists(f.Program + QStringLiteral("DeviceIcons1.png")));
  EXPECT_TRUE(QFileInfo::exists(f.User + QStringLiteral("Recent.lst")));
  EXPECT_TRUE(QFileInfo::exists(f.User + PresetIconFileName(TxtGeneralCustom + QStringLiteral(" - Мой формат"))));
  TDatabasePresets loaded;
  const QString text = Load(loaded, f);
  // Compared as std::string so that a failure prints readable text.
  EXPECT_EQ(text.toStdString(), PresetsTreeText(db).toStdString());
  EXPECT_TRUE(loaded.LastError.isEmpty()) << loaded.LastError.toStdString();
  // The first preset keeps every value; a second load gives the same tree.
  EXPECT_EQ(loaded.GetGroup(0, 1)->GetDevice(0)->GetPreset(0)->OO.ExtOptions, QStringLiteral("g=25\r\nbf=2"));
  // The sample never sets FirstFrameSize; loading derives it from the preset's "640x360".
  EXPECT_EQ(loaded.GetGroup(0, 1)->GetDevice(0)->GetPreset(0)->FirstFrameSize, (TPoint{640, 360}));
  EXPECT_EQ(Load(loaded, f), text);
  // Two saves give the same bytes.
  const QByteArray first = ReadTestFile(f.Program + QStringLiteral("Presets.dat"));
  // This save goes over the same file, so the earlier bytes had to be read before it.
  EXPECT_TRUE(loaded.SaveToPath(f.Program, QString()));
  EXPECT_EQ(ReadTestFile(f.Program + QStringLiteral("Presets.dat")), first);
}

TEST(PresetFiles, ReadingRules) {
  const TFolders f{MakeTestDir(QStringLiteral("rules-prog")), MakeTestDir(QStringLiteral("rules-user"))};
  WriteDat(f.Program + QStringLiteral("Presets.dat"), QStringLiteral("Presets"), [](TProjectFile& pf, TElementDocXML* r) {
    WriteGroup(pf, r, 0, QStringLiteral("A"), 0, 1, 1);
    WriteGroup(pf, r, 1, QStringLiteral("B"), 2, 3, 3);
    // Groups are looked up by number from 0 up to the child count, here 0 to 3, so number 5 is out
    // of reach although its element exists.
    WriteGroup(pf, r, 5, QStringLiteral("Never"), 1, 0, 0);  // the root has only 4 children
    // The default group of section 0 is taken as written, "a", although the group itself is called
    // "A".
    pf.WriteString(r, QStringLiteral("SDG0"), QStringLiteral("a"));
  });
  TDatabasePresets db;
  db.LoadFromPath(f.Program, f.User);
  // All six sections exist after a load, whichever of them the file uses.
  ASSERT_EQ(db.CountSections(), 6);
  EXPECT_EQ(db.CountGroups(0), 1);
  EXPECT_EQ(db.CountGroups(1), 0);
  EXPECT_EQ(db.CountGroups(2), 1);
  EXPECT_EQ(db.GetSection(0)->DefaultGroup, QStringLiteral("a"));
  TDevicePresets* e = db.GetGroup(0, 1)->GetDevice(0);
  EXPECT_EQ(e->CountPresets(), 0);
  EXPECT_EQ(e->MaxFrameSize(), QStringLiteral("0x0"));
  // A file that stores no default section gives -1, not section 0.
  EXPECT_EQ(db.DefaultSection(), -1);
  EXPECT_EQ(db.GroupRecent->Name, QStringLiteral("Недавно выбранные"));

  // Fix-ups of older preset records.
  struct TCase {
    const char* Codec;
    const char* Size;
    const char* Audio;
    const char* Ext;
    const char* WantCodec;
    const char* WantAudio;
    const char* WantExt;
    int32_t WantRate;
  } cases[] = {
      {"h263", "640x480", "aac", "mp4", "h263p", "libfaac", "3gp", -1},
      {"h263", "640x480", "libmp3lame", "3gp", "h263p", "libmp3lame", "avi", -1},
      {"h263", "176x144", "ac3", "3gp", "h263", "libopencore_amrnb", "3gp", 8000},
      {"mpeg4", "640x480", "aac", "mp4", "mpeg4", "libfaac", "mp4", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Audio);
    const QString file = f.User + QStringLiteral("fix.dat");
    WriteDat(file, QStringLiteral("P"), [&](TProjectFile& pf, TElementDocXML* r) {
      TElementDocXML* p = pf.AddElementXML(QStringLiteral("Preset0"), r);
      pf.WriteString(p, QStringLiteral("VideoCodec"), QString::fromLatin1(c.Codec));
      pf.WriteString(p, QStringLiteral("FrameSize"), QString::fromLatin1(c.Size));
      pf.WriteString(p, QStringLiteral("AudioCodec"), QString::fromLatin1(c.Audio));
      pf.WriteString(p, QStringLiteral("FileExt"), QString::fromLatin1(c.Ext));
    });
    TProjectFile pf;
    pf.SetFileName(file);
    pf.OpenFile(true, 0, true);
    // A preset can be read without a parent entry, so the fix-ups are tested apart from the
    // database.
    TPreset preset(nullptr);
    preset.LoadFromXML(&pf, pf.GetRoot(), QStringLiteral("Preset0"));
    EXPECT_EQ(preset.OO.VideoCodec, QString::fromLatin1(c.WantCodec));
    EXPECT_EQ(preset.OO.AudioCodec, QString::fromLatin1(c.WantAudio));
    EXPECT_EQ(preset.OO.FileExt, QString::fromLatin1(c.WantExt));
    EXPECT_EQ(preset.OO.AudioSampleRate, c.WantRate);
    // The record has no frame rate and no volume, so these are the values that absent keys read
    // as.
    EXPECT_EQ(preset.OO.FrameRate, QStringLiteral("24"));
    EXPECT_EQ(preset.OO.AudioVolume, 256);
  }
}

TEST(PresetFiles, UserFilesRecentLastAndLastPsk) {
  TDatabasePresets db;
  const TFolders f = SavedSample(QStringLiteral("user"), db);
  const QString recent = f.User + QStringLiteral("Recent.lst");
  // Seven lines: two triples at most; a section that is no number skips its triple.
  WriteTestFile(recent, QStringLiteral("x\r\nТелефоны\r\nТелефоны 0\r\n2\nСвой сайт\nСвой сайт 1\n0\r\nЗвук\r\nЗвук 0\r\n0\r\n")
                            .toUtf8());
  TDatabasePresets loaded;
  loaded.LoadFromPath(f.Program, f.User);
  // The triple with section "x" is passed over and the next two count, with either kind of line
  // ending. The lone "0" at the end begins a triple that has no names.
  ASSERT_EQ(loaded.GroupRecent->CountDevices(), 2);
  EXPECT_EQ(loaded.GroupRecent->GetDevice(0)->FullName, QStringLiteral("Свой сайт 1"));
  // The pointers are equal: the recent group refers to entries of the tree and holds no copies, so
  // it is only good as long as that tree.
  EXPECT_EQ(loaded.GroupRecent->GetDevice(1), loaded.GetGroup(0, 2)->GetDevice(0));
  // Both files are refused as a whole, one for bytes that are not valid UTF-8, the other with
  // 70000 characters of text. The count of 0 also shows that the entries of the previous load are
  // gone.
  for (const QByteArray& bad : {QByteArray("0\r\n\xff\xfe\r\nx\r\n"), QByteArray(70000, '0')}) {
    WriteTestFile(recent, bad);
    loaded.LoadFromPath(f.Program, f.User);
    EXPECT_EQ(loaded.GroupRecent->CountDevices(), 0);
    EXPECT_FALSE(loaded.LastError.isEmpty());
  }

  // "Last.dat" naming a group that is gone leaves the default entry of the default section.
  WriteDat(f.User + QStringLiteral("Last.dat"), QStringLiteral("Last"), [](TProjectFile& pf, TElementDocXML* r) {
    pf.WriteString(r, QStringLiteral("Group"), QStringLiteral("Пропавшая"));
    pf.WriteInteger(r, QStringLiteral("Section"), 0);
  });
  loaded.LoadFromPath(f.Program, f.User);
  // The fallback goes by the saved names: default section 0 has "Видео MP4 1" as its default
  // entry.
  EXPECT_EQ(loaded.LastDevice->FullName, QStringLiteral("Видео MP4 1"));
  EXPECT_EQ(loaded.LastDevice->CountPresets(), 2);

  // LastPsk files: round trip, group by name, the root name counts exactly.
  const QString psk = f.User + QStringLiteral("LastPsk/");
  QDir().mkpath(psk);
  TDevicePresets* site = loaded.GetGroup(2, 1)->GetDevice(1);
  ASSERT_TRUE(site->SaveToFile(psk + QStringLiteral("LastSite.dat")));
  // Starts without a parent. LoadFromFile finds the group by name in the section passed to it, so
  // Parent ends up as the same group object the original entry has.
  TDevicePresets back(nullptr);
  back.LoadFromFile(psk + QStringLiteral("LastSite.dat"), loaded.GetSection(2));
  EXPECT_EQ(back.FullName, site->FullName);
  EXPECT_EQ(back.Parent, site->Parent);
  EXPECT_EQ(back.CountPresets(), 2);
  EXPECT_EQ(back.GetPreset(1)->OO.FrameSize, QStringLiteral("1280x720"));
  WriteDat(psk + QStringLiteral("Other.dat"), QStringLiteral("presetdata"), [](TProjectFile& pf, TElementDocXML* r) {
    TElementDocXML* data = pf.AddElementXML(QStringLiteral("Data"), r);
    pf.AddElementXML(QStringLiteral("Device0"), data);
  });
  TDevicePresets other(nullptr);
  other.LoadFromFile(psk + QStringLiteral("Other.dat"), loaded.GetSection(2));
  EXPECT_TRUE(other.FullName.isEmpty());
  // A file that does not exist leaves the object empty as it was.
  other.LoadFromFile(psk + QStringLiteral("Missing.dat"), loaded.GetSection(2));
  EXPECT_TRUE(other.FullName.isEmpty());
}

TEST(PresetFiles, RemoveFilesDeletesOnlyStaleIconsInsideTheFolder) {
  const QString dir = MakeTestDir(QStringLiteral("remove"));
  // The target of both the link and the "../" path below, so it has to survive both.
  const QString outside = MakeTestDir(QStringLiteral("remove-outside")) + QStringLiteral("keep.png");
  WriteTestFile(outside, "x");
  WriteTestFile(dir + QStringLiteral("stale.png"), "x");
  WriteTestFile(dir + QStringLiteral("kept.png"), "x");
  WriteTestFile(dir + QStringLiteral("group.png"), "x");
  ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("link.png")));
  TDatabasePresets old, fresh;
  old.EnsureSections();
  fresh.EnsureSections();
  old.AddGroup(0, QStringLiteral("G"));
  old.AddGroup(0, QStringLiteral("Gone"));
  fresh.AddGroup(0, QStringLiteral("g"));
  TGroupDevices* g = old.GetGroup(0, 1);
  // The fresh database keeps only "KEPT", so the other four entries are all candidates for
  // removal. Only "stale" is a plain file in the folder; the other three lead out of it by a link,
  // by "../" or by an absolute path, and their files have to stay.
  const char* entries[][2] = {{"stale", "stale.png"}, {"kept", "kept.png"}, {"link", "link.png"},
                              {"far", "../remove-outside/keep.png"}, {"abs", "/etc/hostname"}};
  for (const auto& e : entries) {
    g->AddDevice(QString::fromLatin1(e[0]));
    // Only the absolute path is used as it stands. "far" gets the folder in front, so it begins
    // like an inside path, and comparing the beginning alone would accept it.
    g->GetDevice(g->CountDevices() - 1)->IconFile =
        e[1][0] == '/' ? QString::fromLatin1(e[1]) : dir + QString::fromLatin1(e[1]);
  }
  // Names match in any letter case: "g" stands for "G" and "KEPT" for "kept".
  fresh.GetGroup(0, 1)->AddDevice(QStringLiteral("KEPT"));
  // The group "Gone" has no counterpart in the fresh database, so its own icon file is removed
  // too.
  old.GetGroup(0, 2)->IconFile = dir + QStringLiteral("group.png");
  old.RemoveFiles(dir, &fresh);
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("stale.png")));
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("group.png")));
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("kept.png")));
  // isSymLink looks at the link itself, whereas exists would follow it to the target.
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("link.png")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(outside));
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/hostname")));
}

TEST(PresetFiles, NumbersInTheFileAreBounded) {
  const TFolders f{MakeTestDir(QStringLiteral("bounds-prog")), MakeTestDir(QStringLiteral("bounds-user"))};
  {  // one real sheet of each set
    // Real sheets are needed so that an icon is refused for its numbers and not because there is
    // no image to cut from. The managers go out of scope before the load reads the sheets.
    TPreviewIconsManager w16(16, 128, f.Program, QStringLiteral("GroupIcons"));
    TPreviewIconsManager w90(90, 1350, f.Program, QStringLiteral("DeviceIcons"));
    w16.Start(false);
    w90.Start(false);
    TBitmap32 icon;
    Paint(icon, 16, 16, 3);
    w16.AddImage(&icon);
    Paint(icon, 90, 90, 4);
    w90.AddImage(&icon);
  }
  struct TIconCase {
    const char* What;
    // The rectangle within a sheet and the number of the sheet. Each bad row changes just one
    // value of the "valid" row, so a failure points to that value.
    int32_t X, Y, W, H, Idx;
    bool Icon;
  } icons[] = {{"valid", 0, 0, 90, 90, 1, true},        {"PrevW 100000", 0, 0, 100000, 90, 1, false},
               {"PrevX -50", -50, 0, 90, 90, 1, false}, {"PrevIdx -3", 0, 0, 90, 90, -3, false}};
  WriteDat(f.Program + QStringLiteral("Presets.dat"), QStringLiteral("Presets"), [&](TProjectFile& pf, TElementDocXML* r) {
    // The record claims 2147483647 entries. Its element ends up with eight children: Name,
    // Section, DCount, two devices and the three Prev values added below. Eight devices are
    // therefore expected, of which two have records.
    TElementDocXML* g = WriteGroup(pf, r, 0, QStringLiteral("Huge"), 0, 2147483647, 2);
    // Sections run from 0 to 5, so neither 9 nor -7 names one.
    WriteGroup(pf, r, 1, QStringLiteral("Nine"), 9, 1, 1);
    WriteGroup(pf, r, 2, QStringLiteral("Minus"), -7, 1, 1);
    TElementDocXML* withIcons = WriteGroup(pf, r, 3, QStringLiteral("Icons"), 1, 4, 4);
    for (int i = 0; i < 4; ++i) {
      // The offset of 3 steps over the Name, Section and DCount that WriteGroup puts first.
      TElementDocXML* d = withIcons->Elements()[static_cast<size_t>(3 + i)];
      pf.WriteInteger(d, QStringLiteral("PrevX"), icons[i].X);
      pf.WriteInteger(d, QStringLiteral("PrevY"), icons[i].Y);
      pf.WriteInteger(d, QStringLiteral("PrevW"), icons[i].W);
      pf.WriteInteger(d, QStringLiteral("PrevH"), icons[i].H);
      pf.WriteInteger(d, QStringLiteral("PrevIdx"), icons[i].Idx);
    }
    // PrevY and PrevIdx are left out here, and the icon is still found, as the width of 16 checked
    // below shows.
    pf.WriteInteger(g, QStringLiteral("PrevX"), 0);
    pf.WriteInteger(g, QStringLiteral("PrevW"), 16);
    pf.WriteInteger(g, QStringLiteral("PrevH"), 16);
  });
  TDatabasePresets db;
  db.LoadFromPath(f.Program, f.User);
  ASSERT_EQ(db.CountSections(), 6);
  // DCount is bounded by the group element's children (eight here), never by the number itself.
  EXPECT_EQ(db.GetGroup(0, 1)->CountDevices(), 8);
  EXPECT_EQ(db.GetGroup(0, 1)->GetDevice(1)->FullName, QStringLiteral("Huge 1"));
  EXPECT_EQ(db.GetGroup(0, 1)->IconImage->Width(), 16);
  EXPECT_EQ(db.CountGroups(0), 1);
  EXPECT_EQ(db.CountGroups(1), 1);  // "Nine" and "Minus" are dropped
  for (int s = 2; s < 6; ++s) EXPECT_EQ(db.CountGroups(s), 0);
  // The load reports what it dropped in LastError but still keeps the groups it could use.
  EXPECT_FALSE(db.LastError.isEmpty());
  TGroupDevices* g = db.GetGroup(1, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g->GetDevice(i)->IconImage->Empty(), !icons[i].Icon) << icons[i].What;
}

TEST(PresetFiles, HostileFieldsReadAsTheirResetValues) {
  const QString dir = MakeTestDir(QStringLiteral("hostile"));
  const QString file = dir + QStringLiteral("User.dat");
  // Each value holds something its field cannot take: a space followed by more text, a path, a
  // quote, a leading minus or numbers that are too large. The fields later go into one option
  // text, where a space could begin another option.
  struct TField {
    const char* Name;
    const char* Value;
  } fields[] = {{"VideoCodec", "libx264 -vf movie=x"}, {"FrameAspectRatio", "16:9 -y o.mp4"},
                {"VideoPreset", "/etc/passwd"},        {"VideoTag", "XV\"D"},
                {"FrameSize", "99999x99999"},          {"AudioCodec", "-aac"},
                {"AudioLanguage", "r u"},              {"ExtOptions", "a=b -i x"},
                {"FileExt", "mp4 -f"},                 {"AudioPreset", "../x"}};
  WriteDat(file, QStringLiteral("Presets"), [&](TProjectFile& pf, TElementDocXML* r) {
    // By the counting rule for "Presets.dat", a root with one child would never reach number 777;
    // the user group is read under this number directly.
    TElementDocXML* g = WriteGroup(pf, r, 777, QStringLiteral("U"), 0, 1, 1);
    TElementDocXML* d = g->Elements()[3];
    TElementDocXML* p = pf.AddElementXML(QStringLiteral("Preset0"), d);
    for (const TField& field : fields) pf.WriteString(p, QString::fromLatin1(field.Name), QString::fromLatin1(field.Value));
    pf.WriteInteger(p, QStringLiteral("AudioChannels"), 5);
    pf.WriteInteger(p, QStringLiteral("AudioSampleRate"), 7);
    // 60000000 is above the 50000000 that a video codec accepts. A loaded record falls back to the
    // reset value and is not clamped as SetBitrate would do.
    pf.WriteInteger(p, QStringLiteral("VideoBitrate"), 60000000);
    // A mode number outside the known ones reads as fsmSize.
    pf.WriteInteger(p, QStringLiteral("FSM"), 9);
  });
  TDatabasePresets db;
  db.LoadRecentAndUserGroups(dir);
  ASSERT_EQ(db.GroupUser->CountDevices(), 1);
  TPreset* p = db.GroupUser->GetDevice(0)->GetPreset(0);
  ASSERT_NE(p, nullptr);
  // A newly built object supplies the expected values, so the test need not repeat the defaults
  // and still holds when one of them changes.
  const TOldOutputOptions reset;
  EXPECT_EQ(p->OO.VideoCodec, reset.VideoCodec);
  EXPECT_EQ(p->OO.FrameAspectRatio, reset.FrameAspectRatio);
  EXPECT_EQ(p->OO.VideoPreset, reset.VideoPreset);
  EXPECT_EQ(p->OO.VideoTag, reset.VideoTag);
  EXPECT_EQ(p->OO.FrameSize, reset.FrameSize);
  EXPECT_EQ(p->OO.AudioCodec, reset.AudioCodec);
  EXPECT_EQ(p->OO.AudioLanguage, reset.AudioLanguage);
  EXPECT_EQ(p->OO.ExtOptions, reset.ExtOptions);
  EXPECT_EQ(p->OO.FileExt, reset.FileExt);
  EXPECT_EQ(p->OO.AudioPreset, reset.AudioPreset);
  EXPECT_EQ(p->OO.AudioChannels, reset.AudioChannels);
  EXPECT_EQ(p->OO.AudioSampleRate, reset.AudioSampleRate);
  EXPECT_EQ(p->OO.VideoBitrate, reset.VideoBitrate);
  EXPECT_EQ(p->FrameSizeMode, fsmSize);
  // The record still builds options that parse.
  TOldOutputOptions oo = p->OO;
  // Codec and extension were reset by the load, so usable ones are put in before the options are
  // built.
  oo.VideoCodec = QStringLiteral("mpeg4");
  oo.FileExt = QStringLiteral("mp4");
  TOutputOptions out;
  MakeOutputOptions(oo, out, 1.0);
  TFFOptions parsed;
  EXPECT_TRUE(parsed.Parse(out.Options)) << parsed.Error().toStdString() << " in " << out.Options.toStdString();
}

TEST(PresetFiles, LastIconFileMustLieInsideTheUserFolder) {
  TDatabasePresets db;
  const TFolders f = SavedSample(QStringLiteral("lasticon"), db);
  const QString outside = MakeTestDir(QStringLiteral("lasticon-out")) + QStringLiteral("x.png");
  TBitmap32 icon;
  Paint(icon, 8, 8, 5);
  // The outside file is a valid image, so it can only be refused for where it lies.
  ASSERT_TRUE(icon.ToImage().save(outside));
  // The path of the link is inside the folder; only looking at where it leads shows that the image
  // is not.
  ASSERT_TRUE(QFile::link(outside, f.User + QStringLiteral("planted.png")));
  ASSERT_TRUE(icon.ToImage().save(f.User + QStringLiteral("own.png")));
  struct TCase {
    QString Icon;
    bool Taken;
  } cases[] = {{QStringLiteral("/etc/hostname"), false},
               {f.User + QStringLiteral("../x.png"), false},
               {f.User + QStringLiteral("planted.png"), false},
               {f.User + QStringLiteral("own.png"), true}};
  for (const TCase& c : cases) {
    db.LastDevice->IconFile = c.Icon;
    ASSERT_TRUE(db.SaveRecentAndUserGroups(f.User));
    TDatabasePresets loaded;
    loaded.LoadFromPath(f.Program, f.User);
    EXPECT_EQ(loaded.LastDevice->IconFile.isEmpty(), !c.Taken) << c.Icon.toStdString();
    // Refusing the icon must not cost the entry itself.
    EXPECT_EQ(loaded.LastDevice->FullName, QStringLiteral("Сайт видео 1"));
  }
}

TEST(PresetFiles, ASecondLoadStartsAfresh) {
  TDatabasePresets db;
  const TFolders f = SavedSample(QStringLiteral("second"), db);
  TDatabasePresets first;
  const QString once = Load(first, f);
  TDatabasePresets noUser;
  // A folder that does not exist stands for a user without files, which gives the text to compare
  // with below.
  noUser.LoadFromPath(f.Program, QStringLiteral("/nonexistent-folder/"));
  const QString onceWithoutUser = PresetsTreeText(noUser);

  TDatabasePresets db2;
  db2.LoadFromPath(f.Program, f.User);
  // Leaves a new last choice and search results behind, so the next load runs over a used object
  // and not a fresh one.
  db2.SetLastDevice(db2.GetGroup(0, 2)->GetDevice(1));
  db2.FindDevices(QStringLiteral("сайт"), -1);
  db2.LoadFromPath(f.Program, QStringLiteral("/nonexistent-folder/"));
  EXPECT_EQ(PresetsTreeText(db2), onceWithoutUser);
  db2.SetLastDevice(db2.GetGroup(0, 2)->GetDevice(1));
  db2.FindDevices(QStringLiteral("сайт"), -1);
  db2.LoadFromPath(f.Program, f.User);
  EXPECT_EQ(PresetsTreeText(db2), once);
  // Writing back the user files that were just loaded must not change what they load as.
  EXPECT_TRUE(db2.SaveRecentAndUserGroups(f.User));
  db2.LoadFromPath(f.Program, f.User);
  EXPECT_EQ(PresetsTreeText(db2), once);
}

TEST(PresetFiles, AFailingWriteLeavesTheOldFiles) {
  TDatabasePresets db;
  const TFolders f = SavedSample(QStringLiteral("failwrite"), db);
  const QByteArray user = ReadTestFile(f.User + QStringLiteral("User.dat"));
  const QByteArray recent = ReadTestFile(f.User + QStringLiteral("Recent.lst"));
  ASSERT_FALSE(user.isEmpty());
  ASSERT_FALSE(recent.isEmpty());
  // The added entries and the new last choice change what would be saved, so unchanged bytes
  // afterwards show that the old files were kept.
  for (int i = 0; i < 20; ++i) db.GroupUser->AddDevice(QStringLiteral("Ещё %1").arg(i));
  db.SetLastDevice(db.GetGroup(0, 1)->GetDevice(0));
  // The first limit stops "Recent.lst" halfway, the second "User.dat" (after a new "Recent.lst").
  for (rlim_t limit : {rlim_t(40), rlim_t(user.size() / 2)}) {
    // The child returns 1 when the save claims success, so a code of 0 means that the failure was
    // reported to the caller.
    const int code = RunWithFileSizeLimit(limit, [&] { return db.SaveRecentAndUserGroups(f.User) ? 1 : 0; });
    EXPECT_EQ(code, 0) << limit;
    EXPECT_EQ(ReadTestFile(f.User + QStringLiteral("User.dat")), user);
    // With the larger limit "Recent.lst" fits and is already replaced when "User.dat" fails, so it
    // can only be compared for the first limit.
    if (limit == 40) {
      EXPECT_EQ(ReadTestFile(f.User + QStringLiteral("Recent.lst")), recent);
    }
  }
  EXPECT_TRUE(QDir(f.User).entryList({QStringLiteral("*.tmp*"), QStringLiteral(".*")}, QDir::Files).isEmpty());
}

TEST(PresetFiles, CutAndDamagedFilesNeitherCrashNorHang) {
  TDatabasePresets db;
  const TFolders f = SavedSample(QStringLiteral("damaged"), db);
  const QByteArray presets = ReadTestFile(f.Program + QStringLiteral("Presets.dat"));
  const QByteArray user = ReadTestFile(f.User + QStringLiteral("User.dat"));
  const QString prog = MakeTestDir(QStringLiteral("damaged-p"));
  const QString usr = MakeTestDir(QStringLiteral("damaged-u"));
  std::vector<std::pair<QByteArray, QByteArray>> mutated;
  // The fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 rng(44);
  for (int i = 0; i < 120; ++i) {
    QByteArray p = presets, u = user;
    // Odd rounds change one byte of "Presets.dat", even rounds one byte of "User.dat"; the other
    // copy stays whole. The new byte may happen to equal the old one.
    QByteArray& target = i % 2 ? p : u;
    const int at = static_cast<int>(rng() % static_cast<uint32_t>(target.size()));
    target[at] = static_cast<char>(rng() & 0xFF);
    mutated.emplace_back(p, u);
  }
  // The return value becomes the exit code of the child: 0 when everything was read, 1 when a test
  // file could not be written. What a load finds is not judged; a crash or a limit that is hit
  // ends the child before it can return 0.
  auto readAll = [&] {
    // Each file is written only as far as it differs from the bytes it holds: the next longer cut
    // of a file appends its tail instead of writing it all again.
    TGrowingTestFile p(prog + QStringLiteral("Presets.dat")), u(usr + QStringLiteral("User.dat"));
    const auto load = [&](const QByteArray& Presets, const QByteArray& User) {
      if (!p.Set(Presets) || !u.Set(User)) return false;
      TDatabasePresets loaded;
      loaded.LoadFromPath(prog, usr);
      // Called only to walk the whole tree, so that a half-built part left by the load would be
      // touched; the text is dropped.
      PresetsTreeText(loaded);
      return true;
    };
    // Cut files end before their trailer: each is read alone (the other file empty).
    for (int n = 0; n < presets.size(); n += std::max(1, static_cast<int>(presets.size() / 2000)))
      if (!load(QByteArray::fromRawData(presets.constData(), n), QByteArray())) return 1;
    // "User.dat" is cut at every length. "Presets.dat" above is cut in steps of its size / 2000,
    // at least 1, so 100000 bytes would be cut every 50. The lengths only grow, which lets the
    // file be extended. fromRawData copies nothing and relies on the full arrays staying alive.
    for (int n = 0; n < user.size(); ++n)
      if (!load(QByteArray(), QByteArray::fromRawData(user.constData(), n))) return 1;
    for (const auto& [mp, mu] : mutated)
      if (!load(mp, mu)) return 1;
    return 0;
  };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers reserve far more address space than any limit would allow.
  EXPECT_EQ(RunInChildWithLimit(RLIMIT_CPU, 600, readAll), 0);
#else
  // A reader that trusted a number in the file would ask for gigabytes; the child may have 512 MiB
  // more than it already uses.
  EXPECT_EQ(RunInChildWithLimit(RLIMIT_AS, static_cast<rlim_t>(PresetsAddressSpaceInUse() + (512LL << 20)), readAll), 0);
#endif
}
