// The music library: a catalogue of ready-made tracks kept in a library folder (the track list
// "Tracks.dat", seven category files naming the values of the category axes, the audio files in
// "Audio/", the covers in "Cover/", running downloads in "Temp/"). The program installs one library
// folder beside itself; every user works on a copy in the user's data folder, which
// UpdateLocalMusicLibrary refreshes whenever the program's track list is newer than the last copy,
// keeping the user's favourites and own tracks.
//
// A track's FileName and Cover name files inside "Audio/" and "Cover/"; a name that is not one plain
// file name (a separator, "..", an absolute path) or that is a link leading out of its folder drops
// the track when the list is read, so nothing outside the library is ever read, written or deleted
// through a track.
//
// Everything here runs on the thread that owns the library (the UI thread).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TBassPlayer;

// One category axis: its tag (as used in a track's Categories text), the internal values (lower-cased)
// and their display names, index for index.
class TLibraryCategory {
public:
  explicit TLibraryCategory(const QString& Tag) : FTag(Tag) {}

  const QString& Tag() const { return FTag; }
  int32_t Count() const { return int32_t(FValues.size()); }
  const QStringList& Values() const { return FValues; }
  const QStringList& GUIValues() const { return FGUIValues; }

  void Clear();
  // Replaces the values by those of the section Language of the category file (the section
  // "russian" when that one has no key). A missing or unreadable file leaves the axis empty. Keys are
  // lower-cased in the letters A to Z only; a key without value gets an empty display name.
  void LoadFromFile(const QString& FileName, const QString& Language);
  // Appends the display names to Strings (nothing for none).
  void FillToItems(QStringList* Strings) const;
  // The index of Value among the internal values, letter case ignored; -1 for an empty value or none.
  int32_t IndexOf(const QString& Value) const;
  // The internal value and the display name at Index; "" outside the axis.
  QString GetValue(int32_t Index) const;
  QString GetGUIValue(int32_t Index) const;
  // The display name of an internal value (letter case ignored); "" when it is not on the axis.
  QString GetGUIValue(const QString& Value) const;
  // The internal values whose display name contains Str, both lower-cased in full Unicode, in axis
  // order.
  QStringList SearchValues(const QString& Str) const;
  // Appends a value (for writers of category files).
  void AddValue(const QString& Value, const QString& GUIValue);

private:
  QString FTag;
  QStringList FValues;
  QStringList FGUIValues;
  QStringList FLowerGUIValues;  // the display names lower-cased once, for SearchValues
};

class TLibraryTrack {
public:
  TLibraryTrack() = default;

  // The defaults: empty texts, Duration and Rating 0, IsFromSite True, the other flags False. The
  // derived Genre stays.
  void Clear();
  // Clears, then copies the other track's line (nothing more for null).
  void Assign(const TLibraryTrack* Track);
  // Parses one track line: eleven fields, each in double quotes, split at quote-comma-quote. A text
  // that does not begin and end with a quote, or that has fewer than eleven fields, leaves the track
  // cleared. A number that does not convert gives its default; Rating keeps its low 8 bits; Booleans
  // read "True" and "False" in any case, or a number (0 False). Genre becomes the first genre value.
  void LoadFromString(const QString& Str);
  QString SaveToString() const;
  // No file name and no positive duration.
  bool IsEmpty() const { return FileName.isEmpty() && Duration <= 0; }
  // Every value of the axis Category in Categories, in order (an item "begins with" the axis name).
  QStringList GetCategoryValues(const QString& Category) const;
  // Replaces every value of the axis Category in Categories by Values.
  void SetCategoryValues(const QString& Category, const QStringList& Values);
  void SetCategoryValue(const QString& Category, const QString& Value) { SetCategoryValues(Category, {Value}); }
  // The track's name on the music service: the MD5 of FileName + "||" + Author + "||" + Title (a "?"
  // for every UTF-16 unit above 127) as 32 lower-case hex digits, followed by FileName's extension
  // with its dot (nothing without one).
  QString GetHashFileName() const;
  // Author + " - " + Title when both are set, else Title when set, else FileName.
  QString GetTitleStr() const;
  // The lower-cased title, author and keywords the text search compares, made at the first search
  // and kept (Clear, LoadFromString and TVlmMusicLibrary::AddTrack renew them; call UpdateSearchTexts
  // after changing those fields otherwise).
  void UpdateSearchTexts();
  const QString& LowerTitle() const { return PrepareSearchTexts(), FLowerTitle; }
  const QString& LowerAuthor() const { return PrepareSearchTexts(), FLowerAuthor; }
  const QString& LowerKeywords() const { return PrepareSearchTexts(), FLowerKeywords; }

