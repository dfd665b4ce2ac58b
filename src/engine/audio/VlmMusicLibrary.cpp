/*
 * Holds the music library in memory: reads the category files and the track list, searches, counts
 * and edits the tracks, and writes the list back. A track keeps its categories as one text such as
 * "mood=calm;genre=rock", and the category searches look for "tag=value" inside it. Loading reads
 * the categories before the tracks, because a track's genre is turned into its display name
 * through them. The library owns its tracks; searches hand out plain pointers that last as long as
 * the track stays in it. The update at the end merges the user's favourites and own tracks into a
 * fresh copy of the shipped library.
 */
#include "engine/audio/VlmMusicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSysInfo>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <dirent.h>
#include <sys/stat.h>

#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Utils.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Conversions.h"
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"

QString MusicLibraryAppID = QStringLiteral("NONE_ID");

namespace {

const QString TracksFileName = QStringLiteral("Tracks.dat");
// Three characters, quote, comma, quote: a field may hold a comma or a quote, but not this
// sequence.
const QString FieldSeparator = QStringLiteral("\",\"");
// A longer line ends the reading, so a damaged file without line ends cannot fill the memory. In
// UTF-16 this is 32768 code units.
constexpr qsizetype MaxTrackLineBytes = 64 * 1024;

// Changes A to Z only; other letters, Cyrillic ones too, keep their case, unlike with toLower.
QString AsciiLower(const QString& S) {
  QString R = S;
  for (QChar& C : R)
    if (C >= QLatin1Char('A') && C <= QLatin1Char('Z')) C = QChar(C.unicode() + 32);
  return R;
}

// A decimal number (an optional sign and digits), else what the program's integer reader makes of the
// text; Default when neither reads it.
int64_t LibraryIntDef(QStringView S, int64_t Default) {
  qsizetype i = 0;
  const bool Minus = !S.isEmpty() && S[0] == QLatin1Char('-');
  if (Minus || (!S.isEmpty() && S[0] == QLatin1Char('+'))) ++i;
  // At most 18 digits are read here, and 18 nines still fit in 64 bits, so the sum cannot
  // overflow. Longer texts go to the general reader below.
  if (i < S.size() && S.size() - i <= 18) {
    int64_t V = 0;
    qsizetype k = i;
    for (; k < S.size() && S[k] >= QLatin1Char('0') && S[k] <= QLatin1Char('9'); ++k) V = V * 10 + (S[k].unicode() - '0');
    // Reached with the whole text read: "-45" gives -45, while "12a" stops at the "a" and falls
    // through.
    if (k == S.size()) return Minus ? -V : V;
  }
  int64_t V = 0;
  return TryStrToInt64(S.toString(), V) ? V : Default;
}

// Takes "true" and "false" in any letter case, then any number, where only zero is False: "-1" is
// True. An empty or unreadable text gives Default.
bool LibraryBoolDef(QStringView S, bool Default) {
  const QStringView T = S.trimmed();
  if (T.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (T.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  double V = 0;
  if (TryStrToFloat(T.toString(), V)) return V != 0;
  return Default;
}

// An empty folder stays empty instead of becoming "/", so callers can still test for it.
QString WithSlash(const QString& Folder) {
  return Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// The names in Folder that are links whose target does not lie inside Folder (dangling ones too).
QSet<QString> LinksOut(const QString& Folder) {
  QSet<QString> Out;
  DIR* D = ::opendir(QFile::encodeName(Folder).constData());
  if (!D) return Out;
  QString Inside;
  while (const dirent* E = ::readdir(D)) {
    bool Link = E->d_type == DT_LNK;
    const QString Name = QFile::decodeName(E->d_name);
    // Some file systems do not tell the type in the directory entry; only then is the extra lstat
    // made.
    if (E->d_type == DT_UNKNOWN) {
      struct stat Info;
      Link = ::lstat(QFile::encodeName(Folder + Name).constData(), &Info) == 0 && S_ISLNK(Info.st_mode);
    }
    if (!Link) continue;
    // Worked out at the first link only, since most folders may hold none.
    if (Inside.isEmpty()) Inside = WithSlash(QFileInfo(Folder).canonicalFilePath());
    const QString Target = QFileInfo(Folder + Name).canonicalFilePath();
    // An empty Target is a dangling link. A folder that cannot be resolved leaves Inside as "" and
    // makes every link count as outside. The slash at the end of Inside keeps "/lib/Audio2/x" from
    // passing as part of "/lib/Audio/".
    if (Target.isEmpty() || Inside.size() <= 1 || !Target.startsWith(Inside)) Out.insert(Name);
  }
  ::closedir(D);
  return Out;
}

// Reads a track list line by line in the encoding its byte-order mark names, a block at a time; a
// line ends at LF, CR LF or CR.
class TTrackLineReader {
public:
  explicit TTrackLineReader(const QString& FileName) : FFile(FileName) {
    if (!FFile.open(QIODevice::ReadOnly)) return;
    FOpen = true;
    // Four bytes are enough for the mark; those after it stay in FRaw as the start of the text.
    // Without a known mark all four stay and the text is read as 8-bit.
    FRaw = FFile.read(4);
    if (FRaw.startsWith("\xEF\xBB\xBF")) {
      FKind = kUtf8;
      FRaw.remove(0, 3);
    } else if (FRaw.startsWith("\xFF\xFE")) {
      FKind = kUtf16LE;
      FRaw.remove(0, 2);
    } else if (FRaw.startsWith("\xFE\xFF")) {
      FKind = kUtf16BE;
      FRaw.remove(0, 2);
    }
  }
  // The next line without its end; False at the end, on a read failure or at a line too long.
  bool Next(QString& Line) {
    if (!FOpen) return false;
    return FKind == kUtf16LE || FKind == kUtf16BE ? NextWide(Line) : NextNarrow(Line);
  }

private:
  enum TKind { kEightBit, kUtf8, kUtf16LE, kUtf16BE };
  static constexpr qint64 Block = 256 * 1024;

  // UTF-16: the blocks are decoded into FText, where the lines are found.
  bool NextWide(QString& Line) {
    // Each turn either returns a line from the decoded text or adds another block to it and looks
    // again.
    for (;;) {
      const QChar* Data = FText.constData();
      const qsizetype Size = FText.size();
      const QStringView Pending = QStringView(FText).mid(FPos);
      const qsizetype Lf = Pending.indexOf(QLatin1Char('\n'));
      // The CR is sought only before the first LF, so the nearer of the two ends the line. In
      // "a\rb\n" the first line is "a".
      const qsizetype Cr = Pending.left(Lf < 0 ? Pending.size() : Lf).indexOf(QLatin1Char('\r'));
      const qsizetype End = FPos + (Cr >= 0 ? Cr : Lf >= 0 ? Lf : Pending.size());
      // Clearing FOpen makes this final: later calls return False too.
      if ((End - FPos) * 2 > MaxTrackLineBytes) return FOpen = false;
      // A CR at the block's end may be followed by its LF in the next one.
      if (End < Size && !(Data[End] == QLatin1Char('\r') && End + 1 == Size && !FAtEnd)) {
        Line = FText.mid(FPos, End - FPos);
        // Steps over the line end: in "ab\r\ncd" End is 2 and the next line starts at 4; after a
        // lone LF or CR it would start at 3.
        FPos = End + (Data[End] == QLatin1Char('\r') && End + 1 < Size && Data[End + 1] == QLatin1Char('\n') ? 2 : 1);
        return true;
      }
      // No line end is left in the text. What remains is the last line; if nothing remains, the
      // reading is over.
      if (FAtEnd) {
        if (End == FPos) return FOpen = false;
        Line = FText.mid(FPos, End - FPos);
        FPos = End + (End < Size ? 1 : 0);
        return true;
      }
      // Only the unfinished line is kept, so the text held stays near one block plus one line.
      FText.remove(0, FPos);
      FPos = 0;
      QByteArray More = FFile.read(Block);
      // The end is known only from an empty read, after which the loop runs once more to hand out
      // the rest.
      if (More.isEmpty()) FAtEnd = true;
      FRaw += More;
      // An odd last byte is half a code unit; it stays in FRaw and is joined by the next block.
      const qsizetype Units = FRaw.size() / 2;
      const qsizetype At = FText.size();
      FText.resize(At + Units);
      char16_t* Out = reinterpret_cast<char16_t*>(FText.data()) + At;
      const auto* In = reinterpret_cast<const uint8_t*>(FRaw.constData());
      const bool LittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
      if ((FKind == kUtf16LE) == LittleEndian)
        std::memcpy(Out, In, size_t(Units) * 2);  // the machine's own order
      else if (FKind == kUtf16LE)
        for (qsizetype i = 0; i < Units; ++i) Out[i] = char16_t(In[2 * i] | (In[2 * i + 1] << 8));
      else
        for (qsizetype i = 0; i < Units; ++i) Out[i] = char16_t((In[2 * i] << 8) | In[2 * i + 1]);
      FRaw.remove(0, Units * 2);
    }
  }

  // 8-bit texts: the lines are found in the bytes, then decoded one by one.
  bool NextNarrow(QString& Line) {
    // Works as NextWide does, but finds the line ends in the raw bytes. That holds for UTF-8,
    // where the bytes of LF and CR never occur inside another character.
    for (;;) {
      const char* Data = FRaw.constData();
      const qsizetype Size = FRaw.size();
      qsizetype End = FPos;
      while (End < Size && Data[End] != '\n' && Data[End] != '\r') ++End;
      if (End - FPos > MaxTrackLineBytes) return FOpen = false;
      // A CR as the last byte held is not accepted yet, for its LF may open the next block;
      // without the wait that LF would give an extra empty line.
      const bool Found = End < Size && !(Data[End] == '\r' && End + 1 == Size && !FAtEnd);
      if (Found || (FAtEnd && End > FPos)) {
        const QByteArray Bytes = QByteArray::fromRawData(Data + FPos, End - FPos);
        // The UTF-8 decoder reads straight from FRaw, while the 8-bit decoder gets its own copy of
        // the line.
        Line = FKind == kUtf8 ? QString::fromUtf8(Bytes) : DecodeEightBitText(QByteArray(Data + FPos, End - FPos));
        FPos = End + (End < Size ? (Data[End] == '\r' && End + 1 < Size && Data[End + 1] == '\n' ? 2 : 1) : 0);
        return true;
      }
      if (FAtEnd) return FOpen = false;
      FRaw.remove(0, FPos);
      FPos = 0;
      const QByteArray More = FFile.read(Block);
      if (More.isEmpty()) FAtEnd = true;
      FRaw += More;
    }
  }

  QFile FFile;
  bool FOpen = false;
  bool FAtEnd = false;
  TKind FKind = kEightBit;
  QByteArray FRaw;  // bytes not decoded yet (UTF-16), or the bytes of the lines (8-bit)
  QString FText;    // decoded text (UTF-16)
  // Start of the next line, counted in FText for UTF-16 and in FRaw for 8-bit text.
  qsizetype FPos = 0;
};

// Copies the tree Source into Target (both ending with "/"): folders made as needed, files
// replaced, links never followed nor written through; Skip names first-level files left out. A file
// that cannot be copied is skipped.
void CopyLibraryTree(const QString& Source, const QString& Target, const QString& Skip) {
  QDir().mkpath(Target);
  const QFileInfoList Entries =
      QDir(Source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& E : Entries) {
    if (E.isSymLink()) continue;
    if (E.isDir()) {
      // Skip is not passed down: a file of that name in a subfolder is copied.
      CopyLibraryTree(Source + E.fileName() + QLatin1Char('/'), Target + E.fileName() + QLatin1Char('/'), QString());
    } else if (E.isFile() && (Skip.isEmpty() || E.fileName().compare(Skip, Qt::CaseInsensitive) != 0)) {
      if (!ReplaceFileWithCopy(E.filePath(), Target + E.fileName(), TFileDurability::Replaced))
        if (AppLog) AppLog->LogW(QStringLiteral("UpdateLocalMusicLibrary: cannot copy ") + E.fileName());
    }
  }
}

// A missing file or an unreadable time gives 0, which is earlier than any real file time in the
// comparison made by the update.
TDateTime LibraryFileTime(const QString& FileName) {
  const QFileInfo Info(FileName);
  if (!Info.exists()) return 0;
  const QDateTime T = Info.lastModified();
  return T.isValid() ? QDateTimeToDateTime(T) : 0;
}

}  // namespace

// ---- TLibraryCategory ----

void TLibraryCategory::Clear() {
  // The three lists run in parallel: one index stands for the same entry in each, so they are
  // cleared and extended together.
  FValues.clear();
  FGUIValues.clear();
  FLowerGUIValues.clear();
}

void TLibraryCategory::LoadFromFile(const QString& FileName, const QString& Language) {
  Clear();
  if (!QFileInfo(FileName).isFile()) return;
  TIniSections Sections;
  if (!ReadIniFile(FileName, Sections)) return;
  const TIniSection* Section = FindIniSection(Sections, Language);
  // An unknown language, or one whose section is empty, falls back to the Russian names. Without
  // either section the category stays empty.
  if (!Section || Section->Keys.empty()) Section = FindIniSection(Sections, QStringLiteral("russian"));
  if (!Section) return;
  // The key is the value that tracks store and the text after it is the name shown: "Rock=Рок"
  // gives the value "rock" and the name "Рок".
  for (const TIniKey& K : Section->Keys) AddValue(AsciiLower(K.Name), K.Value);
}

void TLibraryCategory::AddValue(const QString& Value, const QString& GUIValue) {
  FValues.append(Value);
  FGUIValues.append(GUIValue);
  FLowerGUIValues.append(GUIValue.toLower());
}

void TLibraryCategory::FillToItems(QStringList* Strings) const {
  if (Strings) Strings->append(FGUIValues);
}

// The first match wins, letter case ignored. An empty or unknown value gives -1, which GetValue
// and GetGUIValue turn into an empty string.
int32_t TLibraryCategory::IndexOf(const QString& Value) const {
  if (Value.isEmpty()) return -1;
  for (qsizetype i = 0; i < FValues.size(); ++i)
    if (FValues[i].compare(Value, Qt::CaseInsensitive) == 0) return int32_t(i);
  return -1;
}

QString TLibraryCategory::GetValue(int32_t Index) const { return Index >= 0 && Index < Count() ? FValues[Index] : QString(); }

QString TLibraryCategory::GetGUIValue(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FGUIValues[Index] : QString();
}

QString TLibraryCategory::GetGUIValue(const QString& Value) const { return GetGUIValue(IndexOf(Value)); }

// Looks in the displayed names but returns the stored values. An empty Str is contained in every
// name and so returns all values.
QStringList TLibraryCategory::SearchValues(const QString& Str) const {
  const QString Lower = Str.toLower();
  QStringList Found;
  for (qsizetype i = 0; i < FValues.size(); ++i)
    if (FLowerGUIValues[i].contains(Lower)) Found.append(FValues[i]);
  return Found;
}

// ---- TLibraryTrack ----

void TLibraryTrack::Clear() {
  FileName.clear();
  Author.clear();
  Title.clear();
  Duration = 0;
  Keywords.clear();
  Categories.clear();
  Cover.clear();
  Rating = 0;
  // The same default that LoadFromString uses when the field cannot be read.
  IsFromSite = true;
  IsFavorites = false;
  IsUserTrack = false;
  FSearchTextsReady = false;
}

// Copies by way of the text form, so only the saved fields are carried over. Genre is derived
// again from Categories and is the stored value, not the display name that LoadFromFolder puts
// there. A null Track leaves this one cleared.
void TLibraryTrack::Assign(const TLibraryTrack* Track) {
  Clear();
  if (Track) LoadFromString(Track->SaveToString());
}

void TLibraryTrack::LoadFromString(const QString& Str) {
  Clear();
  if (Str.size() < 1 || !Str.startsWith(QLatin1Char('"')) || !Str.endsWith(QLatin1Char('"'))) return;
  // The fields, split at quote-comma-quote only.
  QStringView Parts[11];
  // The outer quotes are dropped first, so each separator found lies between two fields.
  QStringView Rest = QStringView(Str).mid(1, Str.size() - 2);
  int Count = 0;
  while (Count < 11) {
    const qsizetype At = Rest.indexOf(FieldSeparator);
    Parts[Count++] = At < 0 ? Rest : Rest.left(At);
    if (At < 0) break;
    Rest = Rest.mid(At + FieldSeparator.size());
  }
  // All 11 fields must be there before the first is assigned: a short line fills none of them.
  // Text after an eleventh separator is ignored.
  if (Count < 11) return;
  FileName = Parts[0].toString();
  Author = Parts[1].toString();
  Title = Parts[2].toString();
  Duration = LibraryIntDef(Parts[3], 0);
  Keywords = Parts[4].toString();
  Categories = Parts[5].toString();
  Cover = Parts[6].toString();
  // Only the low eight bits are kept, as Rating is a single byte.
  Rating = uint8_t(LibraryIntDef(Parts[7], 0) & 0xFF);
  IsFromSite = LibraryBoolDef(Parts[8], true);
  IsFavorites = LibraryBoolDef(Parts[9], false);
  IsUserTrack = LibraryBoolDef(Parts[10], false);
  // The first genre value.
  Genre.clear();
  const QLatin1String GenreTag("genre");
  for (const QStringView Item : QStringView(Categories).tokenize(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (Item.startsWith(GenreTag)) {
      // The added 1 skips the "=": in "genre=rock" the value starts at 6. Later genres stay in
      // Categories only.
      Genre = Item.mid(GenreTag.size() + 1).toString();
      break;
    }
}

// Writes the 11 fields in the order LoadFromString reads them; Genre is left out because it is
// derived from Categories.
QString TLibraryTrack::SaveToString() const {
  const auto B = [](bool V) { return V ? QStringLiteral("True") : QStringLiteral("False"); };
  return QLatin1Char('"') +
         QStringList{FileName, Author, Title, QString::number(Duration), Keywords, Categories, Cover,
                     QString::number(Rating), B(IsFromSite), B(IsFavorites), B(IsUserTrack)}
             .join(FieldSeparator) +
         QLatin1Char('"');
}

// Values come in the order they are stored: "mood=calm;genre=rock;mood=sad" asked for "mood" gives
// "calm" and "sad".
QStringList TLibraryTrack::GetCategoryValues(const QString& Category) const {
  QStringList Values;
  for (const QStringView Item : QStringView(Categories).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (Item.startsWith(Category)) Values.append(Item.mid(Category.size() + 1).toString());
  return Values;
}

// Drops the old items of the category and appends the new ones at the end. Setting "mood" to "sad"
// in "mood=calm;genre=rock" gives "genre=rock;mood=sad"; an empty Values removes the category from
// the track.
void TLibraryTrack::SetCategoryValues(const QString& Category, const QStringList& Values) {
  QStringList Items;
  for (const QString& Item : Categories.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!Item.startsWith(Category)) Items.append(Item);
  for (const QString& V : Values) Items.append(Category + QLatin1Char('=') + V);
  Categories = Items.join(QLatin1Char(';'));
}

// The name depends on the file name, author and title together, so a change to any of them gives
// another name. The extension is kept with its dot: "a.mp3" becomes 32 hex digits and ".mp3".
QString TLibraryTrack::GetHashFileName() const {
  const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
  return MD5HexLower(FileName + QStringLiteral("||") + Author + QStringLiteral("||") + Title) +
         (Dot >= 0 ? FileName.mid(Dot) : QString());
}

// An author without a title is not shown; the file name is used then.
QString TLibraryTrack::GetTitleStr() const {
  if (!Author.isEmpty() && !Title.isEmpty()) return Author + QStringLiteral(" - ") + Title;
  return Title.isEmpty() ? FileName : Title;
}

// Only marks the lower-case copies as stale; call it after changing the title, author or keywords,
// or searches go on using the old texts.
void TLibraryTrack::UpdateSearchTexts() { FSearchTextsReady = false; }

// Builds the lower-case copies at the first need and keeps them, so that a search does not convert
// each track again.
void TLibraryTrack::PrepareSearchTexts() const {
  if (FSearchTextsReady) return;
  FLowerTitle = Title.toLower();
  FLowerAuthor = Author.toLower();
  FLowerKeywords = Keywords.toLower();
  FSearchTextsReady = true;
}

// The name is appended to "Audio/" or "Cover/", so it must be one plain part of a path: "../x.mp3"
// is refused, "..x.mp3" is accepted.
bool IsPlainLibraryFileName(const QString& Name) {
  return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
         !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && !Name.contains(QChar(u'\0'));
}

// ---- TVlmMusicLibrary ----

TVlmMusicLibrary::TVlmMusicLibrary() = default;
TVlmMusicLibrary::~TVlmMusicLibrary() = default;

// The one place that ties each category to its file; Clear and LoadFromFolder both walk it, so a
// new category has to be listed here.
std::array<TVlmMusicLibrary::TAxisFile, 7> TVlmMusicLibrary::Axes() {
  return {{{&FCategoryMoods, "Moods.dat"},
           {&FCategoryGenres, "Genres.dat"},
           {&FCategoryCategories, "Categories.dat"},
           {&FCategoryTempo, "Tempo.dat"},
           {&FCategoryVocal, "Vocal.dat"},
           {&FCategoryTimes, "Times.dat"},
           {&FCategoryRating, "Ratings.dat"}}};
}

// Destroys the tracks, so pointers obtained from GetTrack or a search must not be used afterwards.
void TVlmMusicLibrary::Clear() {
  FTracks.clear();
  for (const TAxisFile& A : Axes()) A.Category->Clear();
}

TLibraryTrack* TVlmMusicLibrary::GetTrack(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FTracks[size_t(Index)].get() : nullptr;
}

// Takes over the track and returns its index, the last one; a null track adds nothing and returns
// -1.
int32_t TVlmMusicLibrary::AddTrack(std::unique_ptr<TLibraryTrack> Track) {
  if (!Track) return -1;
  Track->UpdateSearchTexts();
  FTracks.push_back(std::move(Track));
  return Count() - 1;
}

// Compares addresses, not contents: an equal copy of a track is not found.
int32_t TVlmMusicLibrary::IndexOf(const TLibraryTrack* Track) const {
  for (size_t i = 0; i < FTracks.size(); ++i)
    if (FTracks[i].get() == Track) return int32_t(i);
  return -1;
}

// The track is destroyed and the indexes of those behind it drop by one.
bool TVlmMusicLibrary::DelTrack(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FTracks.erase(FTracks.begin() + Index);
  return true;
}

// A track that is not in the library gives index -1, which the other DelTrack refuses.
bool TVlmMusicLibrary::DelTrack(const TLibraryTrack* Track) { return DelTrack(IndexOf(Track)); }

// NewIndex is the place in the finished list. Moving 0 to 2 in A B C D first leaves B C D, then
// inserts A at 2: B C A D.
bool TVlmMusicLibrary::MoveTrack(int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex == NewIndex || OldIndex < 0 || NewIndex < 0 || OldIndex >= Count() || NewIndex >= Count()) return false;
  std::unique_ptr<TLibraryTrack> T = std::move(FTracks[size_t(OldIndex)]);
  FTracks.erase(FTracks.begin() + OldIndex);
  FTracks.insert(FTracks.begin() + NewIndex, std::move(T));
  return true;
}

// Makes the two subfolders but not the folder itself, which must exist already.
bool TVlmMusicLibrary::CreateFolders(const QString& Folder) {
  const QString F = WithSlash(Folder);
  if (F.isEmpty() || !QFileInfo(F).isDir()) return false;
  for (const char* Sub : {"Audio", "Cover"}) {
    const QString Path = F + QLatin1String(Sub);
    if (!QFileInfo(Path).isDir() && !QDir().mkdir(Path)) return false;
  }
  return true;
}

void TVlmMusicLibrary::LoadFromFolder(const QString& Folder, const QString& Language, bool EditorMode) {
  Clear();
  const QString F = WithSlash(Folder);
  // A missing folder leaves the library empty, since the old content is cleared by then.
  if (F.isEmpty() || !QFileInfo(F).isDir()) return;
  for (const TAxisFile& A : Axes()) A.Category->LoadFromFile(F + QLatin1String(A.FileName), Language);
  // Genre values to their display names, letter case ignored.
  QHash<QString, int32_t> GenreIndex;
  for (int32_t i = 0; i < FCategoryGenres.Count(); ++i) {
    const QString Key = FCategoryGenres.Values()[i].toCaseFolded();
    // Of values that differ only in letter case the first keeps the entry, as in IndexOf.
    if (!GenreIndex.contains(Key)) GenreIndex.insert(Key, i);
  }
  // Each folder is listed once up front, so a track costs a set lookup instead of a file check.
  const QSet<QString> AudioLinks = LinksOut(F + QStringLiteral("Audio/"));
  const QSet<QString> CoverLinks = LinksOut(F + QStringLiteral("Cover/"));
  TTrackLineReader Reader(F + TracksFileName);
  QString Line;
  while (Reader.Next(Line)) {
    auto T = std::make_unique<TLibraryTrack>();
    T->LoadFromString(Line);
    if (!T->Genre.isEmpty()) {
      auto It = GenreIndex.constFind(T->Genre);
      // The genre is tried as written first, and folded only when that fails.
      if (It == GenreIndex.cend()) It = GenreIndex.constFind(T->Genre.toCaseFolded());
      QString Name = It == GenreIndex.cend() ? QString() : FCategoryGenres.GUIValues()[*It];
      // A genre that the category file does not list becomes empty. The ampersand is doubled
      // because captions take a single one as the mark of a shortcut key: "R&B" becomes "R&&B".
      T->Genre = Name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    if (T->IsEmpty()) continue;
    if (!IsPlainLibraryFileName(T->FileName) || AudioLinks.contains(T->FileName)) continue;
    // An unsuitable cover drops the whole track, not just its cover; having no cover is fine.
    if (!T->Cover.isEmpty() && (!IsPlainLibraryFileName(T->Cover) || CoverLinks.contains(T->Cover))) continue;
    // The editor gets only tracks whose audio file is present; otherwise tracks without a file
    // stay in the list.
    if (EditorMode && !QFileInfo(F + QStringLiteral("Audio/") + T->FileName).isFile()) continue;
    FTracks.push_back(std::move(T));
  }
}

// Writes the track list only; the category files are not touched.
bool TVlmMusicLibrary::SaveToFolder(const QString& Folder) const {
  const QString F = WithSlash(Folder);
  if (!CreateFolders(F)) {
    if (AppLog) AppLog->LogW(QStringLiteral("TVlmMusicLibrary.SaveToFolder: no library folder ") + F);
    return false;
  }
  // The byte-order mark of little-endian UTF-16, by which the reader recognises the encoding.
  QByteArray Bytes("\xFF\xFE", 2);
  for (const auto& T : FTracks) {
    const QString Line = T->SaveToString() + QStringLiteral("\r\n");
    const qsizetype At = Bytes.size();
    Bytes.resize(At + Line.size() * 2);
    char* Out = Bytes.data() + At;
    for (qsizetype i = 0; i < Line.size(); ++i) {
      const char16_t C = Line[i].unicode();
      // The low byte goes first whatever the machine's own order: U+0416 is written as 16 04.
      Out[2 * i] = char(C & 0xFF);
      Out[2 * i + 1] = char(C >> 8);
    }
  }
  try {
    TAtomicFile File(F + TracksFileName, TFileDurability::Synced);
    File.Open();
    // A short write throws, so Commit is reached only with the complete list written.
    if (File.Device()->write(Bytes) != Bytes.size())
      throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(F + TracksFileName, File.Device()->errorString()));
    File.Commit();
    return true;
  } catch (const Exception& E) {
    if (AppLog) AppLog->LogE(E);
    return false;
  }
}

int32_t TVlmMusicLibrary::CheckCoverFileName(const QString& FileName) const {
  // Only the last part of the path counts, in lower case: "/pics/Sky.JPG" looks for the cover
  // "sky.jpg".
  const QString Name = QFileInfo(FileName).fileName().toLower();
  for (size_t i = 0; i < FTracks.size(); ++i)
    if (FTracks[i]->Cover == Name) return int32_t(i);
  return -1;
}

TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchTracks(const TLibraryCategory* Category, const QString& Value) const {
  TDynArrayOfLibraryTracks Found;
  // No category or no value means no filter: every track is returned.
  if (!Category || Value.isEmpty()) {
    Found.reserve(FTracks.size());
    for (const auto& T : FTracks) Found.push_back(T.get());
    return Found;
  }
  // The text is looked for anywhere in Categories, so "genre=rock" also finds a track with
  // "genre=rocksteady". CountTracks reproduces this.
  const QString Text = Category->Tag() + QLatin1Char('=') + Value;
  for (const auto& T : FTracks)
    if (T->Categories.contains(Text)) Found.push_back(T.get());
  return Found;
}

// Finds tracks by what the user sees: the typed text is matched with the displayed category names
// and turned into stored items, then with title, author and keywords. Typing "рок" may find the
// name "Рок", whose value "rock" gives the item "genre=rock". Ratings are not searched, and an
// empty text finds every track.
TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchTracks(const QString& Str) const {
  TDynArrayOfLibraryTracks Found;
  QStringList Items;
  for (const TLibraryCategory* C :
       {&FCategoryMoods, &FCategoryGenres, &FCategoryCategories, &FCategoryTempo, &FCategoryVocal, &FCategoryTimes})
    for (const QString& V : C->SearchValues(Str)) Items.append(C->Tag() + QLatin1Char('=') + V);
  const QString Lower = Str.toLower();
  for (const auto& T : FTracks) {
    bool Match = T->LowerTitle().contains(Lower) || T->LowerAuthor().contains(Lower) || T->LowerKeywords().contains(Lower);
    for (qsizetype i = 0; !Match && i < Items.size(); ++i) Match = T->Categories.contains(Items[i]);
    if (Match) Found.push_back(T.get());
  }
  return Found;
}

namespace {

// The index of an axis name among the seven (mood, genre, category, tempo, vocal, time, rating); -1
// for any other.
int32_t LibraryTagIndex(QStringView Name) {
  static const char* const Tags[] = {"mood", "genre", "category", "tempo", "vocal", "time", "rating"};
  for (int32_t i = 0; i < 7; ++i)
    if (Name.size() == qsizetype(std::strlen(Tags[i])) && Name == QLatin1String(Tags[i])) return i;
  return -1;
}

}  // namespace

// Gives, for each category in the order passed, one count per value: the number of tracks
// SearchTracks would find for it. It makes one pass over the tracks instead of one search per
// value. The pointers must not be null.
std::vector<std::vector<int32_t>> TVlmMusicLibrary::CountTracks(
    const std::vector<const TLibraryCategory*>& Categories) const {
  // A value without "=" and ";" is found in a track whose items are each a known axis name, "=" and
  // a value without "=" exactly when an item of its own axis has a value that begins with it (the
  // axis names are no suffixes of each other): such items are looked up. Any other track or value is
  // searched as SearchTracks searches.
  struct TAxisCount {
    const TLibraryCategory* Category;
    int32_t Tag = -1;  // index in Tags; -1 for an axis of another name (always searched)
    std::vector<QString> Texts;
    std::vector<bool> Plain;
    // The keys are views of the category's own strings, so the categories must stay unchanged
    // during the count.
    std::unordered_map<std::u16string_view, int32_t> Index;  // a plain value's first index
    std::vector<std::vector<int32_t>> Prefixes;               // of each value: the plain values it begins with
    std::vector<int32_t> Searched;  // the values searched in every track (empty or not plain)
    std::vector<int32_t> Counts;
    std::vector<int64_t> Seen;  // the last track that counted for each value
  };
  const auto View = [](const QString& S) { return std::u16string_view(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size())); };
  std::vector<TAxisCount> Axes;
  for (const TLibraryCategory* C : Categories) {
    TAxisCount A;
    A.Category = C;
    A.Tag = LibraryTagIndex(C->Tag());
    const QStringList& Values = C->Values();
    const size_t N = size_t(Values.size());
    A.Texts.resize(N);
    A.Plain.resize(N);
    A.Prefixes.resize(N);
    A.Counts.assign(N, 0);
    // Tracks are numbered from 0, so -1 means that none has counted yet.
    A.Seen.assign(N, -1);
    for (size_t i = 0; i < N; ++i) {
      const QString& V = Values[qsizetype(i)];
      A.Texts[i] = C->Tag() + QLatin1Char('=') + V;
      A.Plain[i] = !V.isEmpty() && !V.contains(QLatin1Char('=')) && !V.contains(QLatin1Char(';'));
      if (A.Plain[i])
        A.Index.emplace(View(V), int32_t(i));
      else
        A.Searched.push_back(int32_t(i));
    }
    // Each plain value begins with itself, so it is in its own list. With "rock" and "rocksteady",
    // the second lists both. Of equal values Index holds only the first, but its list names them
    // all, so each gets its count.
    for (size_t i = 0; i < N; ++i)
      for (size_t j = 0; j < N; ++j)
        if (A.Plain[j] && Values[qsizetype(i)].startsWith(Values[qsizetype(j)])) A.Prefixes[i].push_back(int32_t(j));
    Axes.push_back(std::move(A));
  }
  struct TItem {
    int32_t Tag;
    QStringView Value;
  };
  // Kept outside the loop so that its memory is reused from track to track.
  std::vector<TItem> Items;
  for (int64_t t = 0; t < int64_t(FTracks.size()); ++t) {
    const TLibraryTrack& T = *FTracks[size_t(t)];
    bool Simple = true;
    Items.clear();
    for (const QStringView Item : QStringView(T.Categories).tokenize(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const qsizetype Eq = Item.indexOf(QLatin1Char('='));
      const int32_t Tag = Eq < 0 ? -1 : LibraryTagIndex(Item.left(Eq));
      // An item without "=", of an unknown axis or with a second "=" sends the whole track to the
      // plain text search; the items gathered so far are then not used.
      if (Tag < 0 || Item.indexOf(QLatin1Char('='), Eq + 1) >= 0) {
        Simple = false;
        break;
      }
      Items.push_back({Tag, Item.mid(Eq + 1)});
    }
    for (TAxisCount& A : Axes) {
      const QStringList& Values = A.Category->Values();
      const auto Count = [&](int32_t i) {
        // A track counts once for a value, even when several items lead to it:
        // "genre=rock;genre=rocksteady" adds one to "rock".
        if (A.Seen[size_t(i)] == t) return;
        A.Seen[size_t(i)] = t;
        ++A.Counts[size_t(i)];
      };
      // An empty value finds every track; values the items cannot stand for are searched.
      const auto Search = [&](int32_t i) {
        if (Values[qsizetype(i)].isEmpty() || T.Categories.contains(A.Texts[size_t(i)])) Count(i);
      };
      if (!Simple || A.Tag < 0) {
        for (int32_t i = 0; i < int32_t(A.Texts.size()); ++i) Search(i);
        continue;
      }
      for (const int32_t i : A.Searched) Search(i);
      for (const TItem& Item : Items) {
        if (Item.Tag != A.Tag) continue;
        const std::u16string_view V(reinterpret_cast<const char16_t*>(Item.Value.utf16()), size_t(Item.Value.size()));
        const auto Exact = A.Index.find(V);
        if (Exact != A.Index.end()) {
          // The list includes the value itself, so the exact match is counted here too.
          for (const int32_t j : A.Prefixes[size_t(Exact->second)]) Count(j);
          continue;
        }
        // A value of the track that is none of the axis: the axis values it begins with.
        for (size_t j = 0; j < A.Texts.size(); ++j)
          if (A.Plain[j] && Item.Value.startsWith(Values[qsizetype(j)])) Count(int32_t(j));
      }
    }
  }
  std::vector<std::vector<int32_t>> Result;
  for (TAxisCount& A : Axes) Result.push_back(std::move(A.Counts));
  return Result;
}

TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchFavoritesTracks() const {
  TDynArrayOfLibraryTracks Found;
  for (const auto& T : FTracks)
    if (T->IsFavorites) Found.push_back(T.get());
  return Found;
}

TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchUserTracks() const {
  TDynArrayOfLibraryTracks Found;
  for (const auto& T : FTracks)
    if (T->IsUserTrack) Found.push_back(T.get());
  return Found;
}

// A text that is not a number reads as 0 and so finds the tracks with rating 0.
TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchUserRating(const QString& Value) const {
  const int64_t Rating = StrToInt64Def(Value, 0);
  TDynArrayOfLibraryTracks Found;
  for (const auto& T : FTracks)
    if (T->Rating == Rating) Found.push_back(T.get());
  return Found;
}

// Tracks are matched by exact file name, because those given may belong to another library. Only
// the first track of that name is marked, names not found are passed over, and existing marks are
// never removed.
void TVlmMusicLibrary::SetFavoritesTracks(const TDynArrayOfLibraryTracks& ATracks) {
  for (const TLibraryTrack* Given : ATracks) {
    if (!Given) continue;
    for (const auto& T : FTracks)
      if (T->FileName == Given->FileName) {
        T->IsFavorites = true;
        break;
      }
  }
}

// Appends new tracks built from the given ones; nothing is replaced. Keywords, categories, cover,
// rating and the favourite mark are not taken over.
void TVlmMusicLibrary::SetUserTracks(const TDynArrayOfLibraryTracks& ATracks) {
  for (const TLibraryTrack* Given : ATracks) {
    if (!Given) continue;
    auto T = std::make_unique<TLibraryTrack>();
    T->FileName = Given->FileName;
    T->Author = Given->Author;
    T->Title = Given->Title;
    T->Duration = Given->Duration;
    T->IsFromSite = false;
    T->IsUserTrack = true;
    AddTrack(std::move(T));
  }
}

// ---- The user's copy ----

void UpdateLocalMusicLibrary(const TFormMusicLibraryParams& Params) {
  const QString Src = WithSlash(Params.SrcPath);
  const QString Dst = WithSlash(Params.DstAppDataPath);
  const QString Language = Params.Language.isEmpty() ? QStringLiteral("russian") : Params.Language;
  const TDateTime SourceTime = LibraryFileTime(Src + TracksFileName);
  // The copy is made when the user has no list, when no earlier update is recorded, or when the
  // shipped list is newer than the recorded one. If the registry key cannot be opened, it is made
  // on each call.
  bool Copy = !QFileInfo(Dst + TracksFileName).isFile();
  TRegistry Reg;
  const bool RegOpen = OpenProgramRegKey(&Reg);
  if (!Copy) {
    if (!RegOpen || !Reg.ValueExists(QStringLiteral("LastUpdateTrackBase")))
      Copy = true;
    else
      Copy = SourceTime > Reg.ReadDateTime(QStringLiteral("LastUpdateTrackBase"), 0);
  }
  if (Copy) {
    if (Src.isEmpty() || !QFileInfo(Src).isDir())
      throw EInOutError(QStringLiteral("Нет папки каталога музыки программы: %1").arg(Src));
    TDynArrayOfLibraryTracks Favorites, UserTracks;
    // Owns the tracks that Favorites and UserTracks point to, so it must live until the merge is
    // done.
    TVlmMusicLibrary Current;
    // Loaded without the editor mode, so that marked tracks whose audio file is absent are not
    // lost from the merge.
    Current.LoadFromFolder(Dst, Language, false);
    Favorites = Current.SearchFavoritesTracks();
    UserTracks = Current.SearchUserTracks();
    if (!QDir().mkpath(Dst)) throw EInOutError(QStringLiteral("Не удалось создать папку %1").arg(Dst));
    // Everything but the track list first: the user's list stays until the merged one replaces it.
    CopyLibraryTree(Src, Dst, TracksFileName);
    // Missing folders are only noted here and reported after the list is written, so the user
    // still gets the list.
    QStringList Missing;
    for (const char* Sub : {"Audio", "Cover"})
      if (!QFileInfo(Src + QLatin1String(Sub)).isDir()) Missing << Src + QLatin1String(Sub);
    bool Written = false;
    if (Favorites.empty() && UserTracks.empty()) {
      // With nothing of the user's to keep, the shipped list is copied byte for byte.
      Written = ReplaceFileWithCopy(Src + TracksFileName, Dst + TracksFileName, TFileDurability::Synced);
    } else {
      TVlmMusicLibrary Merged;
      Merged.LoadFromFolder(Src, Language, false);
      Merged.SetUserTracks(UserTracks);
      // Must follow SetUserTracks, which adds the user's tracks without the favourite mark; this
      // puts it back on those that had it.
      Merged.SetFavoritesTracks(Favorites);
      Written = Merged.SaveToFolder(Dst);
    }
    if (!Written) throw EInOutError(QStringLiteral("Не удалось записать список треков в %1").arg(Dst));
    if (!Missing.isEmpty()) throw EInOutError(QStringLiteral("Нет папки %1").arg(Missing.join(QStringLiteral(", "))));
    // Recorded last: a failure above throws first, so the next call tries the copy again. The time
    // stored is that of the shipped list, not the present one, as that is what the next call
    // compares.
    if (RegOpen) Reg.WriteDateTime(QStringLiteral("LastUpdateTrackBase"), SourceTime);
  }
  // Set whether or not a copy was needed, but not after a failure.
  MusicLibraryAppID = Params.AppID;
}
