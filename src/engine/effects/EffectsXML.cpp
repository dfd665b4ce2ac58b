// The stored forms of an effect chain: the "Effects" element, the effects text, the preset files,
// the preset folders and lists, and the preview pictures of presets.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsSimple.h"
#include "controls/ImageEnMView.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/UtilsPicture.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"

namespace {

// These two names are the root elements LoadFromXML accepts; any other root loads nothing.
const QString EffXmlSettings = QStringLiteral("Settings");
const QString EffXmlEffects = QStringLiteral("Effects");

// Resets FLoading when the reader ends, however it ends.
struct TEffLoadingGuard {
  std::atomic<bool>& Flag;
  explicit TEffLoadingGuard(std::atomic<bool>& F) : Flag(F) { Flag = true; }
  ~TEffLoadingGuard() { Flag = false; }
};

// A favourites line as a path below the presets folder: "\" read as "/"; "" for an empty line, one
// with a ".." segment or one that leads out of the folder.
QString EffFavoritePath(const QString& PresetsFolder, QString Line) {
  Line.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (Line.trimmed().isEmpty()) return QString();
  const QStringList segments = Line.split(QLatin1Char('/'));
  // Compares whole segments, so a name such as "a..b.eff" is still accepted.
  if (segments.contains(QStringLiteral(".."))) return QString();
  // PresetsFolder() has no trailing slash, so the line must bring its own: "/Nature/a.eff" gives
  // "Data/Presets/Nature/a.eff", while "Nature/a.eff" gives "Data/PresetsNature/a.eff" and fails
  // the prefix test below.
  const QString path = PresetsFolder + Line;
  const QString clean = QDir::cleanPath(path);
  // The slash added to the prefix keeps out sibling folders whose names merely start with
  // "Presets".
  if (!clean.startsWith(QDir::cleanPath(PresetsFolder) + QLatin1Char('/'))) return QString();
  return path;
}

}  // namespace

// --- The "Effects" element --------------------------------------------------------------------------

void TVideoEffectsManager::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* e = XML.AddElementXML(EffXmlEffects, RootElement);
  XML.WriteInteger(e, QStringLiteral("CategoryIndex"), CategoryIndex);
  XML.WriteInteger(e, QStringLiteral("PresetIndex"), PresetIndex);
  XML.WriteInteger(e, QStringLiteral("Alpha"), FAlpha);
  // Elements are written in list order, and the loader appends them in element order, so the order
  // of the chain survives a round trip.
  for (auto& effect : FImageEffects) effect->SaveToXML(XML, e);
  for (auto& effect : FSysEffects) effect->SaveToXML(XML, e);
  FAutoLevels->SaveToXML(XML, e);
  FSysBCSHEffect->SaveToXML(XML, e);
  TElementDocXML* speed = XML.AddElementXML(QStringLiteral("SpeedEffect"), e);
  XML.WriteInteger(speed, QStringLiteral("SpeedItemIndex"), FSpeedItemIndex);
  XML.WriteDouble(speed, QStringLiteral("SpeedVideo"), FSpeedVideo);
  TElementDocXML* stab = XML.AddElementXML(QStringLiteral("VideoStabFilter"), e);
  XML.WriteInteger(stab, QStringLiteral("VideoStabFilterIndex"), FVideoStabFilter);
}

void TVideoEffectsManager::ResetForLoad(bool LoadSysEffects, bool LoadOnlySysEffects) {
  // LoadOnlySysEffects is tested first and wins when both flags are set.
  if (LoadOnlySysEffects) DisableEffects();
  else if (LoadSysEffects) ClearEffects();
  else ClearImageEffects();
}

