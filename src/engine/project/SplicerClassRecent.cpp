// The recent-projects and recent-records lists and their menus.
#include "engine/project/SplicerClassRecent.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "engine/media/MediaProbe.h"
#include "engine/media/ConversionTypes.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerFile.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/raster/Bitmap32.h"

#include <cmath>

namespace {

// The limit is applied by PushRecentName, not by the loader: a list file with 12 lines loads all
// 12, and the next push cuts them to ten.
constexpr int RecentMaxEntries = 10;

// An unset name, an absent file and a file that cannot be opened all give an empty list, so the
// caller cannot tell a failure from having no entries.
QStringList RecentLoadFile(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) return {};
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return DecodeRecentListFile(F.readAll());
}

void RecentSaveFile(const QString& FileName, const QStringList& List) {
  if (FileName.isEmpty() || List.isEmpty()) return;
  // The destructor of TRecentFile reaches this code, and an exception leaving a destructor ends
  // the program, so a failed save stops at the log.
  try {
    TAtomicFile F(FileName);
    F.Open();
    const QByteArray Bytes = EncodeRecentListFile(List);
    // A short write, as on a full disk, has to throw before Commit is reached; otherwise a
    // truncated list would replace the good file.
    if (F.Device()->write(Bytes) != Bytes.size())
      throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.Device()->errorString()));
    F.Commit();
    F.Close();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TRecentFile.SaveRecentLists: ") + ExceptionMessage(E));
  }
}

}  // namespace

QString RecentProjectCaption(const QString& Name, const QStringList& Listed) {
  const QFileInfo F(Name);
  const QString Base = F.completeBaseName();
  const QString Folder = F.dir().dirName();
  bool Twin = false, SameFolderName = false;
  for (const QString& Other : Listed) {
    // Name is normally in Listed itself and must not count as its own twin.
    if (Other == Name) continue;
    const QFileInfo O(Other);
    if (O.completeBaseName() != Base) continue;
    Twin = true;
    if (O.dir().dirName() == Folder) SameFolderName = true;
  }
  if (!Twin) return Base;
  const QString Shown = SameFolderName || Folder.isEmpty() ? QDir::toNativeSeparators(F.absolutePath()) : Folder;
  return Base + QStringLiteral(" (") + Shown + QLatin1Char(')');
}

namespace {

// Items of Menu: entry i reuses child action i or gets a new one; the rest stay hidden.
void RecentBuildMenu(QMenu* Menu, const QStringList& List, const QString& Prefix, bool WithExtension,
                     const TRecentItemClick& Click) {
  if (!Menu) return;
  QList<QAction*> Items = Menu->actions();
  // Actions are hidden, not deleted, so a list that has become shorter leaves no stale items
  // showing, and a rebuild started from a click does not destroy the action that sent it.
  for (QAction* A : Items) A->setVisible(false);
  for (int i = 0; i < List.size(); ++i) {
    const QFileInfo F(List[i]);
    if (F.fileName().trimmed().isEmpty()) continue;
    QAction* A = nullptr;
    if (i < Items.size()) {
      A = Items[i];
    } else {
      A = new QAction(Menu);
      Menu->addAction(A);
      Items.append(A);
      // Connected once, when the action is made, so reuse never makes one click fire twice. The
      // lambda holds its own copy of Click: an action keeps the handler it was created with,
      // whatever later rebuilds pass in.
      QObject::connect(A, &QAction::triggered, A, [A, Click] {
        if (Click) Click(A);
      });
    }
    A->setObjectName(Prefix + QString::number(i));
    A->setText(WithExtension ? F.fileName() : RecentProjectCaption(List[i], List));
    // The index in the list, not the position among the visible items; the two differ once an
    // entry without a file name has been skipped.
    A->setData(i);
    A->setVisible(true);
  }
}

}  // namespace

