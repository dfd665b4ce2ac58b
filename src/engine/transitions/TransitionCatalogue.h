// The transition catalogue: the 119 transitions' thumbnails and icons, their categories and the order
// of the all-transitions view, read from the catalogue folder ("Transitions/" beside the program):
//   "Main/" n ".png", "Gradient/" n ".png"   thumbnails (see TransitionTables.h for the numbering)
//   "SortAllTransitions.dat"                  entry paths ("Main\12.png"), one a line: the all view's order
//   "TransitionsCtgNames.dat"                 INI, section "russian": category key = display name
//   "TransitionsPresetsCtg.dat"               INI, a section per category key: its entry paths in order
// An item's name is its entry path in lower case without the extension ("main\12"); its tag is its
// transition index from the tables, whatever files are missing. Everything runs on the UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/raster/Bitmap32.h"

class TImageEnMView;
class TActionsNewTransitions;
class TActionsNewCtgTransitions;

class TTransitionCatalogue {
public:
  // Folder: the catalogue folder, with or without a trailing "/". The browser and the markers are
  // the caller's (either marker may be null: nothing is new).
  TTransitionCatalogue(const QString& Folder, TImageEnMView* Browser, const TActionsNewTransitions* NewTransitions,
                       const TActionsNewCtgTransitions* NewCtgTransitions);

  // --- State ---
  QStringList TransitionSortLst;            // the lines of "SortAllTransitions.dat"
  QStringList ListBoxTransitionCtg;         // the category keys in file order; item 0 is the all view
  int32_t ListBoxTransitionCtgItemIndex = -1;
  int32_t ListBoxTransitionCtgTag = -1;     // the category shown in the browser + 1; -1 at start
  QStringList AssociateTransitionCtgNames;  // "key=display name" per category with a display name
  std::vector<QStringList> TransitionsLst;  // per category its entry paths
  TBitmap32List Bitmap32ListEffects1;       // one 65 x 50 icon per transition index (empty when missing)
  TImageEnMView* ImageEnMViewTransitions;
  const TActionsNewTransitions* ActionsNewTransitions;
  const TActionsNewCtgTransitions* ActionsNewCtgTransitions;

  // --- Operations ---
  // Reads the categories and display names, then TransitionsLstInit; selects item 0 when nothing is.
  void ListCtgTransitionsInit();
  void TransitionsLstInit();
  void TransitionsLstClear();
  // Reloads the sort order (a missing list gives an empty order and a log line) and, when the browser
  // is empty, makes every thumbnail and all 119 icons.
  void LoadTransitions();
  // Refills the browser with category IndexCtg (0: every transition, sorted; others in list order).
  void LoadTransitionsToCtg(int32_t IndexCtg);
  // Whether category ACtg lists the transition named AName (as name + ".png", case ignored).
  bool TestTransitionToCtg(int32_t ACtg, const QString& AName) const;
  // The order of browser items i1 and i2: negative when i1 goes first.
  int32_t BrowserTransitionsCompare(int32_t i1, int32_t i2) const;
  // The display name of a category key, else the key.
  QString GetTransitionCategoryName(const QString& CategoryName) const;
  // The name a user reads for transition index Index: a Main transition's effect name ("Push left"),
  // a Gradient one's the display name of the "gradients" category and its file number
  // ("Градиентные 3"); empty outside 0..118.
  QString TransitionTitle(int32_t Index) const;

  // The file path of an entry path ("Gradient\7" or "Main\12.png"), its transition index and name;
  // false (and a log line) for an entry without a decimal file number, with another folder word, a
  // number outside the tables, "..", or an absolute path.
  bool ResolveEntry(const QString& Entry, QString& FileName, int32_t& Index, QString& Name) const;
  const QString& Folder() const { return FFolder; }

  static constexpr int32_t IconWidth = 65;
  static constexpr int32_t IconHeight = 50;
  static constexpr TColor FramePenColor = 0x00DEDEDF;

private:
  bool IsNew(const QString& Name, int32_t Index) const;
  int32_t SortKey(int32_t Item) const;
  // A browser item; with NewCount a new transition goes to position *NewCount, which counts up.
  void AddItem(const TBitmap32& Thumbnail, int32_t Index, const QString& Name, int32_t* NewCount);
  // The items of category IndexCtg, appended to the emptied browser.
  void FillCategory(int32_t IndexCtg);
  // The framed thumbnail of a picture, centred in the browser's thumbnail size.
  void MakeThumbnail(const TBitmap32& Picture, TBitmap32& Thumbnail) const;
  // Each existing catalogue thumbnail in table order: Visit(file, index, name).
  template <class TVisit>
  void ForEachThumbnail(TVisit&& Visit) const;

  QString FFolder;
};
