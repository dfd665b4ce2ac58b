// New-content markers: which catalogue items and categories arrived with a recent program version.
//
// A marker keeps a version window [MinVersion, MaxVersion], kept per marker in the registry under
// "<prefix>MinVer", "<prefix>MaxVer" and "<prefix>MaxDate" of the program's key and renewed when the
// program version grows, and an end date (20 days after the last renewal) after which its lists load
// nothing. The list files are INI files whose sections are named by version; the keys Name1, Name2 ...
// of each section inside the window (up to the first missing or empty one) are the new names,
// lower-cased. Every error of the registry or of a file is swallowed: the marker then knows less.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/base/DateTimeUtils.h"

class TImageEnMView;

// A version text as a number: "." is read as the decimal separator; an empty text or one that does not
// convert gives 1 ("21.1" and "21.10" give 21.1, "21.1.0" gives 1).
double VersionStrToFloat(const QString& S);

// The window, the end date and the name list every marker shares.
class TActionsNewBase {
public:
  double MinVersion = 1;
  double MaxVersion = 1;
  QStringList StringsNames;

  // True when the lower-cased name is in StringsNames.
  bool IsNewName(const QString& Name) const;
  // The grid item Idx by its top text: new when the text, or its folder part (up to and including
  // the last backslash), is. False without a grid or outside it.
  bool IsNewByTopText(const TImageEnMView* ImageEnMView, int32_t Idx) const;
  // The grid item Idx by the folder of its image file: the last two folders, each followed by a
  // backslash (the whole folder part when it has fewer). Either separator counts.
  bool IsNewByFolder(const TImageEnMView* ImageEnMView, int32_t Idx) const;
  // The text IsNewByFolder tests for a file name.
  static QString LastTwoFolders(const QString& FileName);

protected:
  // The window of the program version VersionText, read (and renewed) under the registry prefix.
  TActionsNewBase(const QString& RegistryPrefix, const QString& VersionText);
  // Clears StringsNames when asked; then, before the end date and when the file exists, appends the
  // names of the sections inside the window.
  void LoadNames(const QString& FileName, bool ClearPrevious);

  TDateTime FDateOut = 0;

private:
  void ReadVersionWindow(const QString& VersionText);
  QString FPrefix;
};

// The markers of transitions. Names are the decimal effect numbers (or browser names).
class TActionsNewTransitions : public TActionsNewBase {
public:
  explicit TActionsNewTransitions(const QString& VersionText = QString());
  TDateTime DateOutNewTransitions() const { return FDateOut; }
  void LoadNewTransitionsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewTransitions(const QString& Name) const { return IsNewName(Name); }
  // By tag: a transition index 0..118, turned into the decimal effect number of TransitionStyles;
  // any other tag is never new.
  bool IsNewTransitions(int32_t Tag) const;
  // By the tag of the browser's item Idx; false without a browser or outside it.
  bool IsNewTransitions(const TImageEnMView* ImageEnMView, int32_t Idx) const;
};

