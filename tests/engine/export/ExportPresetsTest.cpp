/*
 * Exercises the export preset model: presets sit in device entries, entries in groups, and groups
 * in the numbered sections of a database. The tests build small trees in memory and check what the
 * model derives from them, namely names, quality levels, largest sizes, rescaled sizes, and recent
 * and search lists. Ownership runs through it: an item belongs to the container it was made for,
 * and any other container holding it has a mere reference. Database tests call EnsureSections
 * before adding groups, and raw pointers taken from a container die when it is cleared.
 */
#include "engine/export/ExportPresets.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "engine/export/Codecs.h"
#include "foundation/Utils.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/TestSupport.h"

namespace presets_model_test {

// Passes the device as the preset's parent, which makes the device its owner, so the returned
// pointer is for further setup and must not be deleted. FirstFrameSize is parsed from the same
// text so that both sizes agree before any rescaling.
TPreset* AddPresetTo(TDevicePresets* Device, const char* Codec, const char* Size) {
  auto* p = new TPreset(Device);
  p->OO.VideoCodec = QString::fromLatin1(Codec);
  p->OO.FrameSize = QString::fromLatin1(Size);
  p->FirstFrameSize = ParseSizeText(p->OO.FrameSize);
  Device->AddPreset(p);
  return p;
}

}  // namespace presets_model_test

using namespace presets_model_test;

TEST(PresetModel, DefaultPresetAndLargestSizes) {
  TDevicePresets entry(nullptr);
  // An entry without presets answers -1; the first preset added becomes the default without a call
  // to SetDefaultPreset.
  EXPECT_EQ(entry.GetDefaultPreset(), -1);
  for (int i = 0; i < 3; ++i) entry.AddPreset(new TPreset(&entry));
  EXPECT_EQ(entry.GetDefaultPreset(), 0);
  entry.SetDefaultPreset(2);
  EXPECT_EQ(entry.GetDefaultPreset(), 2);
  // Index 7 is out of range for three presets, so the call is ignored and the earlier choice of 2
  // stays.
  entry.SetDefaultPreset(7);
  EXPECT_EQ(entry.GetDefaultPreset(), 2);

  TDevicePresets big(nullptr);
  AddPresetTo(&big, "libx264", "3840x2160");
  AddPresetTo(&big, "libx265", "3840x2160");
  // Both presets are 3840x2160, but the libx264 answer is held to 1920x1080 while libx265 keeps
  // its full size. The string form, which takes no codec, also gives the lower size here.
  EXPECT_EQ(big.GetMaxFrameSize(QStringLiteral("libx264")), (TPoint{1920, 1080}));
  EXPECT_EQ(big.GetMaxFrameSize(QStringLiteral("libx265")), (TPoint{3840, 2160}));
  EXPECT_EQ(big.GetMaxFrameSizeString(), QStringLiteral("1920x1080"));
  EXPECT_TRUE(big.CodecExist(QStringLiteral("libx265")));
  // Codec names are matched with case, and an empty name matches nothing.
  EXPECT_FALSE(big.CodecExist(QStringLiteral("LIBX265")));
  EXPECT_FALSE(big.CodecExist(QString()));

  TDevicePresets both(nullptr);
  AddPresetTo(&both, "mpeg4", "1280x720");
  AddPresetTo(&both, "mpeg4", "720x1280");
  both.UpdateMaxFrameSize();
  // Width and height are maximised separately: max(1280, 720) by max(720, 1280) gives 1280x1280, a
  // size neither preset has.
  EXPECT_EQ(both.MaxFrameSize(), QStringLiteral("1280x1280"));
  TDevicePresets none(nullptr);
  // With no presets to measure, an update keeps a text that is already set and turns an empty one
  // into "0x0".
  none.SetMaxFrameSize(QStringLiteral("640x480"));
  none.UpdateMaxFrameSize();
  EXPECT_EQ(none.MaxFrameSize(), QStringLiteral("640x480"));
  none.SetMaxFrameSize(QString());
  none.UpdateMaxFrameSize();
  EXPECT_EQ(none.MaxFrameSize(), QStringLiteral("0x0"));
}

