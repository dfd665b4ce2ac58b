// The keyword index of the content catalogues: a line of search words for each indexed file below
// the program folder, and the search texts the user entered. One instance lives for the whole run
// (made and freed by the start-up sequence); only its start-up copy of the shipped index and its
// rewrite at the end take effect, the search is there for catalogue pages to offer.
//
// Files: the user's index "Keywords.dat" and search texts "kwds.dat" (UTF-8 with a byte-order mark)
// in the user's data folder; the shipped index "Data/Keywords.dat" of the program folder, copied to
// the user's folder when the user has none. An index line is key=words, the key being the file's
// path with the program folder (without its trailing "/") taken off, so it begins with "/"; keys
// are compared exactly. An unreadable index, or one over 16 MiB, is logged and left empty.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

using TWordsArr = std::vector<QString>;

class TCardKeywords {
public:
  // The largest index read.
  static constexpr int64_t MaxIndexBytes = int64_t(16) << 20;

  TCardKeywords(const QString& ProgramFolder, const QString& UserDataFolder);
  // SaveKW; errors are ignored.
  ~TCardKeywords();

  QStringList UserKWList;  // sorted, letter case ignored, no duplicates
  QStringList KeyList;     // name=value lines
  QString KeyListPath;

  // Writes KeyList to KeyListPath through a sibling that replaces it only once complete, so a failed
  // write leaves the user's index as it was. Raises EInOutError when it cannot.
  void SaveKW();
  // The first line with Name's key gets Val; an empty Val removes it. Without such a line key + "=" +
  // Val is appended (also for an empty Val).
  void ApplyNewKeywords(const QString& Name, const QString& Val);
  bool IsKeywordsApply(const QString& FilePath) const;
  QString ShowKeywords(const QString& FilePath) const;
  // The existing files whose words hold every word of Keywords (",", ".", ";", ":", "?" and "!"
  // deleted first; words compared upper-cased by the user's locale as substrings). TypeSearch does
  // not change the result.
  void FillPathesKeywordExist(const QString& Keywords, QStringList& FileNames, int32_t TypeSearch) const;
  // Adds a non-blank text to the user's search texts and writes them to "kwds.dat".
  void SaveUserKeyWords(const QString& Keywords);
  bool SendUserKeyWords() { return false; }
  // The pieces of Text between separators that are not blank, untrimmed, in order.
  static TWordsArr SplitWords(QChar Separator, const QString& Text);
  // A file's key.
  QString KeyOf(const QString& FilePath) const;

private:
  int32_t IndexOfKey(const QString& Key) const;
  QString FProgram;   // without the trailing "/"
  QString FUserData;  // ends with "/"
  bool FBom = false;  // the index was read with a byte-order mark
};

// The run's instance, or null.
extern TCardKeywords* CardKeywords;
// The start-up steps: "Keywords: initialization bgn", the instance, "Keywords: initialization end";
// at the end the instance is freed, every error ignored.
void InitializeKeywords();
void FinalizeKeywords();
