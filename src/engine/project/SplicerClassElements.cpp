// The clip's base element: its writers over both containers, its three readers, the packed layer
// document (with the pack kept for the next write) and the shared helpers.
#include "engine/project/SplicerClassElements.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <cstdio>
#include <list>
#include <mutex>
#include <type_traits>

#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "engine/project/ProjectLoadCache.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/Utils.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "foundation/TempManager.h"
#include "platform/base/Folders.h"
#include "platform/base/Streams.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

// ---- Shared helpers ----

QByteArray EncodeLayerText(const QString& Text) { return QByteArray("\xEF\xBB\xBF", 3) + Text.toUtf8(); }

QString ClipFilePart(const QString& Name) {
  const QString Part = Name.mid(std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\')) + 1);
  return Part == QLatin1String(".") || Part == QLatin1String("..") ? QString() : Part;
}

QString ClipFolderPart(const QString& Name) {
  return Name.left(std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\')) + 1);
}

namespace {

// Path lies in Folder (the folder itself does not count).
bool ElementsInsideFolder(const QString& Path, const QString& Folder) {
  if (Folder.isEmpty()) return false;
  QString Root = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
  const QString CanonicalRoot = QFileInfo(Root).canonicalFilePath();
  if (!CanonicalRoot.isEmpty()) Root = CanonicalRoot;
  if (!Root.endsWith(u'/')) Root += u'/';
  return Path.startsWith(Root) && Path.size() > Root.size();
}

}  // namespace

QString ClipConfinedPath(const QString& Path, const QString& ExtraFolder) {
  if (Path.isEmpty() || Path.contains(u'\\')) return QString();
  QString Full = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
  // Links are followed: a link inside the folders that leads out of them does not count as inside.
  const QString Canonical = QFileInfo(Full).canonicalFilePath();
  if (!Canonical.isEmpty()) Full = Canonical;
  if (ElementsInsideFolder(Full, TemplateWorkRoot()) || ElementsInsideFolder(Full, ExtraFolder) ||
      ElementsInsideFolder(Full, GetProgramDir()))
    return Path;
  return QString();
}

// Whether the files A and B (of equal size) hold the same bytes.
static bool ClipSameFileBytes(const QString& A, const QString& B) {
  QFile X(A), Y(B);
  if (!X.open(QIODevice::ReadOnly) || !Y.open(QIODevice::ReadOnly) || X.size() != Y.size()) return false;
  constexpr qint64 Chunk = 1 << 16;
  for (;;) {
    const QByteArray P = X.read(Chunk), Q = Y.read(Chunk);
    if (P != Q) return false;
    if (P.isEmpty()) return X.atEnd() && Y.atEnd();
  }
}

bool ClipReplaceFile(const QString& Source, const QString& Target) {
  if (Source.isEmpty() || Target.isEmpty() || !QFileInfo(Source).isFile()) return false;
  const QFileInfo S(Source), T(Target);
  if (T.exists() && S.canonicalFilePath() == T.canonicalFilePath()) return true;
  // A target that holds these very bytes (a clip read back from the record it was written to)
  // stays as it is.
  if (T.isFile() && T.size() == S.size() && ClipSameFileBytes(Source, Target)) return true;
  QFile::remove(Target);
  // Targets are work-folder files: replaced, not flushed to disk (see ProjectPLX).
  return ReplaceFileWithCopy(Source, Target, TFileDurability::Replaced);
}

bool ClipPlaceFile(const QString& Source, const QString& Target) {
  if (ClipIsExtracted(Source) && !Target.isEmpty() && Source != Target && QFileInfo(Source).isFile() &&
      ::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) == 0)
    return true;
  if (!ClipReplaceFile(Source, Target)) return false;
  if (Source != Target) ClipDropExtracted(Source);
  return true;
}

void EncodeCensorKeyPoint(const TCensorKeyPoint& Point, char* Record) {
  qToLittleEndian<int64_t>(Point.Time, Record);
  Record[8] = Point.Visible ? 1 : 0;
  const TFloatRect R = Point.Rect;
  const float Sides[4] = {R.Left, R.Top, R.Right, R.Bottom};
  for (int i = 0; i < 4; ++i) qToLittleEndian<float>(Sides[i], Record + 9 + 4 * i);
}

void DecodeCensorKeyPoint(const char* Record, int32_t Size, TCensorKeyPoint& Point) {
  char Full[kCensorStoredPointSize];
  EncodeCensorKeyPoint(Point, Full);
  std::memcpy(Full, Record, size_t(std::clamp(Size, 0, kCensorStoredPointSize)));
  const int64_t Time = qFromLittleEndian<int64_t>(Full);
  if (Time >= -kCheckedMaxTime && Time <= kCheckedMaxTime) Point.Time = Time;
  Point.Visible = Full[8] != 0;
  TFloatRect R = Point.Rect;
  float* Sides[4] = {&R.Left, &R.Top, &R.Right, &R.Bottom};
  for (int i = 0; i < 4; ++i) {
    const float V = qFromLittleEndian<float>(Full + 9 + 4 * i);
    if (std::isfinite(V)) *Sides[i] = V;
  }
  Point.Rect = R;
}

// ---- The packed layer document ----

namespace {

// What a pack depends on besides the text: every file the document names, as found by the names
// themselves, in the program folder, in the work folder and in the packing folder, with size and
// time. NamesFiles: the document names a file (its key then holds the clip's work folder).
QByteArray ElementsPackKey(const QString& LayersData, const QString& Folder, const QString& WorkFolder,
                           bool& NamesFiles) {
  NamesFiles = false;
  QCryptographicHash H(QCryptographicHash::Sha1);
  H.addData(QByteArrayView(reinterpret_cast<const char*>(LayersData.constData()), LayersData.size() * 2));
  H.addData(Folder.toUtf8());
  static const QRegularExpression Names(QStringLiteral("FileName\\s*=\\s*\"([^\"]*)\""));
  const QString ProgramDir = GetProgramDir();
  for (auto M = Names.globalMatch(LayersData); M.hasNext();) {
    QString Name = M.next().captured(1);
    Name.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"));
    Name.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
    Name.replace(QLatin1String("&amp;"), QLatin1String("&"));
    if (Name.isEmpty()) continue;
    NamesFiles = true;
    const QString Slashed = QString(Name).replace(u'\\', u'/');
    const QString Bare = ClipFilePart(Name);
    for (const QString& Candidate : {Slashed, ProgramDir + Slashed, WorkFolder + Bare, Folder + Bare}) {
      const QFileInfo I(Candidate);
      H.addData(Candidate.toUtf8());
      if (I.isFile()) {
        const int64_t Stamp[2] = {I.size(), I.lastModified().toMSecsSinceEpoch()};
        H.addData(QByteArrayView(reinterpret_cast<const char*>(Stamp), sizeof Stamp));
      } else {
        H.addData(QByteArrayView("-", 1));
      }
    }
  }
  return H.result();
}

// A work-folder file (see ProjectPLX): replaced whole or left as it was, not flushed to disk.
bool ElementsWriteBytes(const QString& FileName, const QByteArray& Bytes) {
  try {
    TAtomicFile F(FileName, TFileDurability::Replaced);
    F.Open();
    if (F.Device()->write(Bytes) != Bytes.size()) return false;
    F.Commit();
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

QByteArray ElementsReadBytes(const QString& FileName) {
  QFile F(FileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Packs shared between clips. A document that names no file packs to bytes that depend on its
// text and the packing folder alone, so clips with the same such document (most clips carry the
// blank one) share one pack: a project's first save packs each document once, not once per clip.
// Documents that name files are packed per clip.
constexpr size_t kElementsSharedPacks = 16;
constexpr qsizetype kElementsSharedPackMaxBytes = 1 << 20;
std::mutex ElementsSharedPackLock;                              // guards ElementsSharedPackList
std::list<std::pair<QByteArray, QByteArray>> ElementsSharedPackList;  // key and bytes, last used first

QByteArray ElementsSharedPack(const QByteArray& Key) {
  std::lock_guard<std::mutex> G(ElementsSharedPackLock);
  for (auto It = ElementsSharedPackList.begin(); It != ElementsSharedPackList.end(); ++It)
    if (It->first == Key) {
      ElementsSharedPackList.splice(ElementsSharedPackList.begin(), ElementsSharedPackList, It);
      return It->second;
    }
  return QByteArray();
}

void ElementsKeepSharedPack(const QByteArray& Key, const QByteArray& Bytes) {
  if (Bytes.isEmpty() || Bytes.size() > kElementsSharedPackMaxBytes) return;
  std::lock_guard<std::mutex> G(ElementsSharedPackLock);
  ElementsSharedPackList.remove_if([&](const auto& E) { return E.first == Key; });
  ElementsSharedPackList.emplace_front(Key, Bytes);
  if (ElementsSharedPackList.size() > kElementsSharedPacks) ElementsSharedPackList.pop_back();
}

}  // namespace

void TVideoItem::DropLayerPackCache() { FPackCache.reset(); }

bool TVideoItem::PackLayerDocument(const QString& Folder, const QByteArray** Held) const {
  if (Held) *Held = nullptr;
  if (ProjectPLX.isEmpty()) return false;
  bool NamesFiles = false;
  const QByteArray Key = ElementsPackKey(LayersData, Folder, FPlxTempDir, NamesFiles);
  if (!NamesFiles && !(FPackCache && FPackCache->Key == Key))
    if (QByteArray Shared = ElementsSharedPack(Key); !Shared.isEmpty())
      FPackCache.reset(new TLayerPackCache{Key, std::move(Shared)});
  if (FPackCache && FPackCache->Key == Key) {
    // The same pack: the file is written again only when it no longer holds it.
    const QFileInfo I(ProjectPLX);
    if (I.isFile() && I.size() == FPackCache->Bytes.size() && ElementsReadBytes(ProjectPLX) == FPackCache->Bytes) {
      if (Held) *Held = &FPackCache->Bytes;
      return true;
    }
    if (!ElementsWriteBytes(ProjectPLX, FPackCache->Bytes)) return false;
    if (Held) *Held = &FPackCache->Bytes;
    return true;
  }
  FPackCache.reset();
  if (!PackClipLayerDocument(*this, Folder)) return false;
  auto Cache = std::make_unique<TLayerPackCache>();
  Cache->Key = Key;
  Cache->Bytes = ElementsReadBytes(ProjectPLX);
  if (Cache->Bytes.isEmpty()) return true;
  if (!NamesFiles) ElementsKeepSharedPack(Key, Cache->Bytes);
  FPackCache = std::move(Cache);
  if (Held) *Held = &FPackCache->Bytes;
  return true;
}

// ---- Writers ----

namespace {

template <class TDoc>
constexpr bool ElementsIsStream = std::is_same_v<TDoc, TProjectStream>;

// The "VideoItem" value element and embedded file record WriteFile gives for FileName when the
// file holds Bytes, written from Bytes at Container's position (where Doc's records go) without
// reading the file. False, with nothing written, for a file inside the program folder (stored by
// its path alone: left to WriteFile).
bool ElementsWriteHeldPack(TProjectStream& Doc, QIODevice* Container, TElementDocXML* Item,
                           const QString& FileName, const QByteArray& Bytes) {
  const QString ProgramDir = GetProgramDir();
  if (QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()).startsWith(ProgramDir)) return false;
  TElementDocXML* E = Doc.AddElementXML(QStringLiteral("VideoItem"), Item);
  E->SetText(FileName);
  Doc.WriteInteger(E, QStringLiteral("BeginPos"), Container->pos());
  WriteStreamString(Container, QFileInfo(FileName).fileName());
  WriteStreamInt64(Container, Bytes.size());
  WriteStreamBuffer(Container, Bytes.constData(), Bytes.size());
  return true;
}

thread_local const TProjectStream* ElementsHeldPackDoc = nullptr;
thread_local QIODevice* ElementsHeldPackContainer = nullptr;

}  // namespace

TClipHeldPackScope::TClipHeldPackScope(const TProjectStream& Doc, QIODevice* Container)
    : FOuterDoc(ElementsHeldPackDoc), FOuterContainer(ElementsHeldPackContainer) {
  ElementsHeldPackDoc = Container ? &Doc : nullptr;
  ElementsHeldPackContainer = Container;
}

TClipHeldPackScope::~TClipHeldPackScope() {
  ElementsHeldPackDoc = FOuterDoc;
  ElementsHeldPackContainer = FOuterContainer;
}

namespace {

template <class TDoc>
void ElementsWriteLayerDocument(TVideoItem& V, TDoc& Doc, TElementDocXML* Item, const QString& PackFolder) {
  if (V.LayersData.isEmpty()) return;
  bool Pack = true;
  if constexpr (ElementsIsStream<TDoc>) Pack = !Doc.ElementsOnly();  // no record, nothing to pack
  const QByteArray* Held = nullptr;
  try {
    if (Pack) V.PackLayerDocument(PackFolder, &Held);
  } catch (...) {
    // A document that does not pack is still stored as text.
    Held = nullptr;
  }
  bool Written = false;
  if constexpr (ElementsIsStream<TDoc>)
    if (Held && ElementsHeldPackDoc == &Doc)
      Written = ElementsWriteHeldPack(Doc, ElementsHeldPackContainer, Item, V.ProjectPLX, *Held);
  if (!Written && QFileInfo(V.ProjectPLX).isFile()) {
    Doc.WriteFile(Item, QStringLiteral("VideoItem"), V.ProjectPLX);
  } else if constexpr (!ElementsIsStream<TDoc>) {
    // An offline clip whose document could not be unpacked keeps the record as it was read.
    if (const TOfflineRecord* R = Written ? nullptr : OfflineRecordOf(V, QStringLiteral("VideoItem")))
      Doc.WriteFileRecord(Item, R->Tag, R->Text, R->Name, R->Bytes);
  }
  QByteArray Bytes = EncodeLayerText(V.LayersData);
  QBuffer B(&Bytes);
  B.open(QIODevice::ReadOnly);
  Doc.WriteStream(Item, QStringLiteral("VideoItemStream"), &B);
}

template <class TDoc>
void ElementsWriteBase(TVideoItem& V, TDoc& Doc, TElementDocXML* Parent, bool WithLayerDocument) {
  constexpr bool Stream = ElementsIsStream<TDoc>;
  TElementDocXML* Item = Doc.AddElementXML(QStringLiteral("Item"), Parent);
  V.NewElement = Item;
  if (WithLayerDocument) ElementsWriteLayerDocument(V, Doc, Item, QString());

  Doc.WriteInteger(Item, QStringLiteral("ID"), V.ID());
  if (V.TypeItem != tiVideo) Doc.WriteInteger(Item, QStringLiteral("Duration"), V.Duration);
  Doc.WriteInteger(Item, QStringLiteral("Volume"), V.Volume);
  Doc.WriteDouble(Item, QStringLiteral("GainVolume"), V.GainVolume);
  Doc.WriteBoolean(Item, QStringLiteral("Mute"), V.Mute);
  Doc.WriteInteger(Item, QStringLiteral("BackgroundColor"), static_cast<int32_t>(V.BackgroundColor()));
  Doc.WriteBoolean(Item, QStringLiteral("UseBackgroundColor"), V.UseBackgroundColor());
  Doc.WriteBoolean(Item, QStringLiteral("UseBackgroundBlur"), V.BlurInfo.UseBackgroundBlur);
  Doc.WriteDouble(Item, QStringLiteral("BlurRadius"), V.BlurInfo.BlurRadius);
  Doc.WriteDouble(Item, QStringLiteral("BlurScale"), V.BlurInfo.BlurScale);
  Doc.WriteBoolean(Item, QStringLiteral("BlurFlip"), V.BlurInfo.BlurFlip);
  Doc.WriteInteger(Item, QStringLiteral("BlurTransparent"), V.BlurInfo.BlurTransparent);
  Doc.WriteInteger(Item, QStringLiteral("BlurRatio_X"), V.BlurInfo.OutRatio.X);
  Doc.WriteInteger(Item, QStringLiteral("BlurRatio_Y"), V.BlurInfo.OutRatio.Y);
  if constexpr (Stream) {
    // Snapshots and clipboard copies keep a clip offline (a project file keeps no such mark: a load
    // finds out itself).
    if (V.Offline()) Doc.WriteBoolean(Item, QStringLiteral("Offline"), true);
    TElementDocXML* G = Doc.AddElementXML(QStringLiteral("OrigSize"), Item);
    Doc.WriteInteger(G, QStringLiteral("X"), V.OrigSize.X);
    Doc.WriteInteger(G, QStringLiteral("Y"), V.OrigSize.Y);
  }
  {
    TElementDocXML* G = Doc.AddElementXML(QStringLiteral("PosInfo"), Item);
    Doc.WriteInteger(G, QStringLiteral("Tp"), V.PositionInfo.Tp);
    Doc.WriteInteger(G, QStringLiteral("X"), V.PositionInfo.X);
    Doc.WriteInteger(G, QStringLiteral("Y"), V.PositionInfo.Y);
    Doc.WriteInteger(G, QStringLiteral("Width"), V.PositionInfo.Width);
    Doc.WriteInteger(G, QStringLiteral("Height"), V.PositionInfo.Height);
  }
  {
    TElementDocXML* G = Doc.AddElementXML(QStringLiteral("CropInfo"), Item);
    Doc.WriteBoolean(G, QStringLiteral("Apply"), V.CropInfo.FApply);
    if constexpr (!Stream) Doc.WriteInteger(G, QStringLiteral("AngleRotate"), V.CropInfo.AngleRotate);
    Doc.WriteInteger(G, QStringLiteral("X"), V.CropInfo.X);
    Doc.WriteInteger(G, QStringLiteral("Y"), V.CropInfo.Y);
    Doc.WriteInteger(G, QStringLiteral("W"), V.CropInfo.W);
    Doc.WriteInteger(G, QStringLiteral("H"), V.CropInfo.H);
    Doc.WriteInteger(G, QStringLiteral("Index"), V.CropInfo.ProportionsIndex);
    Doc.WriteInteger(G, QStringLiteral("SrcWidth"), V.CropInfo.SrcSize.X);
    Doc.WriteInteger(G, QStringLiteral("SrcHeight"), V.CropInfo.SrcSize.Y);
  }
  {
    const TPanZoomInfo& P = V.PanZoomInfo;
    TElementDocXML* G = Doc.AddElementXML(QStringLiteral("PanZoom"), Item);
    Doc.WriteBoolean(G, QStringLiteral("Apply"), P.Apply);
    Doc.WriteString(G, QStringLiteral("PresetFileName"), P.PresetName);
    Doc.WriteInteger(G, QStringLiteral("PresetIndex"), P.PresetIndex);
    Doc.WriteInteger(G, QStringLiteral("TpMotion"), P.TpMotion);
    Doc.WriteDouble(G, QStringLiteral("R1L"), P.RectBgn.Left);
    Doc.WriteDouble(G, QStringLiteral("R1T"), P.RectBgn.Top);
    Doc.WriteDouble(G, QStringLiteral("R1R"), P.RectBgn.Right);
    Doc.WriteDouble(G, QStringLiteral("R1B"), P.RectBgn.Bottom);
    Doc.WriteDouble(G, QStringLiteral("R2L"), P.RectEnd.Left);
    Doc.WriteDouble(G, QStringLiteral("R2T"), P.RectEnd.Top);
    Doc.WriteDouble(G, QStringLiteral("R2R"), P.RectEnd.Right);
    Doc.WriteDouble(G, QStringLiteral("R2B"), P.RectEnd.Bottom);
    Doc.WriteInteger(G, QStringLiteral("TimeBgn"), P.TimeBgn);
    Doc.WriteInteger(G, QStringLiteral("Duration"), P.Duration);
    Doc.WriteInteger(G, QStringLiteral("FilterMode"), P.FilterMode);
  }
  Doc.WriteInteger(Item, QStringLiteral("TransitionIndex"), V.Transition.Index);
  Doc.WriteInteger(Item, QStringLiteral("TransitionDuration"), V.Transition.Duration);
  Doc.WriteString(Item, QStringLiteral("Effects"), QString(V.EffectsData).replace(u'<', u'#'));
  Doc.WriteString(Item, QStringLiteral("EffectsQt"), QString(V.EffectsQtData).replace(u'<', u'#'));
  const TUpdateVideo& U = V.UpdateVideo;
  Doc.WriteInteger(Item, QStringLiteral("EffectBrightness"), U.Brightness);
  Doc.WriteInteger(Item, QStringLiteral("EffectContrast"), U.Contrast);
  Doc.WriteInteger(Item, QStringLiteral("EffectSaturation"), U.Saturation);
  Doc.WriteInteger(Item, QStringLiteral("EffectHue"), U.Hue);
  Doc.WriteBoolean(Item, QStringLiteral("EffectAutoLevels"), U.AutoLevels);
  Doc.WriteBoolean(Item, QStringLiteral("EffectAutoContrast"), U.AutoContrastAndSatur);
  Doc.WriteInteger(Doc.AddElementXML(QStringLiteral("VideoStabFilter"), Item), QStringLiteral("VideoStabFilterIndex"),
                   U.VideoStabFilter);
  {
    TElementDocXML* G = Doc.AddElementXML(QStringLiteral("SpeedEffect"), Item);
    Doc.WriteDouble(G, QStringLiteral("SpeedVideo"), U.SpeedVideo);
    Doc.WriteInteger(G, QStringLiteral("SpeedItemIndex"), U.SpeedItemIndex);
  }
  if (V.Censors() && V.Censors()->Count() > 0) WriteCensorsGroup(Doc, Item, *V.Censors(), Stream);

  TElementDocXML* List = Doc.AddElementXML(QStringLiteral("AudioList"), Item);
  Doc.WriteString(List, QStringLiteral("EndFile"), V.AudioList->EndFile);
  Doc.WriteInteger(Item, QStringLiteral("TypeItem"), V.TypeItem);
  TElementDocXML* Files = Doc.AddElementXML(QStringLiteral("AudioFiles"), List);
  for (const TAudioFile& F : V.AudioList->AudioFiles) {
    TElementDocXML* A = Doc.AddElementXML(QStringLiteral("AudioItem"), Files);
    Doc.WriteString(A, QStringLiteral("FileName"), F.FileName);
    Doc.WriteString(A, QStringLiteral("EndFile"), F.EndFile);
    Doc.WriteInteger(A, QStringLiteral("TimeStart"), F.TimeStart);
    Doc.WriteInteger(A, QStringLiteral("TimeLength"), F.TimeLength);
  }

  if constexpr (Stream) {
    TElementDocXML* G = Doc.AddElementXML(QStringLiteral("PreviewMini"), Item);
    try {
      Doc.WritePicture(G, QStringLiteral("Bitmap32"), V.PreviewMini(), true);
    } catch (...) {
      // The element stays without its picture.
    }
  }
}

}  // namespace

void TVideoItem::SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) {
  ElementsWriteBase(*this, ProjectFile, Element, true);
}

void TVideoItem::SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  ElementsWriteBase(*this, ProjectStream, Element, true);
}

void WriteClipLayerDocument(TVideoItem& V, TProjectFile& Doc, TElementDocXML* Item, const QString& PackFolder) {
  ElementsWriteLayerDocument(V, Doc, Item, PackFolder);
}

// ---- Readers ----

namespace {

// A value element within Min .. Max; Current when missing, Fallback when outside.
template <class TDoc>
int64_t ElementsReadLimited(TDoc& Doc, TElementDocXML* E, const QString& Tag, int64_t Current, int64_t Min, int64_t Max,
                            int64_t Fallback) {
  if (!Doc.TagExists(E, Tag)) return Current;
  const int64_t V = Doc.ReadInteger(E, Tag, Current);
  return V >= Min && V <= Max ? V : Fallback;
}

template <class TDoc>
float ElementsReadSingle(TDoc& Doc, TElementDocXML* E, const QString& Tag, float Default) {
  return float(ReadCheckedReal(Doc, E, Tag, Default, -1e6, 1e6));
}

}  // namespace

// The largest layer record a load hands to its workers in memory; a larger one is extracted here.
constexpr int64_t kClipRecordHandedOver = int64_t(256) << 20;

// A load's clip hands its stored layer record (the bytes, read here) to the load's workers, which
// write it as its ProjectPLX and unpack it; the load points the layers at the unpacked pictures
// once they are written (TProjectClipFiles::Join). False when the record stays here: no load
// taking records, a stream, or a record the container does not hold itself.
template <class TDoc>
bool ClipHandRecordOver(TVideoItem& V, TDoc& Doc, TElementDocXML* Item) {
  if constexpr (!std::is_same_v<TDoc, TProjectFile>) {
    return false;
  } else {
    TProjectClipFiles* Files = CurrentProjectClipFiles();
    if (!Files || !Files->Accepting() || V.PlxTempDir().isEmpty() || V.ProjectPLX.isEmpty()) return false;
    const int64_t Size = Doc.FileRecordSize(Item, QStringLiteral("VideoItem"));
    if (Size < 0 || Size > kClipRecordHandedOver) return false;
    // An empty record is not extracted: nothing to write or unpack.
    if (Size == 0) return true;
    QString Text, Name;
    QByteArray Bytes;
    if (!Doc.ReadFileRecord(Item, QStringLiteral("VideoItem"), Text, Name, Bytes, kClipRecordHandedOver)) return true;
    Files->AddRecord(&V, QString(V.PlxTempDir()), QString(V.ProjectPLX), std::move(Bytes));
    return true;
  }
}

// The largest layer record placed from memory; a larger one is extracted through a file.
constexpr int64_t kClipRecordPlacedFromMemory = int64_t(64) << 20;

// Puts the stored layer record of Item in place as V's ProjectPLX straight from the container's
// bytes and unpacks it. A ProjectPLX that holds these bytes already (a clip read back from the
// record it was written to, as undo and redo do) is not written again. False when the record is not
// one to place so: none in the container, an empty or a larger one; Unpacked is then untouched.
template <class TDoc>
bool ClipPlaceRecord(TVideoItem& V, TDoc& Doc, TElementDocXML* Item, bool& Unpacked) {
  if (V.ProjectPLX.isEmpty()) return false;
  QString Text, Name;
  QByteArray Bytes;
  if (!Doc.ReadFileRecord(Item, QStringLiteral("VideoItem"), Text, Name, Bytes, kClipRecordPlacedFromMemory + 1) ||
      Bytes.isEmpty() || Bytes.size() > kClipRecordPlacedFromMemory)
    return false;
  Unpacked = ClipPlaceBytes(Bytes, V.ProjectPLX) && V.UnpackPlxTemplateFiles(V.ProjectPLX);
  return true;
}

template <class TDoc>
void ReadClipBase(TVideoItem& V, TDoc& Doc, TElementDocXML* Item, const TClipReadContext& Ctx) {
  if (!Item) return;
  constexpr int64_t MaxSize = kCheckedMaxSize;
  // 1. The layer document: the packed file brings the pictures, the text comes from the stream
  // (the packed document itself is never read: the stream's text replaces it).
  V.DropLayerPackCache();
  bool Unpacked = false;
  if (Doc.TagExists(Item, QStringLiteral("VideoItem")) && !ClipHandRecordOver(V, Doc, Item) &&
      !ClipPlaceRecord(V, Doc, Item, Unpacked)) {
    const QString Packed = ClipExtractedFile(Doc.ReadFile(Item, QStringLiteral("VideoItem"), QString()));
    Unpacked = ClipPlaceFile(Packed, V.ProjectPLX) && V.UnpackPlxTemplateFiles(V.ProjectPLX);
    ClipDropExtracted(Packed);
  }
  V.LayersData.clear();
  {
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadWrite);
    if (Doc.ReadStream(Item, QStringLiteral("VideoItemStream"), &B) > 0) V.LayersData = DecodeEightBitText(Bytes);
  }
  // A text naming an earlier session's work folder draws its picture layers from the packed copy.
  if (Unpacked) RepointClipLayerPictures(V);

  // 2. The values.
  V.SetID(int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("ID"), -1, -1, kCheckedMaxInt32)));
  V.Duration = ReadCheckedInteger(Doc, Item, QStringLiteral("Duration"), V.Duration, 0, kCheckedMaxInt32);
  V.Volume = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("Volume"), 128, 0, 128));
  V.GainVolume = ReadCheckedReal(Doc, Item, QStringLiteral("GainVolume"), 1.0, 0, 6);
  V.Mute = Doc.ReadBoolean(Item, QStringLiteral("Mute"), false);
  V.SetBackgroundColor(ReadCheckedColor(Doc, Item, QStringLiteral("BackgroundColor"), 0));
  V.SetUseBackgroundColor(Doc.ReadBoolean(Item, QStringLiteral("UseBackgroundColor"), false));
  TBlurInfo& B = V.BlurInfo;
  B.UseBackgroundBlur = Doc.ReadBoolean(Item, QStringLiteral("UseBackgroundBlur"), false);
  const double RadiusDefault = Ctx.Kind == TClipReadKind::Stream ? 15.0 : B.BlurRadius;
  B.BlurRadius = ReadCheckedReal(Doc, Item, QStringLiteral("BlurRadius"), RadiusDefault, 0, 1e6);
  B.BlurScale = ReadCheckedReal(Doc, Item, QStringLiteral("BlurScale"), 1.0, 1, 2);
  B.BlurFlip = Doc.ReadBoolean(Item, QStringLiteral("BlurFlip"), B.BlurFlip);
  B.BlurTransparent = uint8_t(ReadCheckedInteger(Doc, Item, QStringLiteral("BlurTransparent"), B.BlurTransparent, 0, 255));
  const int64_t RX = Doc.ReadInteger(Item, QStringLiteral("BlurRatio_X"), B.OutRatio.X);
  const int64_t RY = Doc.ReadInteger(Item, QStringLiteral("BlurRatio_Y"), B.OutRatio.Y);
  B.OutRatio = RX >= 1 && RX <= MaxSize && RY >= 1 && RY <= MaxSize ? TPoint(int32_t(RX), int32_t(RY)) : TPoint(-1, -1);
  if (Ctx.Kind == TClipReadKind::Stream)
    if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("OrigSize"), Item)) {
      V.OrigSize.X = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("X"), V.OrigSize.X, 0, MaxSize, 0));
      V.OrigSize.Y = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("Y"), V.OrigSize.Y, 0, MaxSize, 0));
    }
  if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("PosInfo"), Item)) {
    TPositionInfo& P = V.PositionInfo;
    P.Tp = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("Tp"), P.Tp, 0, 2));
    P.X = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("X"), P.X, -MaxSize, MaxSize));
    P.Y = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("Y"), P.Y, -MaxSize, MaxSize));
    P.Width = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("Width"), P.Width, 0, MaxSize, 0));
    P.Height = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("Height"), P.Height, 0, MaxSize, 0));
  } else {
    V.PositionInfo.Tp = 0;
  }
  if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("CropInfo"), Item)) {
    TCropInfo& C = V.CropInfo;
    C.FApply = Doc.ReadBoolean(G, QStringLiteral("Apply"), false);
    C.AngleRotate = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("AngleRotate"), C.AngleRotate, -360, 360));
    C.X = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("X"), C.X, 0, MaxSize, 0));
    C.Y = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("Y"), C.Y, 0, MaxSize, 0));
    C.W = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("W"), C.W, -1, MaxSize, -1));
    C.H = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("H"), C.H, -1, MaxSize, -1));
    C.ProportionsIndex = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("Index"), C.ProportionsIndex, -1, 1000));
    C.SrcSize.X = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("SrcWidth"), C.SrcSize.X, 0, MaxSize, 0));
    C.SrcSize.Y = int32_t(ElementsReadLimited(Doc, G, QStringLiteral("SrcHeight"), C.SrcSize.Y, 0, MaxSize, 0));
    // The rectangle stays inside its source.
    if (C.SrcSize.X > 0) {
      C.X = std::min(C.X, C.SrcSize.X);
      if (C.W >= 0) C.W = std::min(C.W, C.SrcSize.X - C.X);
    }
    if (C.SrcSize.Y > 0) {
      C.Y = std::min(C.Y, C.SrcSize.Y);
      if (C.H >= 0) C.H = std::min(C.H, C.SrcSize.Y - C.Y);
    }
  } else {
    V.CropInfo.FApply = false;
  }
  if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("PanZoom"), Item)) {
    TPanZoomInfo& P = V.PanZoomInfo;
    P.Apply = Doc.ReadBoolean(G, QStringLiteral("Apply"), false);
    P.PresetName = Doc.ReadString(G, QStringLiteral("PresetFileName"), QString());
    P.PresetIndex = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("PresetIndex"), 0, -1, kCheckedMaxInt32));
    P.TpMotion = ReadCheckedEnum(Doc, G, QStringLiteral("TpMotion"), mtLinear, mtCubicOut);
    P.RectBgn = TFloatRect(ElementsReadSingle(Doc, G, QStringLiteral("R1L"), 0), ElementsReadSingle(Doc, G, QStringLiteral("R1T"), 0),
                           ElementsReadSingle(Doc, G, QStringLiteral("R1R"), 1), ElementsReadSingle(Doc, G, QStringLiteral("R1B"), 1));
    P.RectEnd = TFloatRect(ElementsReadSingle(Doc, G, QStringLiteral("R2L"), 0), ElementsReadSingle(Doc, G, QStringLiteral("R2T"), 0),
                           ElementsReadSingle(Doc, G, QStringLiteral("R2R"), 1), ElementsReadSingle(Doc, G, QStringLiteral("R2B"), 1));
    P.TimeBgn = ReadCheckedInteger(Doc, G, QStringLiteral("TimeBgn"), -1, -1, kCheckedMaxInt32);
    P.Duration = ReadCheckedInteger(Doc, G, QStringLiteral("Duration"), -1, -1, kCheckedMaxInt32);
    P.FilterMode = ReadCheckedEnum(Doc, G, QStringLiteral("FilterMode"), fmThreeLine, fmThreeLine);
  } else {
    V.PanZoomInfo.Apply = false;
  }
  V.Transition.Index = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("TransitionIndex"), V.Transition.Index, 0, 65535));
  V.Transition.Duration =
      int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("TransitionDuration"), V.Transition.Duration, 0, kCheckedMaxInt32));
  V.EffectsData = Doc.ReadString(Item, QStringLiteral("Effects"), V.EffectsData);
  V.EffectsQtData = Doc.ReadString(Item, QStringLiteral("EffectsQt"), V.EffectsQtData);
  TUpdateVideo& U = V.UpdateVideo;
  U.Brightness = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("EffectBrightness"), 0, INT32_MIN, INT32_MAX));
  U.Contrast = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("EffectContrast"), 0, INT32_MIN, INT32_MAX));
  U.Saturation = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("EffectSaturation"), 0, INT32_MIN, INT32_MAX));
  U.Hue = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("EffectHue"), 0, INT32_MIN, INT32_MAX));
  U.AutoLevels = Doc.ReadBoolean(Item, QStringLiteral("EffectAutoLevels"), false);
  U.AutoContrastAndSatur = Doc.ReadBoolean(Item, QStringLiteral("EffectAutoContrast"), false);
  U.VideoStabFilter = 0;
  if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("VideoStabFilter"), Item))
    U.VideoStabFilter = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("VideoStabFilterIndex"), 0, 0, kCheckedMaxInt32));
  U.SpeedVideo = 1.0f;
  U.SpeedItemIndex = 3;
  if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("SpeedEffect"), Item)) {
    U.SpeedVideo = float(ReadCheckedReal(Doc, G, QStringLiteral("SpeedVideo"), 1.0, 0.25, 10));
    U.SpeedItemIndex = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("SpeedItemIndex"), 3, 0, 14));
  }
  V.NumberToReplace = uint16_t(ReadCheckedInteger(Doc, Item, QStringLiteral("NumberToReplace"), 0, 0, 65535));
  V.AutoCrop = Doc.ReadBoolean(Item, QStringLiteral("AutoCrop"), false);
  V.AudioList->EndFile = Doc.ReadString(Item, QStringLiteral("EndFile"), QString());

  // 3. Censorship areas.
  if (V.Censors()) ReadCensorsGroup(Doc, Doc.GetElementXML(QStringLiteral("CensorsData"), Item), *V.Censors());

  // 4. The audio list.
  TElementDocXML* List = Doc.GetElementXML(QStringLiteral("AudioList"), Item);
  if (TElementDocXML* Files = Doc.GetElementXML(QStringLiteral("AudioFiles"), List)) {
    V.AudioList->AudioFiles.clear();
    for (TElementDocXML* A : Files->Elements()) {
      QString Name;
      if (Ctx.Kind == TClipReadKind::Replacement) {
        Name = Ctx.NewFileName;
      } else {
        Name = Doc.ReadString(A, QStringLiteral("FileName"), QString());
        if (Ctx.Kind == TClipReadKind::Paths) Name = ClipSearchPaths(Name, Ctx.Paths);
      }
      if (Name.isEmpty() || !QFileInfo(Name).isFile()) continue;
      TAudioFile F;
      F.FileName = Name;
      F.EndFile = Doc.ReadString(A, QStringLiteral("EndFile"), QString());
      F.TimeStart = ReadCheckedInteger(Doc, A, QStringLiteral("TimeStart"), -1, -1, kCheckedMaxTime);
      F.TimeLength = ReadCheckedInteger(Doc, A, QStringLiteral("TimeLength"), -1, -1, kCheckedMaxTime);
      V.AudioList->AudioFiles.push_back(F);
    }
  }

  // 5. The mini preview (the memory container's writer stores it).
  if (TElementDocXML* G = Doc.GetElementXML(QStringLiteral("PreviewMini"), Item)) {
    try {
      QByteArray Bytes;
      QBuffer Buf(&Bytes);
      Buf.open(QIODevice::ReadWrite);
      if (Doc.ReadStream(G, QStringLiteral("Bitmap32"), &Buf) > 0) DecodeBmp32(Bytes, V.PreviewMini());
    } catch (...) {
      // The preview stays as it was.
    }
  }
}

