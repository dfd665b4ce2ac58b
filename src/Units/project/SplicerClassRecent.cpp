// The recent-projects and recent-records lists and their menus.
#include "Units/project/SplicerClassRecent.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringDecoder>
#include <QRegularExpression>
#include <QStringEncoder>

#include "Units/foundation/VlmLog.h"
#include "Units/project/SplicerClass.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"

namespace {

// Keeps the recent project and record names in two lists, stores them as text files and shows them
// in two menus. SetProgramTemp hands paths, menus and handlers to the shared TRecentFile, loads
// the lists and builds the menus. Later names are pushed to the front and the menus rebuilt at
// once, while the files are written by SaveRecentLists, which the destructor also calls. Each menu
// action carries its list position, the kind of index GetRecentProject and GetRecentRecord take.
constexpr int RecentMaxEntries = 10;

QStringList RecentLoadFile(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) return {};
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return DecodeRecentListFile(F.readAll());
}

// An empty list leaves the file untouched. Standard exceptions end in the log, since the
// destructor of TRecentFile saves through here too.
void RecentSaveFile(const QString& FileName, const QStringList& List) {
  if (FileName.isEmpty() || List.isEmpty()) return;
  try {
    TAtomicFile F(FileName);
    F.Open();
    const QByteArray Bytes = EncodeRecentListFile(List);
    // A short write throws before Commit is reached.
    if (F.Device()->write(Bytes) != Bytes.size())
      throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.Device()->errorString()));
    F.Commit();
    F.Close();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TRecentFile.SaveRecentLists: ") + ExceptionMessage(E));
  }
}

// Items of Menu: entry i reuses child action i or gets a new one; the rest stay hidden.
void RecentBuildMenu(QMenu* Menu, const QStringList& List, const QString& Prefix, bool WithExtension,
                     const TRecentItemClick& Click) {
  if (!Menu) return;
  QList<QAction*> Items = Menu->actions();
  for (QAction* A : Items) A->setVisible(false);
  for (int i = 0; i < List.size(); ++i) {
    const QFileInfo F(List[i]);
    // A path ending in a slash has no file name and gets no visible item; later entries still
    // carry their own list index.
    if (F.fileName().trimmed().isEmpty()) continue;
    QAction* A = nullptr;
    if (i < Items.size()) {
      A = Items[i];
    } else {
      A = new QAction(Menu);
      Menu->addAction(A);
      Items.append(A);
      // Connected once, when the action is made, with a copy of Click. Reused actions are not
      // connected again, so one click gives one call.
      QObject::connect(A, &QAction::triggered, A, [A, Click] {
        if (Click) Click(A);
      });
    }
    A->setObjectName(Prefix + QString::number(i));
    // completeBaseName cuts only the last suffix: "trip.day1.abc" shows as "trip.day1".
    A->setText(WithExtension ? F.fileName() : F.completeBaseName());
    A->setData(i);
    A->setVisible(true);
  }
}

}  // namespace

