/*
 * Turns a DVD folder into named clips and answers questions about those names. OpenDVDFolder reads
 * every title into the ripper's items and sizes the preview slots to match; GetFileNames,
 * GetDVDParams and the preview methods then work from that state, with the title index as the
 * common key. The caption and sound functions take a name and an item and keep no state.
 * DVDClipCaption opens the folder again with a ripper of its own, so asking for a caption leaves
 * the shared DVDRipper's items alone.
 */
#include "engine/media/DVDRipping.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "engine/media/DVDPlugIn.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "foundation/UtilsBitmap.h"

namespace {

// The selection part of a name: from its last "|Title=" on; empty without one.
QString SelectionOf(const QString& FileName) {
  const qsizetype At = DVDTitleSelectionStart(FileName);
  return At < 0 ? QString() : FileName.mid(At);
}

// The number after Key up to the next ","; 0 when the key is missing, -1 when it is no number.
int32_t ChapterKey(const QString& Selection, const QString& Key) {
  const qsizetype At = Selection.indexOf(Key);
  if (At < 0) return 0;
  const qsizetype From = At + Key.size();
  // The last key has no comma after it, so its value runs to the end of the name.
  const qsizetype Comma = Selection.indexOf(u',', From);
  bool Ok = false;
  const int32_t V = Selection.mid(From, Comma < 0 ? -1 : Comma - From).toInt(&Ok);
  return Ok ? V : -1;
}

// Where the audio ID's digits lie in FileName: [Begin, End); False when either key is missing.
bool AudioIDSpan(const QString& FileName, qsizetype& Begin, qsizetype& End) {
  const qsizetype Sel = DVDTitleSelectionStart(FileName);
  if (Sel < 0) return false;
  const QString Key = QStringLiteral("AudioID=");
  // The search starts at the selection, so a folder that happens to contain "AudioID=" is not
  // taken for the key.
  const qsizetype At = FileName.indexOf(Key, Sel);
  if (At < 0) return false;
  Begin = At + Key.size();
  // End is the comma before "SubtitleID=", so a replaced ID leaves the rest of the name intact.
  End = FileName.indexOf(QLatin1String(",SubtitleID="), Begin);
  return End >= 0;
}

// The count comes from the title data; clamping it keeps negative or oversized values from driving
// the loops and index checks over Title.Audios.
int32_t AudioCountOf(const TDVDItem& Item) { return std::clamp(Item.Title.AudioCount, 0, DVDMaxAudios); }

}  // namespace

QString GetDVDItemCaption(const QString& FileName, const TDVDItem& Item) {
  const QString Selection = SelectionOf(FileName);
  const int32_t F = ChapterKey(Selection, QStringLiteral("FromChapter="));
  const int32_t L = ChapterKey(Selection, QStringLiteral("ToChapter="));
  QString Caption = Item.FilmIndex != -1 ? TxtMediaMovie + u' ' + QString::number(Item.FilmIndex + 1)
                                         : TxtMediaBonusVideo + u' ' + QString::number(Item.BonusIndex + 1);
  // A title with one chapter has equal bounds even when chosen whole, hence the test of the count.
  if (F == L && Item.Title.ChapterCount > 1)
    Caption += QStringLiteral(" (") + TxtMediaEpisode + u' ' + QString::number(F) + u')';
  return Caption;
}

void CopyDVDItem(const TDVDItem& Source, TDVDItem& Dest) {
  Dest = Source;  // the chapter choice is a vector of its own
}

int32_t GetDVDAudioIndex(const QString& FileName, const TDVDItem& Item) {
  qsizetype Begin = 0, End = 0;
  if (!AudioIDSpan(FileName, Begin, End)) return 0;
  bool Ok = false;
  int32_t ID = FileName.mid(Begin, End - Begin).toInt(&Ok);
  // Text that is no number becomes ID 0, which may still match a stream with that ID.
  if (!Ok) ID = 0;
  for (int32_t i = 0; i < AudioCountOf(Item); ++i)
    if (Item.Title.Audios[i].ID == uint32_t(ID)) return i;
  return ID;
}

