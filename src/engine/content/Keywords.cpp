/*
 * Loads the keyword index and the user's search texts into string lists at construction, answers
 * searches by scanning the index, and writes each list back as a whole file. An index entry stays
 * a raw key=words line in KeyList; lookups and edits go through KeyOf, which turns a full path
 * into a key, and IndexOfKey, which turns the key into a line number. Index edits stay in memory
 * until SaveKW, which the destructor calls, while SaveUserKeyWords writes its own list at once.
 * InitializeKeywords makes the shared instance, and FinalizeKeywords triggers its last save by
 * deleting it.
 */
#include "engine/content/Keywords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Folders.h"

TCardKeywords* CardKeywords = nullptr;

namespace {

const QByteArray KwBom("\xEF\xBB\xBF");

void KwKeywordsLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

// Takes LF and CRLF alike: "a\r\nb\n" gives "a" and "b". The empty piece after a final line break
// is dropped, or each load and save would add a blank line; blank lines further up are kept.
QStringList KwLines(const QByteArray& Data) {
  QStringList L = QString::fromUtf8(Data).split(QLatin1Char('\n'));
  for (QString& S : L)
    if (S.endsWith(QLatin1Char('\r'))) S.chop(1);
  if (!L.isEmpty() && L.back().isEmpty()) L.removeLast();
  return L;
}

void KwWriteLines(const QString& File, const QStringList& L, bool WithBom) {
  QByteArray Data = WithBom ? KwBom : QByteArray();
  for (const QString& S : L) Data += S.toUtf8() + "\r\n";
  TAtomicFile Out(File, TFileDurability::Synced);
  Out.Open();
  // A short write raises before Commit is reached.
  if (Out.Device()->write(Data) != Data.size())
    throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(File, Out.Device()->errorString()));
  Out.Commit();
}

QString KwValueOf(const QString& Line) {
  // The first "=" separates, so "/a.png=x=y" has the value "x=y".
  const qsizetype Eq = Line.indexOf(QLatin1Char('='));
  return Eq < 0 ? QString() : Line.mid(Eq + 1);
}

}  // namespace

