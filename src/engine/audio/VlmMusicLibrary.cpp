#include "engine/audio/VlmMusicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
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
const QString FieldSeparator = QStringLiteral("\",\"");
constexpr qsizetype MaxTrackLineBytes = 64 * 1024;

QString AsciiLower(const QString& S) {
  QString R = S;
  for (QChar& C : R)
    if (C >= QLatin1Char('A') && C <= QLatin1Char('Z')) C = QChar(C.unicode() + 32);
  return R;
}

bool LibraryBoolDef(const QString& S, bool Default) {
  const QString T = S.trimmed();
  if (T.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (T.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  double V = 0;
  if (TryStrToFloat(T, V)) return V != 0;
  return Default;
}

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
    if (E->d_type == DT_UNKNOWN) {
      struct stat Info;
      Link = ::lstat(QFile::encodeName(Folder + Name).constData(), &Info) == 0 && S_ISLNK(Info.st_mode);
    }
    if (!Link) continue;
    if (Inside.isEmpty()) Inside = WithSlash(QFileInfo(Folder).canonicalFilePath());
    const QString Target = QFileInfo(Folder + Name).canonicalFilePath();
    if (Target.isEmpty() || Inside.size() <= 1 || !Target.startsWith(Inside)) Out.insert(Name);
  }
  ::closedir(D);
  return Out;
}

// Reads a track list line by line in the encoding its byte-order mark names.
class TTrackLineReader {
public:
  explicit TTrackLineReader(const QString& FileName) : FFile(FileName) {
    if (!FFile.open(QIODevice::ReadOnly)) return;
    FOpen = true;
    Fill();
    if (FBuffer.startsWith("\xEF\xBB\xBF")) {
      FKind = kUtf8;
      FPos = 3;
    } else if (FBuffer.startsWith("\xFF\xFE")) {
      FKind = kUtf16LE;
      FPos = 2;
    } else if (FBuffer.startsWith("\xFE\xFF")) {
      FKind = kUtf16BE;
      FPos = 2;
    }
  }
  // The next line without its end; False at the end, on a read failure or at a line too long.
  bool Next(QString& Line) {
    if (!FOpen) return false;
    const int Unit = FKind == kUtf16LE || FKind == kUtf16BE ? 2 : 1;
    for (;;) {
      qsizetype End = -1;
      for (qsizetype i = FPos; i + Unit <= FBuffer.size(); i += Unit) {
        const uint16_t C = Unit == 1 ? uint8_t(FBuffer[i])
                           : FKind == kUtf16LE ? uint16_t(uint8_t(FBuffer[i]) | (uint8_t(FBuffer[i + 1]) << 8))
                                               : uint16_t((uint8_t(FBuffer[i]) << 8) | uint8_t(FBuffer[i + 1]));
        if (C == '\n' || C == '\r') {
          End = i;
          break;
        }
      }
      if (End < 0) {
        if (FBuffer.size() - FPos > MaxTrackLineBytes) return FOpen = false;
        if (FAtEnd) {
          if (FBuffer.size() - FPos < Unit) return FOpen = false;
          End = FBuffer.size() - (FBuffer.size() - FPos) % Unit;
        } else {
          Fill();
          continue;
        }
      }
      if (End - FPos > MaxTrackLineBytes) return FOpen = false;
      Line = Decode(FBuffer.constData() + FPos, End - FPos);
      FPos = End;
      // One line end: CR LF, LF or CR.
      if (FPos < FBuffer.size()) {
        const bool Cr = UnitAt(FPos) == '\r';
        FPos += Unit;
        if (Cr) {
          if (FPos + Unit > FBuffer.size() && !FAtEnd) Fill();
          if (FPos + Unit <= FBuffer.size() && UnitAt(FPos) == '\n') FPos += Unit;
        }
      }
      return true;
    }
  }

private:
  enum TKind { kEightBit, kUtf8, kUtf16LE, kUtf16BE };
  uint16_t UnitAt(qsizetype i) const {
    if (FKind == kUtf16LE) return uint16_t(uint8_t(FBuffer[i]) | (uint8_t(FBuffer[i + 1]) << 8));
    if (FKind == kUtf16BE) return uint16_t((uint8_t(FBuffer[i]) << 8) | uint8_t(FBuffer[i + 1]));
    return uint8_t(FBuffer[i]);
  }
  void Fill() {
    if (FPos > 0) {
      FBuffer.remove(0, FPos);
      FPos = 0;
    }
    const QByteArray More = FFile.read(64 * 1024);
    if (More.isEmpty()) FAtEnd = true;
    FBuffer += More;
  }
  QString Decode(const char* Data, qsizetype Size) const {
    switch (FKind) {
      case kUtf8: return QString::fromUtf8(Data, Size);
      case kUtf16LE: {
        QString S(Size / 2, Qt::Uninitialized);
        char16_t* Out = reinterpret_cast<char16_t*>(S.data());
        for (qsizetype i = 0; i < Size / 2; ++i)
          Out[i] = char16_t(uint8_t(Data[2 * i]) | (uint8_t(Data[2 * i + 1]) << 8));
        return S;
      }
      case kUtf16BE: {
        QString S(Size / 2, Qt::Uninitialized);
        char16_t* Out = reinterpret_cast<char16_t*>(S.data());
        for (qsizetype i = 0; i < Size / 2; ++i)
          Out[i] = char16_t((uint8_t(Data[2 * i]) << 8) | uint8_t(Data[2 * i + 1]));
        return S;
      }
      case kEightBit: break;
    }
    return DecodeEightBitText(QByteArray(Data, Size));
  }

