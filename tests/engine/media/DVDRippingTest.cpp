// DVD titles offered as items: captions, the sound choice inside a name, the titles of a folder,
// their names and their preview pictures.
#include <gtest/gtest.h>

#include <QDir>

#include "engine/media/DVDPlugIn.h"
#include "engine/media/DVDRipping.h"
#include "engine/media/MediaProbe.h"
#include "platform/base/Exceptions.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// A DVD library of three titles: 7200 s in 12 chapters, 180 s in one, 1500 s in 4; sound IDs 128
// and 129.
int32_t FakeEnum(const char*) { return 3; }
// Index counts from 0, while the names built later count titles from 1. Past index 2 it returns 0
// and leaves the record untouched. The two arrays run in parallel: index 1 is the title of 180 s
// with one chapter.
int32_t FakeGetTitle(uint32_t Index, TDVDTitle* T) {
  if (Index > 2) return 0;
  static const double Lengths[] = {7200.0, 180.0, 1500.0};
  static const int32_t Chapters[] = {12, 1, 4};
  T->Length = Lengths[Index];
  T->ChapterCount = Chapters[Index];
  T->AudioCount = 2;
  T->Audios[0].ID = 128;
  T->Audios[1].ID = 129;
  T->IsValid = 1;
  return 1;
}
int32_t FakeNoDVD(const char*) { return 0; }

// The fake library for one test; the real one bound again afterwards.
class TFakeDVDLibrary {
public:
  // The entry table is shared by the whole process. Loading comes first, so that the two fake
  // pointers replace what it has bound; in the other order the load could overwrite them.
  explicit TFakeDVDLibrary(int32_t (*Enum)(const char*) = &FakeEnum) {
    LoadDVDPlugIn(QString());
    DVDPlugInEntries.DVDEnumTitle = Enum;
    DVDPlugInEntries.DVDGetTitle = &FakeGetTitle;
  }
  ~TFakeDVDLibrary() {
    // The fakes must not outlive the test, since later tests would call them through the same
    // table.
    UnloadDVDPlugIn();
    LoadDVDPlugIn(QString());
  }
};

}  // namespace

TEST(DVDRipping, TitlesBecomeFilmsAndBonusTitlesWithTheirCaptions) {
  TFakeDVDLibrary Library;
  TDVDRipper R;
  const QString Folder = MakeTestDir(QStringLiteral("fake-dvd"));
  // An empty string means success; any other result is the message for the user.
  ASSERT_EQ(R.OpenDVDFolder(Folder), QString());
  ASSERT_EQ(R.DVDItems().size(), 3u);
  EXPECT_EQ(R.DVDFolder(), Folder);
  const TDVDItems& I = R.DVDItems();
  // Length decides what is chosen at first: the title of 7200 s is ticked, the one of 180 s is
  // not.
  EXPECT_TRUE(I[0].Enabled);
  EXPECT_FALSE(I[1].Enabled);
  // The starting parameters take the first sound stream and run to the last chapter, here 12.
  EXPECT_EQ(I[0].Param.AudioID, 128u);
  EXPECT_EQ(I[0].Param.ToChapter, 12u);
  EXPECT_EQ(I[0].Param.deinterlace, -1);
  EXPECT_EQ(I[2].EncodingChapters.size(), 4u);
  struct Row {
    int Item;
    QString Name;
    const char* Caption;
  };
  // Films and bonus titles are numbered separately, so the third title is the second film. Chapter
  // index 4 is shown as episode 5. In the last two rows the name itself lacks usable chapters:
  // missing keys read as 0 and unreadable ones as -1, and that number goes into the caption.
  const Row Rows[] = {
      {0, R.GetDVDParams(0, -1), "Фильм 1"},
      {1, R.GetDVDParams(1, -1), "Бонус-видео 1"},
      {2, R.GetDVDParams(2, -1), "Фильм 2"},
      {0, R.GetDVDParams(0, 4), "Фильм 1 (Эпизод 5)"},
      {1, R.GetDVDParams(1, 0), "Бонус-видео 1"},  // one chapter: no chapter part
      {0, QStringLiteral("opendvd:/x|Title=1,AudioID=128,SubtitleID=0"), "Фильм 1 (Эпизод 0)"},
      {0, QStringLiteral("opendvd:/x|Title=1,FromChapter=a,ToChapter=b,AudioID=128"), "Фильм 1 (Эпизод -1)"},
  };
  for (const Row& Row : Rows)
    EXPECT_EQ(GetDVDItemCaption(Row.Name, I[size_t(Row.Item)]), QString::fromUtf8(Row.Caption)) << Row.Name.toStdString();
  // One chapter is written as a range with equal ends: index 4 gives FromChapter=5 and
  // ToChapter=5.
  EXPECT_EQ(R.GetDVDParams(0, 4), Folder.isEmpty() ? QString() : QStringLiteral("opendvd:") + Folder +
                                                                      QStringLiteral("|Title=1,FromChapter=5,ToChapter=5,"
                                                                                     "AudioID=128,SubtitleID=0,"
                                                                                     "AudioChannels=2,Deinterlace=-1"));
  // Only indices 0 to 2 exist; the one past the end gives an empty name, not an error.
  EXPECT_EQ(R.GetDVDParams(3, -1), QString());
  EXPECT_TRUE(IsDVDFileName(R.GetDVDParams(0, -1)));
}