// Tries a byte order mark first, then UTF-8, then windows-1251, with Latin-1 when that codec is
// unavailable. UTF-8 must come before the single-byte code pages, which cannot be told apart by
// errors in this way.
QStringList DecodeRecentListFile(const QByteArray& Bytes) {
  QString Text;
  if (const auto Enc = QStringConverter::encodingForData(Bytes)) {
    QStringDecoder D(*Enc, QStringDecoder::Flag::Stateless);
    Text = D.decode(Bytes);
  } else {
    QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Text = Utf8.decode(Bytes);
    // Valid only after the assignment above, which runs the decoding. The bytes CF F0 fail as
    // UTF-8, because F0 cannot continue CF, and are read as windows-1251.
    if (Utf8.hasError()) {
      QStringDecoder Cyr("windows-1251");
      Text = Cyr.isValid() ? Cyr.decode(Bytes) : QString::fromLatin1(Bytes);
    }
  }
  if (Text.startsWith(QChar(0xFEFF))) Text.remove(0, 1);
  QStringList Lines;
  for (const QString& L : Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
    if (!L.trimmed().isEmpty()) Lines << L;
  return Lines;
}

// Writes a byte order mark, by which DecodeRecentListFile recognises the encoding when reading the
// list back.
QByteArray EncodeRecentListFile(const QStringList& Lines) {
  QString Text;
  for (const QString& L : Lines) Text += L + QStringLiteral("\r\n");
  QStringEncoder E(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  return E.encode(Text);
}

// A known name trades places with the first: pushing C on A, B, C gives C, B, A. A new name is
// carried to the front by swaps, so the others keep their order: D gives D, A, B, C. Names are
// compared exactly, including case.
void PushRecentName(QStringList& List, const QString& Name) {
  const int p = List.indexOf(Name);
  if (p > 0) {
    List.swapItemsAt(0, p);
  } else if (p < 0) {
    List.append(Name);
    for (int i = List.size() - 1; i > 0; --i) List.swapItemsAt(i, i - 1);
  }
  while (List.size() > RecentMaxEntries) List.removeLast();
}

TRecentFile::~TRecentFile() { SaveRecentLists(); }

void TRecentFile::LoadRecentLists() {
  RecentListProjects = RecentLoadFile(FileNameProjects);
  RecentListRecords = RecentLoadFile(FileNameRecords);
}

void TRecentFile::SaveRecentLists() {
  RecentSaveFile(FileNameProjects, RecentListProjects);
  RecentSaveFile(FileNameRecords, RecentListRecords);
}

void TRecentFile::UpdateRecentMenus() {
  RecentBuildMenu(MenuItemRecentProjects, RecentListProjects, QStringLiteral("RecentItem"), false,
                  MenuItemRecentProjectsClick);
  RecentBuildMenu(MenuItemRecentRecords, RecentListRecords, QStringLiteral("ItemRecentRecord"), true,
                  MenuItemRecentRecordsClick);
  // Called last, when both menus are rebuilt.
  if (OnAfterUpdateMenu) OnAfterUpdateMenu(this);
}

// ---- The project's side ----

void TProjectSplicer::SetProgramTemp(const QString& Value) {
  FProgramTemp = Value;
  // The names are appended directly, so Value has to end with a path separator.
  RecentFile->FileNameProjects = Value + QStringLiteral("ListProjects.txt");
  RecentFile->FileNameRecords = Value + QStringLiteral("ListRecords.txt");
  // Menus and handlers are copied as they are now, so they must be assigned before this call.
  RecentFile->MenuItemRecentProjects = MenuItemRecentProjects;
  RecentFile->MenuItemRecentRecords = MenuItemRecentRecords;
  RecentFile->MenuItemRecentProjectsClick = MenuItemRecentProjectsClick;
  RecentFile->MenuItemRecentRecordsClick = MenuItemRecentRecordsClick;
  RecentFile->LoadRecentLists();
  RecentFile->UpdateRecentMenus();
}

void TProjectSplicer::SetPrjFileName(const QString& Value) {
  // A backup's name is ignored: the project keeps its previous file name and the list is
  // unchanged.
  if (ExtractFileExt(Value).toLower() == QStringLiteral(".bkpsp")) return;
  FPrjFileName = Value;
  if (Value.isEmpty()) return;
  PushRecentName(RecentFile->RecentListProjects, Value);
  RecentFile->UpdateRecentMenus();
}

void TProjectSplicer::UpdateRecentRecord(const QString& FileName) {
  if (FileName.trimmed().isEmpty()) return;
  PushRecentName(RecentFile->RecentListRecords, FileName);
  RecentFile->UpdateRecentMenus();
}

namespace {

// Gives an empty text for an index out of range or a file that is gone. A missing file's entry is
// also removed, so later ones move up: entry 3 becomes 2 when 2 is dropped.
QString RecentEntry(TRecentFile& R, QStringList& List, int32_t Index) {
  if (Index < 0 || Index >= List.size()) return {};
  if (QFileInfo::exists(List[Index])) return List[Index];
  List.removeAt(Index);
  // The rebuild hides and relabels actions but deletes none.
  R.UpdateRecentMenus();
  return {};
}

}  // namespace

QString TProjectSplicer::GetRecentProject(int32_t Index) {
  return RecentEntry(*RecentFile, RecentFile->RecentListProjects, Index);
}

QString TProjectSplicer::GetRecentRecord(int32_t Index) {
  return RecentEntry(*RecentFile, RecentFile->RecentListRecords, Index);
}

// Looks at the listed names only, without checking that the files exist.
bool TProjectSplicer::FoundRecentProjects() const { return !RecentFile->RecentListProjects.isEmpty(); }

int32_t TProjectSplicer::RecentProjectsCount() const { return static_cast<int32_t>(RecentFile->RecentListProjects.size()); }

// Does not call Value itself; the first call comes with the next UpdateRecentMenus.
void TProjectSplicer::SetOnAfterUpdateMenu(std::function<void(TRecentFile* Sender)> Value) {
  RecentFile->OnAfterUpdateMenu = std::move(Value);
}