QString SetDVDAudioID(const QString& FileName, const TDVDItem& Item, int32_t Index) {
  qsizetype Begin = 0, End = 0;
  // Begin and End are set only when AudioIDSpan succeeds, and the index is checked before Audios
  // is read.
  if (Index < 0 || Index >= AudioCountOf(Item) || !AudioIDSpan(FileName, Begin, End)) return FileName;
  return FileName.left(Begin) + QString::number(Item.Title.Audios[Index].ID) + FileName.mid(End);
}

// ---------------------------------------------------------------------------------------------

TDVDRipper::TDVDRipper() {
  // A picture that fails to load is reduced to 0 x 0 instead of letting the constructor fail;
  // GetPreview then hands out that empty bitmap as the placeholder.
  for (auto [Bitmap, Name] : {std::pair{&FBlankTitle, "Data/Title.png"}, std::pair{&FBlankChapter, "Data/Chapter.png"}}) {
    try {
      Bitmap->LoadFromFile(AppPath + QLatin1String(Name));
    } catch (...) {
      Bitmap->SetSize(0, 0);
    }
  }
}

TDVDRipper::~TDVDRipper() { ClearPreviews(); }

void TDVDRipper::LoadDLLs() {
  if (!DVDPlugInLoaded()) LoadDVDPlugIn(AppPath + QStringLiteral("LibAV"));
}

QString TDVDRipper::OpenDVDFolder(const QString& Folder) {
  // Done before the library is asked, so when reading fails, GetPreview answers null even for
  // items that were kept.
  ClearPreviews();
  QString Result;
  try {
    LoadDLLs();
    const int32_t N = EnumDVDTitles(Folder);
    // One item and one preview entry per title, so an index means the same title in both lists and
    // in the library; an unreadable title keeps its place.
    FDVDItems.assign(size_t(std::max(N, 0)), TDVDItem());
    FDVDPreviews.resize(size_t(std::max(N, 0)));
    if (N > 0) {
      FDVDFolder = Folder;
      int32_t Films = 0, Bonus = 0;
      // GetDVDTitle answers for the folder enumerated last, so all titles are read here, before
      // another folder can be enumerated.
      for (int32_t i = 0; i < N; ++i) {
        TDVDItem& Item = FDVDItems[size_t(i)];
        if (!GetDVDTitle(uint32_t(i), Item.Title)) continue;  // stays zero-filled and disabled
        const int32_t Chapters = std::clamp(Item.Title.ChapterCount, 0, DVDMaxChapters);
        Item.Enabled = false;
        // Counted from 0 here; NameOf adds the 1 that names carry.
        Item.Param.Title = uint32_t(i);
        Item.Param.FromChapter = 1;
        // A title without chapters gets the range 1 to 0.
        Item.Param.ToChapter = uint32_t(Chapters);
        Item.Param.AudioID = AudioCountOf(Item) < 1 ? 0 : Item.Title.Audios[0].ID;
        Item.Param.SubtitleID = 0;
        Item.Param.AudioChannels = 2;
        Item.Param.deinterlace = -1;
        Item.EncodingChapters.assign(size_t(Chapters), false);
        // Exactly 600 s is still a bonus title. Lengths of 5400, 300, 600 and 1200 s give film 0,
        // bonus 0, bonus 1 and film 1.
        Item.Enabled = Item.Title.Length > 600.0;
        if (Item.Enabled)
          Item.FilmIndex = Films++;
        else
          Item.BonusIndex = Bonus++;
        FDVDPreviews[size_t(i)].ChaptersPreview.resize(size_t(Chapters));
      }
    } else {
      Result = TxtMessageNoDvdInFolder;
    }
  } catch (...) {
    Result.clear();
  }
  // An exception leaves no text of its own, so an empty item list gets the general one here; the
  // text for a folder without a DVD is kept.
  if (FDVDItems.empty() && Result.isEmpty()) Result = TxtMessageNoDvdTitles;
  return Result;
}