TEST(DVDRipping, TheSoundChoiceIsReadAndWrittenAfterTheFolder) {
  TDVDItem Item;
  Item.Title.AudioCount = 2;
  Item.Title.Audios[0].ID = 128;
  Item.Title.Audios[1].ID = 129;
  // The folder's own name holds text that looks like a sound choice. A search over the whole name
  // would find AudioID=7 there first, so the keys have to be read from behind the bar.
  const QString Tricky = QStringLiteral("opendvd:/m/Кино,AudioID=7,SubtitleID=0/VIDEO_TS");
  struct Row {
    QString Name;
    int32_t Index;
  };
  // The result is normally a position in Audios: ID 129 stands second and gives 1. An ID that is
  // not in the table comes back as it is, so a result of 200 is no valid index. An unreadable or
  // missing ID gives 0.
  const Row Rows[] = {
      {QStringLiteral("opendvd:/d|Title=1,FromChapter=1,ToChapter=2,AudioID=129,SubtitleID=0,AudioChannels=2"), 1},
      {QStringLiteral("opendvd:/d|Title=1,AudioID=200,SubtitleID=0"), 200},  // unmatched: the ID itself
      {QStringLiteral("opendvd:/d|Title=1,AudioID=x,SubtitleID=0"), 0},
      {QStringLiteral("opendvd:/d|Title=1,SubtitleID=0"), 0},
      {Tricky + QStringLiteral("|Title=1,AudioID=129,SubtitleID=0"), 1},
      {Tricky, 0},  // the folder's own keys are no selection
  };
  for (const Row& R : Rows) EXPECT_EQ(GetDVDAudioIndex(R.Name, Item), R.Index) << R.Name.toStdString();
  const QString Name = Tricky + QStringLiteral("|Title=1,FromChapter=1,ToChapter=3,AudioID=128,SubtitleID=0,AudioChannels=2");
  // Only the value of AudioID changes, from 128 to 129. The other keys, their order and the folder
  // stay as they were.
  EXPECT_EQ(SetDVDAudioID(Name, Item, 1),
            Tricky + QStringLiteral("|Title=1,FromChapter=1,ToChapter=3,AudioID=129,SubtitleID=0,AudioChannels=2"));
  // A name without a selection has nothing to replace, and the key inside the folder must not be
  // touched.
  EXPECT_EQ(SetDVDAudioID(Tricky, Item, 1), Tricky);
  // The last argument is an index, never an ID. The 200 that GetDVDAudioIndex returns for an
  // unmatched ID therefore changes nothing when passed back here.
  for (int32_t Outside : {-1, 2, 200}) EXPECT_EQ(SetDVDAudioID(Name, Item, Outside), Name) << Outside;
  // An index from a table that claims more streams than it holds indexes nothing past it.
  Item.Title.AudioCount = 1000;
  // ID 5 matches no stream, so the search goes on to its limit, which must be the size of the
  // array and not the claimed 1000.
  EXPECT_EQ(GetDVDAudioIndex(QStringLiteral("opendvd:/d|Title=1,AudioID=5,SubtitleID=0"), Item), 5);
  TDVDItem Copy;
  Item.EncodingChapters = {true, false};
  // The copy has its own chapter marks: ticking a chapter in the source afterwards leaves it
  // unticked in the copy.
  CopyDVDItem(Item, Copy);
  Item.EncodingChapters[1] = true;
  EXPECT_EQ(Copy.EncodingChapters, (std::vector<bool>{true, false}));
}