TEST(PresetModel, NamesInfoLinesAndQuality) {
  TPreset video(nullptr);
  EXPECT_EQ(video.GetName(), QStringLiteral("MPEG4 (320x240)"));
  QStringList info = video.GetInfoStrings();
  ASSERT_EQ(info.size(), 2);
  EXPECT_EQ(info[0], QStringLiteral("MPEG4, MP3"));
  EXPECT_EQ(info[1], QStringLiteral("44.1 KHz, 192Кбит"));
  // Without audio the second line has no sample rate to show, so it switches to the frame size and
  // video bit rate.
  video.OO.DisableAudio = true;
  EXPECT_EQ(video.GetInfoStrings()[1], QStringLiteral("320x240 (572 Кбит)"));
  // The modes win over the stored numbers: 320x240 and its bit rate are still in the preset, yet
  // the text shows neither.
  video.VideoBitrateMode = vbmAuto;
  video.FrameSizeMode = fsmOriginalSize;
  EXPECT_EQ(video.GetInfoStrings()[1], QStringLiteral("Оригин. размер (Авто)"));

  // Bit rates are cut to whole thousands, so 705600 reads 705, and 22050 Hz reads 22.0. FLAC shows
  // no number whatever its bit rate. A large PCM bit rate doesn't lift the level by itself: 705600
  // at 22050 Hz gives 2, while MP3 at 192000 and 44100 Hz gives 4.
  struct TAudioCase {
    const char* Codec;
    int32_t Rate;
    int32_t Bitrate;
    const char* Name;
    const char* Line2;
    int32_t Quality;
  } cases[] = {
      {"libmp3lame", 44100, 192000, "MP3 (192 Кбит)", "44.1 KHz, 192Кбит", 4},
      {"libmp3lame", 48000, 256000, "MP3 (256 Кбит)", "48.0 KHz, 256Кбит", 5},
      {"libmp3lame", 22050, 56000, "MP3 (56 Кбит)", "22.0 KHz, 56Кбит", 2},
      {"flac", 44100, 1000000, "FLAC (Авто)", "44.1 KHz, Авто", 5},
      {"pcm_s16le", 22050, 705600, "PCM (705 Кбит)", "22.0 KHz, 705Кбит", 2},
      {"pcm_s16le", 8000, 256000, "PCM (256 Кбит)", "8.0 KHz, 256Кбит", 1},
  };
  for (const TAudioCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPreset audio(nullptr);
    audio.OO.DisableVideo = true;
    audio.OO.AudioCodec = QString::fromLatin1(c.Codec);
    audio.OO.AudioSampleRate = c.Rate;
    audio.OO.AudioBitrate = c.Bitrate;
    EXPECT_EQ(audio.GetName(), QString::fromUtf8(c.Name));
    EXPECT_EQ(audio.GetInfoStrings()[1], QString::fromUtf8(c.Line2));
    EXPECT_EQ(audio.GetQuality(), c.Quality);
  }

  // A preset adapted to its own size and rate comes out at level 4; zero sides or rate give 1.
  TPreset adapted(nullptr);
  adapted.OO.FrameSize = QStringLiteral("1280x720");
  adapted.OO.FrameRate = QStringLiteral("25");
  // In this mode SetFrameSize works out the video bit rate from size and frame rate, and 1280x720
  // at 25 comes to 5777000.
  adapted.VideoBitrateMode = vbmAuto;
  adapted.SetFrameSize(TPoint{1280, 720}, 25);
  EXPECT_EQ(adapted.OO.VideoBitrate, 5777000);
  EXPECT_EQ(adapted.GetQuality(), 4);
  EXPECT_TRUE(adapted.IsSetAutoSettings);
  EXPECT_EQ(adapted.GetInfoStrings()[0], QStringLiteral("MPEG4, MP3"));
  for (const char* size : {"0x720", "1280x0", "abc"}) {
    adapted.OO.FrameSize = QString::fromLatin1(size);
    EXPECT_EQ(adapted.GetQuality(), 1) << size;
  }
  adapted.OO.FrameSize = QStringLiteral("1280x720");
  adapted.OO.FrameRate = QStringLiteral("0");
  EXPECT_EQ(adapted.GetQuality(), 1);
  // The source's rate now replaces the stored "0", written with two decimals. The size mode is
  // unchanged, so 640x360 doesn't touch the preset's 1280x720.
  adapted.FrameRateMode = frmOriginalRate;
  adapted.SetFrameSize(TPoint{640, 360}, 25);
  EXPECT_EQ(adapted.OO.FrameRate, QStringLiteral("25.00"));
  EXPECT_EQ(adapted.OO.FrameSize, QStringLiteral("1280x720"));
  // With this mode too, the preset takes both size and rate from the source.
  adapted.FrameSizeMode = fsmOriginalSize;
  adapted.SetFrameSize(TPoint{640, 360}, 29.97f);
  EXPECT_EQ(adapted.OO.FrameSize, QStringLiteral("640x360"));
  EXPECT_EQ(adapted.OO.FrameRate, QStringLiteral("29.97"));
  adapted.SetFrameSize(TPoint{0, 0}, 0);  // no division by zero
  EXPECT_EQ(adapted.OO.VideoBitrate, 0);
  EXPECT_NEAR(FrameSizeQualityIndex(1280, 720), 1.8, 1e-12);
  // Comparing a value with itself still fails for NaN, so this checks that the huge size gives a
  // real number.
  EXPECT_NEAR(FrameSizeQualityIndex(65536, 65536), FrameSizeQualityIndex(65536, 65536), 0);
  // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and could not give an index above 1.
  EXPECT_GT(FrameSizeQualityIndex(65536, 65536), 1.0);  // 64-bit product
}

