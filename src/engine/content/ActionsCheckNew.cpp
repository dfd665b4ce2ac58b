/*
 * Decides which catalogue items count as new. A marker's constructor takes its version window and
 * end date from the registry and renews them when the program version has grown; LoadNames then
 * collects the names listed for versions inside that window, and the lookups search the collected
 * list. LoadNewMarkerFolder prepares add-on list files and may move a window in the registry. A
 * marker reads the registry only while it is constructed, so one built earlier keeps its old
 * window.
 */
#include "engine/content/ActionsCheckNew.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

#include "engine/transitions/TransitionTables.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Clock.h"
#include "platform/base/Conversions.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"

namespace {
constexpr double NewMarkerDays = 20;
}

double VersionStrToFloat(const QString& S) {
  if (S.isEmpty()) return 1;
  QString text = S;
  // The conversion expects the program's decimal separator: where that is a comma, "21.1" has to
  // become "21,1" or it would count as 1.
  text.replace(QLatin1Char('.'), DecimalSeparator());
  double value = 1;
  return TryStrToFloat(text, value) ? value : 1;
}

TActionsNewBase::TActionsNewBase(const QString& RegistryPrefix, const QString& VersionText)
    : FPrefix(RegistryPrefix) {
  const QString version = VersionText.isEmpty() ? ProjectVersion : VersionText;
  MaxVersion = VersionStrToFloat(version);
  // Together with MinVersion = 1 these defaults stand when the registry cannot be read: versions
  // from 1 to the program's own count for 20 days from now.
  FDateOut = Now() + NewMarkerDays;
  ReadVersionWindow(version);
}

void TActionsNewBase::ReadVersionWindow(const QString& VersionText) {
  try {
    TRegistry reg;
    if (!OpenProgramRegKey(&reg)) return;
    const QString maxVer = FPrefix + QStringLiteral("MaxVer"), minVer = FPrefix + QStringLiteral("MinVer");
    const QString maxDate = FPrefix + QStringLiteral("MaxDate");
    const TDateTime now = Now();
    TDateTime d = reg.ValueExists(maxDate) ? reg.ReadDateTime(maxDate) : now + NewMarkerDays;
    double vmax = reg.ValueExists(maxVer) ? reg.ReadFloat(maxVer) : 1;
    // A stored 2020 would exceed ordinary version numbers and block renewal; read as 9, it lets a
    // current version above 9 pass the test below.
    if (vmax == 2020) vmax = 9;
    double vmin = reg.ValueExists(minVer) ? reg.ReadFloat(minVer) : 1;
    const double current = VersionStrToFloat(VersionText);
    // With a stored window of 18 to 20 and current 21.1, the new window is 18 to 21.1 while the
    // end date has not passed, and 20 to 21.1 afterwards. A first run starts from 1 with a date
    // still ahead, so it stores 1 to 21.1. An equal or older version writes nothing.
    if (current > vmax) {
      if (now > d) vmin = vmax;  // the old window has run out: only the versions since it count
      d = now + NewMarkerDays;
      reg.WriteFloat(maxVer, current);
      reg.WriteFloat(minVer, vmin);
      reg.WriteDateTime(maxDate, d);
      vmax = current;
    }
    // The members are set together after the registry work, so an exception before this point
    // leaves the constructor's defaults intact.
    MinVersion = vmin;
    MaxVersion = vmax;
    FDateOut = d;
    reg.CloseKey();
  } catch (...) {
    // a value of the wrong type or a registry failure: what was set so far applies
  }
}

void TActionsNewBase::LoadNames(const QString& FileName, bool ClearPrevious) {
  if (ClearPrevious) StringsNames.clear();
  try {
    // The list has already been cleared by now if that was asked, so a call after the end date
    // leaves it empty.
    if (!(Now() < FDateOut) || !QFileInfo(FileName).isFile()) return;
    TIniSections sections;
    if (!ReadIniFile(FileName, sections)) return;
    for (const TIniSection& section : sections) {
      // A section whose name is no number gets version 1 and counts only while MinVersion is 1 or
      // less. Both ends of the window are included.
      const double version = VersionStrToFloat(section.Name);
      if (version < MinVersion || version > MaxVersion) continue;
      // The numbering must have no gaps: with Name1 and Name3 only the first is read.
      for (int32_t k = 1;; ++k) {
        const QString key = QStringLiteral("Name%1").arg(k);
        const QString* value = FindIniValue(section, key);
        if (!value || value->isEmpty()) break;
        StringsNames.append(value->toLower());
      }
    }
  } catch (...) {
    // a file that cannot be read adds what was read so far
  }
}

bool TActionsNewBase::IsNewName(const QString& Name) const { return StringsNames.contains(Name.toLower()); }

