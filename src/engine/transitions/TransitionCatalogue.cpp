/*
 * Reads the transition categories, sort order and pictures from the catalogue folder and fills the
 * browser with framed thumbnails. ListCtgTransitionsInit loads the categories and their entry
 * lists; LoadTransitions loads the sort list and the icons. LoadTransitionsToCtg then draws from
 * those cached icons without reading the pictures again, so before LoadTransitions its thumbnails
 * would be empty frames. Each browser item carries its transition index as tag and its name as
 * bottom text, and the sorting reads both back from there.
 */
#include "engine/transitions/TransitionCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "engine/content/ActionsCheckNew.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageEnMView.h"
#include "foundation/NaturalSort.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "platform/base/IniFile.h"
#include "platform/raster/ImageTransitions.h"

namespace TransitionCatalogueFiles {
namespace {

void Log(const QString& Text) {
  if (AppLog != nullptr) AppLog->LogI(Text);
}

// The lines of a text file decoded by its byte-order mark, else as UTF-8; empty when it cannot be read.
bool ReadLines(const QString& FileName, QStringList& Lines) {
  QFile file(FileName);
  // On failure Lines keeps what it held, so the caller clears it itself.
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  const auto encoding = QStringConverter::encodingForData(data);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  QString text = decoder(data);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Lines = text.split(QLatin1Char('\n'));
  // Drops the one empty string that split leaves after a final line break; blank lines elsewhere
  // stay and keep their positions.
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  return true;
}

}  // namespace
}  // namespace TransitionCatalogueFiles

using namespace TransitionCatalogueFiles;

TTransitionCatalogue::TTransitionCatalogue(const QString& Folder, TImageEnMView* Browser,
                                           const TActionsNewTransitions* NewTransitions,
                                           const TActionsNewCtgTransitions* NewCtgTransitions)
    : ImageEnMViewTransitions(Browser),
      ActionsNewTransitions(NewTransitions),
      ActionsNewCtgTransitions(NewCtgTransitions),
      FFolder(Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/')) {}

// A key without a display name still becomes a category; it just gets no association line, and
// GetTransitionCategoryName then falls back to the key.
void TTransitionCatalogue::ListCtgTransitionsInit() {
  ListBoxTransitionCtg.clear();
  AssociateTransitionCtgNames.clear();
  TIniSections sections;
  if (ReadIniFile(FFolder + QStringLiteral("TransitionsCtgNames.dat"), sections)) {
    if (const TIniSection* russian = FindIniSection(sections, QStringLiteral("russian"))) {
      for (const TIniKey& key : russian->Keys)
        if (!key.Name.trimmed().isEmpty()) ListBoxTransitionCtg.append(key.Name.trimmed());
      for (const TIniKey& key : russian->Keys)
        if (!key.Name.trimmed().isEmpty() && !key.Value.trimmed().isEmpty())
          AssociateTransitionCtgNames.append(key.Name.trimmed() + QLatin1Char('=') + key.Value.trimmed());
    }
  }
  // Must follow the reading of the keys, because the entry lists are sized and indexed by
  // ListBoxTransitionCtg.
  TransitionsLstInit();
  if (ListBoxTransitionCtgItemIndex < 0 && !ListBoxTransitionCtg.isEmpty()) ListBoxTransitionCtgItemIndex = 0;
}

void TTransitionCatalogue::TransitionsLstInit() {
  TransitionsLstClear();
  if (ListBoxTransitionCtg.isEmpty()) return;
  // Sized before the file is read, so that each category has a list, if an empty one, even when
  // the file or its section is missing.
  TransitionsLst.resize(static_cast<size_t>(ListBoxTransitionCtg.size()));
  TIniSections sections;
  if (!ReadIniFile(FFolder + QStringLiteral("TransitionsPresetsCtg.dat"), sections)) return;
  for (qsizetype i = 0; i < ListBoxTransitionCtg.size(); ++i) {
    const TIniSection* section = FindIniSection(sections, ListBoxTransitionCtg[i]);
    if (section == nullptr) continue;
    for (const TIniKey& key : section->Keys)
      if (!key.Name.trimmed().isEmpty() && !key.Value.trimmed().isEmpty())
        TransitionsLst[static_cast<size_t>(i)].append(key.Value.trimmed());
  }
}

void TTransitionCatalogue::TransitionsLstClear() { TransitionsLst.clear(); }

// A match by name or by index is enough; without a marker object nothing counts as new.
bool TTransitionCatalogue::IsNew(const QString& Name, int32_t Index) const {
  return ActionsNewTransitions != nullptr &&
         (ActionsNewTransitions->IsNewTransitions(Name) || ActionsNewTransitions->IsNewTransitions(Index));
}

// Works on a copy with forward slashes for the checks and takes the name from the entry itself.
// "Main\12.png" gives the file "Main/12.png" under the catalogue folder, the table index of Main
// number 12 and the name "main\12". FileName and Index may already be changed when it returns
// false, so they count only on true.
bool TTransitionCatalogue::ResolveEntry(const QString& Entry, QString& FileName, int32_t& Index, QString& Name) const {
  const QString entry = Entry.trimmed();
  QString path = entry;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = path.split(QLatin1Char('/'));
  const auto refuse = [&](const QString& Why) {
    Log(QStringLiteral("Transitions: entry \"%1\" skipped (%2)").arg(Entry, Why));
    return false;
  };
  // Checked after the backslashes are converted, so "..\x" is caught as well as "../x".
  if (QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('/')) || parts.contains(QStringLiteral("..")))
    return refuse(QStringLiteral("outside the catalogue"));
  if (parts.size() != 2) return refuse(QStringLiteral("no folder word"));
  const QString folder = parts[0], file = parts[1];
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? file : file.left(dot);
  // Nine digits at most, so that toInt cannot overflow 32 bits.
  bool digits = !base.isEmpty() && base.size() <= 9;
  for (const QChar c : base) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  if (!digits) return refuse(QStringLiteral("no decimal number"));
  const int32_t n = base.toInt();
  if (folder.compare(QStringLiteral("Main"), Qt::CaseInsensitive) == 0) {
    Index = MainTransitionIndex(n);
    FileName = FFolder + QStringLiteral("Main/");
  } else if (folder.compare(QStringLiteral("Gradient"), Qt::CaseInsensitive) == 0) {
    Index = GradientTransitionIndex(n);
    FileName = FFolder + QStringLiteral("Gradient/");
  } else {
    return refuse(QStringLiteral("unknown folder"));
  }
  if (Index < 0) return refuse(QStringLiteral("number outside the tables"));
  FileName += dot < 0 ? file + QStringLiteral(".png") : file;
  // Cuts the extension off by length: "Main\12.png" has 11 characters and ".png" 4, which leaves
  // the first 7.
  Name = (dot < 0 ? entry : entry.left(entry.size() - (file.size() - dot))).toLower();
  return true;
}