void TVideoEffectsManager::LoadFromXML(TProjectFile& XML, TElementDocXML* R, bool LoadSysEffects, bool LoadOnlySysEffects) {
  TEffLoadingGuard loading(FLoading);
  // The reset comes before the element is checked, so a null or foreign root leaves a reset chain,
  // not the previous one.
  ResetForLoad(LoadSysEffects, LoadOnlySysEffects);
  if (!R || (R->Name() != EffXmlSettings && R->Name() != EffXmlEffects)) return;

  // e becomes the element that holds the effects, and its name selects the form read below. An
  // "Effects" root is used directly. Under "Settings" a first child with a nonzero ElCount is
  // preferred, then an "Effects" element; if neither is there, e stays on "Settings" and the
  // numbered form is tried.
  TElementDocXML* e = R;
  if (R->Name() == EffXmlSettings) {
    TElementDocXML* first = R->Elements().empty() ? nullptr : R->Elements().front();
    if (first && ReadEffectInt(XML, first, QStringLiteral("ElCount"), 0) != 0) {
      e = first;
    } else if (TElementDocXML* effects = XML.GetElementXML(EffXmlEffects, R)) {
      e = effects;
    }
  }

  const auto readHeader = [&](TElementDocXML* From) {
    // A missing index becomes -1, which LoadPresetListByIdx refuses as a category.
    CategoryIndex = ReadEffectInt(XML, From, QStringLiteral("CategoryIndex"), -1);
    PresetIndex = ReadEffectInt(XML, From, QStringLiteral("PresetIndex"), -1);
    // Through the setter: a stored value outside 0 .. 100 would make the blend's master alpha leave its range.
    SetAlpha(ReadEffectInt(XML, From, QStringLiteral("Alpha"), 100));
  };

  if (e->Name() != EffXmlSettings) {
    readHeader(e);
    if (!LoadOnlySysEffects) {
      for (TElementDocXML* child : e->Elements()) {
        const TEffectClassInfo* info = FindEffectClass(child->Name());
        // Unknown names and classes without UserKind are passed over, since the same parent also
        // holds elements such as "SpeedEffect" that are not entries of this list.
        if (!info || !info->UserKind) continue;
        std::unique_ptr<TImageEffect> effect = CreateEffectFromInfo(*info, VideoOverlayEffectPlayerFlag);
        if (!effect) continue;
        // Set before the element is read, so the manager is already in place while the effect
        // loads.
        effect->SetVideoEffectsManager(this);
        effect->LoadFromXMLElement(XML, child);
        // Appended only after its settings were read: if reading throws, this effect is dropped
        // and the earlier ones stay in the chain.
        FImageEffects.push_back(std::move(effect));
      }
    }
  } else {
    // The older form: a numbered list of kinds and elements below the first child.
    e = e->Elements().empty() ? nullptr : e->Elements().front();
    // An empty "Settings" element leaves e null, which also skips the system effects below.
    if (e) {
      readHeader(e);
      // The count is read from the text: never more entries than the element holds.
      const int64_t count = std::min<int64_t>(ReadEffectInt(XML, e, QStringLiteral("ElCount"), 0),
                                              static_cast<int64_t>(e->Elements().size()));
      // Entry i is spread over two siblings: "ElInfo0" names the kind and "El0" wraps the element
      // with the settings. As the bound counts all children, it can exceed the number of entries;
      // numbers without a matching pair are skipped, and a negative count runs no pass.
      for (int64_t i = 0; i < count && !LoadOnlySysEffects; ++i) {
        TElementDocXML* info = XML.GetElementXML(QStringLiteral("ElInfo") + QString::number(i), e);
        if (!info) continue;
        const TEffTypes kind = StrToEffType(XML.ReadString(info, QStringLiteral("Elinfo_Type"), QString()));
        TElementDocXML* holder = XML.GetElementXML(QStringLiteral("El") + QString::number(i), e);
        if (!holder || holder->Elements().empty()) continue;
        std::unique_ptr<TImageEffect> effect = CreateEffByType(kind);
        if (!effect) continue;
        effect->LoadFromXMLElement(XML, holder->Elements().front());
        FImageEffects.push_back(std::move(effect));
      }
    }
  }

  if (LoadSysEffects && e) {
    // The system effects already exist and are filled in place. Each is given the parent e, not an
    // element of its own as the user effects are.
    for (auto& effect : FSysEffects) effect->LoadFromXML(XML, e);
    FAutoLevels->LoadFromXML(XML, e);
    FSysBCSHEffect->LoadFromXML(XML, e);
    TElementDocXML* speed = XML.GetElementXML(QStringLiteral("SpeedEffect"), R);
    FSpeedItemIndex = ReadEffectInt(XML, speed, QStringLiteral("SpeedItemIndex"), 5);
    FSpeedVideo = speed ? XML.ReadDouble(speed, QStringLiteral("SpeedVideo"), 1.0) : 1.0;
    TElementDocXML* stab = XML.GetElementXML(QStringLiteral("VideoStabFilter"), R);
    FVideoStabFilter = ReadEffectInt(XML, stab, QStringLiteral("VideoStabFilterIndex"), 0);
  }
}

// --- The effects text -------------------------------------------------------------------------------