TEST(DVDRipping, AFolderWithoutTitlesOrWithoutTheLibraryIsReported) {
  const QString Folder = MakeTestDir(QStringLiteral("fake-dvd2"));
  {
    // The inner scope ends this fake before the next one is made, so their changes to the shared
    // table do not overlap.
    TFakeDVDLibrary Library(&FakeNoDVD);
    TDVDRipper R;
    EXPECT_EQ(R.OpenDVDFolder(Folder), QStringLiteral("Не удалось найти DVD в указанной папке."));
    EXPECT_TRUE(R.DVDItems().empty());
  }
  TFakeDVDLibrary Library;
  TDVDRipper R;
  ASSERT_EQ(R.OpenDVDFolder(Folder), QString());
  // Clearing the entry after a successful opening makes the listing itself throw. OpenDVDFolder
  // turns that into a result that depends on the items already held: R still has three and reports
  // success, while Fresh has none and reports that no titles were found.
  DVDPlugInEntries.DVDEnumTitle = nullptr;
  EXPECT_THROW(EnumDVDTitles(Folder), Exception);
  // The items of the folder opened before stay.
  EXPECT_EQ(R.OpenDVDFolder(Folder), QString());
  EXPECT_EQ(R.DVDItems().size(), 3u);
  TDVDRipper Fresh;
  EXPECT_EQ(Fresh.OpenDVDFolder(Folder), QStringLiteral("Разделов DVD не найдено."));
}

TEST(DVDRipping, NamesRunFilmsFirstThenChosenChaptersAndNeedTheFolder) {
  TFakeDVDLibrary Library;
  TDVDRipper R;
  const QString Folder = MakeTestDir(QStringLiteral("fake-dvd3"));
  ASSERT_EQ(R.OpenDVDFolder(Folder), QString());
  // Ticked chapters are listed apart from their title: the bonus title is not enabled, yet its
  // ticked chapter gives an entry.
  R.DVDItems()[1].EncodingChapters[0] = true;
  R.DVDItems()[0].EncodingChapters[4] = true;
  QStringList Names;
  TDVDItems Items;
  R.GetFileNames(Names, Items);
  ASSERT_EQ(Names.size(), 4);
  ASSERT_EQ(Items.size(), 4u);
  const char* Captions[] = {"Фильм 1", "Фильм 2", "Фильм 1 (Эпизод 5)", "Бонус-видео 1"};
  // Names and Items run in parallel, and each caption needs the pair from the same position. Whole
  // titles come first, then the chapters in title order.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(GetDVDItemCaption(Names[i], Items[size_t(i)]), QString::fromUtf8(Captions[i])) << i;
  EXPECT_TRUE(Names[1].contains(QStringLiteral("|Title=3,FromChapter=1,ToChapter=4,")));
  ASSERT_TRUE(QDir(Folder).removeRecursively());
  // Both lists still hold four entries here, so the call has to empty them when the folder is
  // gone.
  R.GetFileNames(Names, Items);
  EXPECT_TRUE(Names.isEmpty());
  EXPECT_TRUE(Items.empty());
}