template <class TVisit>
void TTransitionCatalogue::ForEachThumbnail(TVisit&& Visit) const {
  for (int32_t i = 0; i < TransitionCount; ++i) {
    const bool main = i < MainTransitionCount;
    // Main numbers come from a table; Gradient ones run on without gaps, so index 118 is file 60.
    const int32_t n = main ? MainTransitionNumbers[static_cast<size_t>(i)] : i - 58;
    const QString file = FFolder + (main ? QStringLiteral("Main/") : QStringLiteral("Gradient/")) +
                         QString::number(n) + QStringLiteral(".png");
    // A missing file drops the item but not its index: the later transitions keep theirs.
    if (!QFileInfo(file).isFile()) continue;
    Visit(file, i, (main ? QStringLiteral("main\\") : QStringLiteral("gradient\\")) + QString::number(n));
  }
}

// Needs a browser, since the size and background come from it; both callers return or are not
// reached when it is null. An empty picture gives just the framed background.
void TTransitionCatalogue::MakeThumbnail(const TBitmap32& Picture, TBitmap32& Thumbnail) const {
  const int32_t tw = ImageEnMViewTransitions->ThumbWidth(), th = ImageEnMViewTransitions->ThumbHeight();
  Thumbnail.SetSize(tw, th);
  Thumbnail.Clear(Color32(ImageEnMViewTransitions->ThumbnailsBackground()));
  Thumbnail.FrameRectS(0, 0, tw, th, Color32(FramePenColor));
  if (Picture.Empty() || tw <= 6 || th <= 6) return;
  TBitmap32 fitted;
  fitted.Assign(Picture);
  // Leaves 3 pixels on each side for the frame and a gap: a 100 x 80 thumbnail has a 94 x 74 box,
  // and a picture fitted to 94 x 60 is drawn at (3, 10).
  ResizeBitmap32(&fitted, tw - 6, th - 6, true);
  fitted.SetDrawMode(dmOpaque);
  Thumbnail.Draw((tw - fitted.Width()) / 2, (th - fitted.Height()) / 2, fitted);
}