  QFile FFile;
  bool FOpen = false;
  bool FAtEnd = false;
  TKind FKind = kEightBit;
  QByteArray FBuffer;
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
      CopyLibraryTree(Source + E.fileName() + QLatin1Char('/'), Target + E.fileName() + QLatin1Char('/'), QString());
    } else if (E.isFile() && (Skip.isEmpty() || E.fileName().compare(Skip, Qt::CaseInsensitive) != 0)) {
      if (!ReplaceFileWithCopy(E.filePath(), Target + E.fileName(), TFileDurability::Replaced))
        if (AppLog) AppLog->LogW(QStringLiteral("UpdateLocalMusicLibrary: cannot copy ") + E.fileName());
    }
  }
}

TDateTime LibraryFileTime(const QString& FileName) {
  const QFileInfo Info(FileName);
  if (!Info.exists()) return 0;
  const QDateTime T = Info.lastModified();
  return T.isValid() ? QDateTimeToDateTime(T) : 0;
}

}  // namespace

// ---- TLibraryCategory ----

void TLibraryCategory::Clear() {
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
  if (!Section || Section->Keys.empty()) Section = FindIniSection(Sections, QStringLiteral("russian"));
  if (!Section) return;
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
  IsFromSite = true;
  IsFavorites = false;
  IsUserTrack = false;
  FLowerTitle.clear();
  FLowerAuthor.clear();
  FLowerKeywords.clear();
}

void TLibraryTrack::Assign(const TLibraryTrack* Track) {
  Clear();
  if (Track) LoadFromString(Track->SaveToString());
}

void TLibraryTrack::LoadFromString(const QString& Str) {
  Clear();
  if (Str.size() < 1 || !Str.startsWith(QLatin1Char('"')) || !Str.endsWith(QLatin1Char('"'))) return;
  const QStringList Parts = QStringView(Str).mid(1, Str.size() - 2).toString().split(FieldSeparator);
  if (Parts.size() < 11) return;
  FileName = Parts[0];
  Author = Parts[1];
  Title = Parts[2];
  Duration = StrToInt64Def(Parts[3], 0);
  Keywords = Parts[4];
  Categories = Parts[5];
  Cover = Parts[6];
  Rating = uint8_t(StrToInt64Def(Parts[7], 0) & 0xFF);
  IsFromSite = LibraryBoolDef(Parts[8], true);
  IsFavorites = LibraryBoolDef(Parts[9], false);
  IsUserTrack = LibraryBoolDef(Parts[10], false);
  const QStringList Genres = GetCategoryValues(QStringLiteral("genre"));
  Genre = Genres.isEmpty() ? QString() : Genres.first();
  UpdateSearchTexts();
}

QString TLibraryTrack::SaveToString() const {
  const auto B = [](bool V) { return V ? QStringLiteral("True") : QStringLiteral("False"); };
  return QLatin1Char('"') +
         QStringList{FileName, Author, Title, QString::number(Duration), Keywords, Categories, Cover,
                     QString::number(Rating), B(IsFromSite), B(IsFavorites), B(IsUserTrack)}
             .join(FieldSeparator) +
         QLatin1Char('"');
}