// Presets in section 2 follow the shape of the source frame, except in the section's last group,
// whose sizes stay as entered. The "own" group is added second for that reason; another group
// after it would change which one is skipped.
TEST(PresetModel, SiteRescalingSkipsTheLastGroup) {
  TDatabasePresets db;
  db.EnsureSections();
  db.AddGroup(2, QStringLiteral("Сайт А"));
  db.AddGroup(2, QStringLiteral("Свой сайт"));
  TGroupDevices* site = db.GetGroup(2, 1);
  TGroupDevices* own = db.GetGroup(2, 2);
  site->AddDevice(QStringLiteral("А"));
  own->AddDevice(QStringLiteral("Б"));
  for (TGroupDevices* g : {site, own})
    for (const char* size : {"1280x720", "1920x1080", "3840x2160"}) AddPresetTo(g->GetDevice(0), "libx264", size);
  site->GetDevice(0)->SetFrameSize(TPoint{1080, 1920}, 25, true);
  own->GetDevice(0)->SetFrameSize(TPoint{1080, 1920}, 25, true);
  // The source is 9:16. A height of 720 needs a width of 405, which comes out as 408, and 1080
  // needs 607.5, which comes out as 608; both are multiples of 8. The third preset would need
  // 1215x2160 but stops at the source's own 1080x1920.
  EXPECT_EQ(site->GetDevice(0)->GetPreset(0)->OO.FrameSize, QStringLiteral("408x720"));
  EXPECT_EQ(site->GetDevice(0)->GetPreset(1)->OO.FrameSize, QStringLiteral("608x1080"));
  EXPECT_EQ(site->GetDevice(0)->GetPreset(2)->OO.FrameSize, QStringLiteral("1080x1920"));
  EXPECT_EQ(own->GetDevice(0)->GetPreset(0)->OO.FrameSize, QStringLiteral("1280x720"));
  // Turning the source back to 16:9 restores 1280x720, so a portrait source leaves no lasting mark
  // on the preset.
  site->GetDevice(0)->SetFrameSize(TPoint{1920, 1080}, 25, true);
  EXPECT_EQ(site->GetDevice(0)->GetPreset(0)->OO.FrameSize, QStringLiteral("1280x720"));
  site->GetDevice(0)->SetFrameSize(TPoint{0, 0}, 25, true);  // no ratio: no rescaling
  EXPECT_EQ(site->GetDevice(0)->GetPreset(0)->OO.FrameSize, QStringLiteral("1280x720"));
}