QString TDVDRipper::NameOf(int32_t TitleIndex, uint32_t From, uint32_t To) const {
  // Works on a copy: the item keeps its own range and its title number from 0, while its sound and
  // subtitle choice passes into the name.
  TDVDParam P = FDVDItems[size_t(TitleIndex)].Param;
  P.Title = uint32_t(TitleIndex) + 1;
  P.FromChapter = From;
  P.ToChapter = To;
  return MakeDVDTitleName(FDVDFolder, P);
}

void TDVDRipper::GetFileNames(QStringList& Strings, TDVDItems& Items) {
  Strings.clear();
  Items.clear();
  // The disc may have been removed since it was opened, so the folder is checked on each call,
  // after both lists are emptied.
  if (FDVDFolder.isEmpty() || !QFileInfo::exists(FDVDFolder)) return;
  for (size_t i = 0; i < FDVDItems.size(); ++i) {
    const TDVDItem& Item = FDVDItems[i];
    if (!Item.Enabled) continue;
    Strings << NameOf(int32_t(i), Item.Param.FromChapter, Item.Param.ToChapter);
    Items.emplace_back();
    CopyDVDItem(Item, Items.back());
  }
  // Enabled is not tested here, so chosen chapters of bonus titles are listed too, and a film can
  // appear both whole and by chapter. Strings and Items grow together, one item per name.
  for (size_t i = 0; i < FDVDItems.size(); ++i) {
    const TDVDItem& Item = FDVDItems[i];
    for (size_t j = 0; j < Item.EncodingChapters.size(); ++j) {
      if (!Item.EncodingChapters[j]) continue;
      Strings << NameOf(int32_t(i), uint32_t(j + 1), uint32_t(j + 1));
      Items.emplace_back();
      // The copied Param still holds the title's range; the single chapter stands only in the
      // name.
      CopyDVDItem(Item, Items.back());
    }
  }
}

QString TDVDRipper::GetDVDParams(int32_t TitleIndex, int32_t ChapterIndex) {
  if (TitleIndex < 0 || size_t(TitleIndex) >= FDVDItems.size()) return QString();
  const TDVDItem& Item = FDVDItems[size_t(TitleIndex)];
  if (ChapterIndex == -1) return NameOf(TitleIndex, 1, uint32_t(std::max(Item.Title.ChapterCount, 0)));
  return NameOf(TitleIndex, uint32_t(ChapterIndex + 1), uint32_t(ChapterIndex + 1));
}

void TDVDRipper::SetPreview(TBitmap32* Bitmap, int32_t Title, int32_t Chapter) {
  if (!Bitmap || Title < 0 || size_t(Title) >= FDVDPreviews.size()) return;
  TDVDItemPreview& P = FDVDPreviews[size_t(Title)];
  // Checked before the resize, so an ignored call leaves the caller's bitmap as it was.
  if (Chapter != -1 && (Chapter < 0 || size_t(Chapter) >= P.ChaptersPreview.size())) return;
  ResizeBitmap32(Bitmap, 80, 80, true);
  std::unique_ptr<TBitmap32>& Slot = Chapter == -1 ? P.MainPreview : P.ChaptersPreview[size_t(Chapter)];
  // An existing bitmap is reused, so a pointer from GetPreview stays valid and shows the new
  // picture.
  if (!Slot) Slot = std::make_unique<TBitmap32>();
  Slot->Assign(*Bitmap);
}

TBitmap32* TDVDRipper::GetPreview(int32_t Title, int32_t Chapter) {
  if (Title < 0 || size_t(Title) >= FDVDPreviews.size()) return nullptr;
  TDVDItemPreview& P = FDVDPreviews[size_t(Title)];
  // Any chapter outside the title, not just -1, gets the title's picture.
  if (Chapter < 0 || size_t(Chapter) >= P.ChaptersPreview.size())
    return P.MainPreview ? P.MainPreview.get() : &FBlankTitle;
  return P.ChaptersPreview[size_t(Chapter)] ? P.ChaptersPreview[size_t(Chapter)].get() : &FBlankChapter;
}