QStringList TLibraryTrack::GetCategoryValues(const QString& Category) const {
  QStringList Values;
  for (const QStringView Item : QStringView(Categories).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (Item.startsWith(Category)) Values.append(Item.mid(Category.size() + 1).toString());
  return Values;
}

void TLibraryTrack::SetCategoryValues(const QString& Category, const QStringList& Values) {
  QStringList Items;
  for (const QString& Item : Categories.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!Item.startsWith(Category)) Items.append(Item);
  for (const QString& V : Values) Items.append(Category + QLatin1Char('=') + V);
  Categories = Items.join(QLatin1Char(';'));
}

QString TLibraryTrack::GetHashFileName() const {
  const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
  return MD5HexLower(FileName + QStringLiteral("||") + Author + QStringLiteral("||") + Title) +
         (Dot >= 0 ? FileName.mid(Dot) : QString());
}

QString TLibraryTrack::GetTitleStr() const {
  if (!Author.isEmpty() && !Title.isEmpty()) return Author + QStringLiteral(" - ") + Title;
  return Title.isEmpty() ? FileName : Title;
}

void TLibraryTrack::UpdateSearchTexts() {
  FLowerTitle = Title.toLower();
  FLowerAuthor = Author.toLower();
  FLowerKeywords = Keywords.toLower();
}

bool IsPlainLibraryFileName(const QString& Name) {
  return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
         !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && !Name.contains(QChar(u'\0'));
}

// ---- TVlmMusicLibrary ----

TVlmMusicLibrary::TVlmMusicLibrary() = default;
TVlmMusicLibrary::~TVlmMusicLibrary() = default;

std::array<TVlmMusicLibrary::TAxisFile, 7> TVlmMusicLibrary::Axes() {
  return {{{&FCategoryMoods, "Moods.dat"},
           {&FCategoryGenres, "Genres.dat"},
           {&FCategoryCategories, "Categories.dat"},
           {&FCategoryTempo, "Tempo.dat"},
           {&FCategoryVocal, "Vocal.dat"},
           {&FCategoryTimes, "Times.dat"},
           {&FCategoryRating, "Ratings.dat"}}};
}

void TVlmMusicLibrary::Clear() {
  FTracks.clear();
  for (const TAxisFile& A : Axes()) A.Category->Clear();
}

TLibraryTrack* TVlmMusicLibrary::GetTrack(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FTracks[size_t(Index)].get() : nullptr;
}

int32_t TVlmMusicLibrary::AddTrack(std::unique_ptr<TLibraryTrack> Track) {
  if (!Track) return -1;
  Track->UpdateSearchTexts();
  FTracks.push_back(std::move(Track));
  return Count() - 1;
}

int32_t TVlmMusicLibrary::IndexOf(const TLibraryTrack* Track) const {
  for (size_t i = 0; i < FTracks.size(); ++i)
    if (FTracks[i].get() == Track) return int32_t(i);
  return -1;
}

bool TVlmMusicLibrary::DelTrack(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FTracks.erase(FTracks.begin() + Index);
  return true;
}

bool TVlmMusicLibrary::DelTrack(const TLibraryTrack* Track) { return DelTrack(IndexOf(Track)); }

bool TVlmMusicLibrary::MoveTrack(int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex == NewIndex || OldIndex < 0 || NewIndex < 0 || OldIndex >= Count() || NewIndex >= Count()) return false;
  std::unique_ptr<TLibraryTrack> T = std::move(FTracks[size_t(OldIndex)]);
  FTracks.erase(FTracks.begin() + OldIndex);
  FTracks.insert(FTracks.begin() + NewIndex, std::move(T));
  return true;
}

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
  if (F.isEmpty() || !QFileInfo(F).isDir()) return;
  for (const TAxisFile& A : Axes()) A.Category->LoadFromFile(F + QLatin1String(A.FileName), Language);
  // Genre values to their display names, letter case ignored.
  QHash<QString, int32_t> GenreIndex;
  for (int32_t i = 0; i < FCategoryGenres.Count(); ++i) {
    const QString Key = FCategoryGenres.Values()[i].toCaseFolded();
    if (!GenreIndex.contains(Key)) GenreIndex.insert(Key, i);
  }
  const QSet<QString> AudioLinks = LinksOut(F + QStringLiteral("Audio/"));
  const QSet<QString> CoverLinks = LinksOut(F + QStringLiteral("Cover/"));
  TTrackLineReader Reader(F + TracksFileName);
  QString Line;
  while (Reader.Next(Line)) {
    auto T = std::make_unique<TLibraryTrack>();
    T->LoadFromString(Line);
    if (!T->Genre.isEmpty()) {
      const auto It = GenreIndex.constFind(T->Genre.toCaseFolded());
      QString Name = It == GenreIndex.cend() ? QString() : FCategoryGenres.GUIValues()[*It];
      T->Genre = Name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    if (T->IsEmpty()) continue;
    if (!IsPlainLibraryFileName(T->FileName) || AudioLinks.contains(T->FileName)) continue;
    if (!T->Cover.isEmpty() && (!IsPlainLibraryFileName(T->Cover) || CoverLinks.contains(T->Cover))) continue;
    if (EditorMode && !QFileInfo(F + QStringLiteral("Audio/") + T->FileName).isFile()) continue;
    FTracks.push_back(std::move(T));
  }
}