QString TVideoEffectsManager::SaveToString() {
  // Declared outside the try block and assigned by its last statement, so a failure there returns
  // an empty string.
  QString text;
  try {
    TProjectFile xml;
    TElementDocXML* root = xml.AddElementXML(EffXmlSettings);
    try {
      SaveToXML(xml, root);
    } catch (const std::exception&) {
      // What was built is written.
    }
    text = xml.SimploXML()->AsString(true);
  } catch (...) {
    return text;
  }
  // Only the angle brackets are replaced, so "<Effects" becomes "&#60;Effects". ParseEffectsText
  // reverses exactly these two strings, and the two methods must be changed together.
  text.replace(QLatin1Char('<'), QStringLiteral("&#60;"));
  text.replace(QLatin1Char('>'), QStringLiteral("&#62;"));
  return text;
}

void TVideoEffectsManager::LoadFromString(const QString& Str, bool LoadSysEffects, bool LoadOnlySysEffects) {
  // Empty text counts as a chain without effects and resets the current one, whereas text that
  // fails to parse leaves the chain as it was.
  if (Str.isEmpty()) {
    ResetForLoad(LoadSysEffects, LoadOnlySysEffects);
    return;
  }
  // The temporary that owns the parsed document lives until the end of this statement, so the raw
  // pointer stays valid for the whole load.
  LoadFromParsedText(ParseEffectsText(Str).get(), LoadSysEffects);
}

// Touches no member of the manager, so parsing can be done apart from applying the result with
// LoadFromParsedText. The caller owns the document; null reports a failed parse.
std::unique_ptr<TProjectFile> TVideoEffectsManager::ParseEffectsText(const QString& Str) {
  try {
    QString text = Str;
    // Text that already contains plain brackets passes through unchanged, so both spellings can be
    // read.
    text.replace(QStringLiteral("&#60;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&#62;"), QStringLiteral(">"));
    auto xml = std::make_unique<TProjectFile>();
    xml->SimploXML()->LoadFromString(text);
    return xml;
  } catch (...) {
    return nullptr;
  }
}

void TVideoEffectsManager::LoadFromParsedText(TProjectFile* Doc, bool LoadSysEffects) {
  // Returns before any reset, which is why a failed parse keeps the current effects.
  if (!Doc) return;
  try {
    LoadFromXML(*Doc, Doc->GetRoot(), LoadSysEffects, false);
  } catch (...) {
    // What was read until then stays.
  }
}

// --- Preset files -----------------------------------------------------------------------------------

void TVideoEffectsManager::SavePresetToFile(const QString& FileName) {
  TProjectFile file;
  file.SetFileName(FileName);
  file.OpenFile(false, 0, false);
  try {
    // Without a parent, "Effects" itself becomes the top element, one of the two roots LoadFromXML
    // accepts.
    SaveToXML(file, nullptr);
  } catch (const std::exception&) {
    // The document is written as far as it was built.
  }
  file.FlushXML();
  file.CloseFile();
}

void TVideoEffectsManager::LoadPresetFromFile(const QString& FileName) {
  // A missing file keeps the current chain, while one that fails during loading ends with the
  // image effects cleared, not half loaded.
  if (!QFileInfo::exists(FileName)) return;
  try {
    TProjectFile file;
    file.SetFileName(FileName);
    file.OpenFile(true, 0, true);
    LoadFromXML(file, file.GetRoot(), false, false);
  } catch (...) {
    ClearImageEffects();
  }
}

QString TVideoEffectsManager::PresetsFolder() { return AppPath + QStringLiteral("Data/Presets"); }
QString TVideoEffectsManager::UserPresetsFolder() { return GetUserAppDataDir() + QStringLiteral("UserPresets"); }
QString TVideoEffectsManager::FavoritesFile() { return GetUserAppDataDir() + QStringLiteral("Favorites.dat"); }

void TVideoEffectsManager::LoadPresetCategoryes() {
  CategoryesList.clear();
  const QDir dir(PresetsFolder());
  CategoryesList = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  // Must stay the last entry: LoadPresetFiles recognises the user presets by the last index, not
  // by this name.
  CategoryesList.append(QStringLiteral("UserEffects"));
}

void TVideoEffectsManager::LoadPresetListByCat(const QString& /*CategoryName*/) {}