TEST(PresetModel, RecentSearchAndGroupNumbering) {
  TDatabasePresets db;
  // Section 7 answers with the search group, even before EnsureSections has run.
  EXPECT_EQ(db.GetGroup(7, 0), db.GroupForFind.get());
  db.EnsureSections();
  db.AddGroup(0, QStringLiteral("Видео"));
  db.AddGroup(1, QStringLiteral("Телефоны"));
  // Names are unique within a section regardless of case, Cyrillic included. A duplicate and a
  // section that doesn't exist both give -1.
  EXPECT_EQ(db.AddGroup(0, QStringLiteral("видео")), -1);
  EXPECT_EQ(db.AddGroup(9, QStringLiteral("x")), -1);
  // GetGroup on the database counts groups from 1 here, whereas FindGroup, GetDevices and DelGroup
  // below count the same groups from 0. Mixing the two picks the wrong group.
  TGroupDevices* g = db.GetGroup(0, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Name, QStringLiteral("Видео"));
  EXPECT_EQ(g->Section, 0);
  EXPECT_EQ(db.FindGroup(1, QStringLiteral("ТЕЛЕФОНЫ")), 0);
  for (int i = 0; i < 10; ++i) g->AddDevice(QStringLiteral("Формат %1").arg(i));
  db.GetGroup(1, 1)->AddDevice(QStringLiteral("Большой формат"));
  EXPECT_EQ(g->AddDevice(QStringLiteral("формат 3")), -1);

  // The recent list is newest first and holds nine. After ten calls entry 9 is at the front, entry
  // 1 is last and entry 0 has dropped out.
  for (int i = 0; i < 10; ++i) db.SetLastDevice(g->GetDevice(i));
  ASSERT_EQ(db.GroupRecent->CountDevices(), 9);
  EXPECT_EQ(db.GroupRecent->GetDevice(0), g->GetDevice(9));
  EXPECT_EQ(db.GroupRecent->GetDevice(8), g->GetDevice(1));
  // Entry 5 is already listed, so it moves to the front and the count stays at nine.
  db.SetLastDevice(g->GetDevice(5));
  EXPECT_EQ(db.GroupRecent->CountDevices(), 9);
  EXPECT_EQ(db.GroupRecent->GetDevice(0), g->GetDevice(5));
  EXPECT_EQ(db.LastDevice->FullName, QStringLiteral("Формат 5"));
  EXPECT_EQ(db.LastDevice->Parent, g);

  // An empty text finds nothing rather than everything. Section -1 searches across sections: ten
  // entries in section 0 plus one in section 1 make 11.
  db.FindDevices(QString(), -1);
  EXPECT_EQ(db.GroupForFind->CountDevices(), 0);
  db.FindDevices(QStringLiteral("формат"), -1);
  EXPECT_EQ(db.GroupForFind->CountDevices(), 11);
  db.FindDevices(QStringLiteral("БОЛЬШОЙ"), 0);
  EXPECT_EQ(db.GroupForFind->CountDevices(), 0);
  db.FindDevices(QStringLiteral("БОЛЬШОЙ"), 1);
  EXPECT_EQ(db.GroupForFind->CountDevices(), 1);

  QStringList names;
  EXPECT_TRUE(db.GetDevices(names, 1, 0, 0));
  EXPECT_EQ(names, QStringList{QStringLiteral("Большой формат")});
  // The list still holds the entry name from the call above; the result shows it is replaced, not
  // appended to.
  EXPECT_TRUE(db.GetGroups(names, 0, false));
  EXPECT_EQ(names, QStringList{QStringLiteral("Видео")});

  // Deleting a group takes its entries out of the recent and search lists and LastDevice.
  db.FindDevices(QStringLiteral("формат"), -1);
  // The ten entries of this group leave the search list, so 11 falls to 1. From here on g points
  // to a deleted group.
  EXPECT_TRUE(db.DelGroup(0, 0));
  EXPECT_EQ(db.GroupRecent->CountDevices(), 0);
  EXPECT_EQ(db.GroupForFind->CountDevices(), 1);
  // LastDevice remains a valid object and is emptied instead of becoming null, so it can be read
  // without a null check.
  EXPECT_EQ(db.LastDevice->Parent, nullptr);
  EXPECT_EQ(db.LastDevice->CountPresets(), 0);
  EXPECT_EQ(db.MoveGroup(9, 3, 5), 3);
  EXPECT_EQ(db.MoveGroup(4, 3, 5), -1);
  EXPECT_TRUE(db.MoveGroup(1, 3, QStringLiteral("Телефоны")));
  EXPECT_EQ(db.CountGroups(3), 1);
  EXPECT_EQ(db.GetGroup(3, 1)->Section, 3);
}