bool TVlmMusicLibrary::SaveToFolder(const QString& Folder) const {
  const QString F = WithSlash(Folder);
  if (!CreateFolders(F)) {
    if (AppLog) AppLog->LogW(QStringLiteral("TVlmMusicLibrary.SaveToFolder: no library folder ") + F);
    return false;
  }
  QByteArray Bytes("\xFF\xFE", 2);
  for (const auto& T : FTracks) {
    const QString Line = T->SaveToString() + QStringLiteral("\r\n");
    const qsizetype At = Bytes.size();
    Bytes.resize(At + Line.size() * 2);
    char* Out = Bytes.data() + At;
    for (qsizetype i = 0; i < Line.size(); ++i) {
      const char16_t C = Line[i].unicode();
      Out[2 * i] = char(C & 0xFF);
      Out[2 * i + 1] = char(C >> 8);
    }
  }
  try {
    TAtomicFile File(F + TracksFileName, TFileDurability::Synced);
    File.Open();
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
  const QString Name = QFileInfo(FileName).fileName().toLower();
  for (size_t i = 0; i < FTracks.size(); ++i)
    if (FTracks[i]->Cover == Name) return int32_t(i);
  return -1;
}

TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchTracks(const TLibraryCategory* Category, const QString& Value) const {
  TDynArrayOfLibraryTracks Found;
  if (!Category || Value.isEmpty()) {
    Found.reserve(FTracks.size());
    for (const auto& T : FTracks) Found.push_back(T.get());
    return Found;
  }
  const QString Text = Category->Tag() + QLatin1Char('=') + Value;
  for (const auto& T : FTracks)
    if (T->Categories.contains(Text)) Found.push_back(T.get());
  return Found;
}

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

TDynArrayOfLibraryTracks TVlmMusicLibrary::SearchUserRating(const QString& Value) const {
  const int64_t Rating = StrToInt64Def(Value, 0);
  TDynArrayOfLibraryTracks Found;
  for (const auto& T : FTracks)
    if (T->Rating == Rating) Found.push_back(T.get());
  return Found;
}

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
    TVlmMusicLibrary Current;
    Current.LoadFromFolder(Dst, Language, false);
    Favorites = Current.SearchFavoritesTracks();
    UserTracks = Current.SearchUserTracks();
    if (!QDir().mkpath(Dst)) throw EInOutError(QStringLiteral("Не удалось создать папку %1").arg(Dst));
    // Everything but the track list first: the user's list stays until the merged one replaces it.
    CopyLibraryTree(Src, Dst, TracksFileName);
    QStringList Missing;
    for (const char* Sub : {"Audio", "Cover"})
      if (!QFileInfo(Src + QLatin1String(Sub)).isDir()) Missing << Src + QLatin1String(Sub);
    bool Written = false;
    if (Favorites.empty() && UserTracks.empty()) {
      Written = ReplaceFileWithCopy(Src + TracksFileName, Dst + TracksFileName, TFileDurability::Synced);
    } else {
      TVlmMusicLibrary Merged;
      Merged.LoadFromFolder(Src, Language, false);
      Merged.SetUserTracks(UserTracks);
      Merged.SetFavoritesTracks(Favorites);
      Written = Merged.SaveToFolder(Dst);
    }
    if (!Written) throw EInOutError(QStringLiteral("Не удалось записать список треков в %1").arg(Dst));
    if (!Missing.isEmpty()) throw EInOutError(QStringLiteral("Нет папки %1").arg(Missing.join(QStringLiteral(", "))));
    if (RegOpen) Reg.WriteDateTime(QStringLiteral("LastUpdateTrackBase"), SourceTime);
  }
  MusicLibraryAppID = Params.AppID;
}