// CategoryIdx must be a valid index into CategoryesList, which is not checked here; both callers
// in this code test it first.
void TVideoEffectsManager::LoadPresetFiles(int32_t CategoryIdx, QStringList& Files) const {
  Files.clear();
  // Index 0 always means the favourites file, whatever name stands first in CategoryesList.
  // Without that file the result is an empty list.
  if (CategoryIdx == 0) {
    QFile favorites(FavoritesFile());
    if (!favorites.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    const QString folder = PresetsFolder();
    QTextStream in(&favorites);
    while (!in.atEnd()) {
      const QString path = EffFavoritePath(folder, in.readLine());
      if (!path.isEmpty()) Files.append(path);
    }
    return;
  }
  const QString folder = CategoryIdx == CategoryesList.size() - 1
                             ? UserPresetsFolder()
                             : PresetsFolder() + QLatin1Char('/') + CategoryesList[CategoryIdx];
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.eff")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
    Files.append(folder + QLatin1Char('/') + name);
}

void TVideoEffectsManager::LoadPresetListByIdx(int32_t CategoryIdx, QStringList& STL) {
  // An index out of range leaves STL untouched; a valid one clears it before filling.
  if (CategoryIdx < 0 || CategoryIdx >= CategoryesList.size()) return;
  LoadPresetFiles(CategoryIdx, STL);
}

void TVideoEffectsManager::LoadPresetImageByIDx(TBitmap32List& PrewImageList, TBitmap32* OriginalBitmap,
                                                int32_t CategoryIDx, TImageEnMView* ImageList, TColor32 Background,
                                                bool NOEffectsPreset) {
  if (CategoryIDx < 0 || CategoryIDx >= CategoryesList.size() || !ImageList) return;
  ImageList->Clear();
  PrewImageList.Clear();
  // Matched by UnlockPaint at the end, so a return added in between would leave the view locked.
  // Standard exceptions from drawing the placeholder are caught below for the same effect: the
  // unlock is still reached.
  ImageList->LockPaint();
  QStringList files;
  LoadPresetFiles(CategoryIDx, files);
  const QString noEffects = PresetsFolder() + QStringLiteral("/No_Effects.eff");
  if (NOEffectsPreset && QFileInfo::exists(noEffects)) files.append(noEffects);

  TBitmap32 placeholder;
  try {
    const int32_t border = ImageList->SelectionWidth();
    // With InterfaceScale 2, a border of 3 and thumbs of 160 x 120, strip is 30 - 6 = 24. The
    // placeholder is then 154 x 96, and the picture is fitted into its top 72 rows, leaving a band
    // of Background below.
    const int32_t strip = static_cast<int32_t>(std::nearbyint(15 * InterfaceScale)) - 2 * border;
    placeholder.SetSize(std::max(0, ImageList->ThumbWidth() - 2 * border), std::max(0, ImageList->ThumbHeight() - strip));
    placeholder.Clear(Background);
    if (OriginalBitmap && !OriginalBitmap->Empty() && !placeholder.Empty()) {
      const TRect box(0, 0, placeholder.Width(), std::max(0, placeholder.Height() - strip));
      const TRect fit = AspectFitRect(box, OriginalBitmap->Width(), OriginalBitmap->Height(), taCenter, taVerticalCenter);
      TBitmap32 scaled;
      scaled.SetResampler(OriginalBitmap->Resampler());
      // A very narrow or flat picture can round to a side of 0 when fitted; it is then not drawn
      // and the placeholder stays plain.
      if (fit.Width() > 0 && fit.Height() > 0 &&
          ResizeBitmap32Into(OriginalBitmap, &scaled, fit.Width(), fit.Height(), false))
        placeholder.Draw(fit.Left, fit.Top, scaled);
    }
  } catch (const std::exception&) {
    // The placeholder stays as far as it was drawn.
  }

  for (const QString& file : files) {
    // Favourites may name files that are gone. They are skipped before either list grows, so entry
    // i of PrewImageList keeps belonging to image i of ImageList.
    if (!QFileInfo::exists(file)) continue;
    const int32_t index = ImageList->AppendImage();
    ImageList->SetImageTag(index, 0);
    ImageList->SetImageFileName(index, file);
    ImageList->SetImageBottomText(index, QString());
    // Every preset starts with a copy of the same placeholder; no preset is loaded or applied
    // here.
    PrewImageList.Add().Assign(placeholder);
  }
  if (ImageList->ImageCount() > 0) ImageList->SetSelectedImage(0);
  ImageList->UnlockPaint();
}

void TVideoEffectsManager::SavePreview(const QString& SaveTo, TBitmap32* OriginalBitmap, int32_t W, int32_t H) {
  if (!OriginalBitmap) return;
  TBitmap32 preview;
  // The default size applies only when both sides are -1.
  if (W == -1 && H == -1) W = H = 160;
  ResizeBitmap32Into(OriginalBitmap, &preview, W, H, true);
  // Painting works on the resized copy, so OriginalBitmap keeps its pixels.
  OnOutputPaint(preview, false);
  SaveBitmap32ToFile(&preview, SaveTo, -1);
}