TEST(PresetModel, OwnershipOfItemsAndReferences) {
  // Runs under LeakSanitizer in the sanitizer build: every owned item is freed exactly once.
  TDatabasePresets db;
  db.EnsureSections();
  db.AddGroup(0, QStringLiteral("A"));
  TGroupDevices* a = db.GetGroup(0, 1);
  a->AddDevice(QStringLiteral("e1"));
  a->AddDevice(QStringLiteral("e2"));
  TDevicePresets* e1 = a->GetDevice(0);
  TDevicePresets* e2 = a->GetDevice(1);
  e1->AddPreset(new TPreset(e1));
  e1->AddPreset(new TPreset(e1));
  e2->AddPreset(e1->GetPreset(0));  // a reference
  // Deleting an owned preset hands it to the caller, who now frees it.
  std::unique_ptr<TPreset> owned = e1->DelPreset(1);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(e2->DelPreset(0), nullptr);  // a reference is dropped, not handed over
  e2->AddPreset(e1->GetPreset(0));
  e2->ClearPresets();
  EXPECT_EQ(e1->CountPresets(), 1);

  db.GroupUser->AddDevice(QStringLiteral("mine"));
  db.GetSection(0)->AddGroup(db.GroupUser.get());
  // Group A is deleted here with its entries, so a, e1 and e2 must not be used below.
  EXPECT_TRUE(db.ClearGroups(0));  // spares the user group, which the database frees
  EXPECT_EQ(db.GetSection(0)->CountGroups(), 1);
  EXPECT_EQ(db.GetSection(0)->GetGroup(0), db.GroupUser.get());

  TGroupDevices loose(nullptr);
  loose.AddDevice(QStringLiteral("x"));
  TDevicePresets* x = loose.GetDevice(0);
  TGroupDevices refs(nullptr);
  // The entry's parent is still "loose", so "refs" merely points to it and removing it there
  // leaves the original in place.
  refs.AddDevice(x);
  EXPECT_TRUE(refs.DelDevice(0));
  EXPECT_EQ(loose.CountDevices(), 1);
  EXPECT_TRUE(loose.ClearDevices());
  // Nothing is left to clear the second time, and that is reported as false.
  EXPECT_FALSE(loose.ClearDevices());

  TSectionGroups orphan(nullptr);
  orphan.AddGroup(QStringLiteral("g"));
  EXPECT_TRUE(orphan.ClearGroups());  // frees nothing without a database; the destructor does
  EXPECT_EQ(orphan.CountGroups(), 1);
}

TEST(PresetModel, CopyAndIconTargets) {
  TGroupDevices group(nullptr);
  group.Name = QStringLiteral("G");
  group.AddDevice(QStringLiteral("Entry"));
  TDevicePresets* src = group.GetDevice(0);
  src->ShortName = QStringLiteral("Short");
  src->IconImage->SetSize(90, 45);
  src->IconImage->Clear(0xFF336699u);
  AddPresetTo(src, "mpeg4", "640x480")->Default = true;
  src->UpdateMaxFrameSize();
  TDevicePresets copy(nullptr);
  copy.CopyFrom(src);
  // The copy takes over the source's parent although the group doesn't list it. Its presets are
  // new objects whose parent is the copy, so each side frees its own.
  EXPECT_EQ(copy.Parent, &group);
  EXPECT_EQ(copy.CountPresets(), 1);
  EXPECT_NE(copy.GetPreset(0), src->GetPreset(0));
  EXPECT_EQ(copy.GetPreset(0)->Parent, &copy);
  EXPECT_EQ(copy.MaxFrameSize(), QStringLiteral("640x480"));
  EXPECT_EQ(copy.IconImage->Pixel(0, 0), 0xFF336699u);
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.CountPresets(), 0);

  QPushButton button;
  src->SetIconTo(&button, true);
  EXPECT_EQ(button.text(), QStringLiteral("Short"));
  // The 90x45 icon keeps its 2:1 shape: at 41 wide the height is 20.5, cut to 20.
  EXPECT_EQ(button.iconSize(), QSize(41, 20));
  TImage image;
  src->SetIconTo(&image, false);
  EXPECT_EQ(image.Picture().Width(), 60);
  // A target of an unsupported class and a null target are both accepted without effect.
  QObject other;
  src->SetIconTo(&other, false);
  src->SetIconTo(nullptr, false);
  // Twelve characters: eight for the name, whatever the length of the text, and four for ".png".
  EXPECT_EQ(PresetIconFileName(QStringLiteral("G - Entry")).size(), 12);
  EXPECT_TRUE(PresetIconFileName(QStringLiteral("G")).endsWith(QStringLiteral(".png")));
}