void TTransitionCatalogue::AddItem(const TBitmap32& Thumbnail, int32_t Index, const QString& Name, int32_t* NewCount) {
  TImageEnMView* browser = ImageEnMViewTransitions;
  int32_t item;
  if (NewCount != nullptr && IsNew(Name, Index)) {
    // New items gather at the front in the order they arrive: a, B, c, D with B and D new ends as
    // B, D, a, c. InsertImage moves the later items along, so the position is taken from the
    // counter and not from the image count.
    item = (*NewCount)++;
    browser->InsertImage(item);
  } else {
    item = browser->AppendImage();
  }
  browser->SetImage(item, Thumbnail);
  browser->SetImageTag(item, Index);
  browser->SetImageBottomText(item, Name);
}

void TTransitionCatalogue::LoadTransitions() {
  TImageEnMView* browser = ImageEnMViewTransitions;
  // Read before the browser is filled, so that the selection can be put back afterwards.
  const int32_t selected = browser != nullptr ? browser->SelectedImage() : -1;
  TransitionSortLst.clear();
  if (!ReadLines(FFolder + QStringLiteral("SortAllTransitions.dat"), TransitionSortLst)) {
    TransitionSortLst.clear();
    Log(QStringLiteral("Transitions: no sort list, every transition sorts as unlisted"));
  }
  // The sort list above is reloaded even when there is no browser or it already has items; the
  // pictures are made just for an empty one.
  if (browser == nullptr || browser->ImageCount() > 0) return;
  Bitmap32ListEffects1.Clear();
  // One empty icon per index up front, so that the visit below can address the list by transition
  // index and a missing file leaves an empty icon in its place.
  for (int32_t i = 0; i < TransitionCount; ++i) Bitmap32ListEffects1.Add();
  int32_t c = 0;
  TBitmap32 picture, thumbnail;
  ForEachThumbnail([&](const QString& File, int32_t Index, const QString& Name) {
    // The bitmap is reused for every file; emptied first, a failed load shows an empty frame
    // instead of the previous transition's picture.
    picture.SetSize(0, 0);
    const QString error = LoadPictureToBitmap32(&picture, File, -1, -1);
    if (!error.isEmpty()) {
      Log(QStringLiteral("Transitions: ") + error);
      picture.SetSize(0, 0);
    } else {
      TBitmap32& icon = Bitmap32ListEffects1[Index];
      icon.Assign(picture);
      ResizeBitmap32(&icon, IconWidth, IconHeight, true);
    }
    MakeThumbnail(picture, thumbnail);
    AddItem(thumbnail, Index, Name, &c);
  });
  if (selected >= 0 && selected < browser->ImageCount()) {
    browser->SetSelectedImage(selected);
  } else {
    browser->Deselect();
    browser->SetViewY(0);
  }
}

void TTransitionCatalogue::LoadTransitionsToCtg(int32_t IndexCtg) {
  TImageEnMView* browser = ImageEnMViewTransitions;
  if (browser == nullptr) return;
  // Must be read before Clear empties the browser.
  const int32_t selected = browser->SelectedImage();
  browser->LockPaint();
  browser->Clear();
  try {
    FillCategory(IndexCtg);
  } catch (const std::exception& e) {
    // The exception ends here, so the items added so far stay and UnlockPaint below is still
    // reached.
    Log(QStringLiteral("Transitions: filling category %1 stopped: %2").arg(IndexCtg).arg(QString::fromLocal8Bit(e.what())));
  }
  if (selected < 0) {
    browser->Deselect();
    browser->SetViewY(0);
  }
  browser->UnlockPaint();
}