// Frees the stored pictures, so pointers from GetPreview must not be kept across OpenDVDFolder;
// the placeholders live as long as the ripper.
void TDVDRipper::ClearPreviews() { FDVDPreviews.clear(); }

QString DVDFolderOfPath(const QString& Path) {
  const QFileInfo I(Path);
  // Lists the folder and compares names, because a direct lookup would miss "video_ts.ifo" on a
  // case-sensitive filesystem.
  auto HasIfo = [](const QString& Folder) {
    for (const QString& Name : QDir(Folder).entryList(QDir::Files))
      if (Name.compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (I.isFile()) {
    return I.fileName().compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0 ? I.absolutePath()
                                                                                        : QString();
  }
  // isDir follows links, so a linked folder needs its own test to be turned down.
  if (!I.isDir() || I.isSymLink()) return QString();
  if (I.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
    return HasIfo(I.absoluteFilePath()) ? I.absoluteFilePath() : QString();
  for (const QString& Name : QDir(I.absoluteFilePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (Name.compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) {
      const QString Inner = I.absoluteFilePath() + u'/' + Name;
      return HasIfo(Inner) ? Inner : QString();
    }
  return QString();
}

QStringList DVDClipNames(TDVDRipper& Ripper, const QString& Folder, QString& Error) {
  Error = Ripper.OpenDVDFolder(Folder);
  QStringList Names;
  if (!Error.isEmpty()) return Names;
  TDVDItems Items;
  Ripper.GetFileNames(Names, Items);
  // With no title above 600 s, as on a disc of short episodes, whole titles of at least 1 s are
  // offered; IsValid leaves out those that could not be read.
  if (Names.isEmpty())
    for (size_t i = 0; i < Ripper.DVDItems().size(); ++i)
      if (Ripper.DVDItems()[i].Title.IsValid && Ripper.DVDItems()[i].Title.Length >= 1.0)
        Names << Ripper.GetDVDParams(int32_t(i), -1);
  if (Names.isEmpty()) Error = TxtMessageNoDvdTitles;
  return Names;
}

QString DVDClipCaption(const QString& FileName) {
  TDVDTitleName N;
  if (!ParseDVDTitleName(FileName, N)) return QString();
  TDVDRipper Ripper;
  // Title in a name counts from 1, so the last valid number equals the item count.
  if (!Ripper.OpenDVDFolder(N.Folder).isEmpty() || N.Param.Title > Ripper.DVDItems().size()) return QString();
  return GetDVDItemCaption(FileName, Ripper.DVDItems()[N.Param.Title - 1]);
}

QString ClipSourceName(const QString& FileName) {
  if (!IsDVDFileName(FileName)) return QFileInfo(FileName).fileName();
  const QString Caption = DVDClipCaption(FileName);
  if (!Caption.isEmpty()) return Caption;
  // A title whose folder is away: the name of the DVD's folder (the one that holds VIDEO_TS).
  TDVDTitleName N;
  if (!ParseDVDTitleName(FileName, N)) return QString();
  QStringList Parts = QDir::cleanPath(N.Folder).split(u'/', Qt::SkipEmptyParts);
  // "/films/Trip/VIDEO_TS" gives "Trip"; a path of VIDEO_TS alone keeps that name, as nothing else
  // is left to show.
  if (Parts.size() > 1 && Parts.last().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) Parts.removeLast();
  return Parts.isEmpty() ? QString() : Parts.last();
}

TDVDRipper* DVDRipper = nullptr;

void InitializeDvdRipping() {
  // A repeated call keeps the existing ripper, and with it the opened folder.
  if (DVDRipper) return;
  if (AppLog) AppLog->LogI(QStringLiteral("vx_DvdRipping: initialization bgn"));
  DVDRipper = new TDVDRipper();
  if (AppLog) AppLog->LogI(QStringLiteral("vx_DvdRipping: initialization end"));
}

void FinalizeDvdRipping() {
  delete DVDRipper;
  // Reset to null so that a second call does no harm and InitializeDvdRipping can make a new one.
  DVDRipper = nullptr;
}