// The prefix is part of the stored value names, here "NewTransitionsMaxVer" and so on. Two markers
// sharing one would share a window, and the first to renew it would hide the version growth from
// the second.
TActionsNewTransitions::TActionsNewTransitions(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewTransitions"), VersionText) {}

bool TActionsNewTransitions::IsNewTransitions(int32_t Tag) const {
  if (Tag < 0 || Tag >= TransitionCount) return false;
  // The lists hold effect numbers, not table indexes, so the tag is translated before the lookup.
  return IsNewName(QString::number(TransitionStyles[static_cast<size_t>(Tag)]));
}

bool TActionsNewTransitions::IsNewTransitions(const TImageEnMView* ImageEnMView, int32_t Idx) const {
  if (ImageEnMView == nullptr || Idx < 0 || Idx >= ImageEnMView->ImageCount()) return false;
  return IsNewTransitions(ImageEnMView->ImageTag(Idx));
}

TActionsNewCtgTransitions::TActionsNewCtgTransitions(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgTransitions"), VersionText) {}

TActionsNewEffects::TActionsNewEffects(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewEffects"), VersionText) {}

TActionsNewCtgEffects::TActionsNewCtgEffects(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgEffects"), VersionText) {}

TActionsNewPictures::TActionsNewPictures(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewPictures"), VersionText) {}

TActionsNewCtgPictures::TActionsNewCtgPictures(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgPictures"), VersionText) {}

bool TActionsNewBase::IsNewByTopText(const TImageEnMView* ImageEnMView, int32_t Idx) const {
  if (ImageEnMView == nullptr || Idx < 0 || Idx >= ImageEnMView->ImageCount()) return false;
  const QString Text = ImageEnMView->ImageTopText(Idx);
  if (IsNewName(Text)) return true;
  // A list can mark a whole folder by naming it with its backslash: "Rain\Drop" is also new when
  // "rain\" is listed.
  const qsizetype Slash = Text.lastIndexOf(QLatin1Char('\\'));
  return Slash >= 0 && IsNewName(Text.left(Slash + 1));
}

QString TActionsNewBase::LastTwoFolders(const QString& FileName) {
  QString Folder = FileName;
  Folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
  Folder.truncate(Folder.lastIndexOf(QLatin1Char('\\')) + 1);
  // From just after the third backslash counted from the end.
  qsizetype From = Folder.size();
  // For "C:\Data\Nature\Sea\" the three steps stop at the backslashes after Sea, Nature and Data,
  // leaving "Nature\Sea\". The From > 0 test matters because a start of -1 would make lastIndexOf
  // search from the end again.
  for (int32_t n = 0; n < 3 && From > 0; ++n) From = Folder.lastIndexOf(QLatin1Char('\\'), From - 1);
  return From < 0 ? Folder : Folder.mid(From + 1);
}

bool TActionsNewBase::IsNewByFolder(const TImageEnMView* ImageEnMView, int32_t Idx) const {
  if (ImageEnMView == nullptr || Idx < 0 || Idx >= ImageEnMView->ImageCount()) return false;
  return IsNewName(LastTwoFolders(ImageEnMView->ImageFileName(Idx)));
}

TActionsNewSounds::TActionsNewSounds(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewSounds"), VersionText) {}

TActionsNewCtgSounds::TActionsNewCtgSounds(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgSounds"), VersionText) {}

TActionsNewFootages::TActionsNewFootages(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewFootages"), VersionText) {}

TActionsNewCtgFootages::TActionsNewCtgFootages(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgFootages"), VersionText) {}

TActionsNewMusics::TActionsNewMusics(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewMusics"), VersionText) {}

TActionsNewCtgMusics::TActionsNewCtgMusics(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgMusics"), VersionText) {}

TActionsNewTitles::TActionsNewTitles(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewTitles"), VersionText) {}

int32_t TActionsNewTitles::GetIndexInSortStrings(const QString& Name) const {
  return static_cast<int32_t>(StringsNames.indexOf(Name.toLower()));
}

TActionsNewCtgTitles::TActionsNewCtgTitles(const QString& VersionText)
    : TActionsNewBase(QStringLiteral("NewCtgTitles"), VersionText) {}

void LoadNewMarkerFolder(const QString& Folder, const QString& VersionText, const QString& ItemPrefix,
                         const QString& CtgPrefix, const std::function<void(const QString& File, bool Category)>& Load) {
  if (Folder.isEmpty() || !Load) return;
  const QDir Dir(Folder);
  if (!Dir.exists()) return;
  const QString Version = VersionText.isEmpty() ? ProjectVersion : VersionText;
  for (const QFileInfo& Info : Dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase)) {
    const QString Ext = Info.suffix().toLower();
    if (Ext != QStringLiteral("dat") && Ext != QStringLiteral("ctg")) continue;
    // Only regular files are read; a link is never followed nor written through.
    if (Info.isSymLink() || !Info.isFile()) continue;
    const QString File = Info.absoluteFilePath();
    // Taken before the rewrite below, which gives the file a new modification time.
    const QDateTime Written = Info.lastModified();
    QFile F(File);
    if (!F.open(QIODevice::ReadOnly)) continue;
    QByteArray Data = F.readAll();
    F.close();
    // An empty file or one with an empty first line is no list.
    if (Data.isEmpty() || Data.startsWith('\n') || Data.startsWith("\r\n")) continue;
    const bool Category = Ext == QStringLiteral("ctg");
    if (!Data.startsWith('[')) {
      // The version line goes in once, by a whole new file replacing the old one.
      Data.prepend(QByteArray("[") + Version.toUtf8() + "]\n");
      QSaveFile Out(File);
      if (Out.open(QIODevice::WriteOnly)) {
        Out.write(Data);
        Out.commit();
      }
      // daysTo counts the midnights between the two times: 18 passes, 19 does not, and a file time
      // in the future gives a negative count and passes.
      if (Written.isValid() && Written.daysTo(ClockDateTime()) < 19) {
        try {
          TRegistry Reg;
          if (OpenProgramRegKey(&Reg)) {
            const QString& Prefix = Category ? CtgPrefix : ItemPrefix;
            // MinVer stays as it is. A marker constructed later for this same version finds no
            // growth and takes the stored window without renewing it.
            Reg.WriteFloat(Prefix + QStringLiteral("MaxVer"), VersionStrToFloat(Version));
            Reg.WriteDateTime(Prefix + QStringLiteral("MaxDate"), Now() + NewMarkerDays);
            Reg.CloseKey();
          }
        } catch (...) {
        }
      }
    }
    // Load receives a path, not the bytes read above, so it has to come after the rewrite to see
    // the version line.
    Load(File, Category);
  }
}