  QString FileName;
  QString Author;
  QString Title;
  int64_t Duration = 0;
  // Derived, never written: the first genre value; the library's load turns it into its display
  // name with every "&" doubled.
  QString Genre;
  QString Keywords;
  QString Categories;
  QString Cover;
  uint8_t Rating = 0;
  bool IsFromSite = true;
  bool IsFavorites = false;
  bool IsUserTrack = false;

private:
  void PrepareSearchTexts() const;
  mutable bool FSearchTextsReady = false;
  mutable QString FLowerTitle, FLowerAuthor, FLowerKeywords;
};

// Track references in library order; they never own the tracks.
using TDynArrayOfLibraryTracks = std::vector<TLibraryTrack*>;

// Whether Name is one plain file name a library folder may join to "Audio/" or "Cover/": not empty,
// no separator ("/" or "\"), not "." or "..", no NUL.
bool IsPlainLibraryFileName(const QString& Name);

class TVlmMusicLibrary {
public:
  TVlmMusicLibrary();
  ~TVlmMusicLibrary();
  TVlmMusicLibrary(const TVlmMusicLibrary&) = delete;
  TVlmMusicLibrary& operator=(const TVlmMusicLibrary&) = delete;

  int32_t Count() const { return int32_t(FTracks.size()); }
  TLibraryCategory& CategoryMoods() { return FCategoryMoods; }
  TLibraryCategory& CategoryGenres() { return FCategoryGenres; }
  TLibraryCategory& CategoryCategories() { return FCategoryCategories; }
  TLibraryCategory& CategoryTempo() { return FCategoryTempo; }
  TLibraryCategory& CategoryVocal() { return FCategoryVocal; }
  TLibraryCategory& CategoryTimes() { return FCategoryTimes; }
  TLibraryCategory& CategoryRating() { return FCategoryRating; }
  // The seven axes with their category file names, in the order mood, genre, category, tempo,
  // vocal, time, rating.
  struct TAxisFile {
    TLibraryCategory* Category;
    const char* FileName;
  };
  std::array<TAxisFile, 7> Axes();

  // Frees every track and clears the axes.
  void Clear();
  TLibraryTrack* GetTrack(int32_t Index) const;
  // Appends and takes ownership; the new index, -1 for null.
  int32_t AddTrack(std::unique_ptr<TLibraryTrack> Track);
  int32_t IndexOf(const TLibraryTrack* Track) const;
  bool DelTrack(int32_t Index);
  bool DelTrack(const TLibraryTrack* Track);
  bool MoveTrack(int32_t OldIndex, int32_t NewIndex);

  // Creates "Audio/" and "Cover/" in an existing library folder; False when the folder is missing or
  // either cannot be made.
  static bool CreateFolders(const QString& Folder);
  // Reads a library folder (Folder ends with "/"): the seven axes of Language, then "Tracks.dat" line
  // by line (its byte-order mark names the encoding; without one valid UTF-8 reads as UTF-8, anything
  // else as Windows-1251). Empty tracks and tracks whose file or cover name is unsafe are dropped, and
  // with EditorMode so are tracks whose audio file is missing. A read failure, or a line longer than
  // 64 KiB, ends the list there.
  void LoadFromFolder(const QString& Folder, const QString& Language, bool EditorMode);
  // Writes "Tracks.dat" (UTF-16 LE with a byte-order mark, CR LF after every line) through a sibling
  // that replaces the old file only once complete. False, the old file kept and the failure logged,
  // when the folders cannot be made or the file cannot be written.
  bool SaveToFolder(const QString& Folder) const;
  // The first track whose Cover equals FileName's name part lower-cased; -1 for none.
  int32_t CheckCoverFileName(const QString& FileName) const;