TCardKeywords::TCardKeywords(const QString& ProgramFolder, const QString& UserDataFolder) {
  FProgram = ProgramFolder;
  while (FProgram.endsWith(QLatin1Char('/'))) FProgram.chop(1);
  // An empty folder stays empty instead of becoming "/", because the checks below take an empty
  // FUserData as "no user folder".
  FUserData = UserDataFolder.isEmpty() || UserDataFolder.endsWith(QLatin1Char('/')) ? UserDataFolder
                                                                                     : UserDataFolder + QLatin1Char('/');
  QFile Texts(FUserData + QStringLiteral("kwds.dat"));
  if (!FUserData.isEmpty() && Texts.open(QIODevice::ReadOnly)) {
    QByteArray Data = Texts.readAll();
    if (Data.startsWith(KwBom)) Data.remove(0, KwBom.size());
    // Of texts that differ only in letter case, the first one in the file is kept.
    for (const QString& S : KwLines(Data))
      if (std::none_of(UserKWList.begin(), UserKWList.end(), [&](const QString& K) { return K.compare(S, Qt::CaseInsensitive) == 0; }))
        UserKWList << S;
    std::sort(UserKWList.begin(), UserKWList.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  }
  KeyListPath = FUserData + QStringLiteral("Keywords.dat");
  bool Found = !FUserData.isEmpty() && QFileInfo(KeyListPath).isFile();
  const QString Shipped = FProgram + QStringLiteral("/Data/Keywords.dat");
  if (!Found && !FUserData.isEmpty() && QFileInfo(Shipped).isFile()) {
    QDir().mkpath(FUserData);
    Found = QFile::copy(Shipped, KeyListPath);
  }
  if (!Found) return;
  QFile In(KeyListPath);
  // The size is tested before readAll, so an oversized index is not loaded into memory first.
  if (QFileInfo(KeyListPath).size() > MaxIndexBytes || !In.open(QIODevice::ReadOnly)) {
    KwKeywordsLog(QStringLiteral("Keywords: the index %1 is not read (unreadable or over 16 MiB)").arg(KeyListPath));
    return;
  }
  QByteArray Data = In.readAll();
  // Remembered so that SaveKW writes the index back with or without the mark, as it was found.
  FBom = Data.startsWith(KwBom);
  if (FBom) Data.remove(0, KwBom.size());
  KeyList = KwLines(Data);
}

TCardKeywords::~TCardKeywords() {
  // An exception that left a destructor would end the program.
  try {
    SaveKW();
  } catch (...) {
  }
}

void TCardKeywords::SaveKW() {
  if (KeyListPath.isEmpty() || !QFileInfo(QFileInfo(KeyListPath).path()).isDir()) return;
  KwWriteLines(KeyListPath, KeyList, FBom);
}

// Cuts by length without comparing the prefix, so FilePath must lie below FProgram: with "C:/App",
// "C:/App/Data/x.png" gives "/Data/x.png".
QString TCardKeywords::KeyOf(const QString& FilePath) const { return FilePath.mid(FProgram.size()); }

int32_t TCardKeywords::IndexOfKey(const QString& Key) const {
  for (int32_t i = 0; i < KeyList.size(); ++i) {
    const QString& L = KeyList[i];
    const qsizetype Eq = L.indexOf(QLatin1Char('='));
    // A line without "=" counts as a key with no words.
    if ((Eq < 0 ? L : L.left(Eq)) == Key) return i;
  }
  return -1;
}

void TCardKeywords::ApplyNewKeywords(const QString& Name, const QString& Val) {
  const QString Key = KeyOf(Name);
  const int32_t i = IndexOfKey(Key);
  if (i < 0) {
    KeyList << Key + QLatin1Char('=') + Val;
  } else if (Val.isEmpty()) {
    KeyList.removeAt(i);
  } else {
    KeyList[i] = Key + QLatin1Char('=') + Val;
  }
}

bool TCardKeywords::IsKeywordsApply(const QString& FilePath) const { return !ShowKeywords(FilePath).trimmed().isEmpty(); }

QString TCardKeywords::ShowKeywords(const QString& FilePath) const {
  const int32_t i = IndexOfKey(KeyOf(FilePath));
  return i < 0 ? QString() : KwValueOf(KeyList[i]);
}

TWordsArr TCardKeywords::SplitWords(QChar Separator, const QString& Text) {
  TWordsArr Words;
  for (const QString& Piece : Text.split(Separator))
    if (!Piece.trimmed().isEmpty()) Words.push_back(Piece);
  return Words;
}

void TCardKeywords::FillPathesKeywordExist(const QString& Keywords, QStringList& FileNames, int32_t) const {
  FileNames.clear();
  QString Text = Keywords;
  // The marks are deleted, not replaced by blanks: "red,car" becomes the single word "redcar".
  for (const QChar C : {QLatin1Char(','), QLatin1Char('.'), QLatin1Char(';'), QLatin1Char(':'), QLatin1Char('?'), QLatin1Char('!')})
    Text.remove(C);
  if (Text.isEmpty()) return;
  const QLocale Locale;
  TWordsArr Words = SplitWords(QLatin1Char(' '), Text);
  // all_of is true for an empty list, so without this return a blank search would match every
  // line.
  if (Words.empty()) return;
  for (QString& W : Words) W = Locale.toUpper(W);
  for (const QString& Line : KeyList) {
    const QString Value = Locale.toUpper(KwValueOf(Line));
    if (!std::all_of(Words.begin(), Words.end(), [&](const QString& W) { return Value.contains(W); })) continue;
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    // Reverses KeyOf: the key begins with "/" and FProgram does not end with one.
    const QString Path = FProgram + (Eq < 0 ? Line : Line.left(Eq));
    if (QFileInfo::exists(Path)) FileNames << Path;
  }
}

void TCardKeywords::SaveUserKeyWords(const QString& Keywords) {
  const QString T = Keywords.trimmed();
  if (!T.isEmpty()) {
    const bool Known = std::any_of(UserKWList.begin(), UserKWList.end(),
                                   [&](const QString& S) { return S.compare(T, Qt::CaseInsensitive) == 0; });
    if (!Known) {
      UserKWList << T;
      std::sort(UserKWList.begin(), UserKWList.end(),
                [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    }
  }
  // Reached for blank and known texts too, so the file is rewritten on those calls as well.
  if (FUserData.isEmpty() || !QFileInfo(FUserData).isDir()) return;
  KwWriteLines(FUserData + QStringLiteral("kwds.dat"), UserKWList, true);
}

void InitializeKeywords() {
  KwKeywordsLog(QStringLiteral("Keywords: initialization bgn"));
  try {
    // Deleted before the new instance is made, because the destructor saves the index that the
    // constructor then reads.
    delete CardKeywords;
    CardKeywords = new TCardKeywords(AppPath, GetUserAppDataDir());
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("Keywords: ") + QString::fromUtf8(E.what()));
  }
  KwKeywordsLog(QStringLiteral("Keywords: initialization end"));
}

void FinalizeKeywords() {
  try {
    delete CardKeywords;
  } catch (...) {
  }
  CardKeywords = nullptr;
}