namespace {

// Whether an entry can be kept in a list file and read back as it is: not blank, valid UTF-16 (no
// lone surrogate) and without control characters (a line break would split it, a NUL at the start
// of the file would read as another encoding's mark).
bool RecentEntryKept(const QString& Entry) {
  if (Entry.trimmed().isEmpty()) return false;
  for (qsizetype i = 0; i < Entry.size(); ++i) {
    const QChar C = Entry[i];
    if (C.category() == QChar::Other_Control) return false;
    // A high and low surrogate together are one character and are stepped over as a pair, so any
    // surrogate that reaches the check below stands alone.
    if (C.isHighSurrogate() && i + 1 < Entry.size() && Entry[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (C.isSurrogate()) return false;
  }
  return true;
}

}  // namespace

QStringList DecodeRecentListFile(const QByteArray& Bytes) {
  QString Text;
  if (Bytes.startsWith(QByteArray("\xFF\xFE", 2))) {
    // The code units as they stand, whatever they hold: an entry that is not valid text is dropped
    // below, and the others stay.
    const qsizetype Units = (Bytes.size() - 2) / 2;
    Text.resize(Units);
    // Unsigned bytes matter here: a signed char of 0x80 or more would sign-extend and spoil the
    // other half of the unit. The pair 41 04 becomes U+0441. An odd last byte is ignored, as 7
    // bytes give (7 - 2) / 2 = 2 units.
    const auto* B = reinterpret_cast<const uint8_t*>(Bytes.constData()) + 2;
    for (qsizetype i = 0; i < Units; ++i) Text[i] = QChar(char16_t(B[2 * i] | (B[2 * i + 1] << 8)));
  } else {
    Text = DecodeEightBitText(Bytes);
    // A mark left in the text would become part of the first entry, and that path would then not
    // be found.
    if (Text.startsWith(QChar(0xFEFF))) Text.remove(0, 1);
  }
  QStringList Lines;
  qsizetype Start = 0;
  // For "a\r\nb" the first pass has End 2 and length 1, giving "a"; the next starts at 3 and gives
  // "b"; Start is then 5, past the size of 4, and the loop ends. Text that ends in LF yields one
  // more empty line, which the entry check drops.
  while (Start <= Text.size()) {
    qsizetype End = Text.indexOf(u'\n', Start);
    if (End < 0) End = Text.size();
    // End > Start keeps an empty first line from reading the character at index -1.
    const qsizetype Length = End - Start - (End > Start && Text[End - 1] == u'\r' ? 1 : 0);
    const QString Line = Text.mid(Start, Length);
    if (RecentEntryKept(Line)) Lines << Line;
    Start = End + 1;
  }
  return Lines;
}

QByteArray EncodeRecentListFile(const QStringList& Lines) {
  QByteArray Bytes("\xFF\xFE", 2);
  for (const QString& L : Lines) {
    if (!RecentEntryKept(L)) continue;
    const QString Line = L + QStringLiteral("\r\n");
    // The low byte goes first by explicit arithmetic, so the file is the same whatever the byte
    // order of the machine.
    for (const QChar C : Line) {
      Bytes.append(char(C.unicode() & 0xFF));
      Bytes.append(char(C.unicode() >> 8));
    }
  }
  return Bytes;
}

// Changes the list in memory only. From A, B, C, pushing C gives C, B, A, while pushing D gives D,
// A, B, C; a name already at the top changes nothing. For the projects list the caller holds
// ListLock.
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
  // The file is read before the lock is taken, so a preview worker waits for the move alone and
  // not for the disk.
  QStringList Projects = RecentLoadFile(FileNameProjects);
  {
    std::lock_guard<std::mutex> Lock(ListLock);
    RecentListProjects = std::move(Projects);
  }
  // No lock here: the preview worker reads the projects list and never this one.
  RecentListRecords = RecentLoadFile(FileNameRecords);
}

void TRecentFile::SaveRecentLists() {
  RecentSaveFile(FileNameProjects, RecentListProjects);
  RecentSaveFile(FileNameRecords, RecentListRecords);
}

// Takes no lock itself. Callers release ListLock first, because the mutex is not recursive and a
// callback run from here that asked for a preview would lock it again.
void TRecentFile::UpdateRecentMenus() {
  RecentBuildMenu(MenuItemRecentProjects, RecentListProjects, QStringLiteral("RecentItem"), false,
                  MenuItemRecentProjectsClick);
  RecentBuildMenu(MenuItemRecentRecords, RecentListRecords, QStringLiteral("ItemRecentRecord"), true,
                  MenuItemRecentRecordsClick);
  if (OnAfterUpdateMenu) OnAfterUpdateMenu(this);
}

// ---- The project's side ----

void TProjectSplicer::SetProgramTemp(const QString& Value) {
  FProgramTemp = Value;
  RecentFile->FileNameProjects = Value + QStringLiteral("ListProjects.txt");
  RecentFile->FileNameRecords = Value + QStringLiteral("ListRecords.txt");
  RecentFile->MenuItemRecentProjects = MenuItemRecentProjects;
  RecentFile->MenuItemRecentRecords = MenuItemRecentRecords;
  RecentFile->MenuItemRecentProjectsClick = MenuItemRecentProjectsClick;
  RecentFile->MenuItemRecentRecordsClick = MenuItemRecentRecordsClick;
  RecentFile->LoadRecentLists();
  RecentFile->UpdateRecentMenus();
}

void TProjectSplicer::SetPrjFileName(const QString& Value) {
  // Such a name is ignored entirely, in any letter case: neither the current project name nor the
  // list changes.
  if (ExtractFileExt(Value).toLower() == QStringLiteral(".bkpsp")) return;
  FPrjFileName = Value;
  // An empty name clears the current project but leaves the recent list as it was.
  if (Value.isEmpty()) return;
  {
    std::lock_guard<std::mutex> Lock(RecentFile->ListLock);
    PushRecentName(RecentFile->RecentListProjects, Value);
  }
  RecentFile->UpdateRecentMenus();
}

void TProjectSplicer::UpdateRecentRecord(const QString& FileName) {
  if (FileName.trimmed().isEmpty()) return;
  PushRecentName(RecentFile->RecentListRecords, FileName);
  RecentFile->UpdateRecentMenus();
}

namespace {

// An entry whose file is gone is removed and an empty string returned. Later entries then move up
// by one, so indexes a caller kept are out of date; the menu rebuild renumbers the items. List
// must belong to R.
QString RecentEntry(TRecentFile& R, QStringList& List, int32_t Index) {
  if (Index < 0 || Index >= List.size()) return {};
  if (QFileInfo::exists(List[Index])) return List[Index];
  {
    std::lock_guard<std::mutex> Lock(R.ListLock);
    List.removeAt(Index);
  }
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

bool TProjectSplicer::FoundRecentProjects() const { return !RecentFile->RecentListProjects.isEmpty(); }

int32_t TProjectSplicer::RecentProjectsCount() const { return static_cast<int32_t>(RecentFile->RecentListProjects.size()); }

// The callback is not run on being set; it first fires at the next menu update.
void TProjectSplicer::SetOnAfterUpdateMenu(std::function<void(TRecentFile* Sender)> Value) {
  RecentFile->OnAfterUpdateMenu = std::move(Value);
}

// ---- Previews of recent projects ----

namespace {

// The preview of one clip element, or nullptr when the clip gives none.
std::unique_ptr<TBitmap32> RecentClipPreview(TProjectFile& PF, TElementDocXML* E, int32_t AWidth, const QStringList& Folders) {
  const int64_t Type = PF.ReadInteger(E, QStringLiteral("TypeItem"), 0);
  // Height that keeps the X by Y shape at the asked width: width 320 with 1920 by 1080 gives 180.
  // X must not be zero, which each caller checks first.
  auto HeightFor = [AWidth](int32_t X, int32_t Y) { return int32_t(std::nearbyint(double(AWidth) / X * Y)); };
  if (Type == tiVideo) {
    TVideoItemFile V;
    V.VideoFile = PF.ReadString(E, QStringLiteral("FileName"), QString());
    if (!IsDVDFileName(V.VideoFile) && !QFileInfo::exists(V.VideoFile)) return nullptr;
    V.LoadFromFile(E, PF, V.VideoFile);
    // A DVD title shows only from a folder that exists: there is no optical drive here.
    if (V.isDVD ? V.DVDFolder.isEmpty() || !QFileInfo::exists(V.DVDFolder) : !QFileInfo::exists(V.VideoFile)) return nullptr;
    // The aspect is asked of the file itself when a decoder can load it; otherwise the values
    // loaded from the project stay in use.
    if (std::unique_ptr<TDecoderCustom> D = CreateDecoderForFile(V.VideoFile))
      if (LoadFileIntoDecoder(V.VideoFile, D.get())) GetDecoderAspectInfo(D.get(), V.PARInfo, V.DARInfo);
    TPoint S;
    // The first candidate with both sides set wins. The display aspect comes first, so 16 by 9 at
    // width 320 gives height 180 whatever the stored pixel size.
    for (const TPoint C : {V.DARInfo, V.OrigSize, TPoint(int32_t(V.VideoSize.X), int32_t(V.VideoSize.Y))})
      if (C.X != 0 && C.Y != 0) {
        S = C;
        break;
      }
    // An empty bitmap is not the same as nullptr: GetPrjPreview takes it as this project's picture
    // and looks at no further clips.
    if (S.X == 0) return std::make_unique<TBitmap32>();
    return V.GetPreview(TPoint(AWidth, HeightFor(S.X, S.Y)), V.CutBegin * 1000, false);
  }
  if (Type == tiPhoto) {
    TVideoItemPhoto V;
    V.PhotoFile = PF.ReadString(E, QStringLiteral("FileName"), QString());
    // A photo missing from its stored path is looked for by bare file name, in the order of
    // Folders, and the first match is used.
    QString Found;
    if (!QFileInfo::exists(V.PhotoFile)) {
      const QString Name = ClipFilePart(V.PhotoFile);
      for (const QString& F : Folders)
        if (!Name.isEmpty() && QFileInfo::exists(IncludeTrailingPathDelimiter(F) + Name)) {
          Found = IncludeTrailingPathDelimiter(F) + Name;
          break;
        }
    }
    if (!Found.isEmpty())
      V.LoadFromFile(E, PF, Found);
    else
      V.LoadFromFile(E, PF, &Folders);
    if (!QFileInfo::exists(V.PhotoFile)) return nullptr;
    TBitmap32 B;
    LoadPictureToBitmap32(&B, V.PhotoFile, AWidth, AWidth);
    if (B.Empty()) return nullptr;
    // The sizes are taken from the bitmap just loaded, so the preview's shape follows the actual
    // picture and not the size stored in the project.
    V.PhotoSize = V.OrigSize = TPoint(B.Width(), B.Height());
    return V.GetPreview(TPoint(AWidth, HeightFor(B.Width(), B.Height())), PreviewFirstFrame, false);
  }
  if (Type == tiSlide) {
    TVideoItemSlide V;
    V.LoadFromFile(E, PF, static_cast<const QStringList*>(nullptr));
    if (!QFileInfo::exists(V.SlideFile)) return nullptr;
    // The existence check above has to come first, since it concerns the path from the project,
    // which is replaced here by one in the temporary folder.
    V.SlideTemplateFile = V.PlxTempDir() + QStringLiteral("ClearTemplate.acdt");
    V.SlideFile = V.PlxTempDir() + V.NameImage;
    // The stored size gives the preview its shape only: it is made at the width asked for.
    if (V.SlideSize.X <= 0 || V.SlideSize.Y <= 0) return nullptr;
    return V.GetPreview(TPoint(AWidth, HeightFor(V.SlideSize.X, V.SlideSize.Y)), PreviewFirstFrame, false);
  }
  return nullptr;  // titles and unknown kinds are passed over
}

}  // namespace

// Returns the picture of the first clip, in document order, that gives one. APreview is created if
// null and otherwise overwritten in place; when no clip gives a picture it is left untouched.
bool TProjectSplicer::GetPrjPreview(int32_t Index, int32_t AWidth, std::unique_ptr<TBitmap32>& APreview) const {
  try {
    QString File;
    {
      // Only the name is copied under the lock. Opening the project and decoding can be slow and
      // must not hold up changes to the list.
      std::lock_guard<std::mutex> Lock(RecentFile->ListLock);
      if (Index < 0 || Index >= RecentFile->RecentListProjects.size()) return false;
      File = RecentFile->RecentListProjects[Index];
    }
    // A positive width is required for a usable height in the clip previews, and isFile turns away
    // a folder that bears the listed name.
    if (AWidth <= 0 || AWidth > 16384 || !QFileInfo(File).isFile()) return false;
    const QString Folder = IncludeTrailingPathDelimiter(QFileInfo(File).path());
    // The project's own folder is searched before its direct subfolders, which come sorted by name
    // so that the same photo is found each time.
    QStringList Folders{Folder};
    for (const QString& Sub : QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase))
      Folders << Folder + Sub + QStringLiteral("/");
    TProjectFile PF;
    PF.SetFileName(File);
    PF.OpenFile(true, 0, false);
    TElementDocXML* Root = PF.GetRoot();
    if (!Root) return false;
    for (TElementDocXML* E : Root->Elements()) {
      if (!E || E->Name() != QStringLiteral("Item")) continue;
      std::unique_ptr<TBitmap32> Picture = RecentClipPreview(PF, E, AWidth, Folders);
      if (!Picture) continue;
      if (!APreview) APreview = std::make_unique<TBitmap32>();
      APreview->Assign(*Picture);
      return true;
    }
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.GetPrjPreview: ") + ExceptionMessage(E));
  } catch (...) {
    // Catches what does not derive from std::exception; let out of a worker thread's function, it
    // would end the program.
    if (AppLog) AppLog->LogE(QStringLiteral("TProjectSplicer.GetPrjPreview failed"));
  }
  return false;
}