// The markers of transition categories, by category key.
class TActionsNewCtgTransitions : public TActionsNewBase {
public:
  explicit TActionsNewCtgTransitions(const QString& VersionText = QString());
  TDateTime DateOutNewTransitions() const { return FDateOut; }
  void LoadNewCtgTransitionsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The markers of effect presets, by preset key.
class TActionsNewEffects : public TActionsNewBase {
public:
  explicit TActionsNewEffects(const QString& VersionText = QString());
  TDateTime DateOutNewEffects() const { return FDateOut; }
  void LoadNewEffectsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewEffects(const QString& Name) const { return IsNewName(Name); }
};

// The markers of effect categories, by category key.
class TActionsNewCtgEffects : public TActionsNewBase {
public:
  explicit TActionsNewCtgEffects(const QString& VersionText = QString());
  TDateTime DateOutNewEffects() const { return FDateOut; }
  void LoadNewCtgEffectsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The markers of title templates, by template key (pack folder, "\\" and base name, or the base
// name), in lower case. The order of the names is the order new templates are shown in.
class TActionsNewTitles : public TActionsNewBase {
public:
  explicit TActionsNewTitles(const QString& VersionText = QString());
  TDateTime DateOutNewTitles() const { return FDateOut; }
  void LoadNewTitlesFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewTitle(const QString& Name) const { return IsNewName(Name); }
  // The position of Name among the new names (letter case ignored), -1 when it is none of them.
  int32_t GetIndexInSortStrings(const QString& Name) const;
};

// The markers of title and text categories, by category key or display name.
class TActionsNewCtgTitles : public TActionsNewBase {
public:
  explicit TActionsNewCtgTitles(const QString& VersionText = QString());
  TDateTime DateOutNewTitles() const { return FDateOut; }
  void LoadNewCtgTitlesFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The markers of catalogue pictures, by category folder, "\" and file name, in lower case.
class TActionsNewPictures : public TActionsNewBase {
public:
  explicit TActionsNewPictures(const QString& VersionText = QString());
  TDateTime DateOutNewPictures() const { return FDateOut; }
  void LoadNewPicturesFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewPicture(const QString& Name) const { return IsNewName(Name); }
};

// The markers of picture categories, by category key.
class TActionsNewCtgPictures : public TActionsNewBase {
public:
  explicit TActionsNewCtgPictures(const QString& VersionText = QString());
  TDateTime DateOutNewPictures() const { return FDateOut; }
  void LoadNewCtgPicturesFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The markers of sounds (names: paths below the sounds folder, with "\\") and their categories.
class TActionsNewSounds : public TActionsNewBase {
public:
  explicit TActionsNewSounds(const QString& VersionText = QString());
  TDateTime DateOutNewSounds() const { return FDateOut; }
  void LoadNewSoundsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewSounds(const QString& Name) const { return IsNewName(Name); }
  bool IsNewSounds(const TImageEnMView* ImageEnMView, int32_t Idx) const { return IsNewByTopText(ImageEnMView, Idx); }
};

class TActionsNewCtgSounds : public TActionsNewBase {
public:
  explicit TActionsNewCtgSounds(const QString& VersionText = QString());
  TDateTime DateOutNewSounds() const { return FDateOut; }
  void LoadNewCtgSoundsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The markers of stock footage (names: the last two folders of a clip) and their categories.
class TActionsNewFootages : public TActionsNewBase {
public:
  explicit TActionsNewFootages(const QString& VersionText = QString());
  TDateTime DateOutNewFootages() const { return FDateOut; }
  void LoadNewFootagesFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewFootage(const QString& Name) const { return IsNewName(Name); }
  bool IsNewFootage(const TImageEnMView* ImageEnMView, int32_t Idx) const { return IsNewByFolder(ImageEnMView, Idx); }
};

class TActionsNewCtgFootages : public TActionsNewBase {
public:
  explicit TActionsNewCtgFootages(const QString& VersionText = QString());
  TDateTime DateOutNewFootages() const { return FDateOut; }
  void LoadNewCtgFootagesFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The markers of the music library's tracks and categories.
class TActionsNewMusics : public TActionsNewBase {
public:
  explicit TActionsNewMusics(const QString& VersionText = QString());
  TDateTime DateOutNewMusics() const { return FDateOut; }
  void LoadNewMusicsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewMusics(const QString& Name) const { return IsNewName(Name); }
};

class TActionsNewCtgMusics : public TActionsNewBase {
public:
  explicit TActionsNewCtgMusics(const QString& VersionText = QString());
  TDateTime DateOutNewMusics() const { return FDateOut; }
  void LoadNewCtgMusicsFromFile(const QString& FileName, bool ClearPrevious) { LoadNames(FileName, ClearPrevious); }
  bool IsNewCtg(const QString& Name) const { return IsNewName(Name); }
};

// The add-on marker files of a catalogue's folder below the user's data folder (".dat" files list
// items, ".ctg" files categories), in name order; links and other than regular files are skipped.
// A file whose first line is no section header gets the line "[" + VersionText + "]" put in front
// (the file replaced whole); when such a file was written less than 19 days ago, the registry
// values ItemPrefix or CtgPrefix + "MaxVer" and "MaxDate" move the window to this version and 20
// days from now. Every file is then handed to Load (Category true for ".ctg"). A missing folder is
// skipped; errors are swallowed.
void LoadNewMarkerFolder(const QString& Folder, const QString& VersionText, const QString& ItemPrefix,
                         const QString& CtgPrefix, const std::function<void(const QString& File, bool Category)>& Load);