void TTransitionCatalogue::FillCategory(int32_t IndexCtg) {
  TImageEnMView* browser = ImageEnMViewTransitions;
  TBitmap32 thumbnail;
  // Static, because iconOf returns a reference that has to outlive the call.
  static const TBitmap32 noIcon;
  const auto iconOf = [&](int32_t Index) -> const TBitmap32& {
    return Index < Bitmap32ListEffects1.Count() ? Bitmap32ListEffects1[Index] : noIcon;
  };
  if (IndexCtg == 0) {
    int32_t c = 0;
    ForEachThumbnail([&](const QString&, int32_t Index, const QString& Name) {
      MakeThumbnail(iconOf(Index), thumbnail);
      AddItem(thumbnail, Index, Name, &c);
    });
    // Sorting comes after all items are in, since the comparison reads names and tags from the
    // browser by position. It puts the sort list first, so the front places given to new items
    // matter there only among items of equal key.
    browser->Sort([this](int32_t A, int32_t B) { return BrowserTransitionsCompare(A, B); });
  } else if (IndexCtg > 0 && static_cast<size_t>(IndexCtg) < TransitionsLst.size()) {
    for (const QString& entry : TransitionsLst[static_cast<size_t>(IndexCtg)]) {
      QString file, name;
      int32_t index = -1;
      // An entry that does not resolve has been logged by ResolveEntry; one whose file is missing
      // is passed over silently.
      if (!ResolveEntry(entry, file, index, name) || !QFileInfo(file).isFile()) continue;
      MakeThumbnail(iconOf(index), thumbnail);
      AddItem(thumbnail, index, name, nullptr);
    }
  }
}

bool TTransitionCatalogue::TestTransitionToCtg(int32_t ACtg, const QString& AName) const {
  if (ACtg < 0 || static_cast<size_t>(ACtg) >= TransitionsLst.size()) return false;
  // Entries carry the extension and names do not: "main\12" is looked up as "main\12.png".
  const QString name = AName.toLower() + QStringLiteral(".png");
  for (const QString& entry : TransitionsLst[static_cast<size_t>(ACtg)])
    if (entry.toLower() == name) return true;
  return false;
}

// The position of the item's name in the sort list, or -1 when it is unlisted or there is no such
// item. With a name listed twice the first line counts.
int32_t TTransitionCatalogue::SortKey(int32_t Item) const {
  if (ImageEnMViewTransitions == nullptr || Item < 0 || Item >= ImageEnMViewTransitions->ImageCount()) return -1;
  const QString entry = ImageEnMViewTransitions->ImageBottomText(Item) + QStringLiteral(".png");
  for (qsizetype i = 0; i < TransitionSortLst.size(); ++i)
    if (TransitionSortLst[i].trimmed().compare(entry, Qt::CaseInsensitive) == 0) return static_cast<int32_t>(i);
  return -1;
}

int32_t TTransitionCatalogue::BrowserTransitionsCompare(int32_t i1, int32_t i2) const {
  int32_t k1 = SortKey(i1), k2 = SortKey(i2);
  if (k1 != k2) {
    // The keys differ here, so at most one is -1. It is raised to one past the other: -1 against 4
    // becomes 5 against 4, and the unlisted item goes after.
    if (k1 == -1) k1 = k2 + 1;  // unlisted after listed
    if (k2 == -1) k2 = k1 + 1;
    return k1 < k2 ? -1 : 1;
  }
  const TImageEnMView* browser = ImageEnMViewTransitions;
  const auto inside = [&](int32_t i) { return browser != nullptr && i >= 0 && i < browser->ImageCount(); };
  const QString n1 = inside(i1) ? browser->ImageBottomText(i1) : QString();
  const QString n2 = inside(i2) ? browser->ImageBottomText(i2) : QString();
  // Equal keys, as with two unlisted items: rank 0 for a new transition puts it before the others,
  // and names decide between equal ranks.
  const int32_t r1 = inside(i1) && IsNew(n1, browser->ImageTag(i1)) ? 0 : 1;
  const int32_t r2 = inside(i2) && IsNew(n2, browser->ImageTag(i2)) ? 0 : 1;
  if (r1 != r2) return r1 < r2 ? -1 : 1;
  if (n1.isEmpty() || n2.isEmpty()) return 0;
  // Natural order compares digit runs as numbers, so "main\2" goes before "main\12".
  return NaturalCompareText(n1, n2, sdAscending);
}

QString TTransitionCatalogue::GetTransitionCategoryName(const QString& CategoryName) const {
  for (const QString& line : AssociateTransitionCtgNames) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The line is split at its first "=", so a display name may itself contain one.
    if (eq > 0 && line.left(eq).compare(CategoryName, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return CategoryName;
}

QString TTransitionCatalogue::TransitionTitle(int32_t Index) const {
  if (Index < 0 || Index >= TransitionCount) return QString();
  if (Index < MainTransitionCount) return PSEffects[TransitionStyleOf(Index)].Name;
  // Counts from 1: the first index after the Main transitions gets the number 1.
  return GetTransitionCategoryName(QStringLiteral("gradients")) + QLatin1Char(' ') +
         QString::number(Index - MainTransitionCount + 1);
}