template void ReadClipBase(TVideoItem&, TProjectFile&, TElementDocXML*, const TClipReadContext&);
template void ReadClipBase(TVideoItem&, TProjectStream&, TElementDocXML*, const TClipReadContext&);

QString ClipExtractedFile(const QString& Name) {
  return !Name.isEmpty() && QFileInfo(Name).isAbsolute() ? Name : QString();
}

bool ClipPlaceBytes(const QByteArray& Bytes, const QString& Target) {
  if (Target.isEmpty()) return false;
  if (QFile T(Target); T.size() == Bytes.size() && T.open(QIODevice::ReadOnly) && T.readAll() == Bytes) return true;
  QFile::remove(Target);
  QFile F(Target);
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return F.write(Bytes) == Bytes.size() && F.flush();
}

bool ClipIsExtracted(const QString& Name) {
  const QString Temp = TempManager ? TempManager->TempPath() : QString();
  return !Temp.isEmpty() && Name.startsWith(Temp);
}

void ClipDropExtracted(const QString& Name) {
  if (ClipIsExtracted(Name) && QFileInfo(Name).isFile()) QFile::remove(Name);
}

QString ClipSearchPaths(const QString& Name, const QStringList* Paths) {
  if (Name.isEmpty() || QFileInfo(Name).isFile() || !Paths) return Name;
  const QString Bare = ClipFilePart(Name);
  if (Bare.isEmpty()) return Name;
  for (const QString& Folder : *Paths)
    if (!Folder.isEmpty() && QFileInfo(Folder + Bare).isFile()) return Folder + Bare;
  return Name;
}

void TVideoItem::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) {
  ReadClipBase(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Paths, Paths, QString()});
  MarkEdited();
}

void TVideoItem::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QString& NewFileName) {
  ReadClipBase(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Replacement, nullptr, NewFileName});
  MarkEdited();
}

void TVideoItem::LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  ReadClipBase(*this, ProjectStream, Element, TClipReadContext{TClipReadKind::Stream, nullptr, QString()});
  MarkEdited();
}