TEST(DVDRipping, PreviewsFitIn80PixelsAndFallBackToThePlaceholders) {
  TFakeDVDLibrary Library;
  TDVDRipper R;
  ASSERT_EQ(R.OpenDVDFolder(MakeTestDir(QStringLiteral("fake-dvd4"))), QString());
  TBitmap32 Picture;
  Picture.SetSize(160, 80);
  // The caller's bitmap is itself scaled down. The longer side sets the factor: 160 by 80 is
  // halved to 80 by 40.
  R.SetPreview(&Picture, 0, -1);
  EXPECT_EQ(Picture.Width(), 80);
  EXPECT_EQ(Picture.Height(), 40);
  ASSERT_NE(R.GetPreview(0, -1), nullptr);
  EXPECT_EQ(R.GetPreview(0, -1)->Width(), 80);
  EXPECT_EQ(R.GetPreview(0, 99), R.GetPreview(0, -1));  // outside the chapters: the title's
  // A chapter without a picture gets a placeholder, not its title's picture. Keeping the pointer
  // lets the later check see that the placeholder was replaced.
  TBitmap32* Blank = R.GetPreview(0, 3);
  EXPECT_NE(Blank, R.GetPreview(0, -1));
  EXPECT_EQ(R.GetPreview(1, -1), R.GetPreview(2, -1));  // no picture: the placeholder
  R.SetPreview(&Picture, 0, 3);
  EXPECT_NE(R.GetPreview(0, 3), Blank);
  R.SetPreview(&Picture, 1, 5);   // a chapter outside the title: ignored
  R.SetPreview(&Picture, 7, -1);  // a title outside: ignored
  EXPECT_EQ(R.GetPreview(7, -1), nullptr);
}

TEST(DVDRipping, ARealDVDFolderGivesItsShortTitlesAsBonusVideos) {
  // No fake is used here, so the real library has to be bound before the folder is opened.
  LoadDVDPlugIn(QString());
  TDVDRipper R;
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  ASSERT_EQ(R.OpenDVDFolder(Pal), QString());
  ASSERT_EQ(R.DVDItems().size(), 2u);
  EXPECT_EQ(GetDVDItemCaption(R.GetDVDParams(0, -1), R.DVDItems()[0]), QStringLiteral("Бонус-видео 1"));
  EXPECT_EQ(GetDVDItemCaption(R.GetDVDParams(1, -1), R.DVDItems()[1]), QStringLiteral("Бонус-видео 2"));
  EXPECT_EQ(R.OpenDVDFolder(MakeTestDir(QStringLiteral("empty-dvd"))),
            QStringLiteral("Не удалось найти DVD в указанной папке."));
}

TEST(DVDRipping, ThePlaceholdersAreTheProgramsPictures) {
  TFakeDVDLibrary Library;
  TDVDRipper R;
  ASSERT_EQ(R.OpenDVDFolder(MakeTestDir(QStringLiteral("fake-dvd5"))), QString());
  // Title 1 and chapter 3 of title 0 have no picture, so these are the placeholders for a title
  // and for a chapter, two different bitmaps.
  for (TBitmap32* P : {R.GetPreview(1, -1), R.GetPreview(0, 3)}) {
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Width(), 80);
    EXPECT_EQ(P->Height(), 80);
  }
  EXPECT_NE(R.GetPreview(1, -1), R.GetPreview(0, 3));
}

// The name a clip shows for its source: a title's caption, the DVD folder's name while the folder
// is away, a file's name.
TEST(DVDRipping, AClipsSourceIsNamedByItsCaptionElseItsFolder) {
  const QString Pal = DVDFixture(QStringLiteral("pal"));
  ASSERT_FALSE(Pal.isEmpty());
  // The first folder exists, so title 2 gets its caption. Those under /nowhere do not, and their
  // folder name is shown without a closing VIDEO_TS. The bar and quotes inside a folder name must
  // not cut it short. A plain file keeps its extension.
  const struct {
    QString FileName;
    const char* Name;
  } Rows[] = {
      {DVDTitleNameIn(Pal, 2, 1, 1, 0x80), "Бонус-видео 2"},
      {DVDTitleNameIn(QStringLiteral("/nowhere/Кино, \"|2\"/VIDEO_TS"), 1, 1, 1, 0x80), "Кино, \"|2\""},
      {DVDTitleNameIn(QStringLiteral("/nowhere/Диск"), 1, 1, 1, 0x80), "Диск"},
      {QStringLiteral("/media/clips/Лето.mp4"), "Лето.mp4"},
  };
  for (const auto& R : Rows) EXPECT_EQ(ClipSourceName(R.FileName), QString::fromUtf8(R.Name)) << R.FileName.toStdString();
}