  // The tracks of one axis value (Categories holds "tag=value": a case-sensitive substring, so a
  // value also finds the longer ones that begin with it); all tracks for no axis or an empty value.
  TDynArrayOfLibraryTracks SearchTracks(const TLibraryCategory* Category, const QString& Value) const;
  // Text search: the title, author or keywords contain the text (full Unicode lower-casing), or the
  // track holds a value of the mood, genre, category, tempo, vocal or time axis whose display name
  // contains it.
  TDynArrayOfLibraryTracks SearchTracks(const QString& Str) const;
  // How many tracks SearchTracks finds for each value of each of the Categories, index for index,
  // counted in one pass over the list.
  std::vector<std::vector<int32_t>> CountTracks(const std::vector<const TLibraryCategory*>& Categories) const;
  std::vector<int32_t> CountTracks(const TLibraryCategory& Category) const { return CountTracks({&Category}).front(); }
  TDynArrayOfLibraryTracks SearchFavoritesTracks() const;
  TDynArrayOfLibraryTracks SearchUserTracks() const;
  TDynArrayOfLibraryTracks SearchUserRating(const QString& Value) const;
  // The merges of UpdateLocalMusicLibrary: the first track of each given FileName becomes a favourite;
  // each given track is appended as the user's own (file name, author, title and duration only).
  void SetFavoritesTracks(const TDynArrayOfLibraryTracks& ATracks);
  void SetUserTracks(const TDynArrayOfLibraryTracks& ATracks);

private:
  std::vector<std::unique_ptr<TLibraryTrack>> FTracks;
  TLibraryCategory FCategoryMoods{QStringLiteral("mood")};
  TLibraryCategory FCategoryGenres{QStringLiteral("genre")};
  TLibraryCategory FCategoryCategories{QStringLiteral("category")};
  TLibraryCategory FCategoryTempo{QStringLiteral("tempo")};
  TLibraryCategory FCategoryVocal{QStringLiteral("vocal")};
  TLibraryCategory FCategoryTimes{QStringLiteral("time")};
  TLibraryCategory FCategoryRating{QStringLiteral("rating")};
};

// What every host fills to open the music library.
struct TFormMusicLibraryParams {
  QString AppID;         // the host's id for the music service ("TESSAR")
  QString AppTransName;  // the host's settings name; nothing reads it
  QString SrcPath;       // the program's library folder, ending with "/"
  QString DstAppDataPath;  // the user's library folder, ending with "/"
  QString Language;      // the section of the category files ("russian")
  bool IsBlackSkin = false;  // the look is the program's one either way
  TBassPlayer* BassPlayer = nullptr;  // the player for listening; may be null
  bool OtherMultimedia = false;  // nothing reads it
};

// The host's application id sent with every download request: "NONE_ID" until
// UpdateLocalMusicLibrary sets it.
extern QString MusicLibraryAppID;

// Refreshes the user's library copy when it has no track list, no copy time is stored, or the
// program's "Tracks.dat" is newer than the stored time: the program's folder is copied over the
// user's (everything but "Tracks.dat", files the user's folder alone has stay), then the program's
// list is written with the user's favourites (by file name) and own tracks merged in, and the time
// is stored. A missing program folder, "Audio/" or "Cover/" raises EInOutError after what could be
// done was done; the time is then not stored, so the next call tries again. MusicLibraryAppID is set
// only on success.
void UpdateLocalMusicLibrary(const TFormMusicLibraryParams& Params);
