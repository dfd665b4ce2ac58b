// The children each clip kind adds to the clip's element: the media file of a video or photo, the
// embedded pictures of a slide, the layer document and pictures of a title.
//
// Names and paths that come from a container are data: a picture's name in the work folder is
// only the last component of the stored name, and free paths of memory-container elements are used
// only inside the clips' work folders or the program folder, so a crafted element can neither
// write outside the work folder nor make the next save embed an outside file.
#include <QFileInfo>
#include <type_traits>
#include <utility>

#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"

namespace {

template <class TDoc>
constexpr bool KindIsStream = std::is_same_v<TDoc, TProjectStream>;

// A size value: Current when missing, 0 when outside 0 .. 16384.
template <class TDoc>
int32_t KindReadSize(TDoc& Doc, TElementDocXML* E, const QString& Tag) {
  return int32_t(ReadCheckedInteger(Doc, E, Tag, 0, 0, kCheckedMaxSize));
}

bool KindFileExists(const QString& Name) { return !Name.isEmpty() && QFileInfo(Name).isFile(); }

// An embedded file of the element: the file itself, or, for an offline clip whose file the load
// could not unpack, the record as it was read.
void KindWriteFile(const TVideoItem& V, TProjectFile& Doc, TElementDocXML* E, const QString& Tag, const QString& File) {
  if (V.Offline() && !KindFileExists(File))
    if (const TOfflineRecord* R = OfflineRecordOf(V, Tag)) return Doc.WriteFileRecord(E, R->Tag, R->Text, R->Name, R->Bytes);
  Doc.WriteFile(E, Tag, File);
}
void KindWriteFile(const TVideoItem&, TProjectStream& Doc, TElementDocXML* E, const QString& Tag, const QString& File) {
  Doc.WriteFile(E, Tag, File);
}

// The picture's name as the layer document uses it; an offline clip keeps the name it was read with.
void KindNameImage(const TVideoItem& V, const QString& PathImage, QString& NameImage) {
  if (!V.Offline() || NameImage.isEmpty()) NameImage = ClipFilePart(PathImage);
}

// ---- Video file ----

template <class TDoc>
void KindWriteVideo(TVideoItemFile& V, TDoc& Doc) {
  TElementDocXML* E = V.NewElement;
  Doc.WriteString(E, QStringLiteral("FileName"), V.VideoFile);
  Doc.WriteInteger(E, QStringLiteral("CutBegin"), V.CutBegin);
  Doc.WriteInteger(E, QStringLiteral("CutEnd"), V.CutEnd);
  Doc.WriteInteger(E, QStringLiteral("Duration"), V.FFileDuration / 1000);
  Doc.WriteInteger(E, QStringLiteral("FileDuration"), V.FFileDuration);
  Doc.WriteInteger(E, QStringLiteral("Width"), int64_t(V.VideoSize.X));
  Doc.WriteInteger(E, QStringLiteral("Height"), int64_t(V.VideoSize.Y));
  TElementDocXML* D = Doc.AddElementXML(QStringLiteral("DARUserInfo"), E);
  Doc.WriteInteger(D, QStringLiteral("X"), V.DARUserInfo.X);
  Doc.WriteInteger(D, QStringLiteral("Y"), V.DARUserInfo.Y);
  Doc.WriteBoolean(E, QStringLiteral("isDVD"), V.isDVD);
  Doc.WriteString(E, QStringLiteral("DVDFolder"), V.DVDFolder);
  Doc.WriteString(E, QStringLiteral("DVDDisc"), V.DVDDisc);
  if constexpr (KindIsStream<TDoc>) Doc.WriteInteger(E, QStringLiteral("AudioStreamCount"), V.FAudioStreamCount);
  Doc.WriteInteger(E, QStringLiteral("AudioStreamIndex"), V.AudioStreamIndex);
  Doc.WriteInteger(E, QStringLiteral("MetaInfo_AngleRotate"), V.MetaInfo.AngleRotate);
  TElementDocXML* R = Doc.AddElementXML(QStringLiteral("FrameRate"), E);
  Doc.WriteInteger(R, QStringLiteral("Num"), V.FrameRate.num);
  Doc.WriteInteger(R, QStringLiteral("Den"), V.FrameRate.den);
}

template <class TDoc>
void KindReadVideo(TVideoItemFile& V, TDoc& Doc, TElementDocXML* E, const TClipReadContext& Ctx) {
  ReadClipBase(V, Doc, E, Ctx);
  if (!E) return;
  switch (Ctx.Kind) {
    case TClipReadKind::Paths:
      V.VideoFile = Doc.ReadString(E, QStringLiteral("FileName"), QString());
      if (V.NumberToReplace == 0 && !KindFileExists(V.VideoFile)) V.VideoFile = ClipSearchPaths(V.VideoFile, Ctx.Paths);
      break;
    case TClipReadKind::Replacement: V.VideoFile = Ctx.NewFileName; break;
    case TClipReadKind::Stream: V.VideoFile = Doc.ReadString(E, QStringLiteral("FileName"), QString()); break;
  }
  V.CutBegin = ReadCheckedInteger(Doc, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxInt32);
  V.CutEnd = ReadCheckedInteger(Doc, E, QStringLiteral("CutEnd"), V.Duration, 0, kCheckedMaxInt32);
  const int64_t Duration = ReadCheckedInteger(Doc, E, QStringLiteral("Duration"), -1, -1, kCheckedMaxInt32);
  const int64_t Fallback = Duration > 0 ? Duration * 1000 : Duration;
  const int64_t FileDuration = Doc.ReadInteger(E, QStringLiteral("FileDuration"), -1);
  V.FFileDuration = FileDuration >= 0 && FileDuration <= kCheckedMaxTime ? FileDuration : Fallback;
  V.VideoSize = TFloatPoint(float(KindReadSize(Doc, E, QStringLiteral("Width"))),
                            float(KindReadSize(Doc, E, QStringLiteral("Height"))));
  if (TElementDocXML* D = Doc.GetElementXML(QStringLiteral("DARUserInfo"), E)) {
    const int64_t X = Doc.ReadInteger(D, QStringLiteral("X"), V.DARUserInfo.X);
    const int64_t Y = Doc.ReadInteger(D, QStringLiteral("Y"), V.DARUserInfo.Y);
    // Terms of 1 .. 10000 and an aspect within 1:16 .. 16:1; anything else means "none".
    const bool Valid = X >= 1 && X <= 10000 && Y >= 1 && Y <= 10000 && X <= 16 * Y && Y <= 16 * X;
    V.DARUserInfo = Valid ? TPoint(int32_t(X), int32_t(Y)) : TPoint(0, 0);
  } else {
    V.DARUserInfo = TPoint(0, 0);
  }
  V.isDVD = Doc.ReadBoolean(E, QStringLiteral("isDVD"), false);
  V.DVDFolder = Doc.ReadString(E, QStringLiteral("DVDFolder"), QString());
  V.DVDDisc = Doc.ReadString(E, QStringLiteral("DVDDisc"), QString());
  V.FAudioStreamCount = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("AudioStreamCount"), 0, 0, 65535));
  V.AudioStreamIndex = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("AudioStreamIndex"), -1, -1, 65535));
  V.MetaInfo.AngleRotate = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("MetaInfo_AngleRotate"), 0, -360, 360));
  if (TElementDocXML* R = Doc.GetElementXML(QStringLiteral("FrameRate"), E)) {
    V.FrameRate.num = int(ReadCheckedInteger(Doc, R, QStringLiteral("Num"), V.FrameRate.num, 0, kCheckedMaxInt32));
    V.FrameRate.den = int(ReadCheckedInteger(Doc, R, QStringLiteral("Den"), V.FrameRate.den, 0, kCheckedMaxInt32));
  } else {
    V.FrameRate = AVRational{0, 0};
  }
  if (V.FrameRate.num != 0 && V.FrameRate.den != 0)
    V.FFrameDuration = 1000.0 / (double(V.FrameRate.num) / double(V.FrameRate.den));
}

// ---- Photo ----

template <class TDoc>
void KindWritePhoto(TVideoItemPhoto& V, TDoc& Doc) {
  Doc.WriteString(V.NewElement, QStringLiteral("FileName"), V.PhotoFile);
  Doc.WriteInteger(V.NewElement, QStringLiteral("PhotoWidth"), V.PhotoSize.X);
  Doc.WriteInteger(V.NewElement, QStringLiteral("PhotoHeigth"), V.PhotoSize.Y);
}

template <class TDoc>
void KindReadPhoto(TVideoItemPhoto& V, TDoc& Doc, TElementDocXML* E, const TClipReadContext& Ctx) {
  ReadClipBase(V, Doc, E, Ctx);
  if (!E) return;
  switch (Ctx.Kind) {
    case TClipReadKind::Paths:
      V.PhotoFile = ClipSearchPaths(Doc.ReadString(E, QStringLiteral("FileName"), QString()), Ctx.Paths);
      break;
    case TClipReadKind::Replacement: V.PhotoFile = Ctx.NewFileName; break;
    case TClipReadKind::Stream: V.PhotoFile = Doc.ReadString(E, QStringLiteral("FileName"), QString()); break;
  }
  V.PhotoSize = TPoint(KindReadSize(Doc, E, QStringLiteral("PhotoWidth")), KindReadSize(Doc, E, QStringLiteral("PhotoHeigth")));
}

// ---- Slide ----

template <class TDoc>
void KindWriteSlide(TVideoItemSlide& V, TDoc& Doc) {
  TElementDocXML* E = V.NewElement;
  KindWriteFile(V, Doc, E, QStringLiteral("SlideFile"), V.SlideFile);
  KindWriteFile(V, Doc, E, QStringLiteral("PathImage"), V.PathImage);
  KindNameImage(V, V.PathImage, V.NameImage);
  Doc.WriteString(E, QStringLiteral("NameImage"), V.NameImage);
  Doc.WriteInteger(E, QStringLiteral("SlideWidth"), V.SlideSize.X);
  Doc.WriteInteger(E, QStringLiteral("SlideHeigth"), V.SlideSize.Y);
}

// An embedded file of the element; Current when the element has none. A record without bytes
// names no file of ours and reads as "".
template <class TDoc>
QString KindReadEmbedded(TDoc& Doc, TElementDocXML* E, const QString& Tag, const QString& Current) {
  if (!Doc.TagExists(E, Tag)) return Current;
  return ClipExtractedFile(Doc.ReadFile(E, Tag, QString()));
}

// NameImage from the element (its last component only) and the picture at PathImage copied into
// the work folder under that name. PathImage then names that copy: the next save stores the name the
// layer document uses, not the name of the file the container extracted, which is dropped.
template <class TDoc>
void KindPlacePicture(TDoc& Doc, TElementDocXML* E, TVideoItem& V, QString& PathImage, QString& NameImage) {
  NameImage = ClipFilePart(Doc.ReadString(E, QStringLiteral("NameImage"), NameImage));
  if (NameImage.isEmpty() || V.FPlxTempDir.isEmpty()) return;
  const QString Placed = V.FPlxTempDir + NameImage;
  if (!ClipPlaceFile(PathImage, Placed)) return;
  PathImage = Placed;
}

// The page picture the container extracted into the process's temporary folder, moved into the
// clip's work folder as "ClearTemplate" with its extension: that folder goes with the clip, so a
// reopened title or slide leaves nothing behind once it is gone. Any other file stays where it is.
QString KindPageIntoWorkFolder(const TVideoItem& V, const QString& Extracted) {
  if (!ClipIsExtracted(Extracted) || V.FPlxTempDir.isEmpty()) return Extracted;
  const QString Placed = V.FPlxTempDir + QStringLiteral("ClearTemplate.") + QFileInfo(Extracted).suffix();
  if (!ClipPlaceFile(Extracted, Placed)) return Extracted;
  return Placed;
}

template <class TDoc>
void KindReadSlide(TVideoItemSlide& V, TDoc& Doc, TElementDocXML* E, const TClipReadContext& Ctx) {
  ReadClipBase(V, Doc, E, Ctx);
  if (!E) return;
  V.SlideFile = KindPageIntoWorkFolder(V, KindReadEmbedded(Doc, E, QStringLiteral("SlideFile"), V.SlideFile));
  V.PathImage = KindReadEmbedded(Doc, E, QStringLiteral("PathImage"), V.PathImage);
  KindPlacePicture(Doc, E, V, V.PathImage, V.NameImage);
  V.SlideSize = TPoint(KindReadSize(Doc, E, QStringLiteral("SlideWidth")), KindReadSize(Doc, E, QStringLiteral("SlideHeigth")));
}

// ---- Title ----

void KindWriteTitleTail(TVideoItemTitles& V, TProjectFile& Doc) {
  TElementDocXML* E = V.NewElement;
  Doc.WriteBoolean(E, QStringLiteral("StreamFlag"), false);
  KindWriteFile(V, Doc, E, QStringLiteral("TitleFile"), V.TitleFile);
  KindWriteFile(V, Doc, E, QStringLiteral("PathImage"), V.PathImage);
  KindNameImage(V, V.PathImage, V.NameImage);
  Doc.WriteString(E, QStringLiteral("NameImage"), V.NameImage);
  Doc.WriteInteger(E, QStringLiteral("TitleWidth"), V.TitleSize.X);
  Doc.WriteInteger(E, QStringLiteral("TitleHeigth"), V.TitleSize.Y);
}

void KindWriteTitleTail(TVideoItemTitles& V, TProjectStream& Doc) {
  TElementDocXML* E = V.NewElement;
  Doc.WriteBoolean(E, QStringLiteral("StreamFlag"), true);
  Doc.WriteString(E, QStringLiteral("TitleFile"), V.TitleFile);
  Doc.WriteString(E, QStringLiteral("PathImage"), V.PathImage);
  KindNameImage(V, V.PathImage, V.NameImage);
  Doc.WriteString(E, QStringLiteral("NameImage"), V.NameImage);
  Doc.WriteInteger(E, QStringLiteral("TitleWidth"), V.TitleSize.X);
  Doc.WriteInteger(E, QStringLiteral("TitleHeigth"), V.TitleSize.Y);
}

// Redraws a missing title picture from the packed layer document into the work folder under the
// picture's own name (TitleFile then names it), or copies Drawn there when that file is the
// picture drawn before; True when the document's first page had a background picture, which then
// names NameImage and PathImage in the work folder.
bool KindRebuildTitle(TVideoItemTitles& V, bool FromStream, const QString& Drawn = QString()) {
  QString Background;
  bool Found = false;
  const QString Picture = V.FPlxTempDir + ClipFilePart(V.TitleFile);
  if (!RebuildClipPicture(V, Picture, FromStream, Background, Found, Drawn)) return false;
  V.TitleFile = Picture;
  if (!Found) return false;
  V.NameImage = ClipFilePart(Background);
  V.PathImage = V.FPlxTempDir + V.NameImage;
  return true;
}

// Whether the element's picture is still there (inside the clips' folders) under a name the clip's
// document uses: the clip's own picture then comes back with its own name (an undo or redo of a
// clip whose work folder is new); only a clip whose picture is gone, or whose document a rebuild
// replaced, takes the one the rebuild unpacked.
template <class TDoc>
bool KindTitleImagePresent(const TVideoItemTitles& V, TDoc& Doc, TElementDocXML* E) {
  const QString Name = ClipFilePart(Doc.ReadString(E, QStringLiteral("NameImage"), QString()));
  return !Name.isEmpty() && V.LayersData.contains(Name) &&
         KindFileExists(ClipConfinedPath(Doc.ReadString(E, QStringLiteral("PathImage"), QString()), V.FPlxTempDir));
}

// PathImage and NameImage from the element's texts (a path outside the clips' folders counts as
// missing), the picture copied into the work folder under NameImage; PathImage then names that
// copy, so that the clip holds on to no other clip's file.
template <class TDoc>
void KindTitleImageTexts(TVideoItemTitles& V, TDoc& Doc, TElementDocXML* E) {
  V.PathImage = ClipConfinedPath(Doc.ReadString(E, QStringLiteral("PathImage"), V.PathImage), V.FPlxTempDir);
  V.NameImage = ClipFilePart(Doc.ReadString(E, QStringLiteral("NameImage"), V.NameImage));
  if (!KindFileExists(V.PathImage)) {
    V.NameImage.clear();
    V.PathImage = V.FPlxTempDir;
  }
  if (!V.NameImage.isEmpty() && V.PathImage != V.FPlxTempDir + V.NameImage &&
      ClipReplaceFile(V.PathImage, V.FPlxTempDir + V.NameImage))
    V.PathImage = V.FPlxTempDir + V.NameImage;
}

}  // namespace

// ---- The overrides ----

void TVideoItemFile::SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) {
  TVideoItem::SaveToFile(Element, ProjectFile);
  KindWriteVideo(*this, ProjectFile);
}

void TVideoItemFile::SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  TVideoItem::SaveToStream(Element, ProjectStream);
  KindWriteVideo(*this, ProjectStream);
}

void TVideoItemFile::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) {
  KindReadVideo(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Paths, Paths, QString()});
}

void TVideoItemFile::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QString& NewFileName) {
  KindReadVideo(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Replacement, nullptr, NewFileName});
}

void TVideoItemFile::LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  KindReadVideo(*this, ProjectStream, Element, TClipReadContext{TClipReadKind::Stream, nullptr, QString()});
}

void TVideoItemPhoto::SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) {
  TVideoItem::SaveToFile(Element, ProjectFile);
  KindWritePhoto(*this, ProjectFile);
}

void TVideoItemPhoto::SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  TVideoItem::SaveToStream(Element, ProjectStream);
  KindWritePhoto(*this, ProjectStream);
}

void TVideoItemPhoto::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) {
  KindReadPhoto(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Paths, Paths, QString()});
}

void TVideoItemPhoto::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QString& NewFileName) {
  KindReadPhoto(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Replacement, nullptr, NewFileName});
}

void TVideoItemPhoto::LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  KindReadPhoto(*this, ProjectStream, Element, TClipReadContext{TClipReadKind::Stream, nullptr, QString()});
}

void TVideoItemSlide::SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) {
  TVideoItem::SaveToFile(Element, ProjectFile);
  KindWriteSlide(*this, ProjectFile);
}

void TVideoItemSlide::SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  TVideoItem::SaveToStream(Element, ProjectStream);
  KindWriteSlide(*this, ProjectStream);
}

void TVideoItemSlide::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) {
  KindReadSlide(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Paths, Paths, QString()});
}

void TVideoItemSlide::LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  KindReadSlide(*this, ProjectStream, Element, TClipReadContext{TClipReadKind::Stream, nullptr, QString()});
}

void TVideoItemTitles::SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) {
  // The base writes no layer document; the title writes it packed in its template's folder.
  QString Kept;
  std::swap(Kept, LayersData);
  try {
    TVideoItem::SaveToFile(Element, ProjectFile);
  } catch (...) {
    std::swap(Kept, LayersData);
    throw;
  }
  std::swap(Kept, LayersData);
  const QString Folder = TitleTemplateFile.isEmpty() ? FPlxTempDir : ClipFolderPart(TitleTemplateFile);
  WriteClipLayerDocument(*this, ProjectFile, NewElement, Folder);
  KindWriteTitleTail(*this, ProjectFile);
}

void TVideoItemTitles::SaveToStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  TVideoItem::SaveToStream(Element, ProjectStream);
  KindWriteTitleTail(*this, ProjectStream);
}

void TVideoItemTitles::LoadFromFile(TElementDocXML* Element, TProjectFile& ProjectFile, const QStringList* Paths) {
  ReadClipBase(*this, ProjectFile, Element, TClipReadContext{TClipReadKind::Paths, Paths, QString()});
  if (!Element) return;
  if (!ProjectFile.ReadBoolean(Element, QStringLiteral("StreamFlag"), false)) {
    // An element of the file writer: the pictures are embedded.
    TitleFile = KindPageIntoWorkFolder(*this, KindReadEmbedded(ProjectFile, Element, QStringLiteral("TitleFile"), TitleFile));
    if (!KindFileExists(TitleFile) && KindFileExists(ProjectPLX)) TitleFile = ProjectPLX;
    PathImage = KindReadEmbedded(ProjectFile, Element, QStringLiteral("PathImage"), PathImage);
    KindPlacePicture(ProjectFile, Element, *this, PathImage, NameImage);
  } else {
    // An element of the stream writer (an undo snapshot): the pictures are named by path.
    TitleFile = ClipConfinedPath(ProjectFile.ReadString(Element, QStringLiteral("TitleFile"), TitleFile), FPlxTempDir);
    if (TitleFile.isEmpty() && KindFileExists(ProjectPLX)) TitleFile = ProjectPLX;
    if (TitleTemplateFile.isEmpty())
      TitleTemplateFile = FPlxTempDir + QFileInfo(ClipFilePart(TitleFile)).completeBaseName() + QStringLiteral(".acdt");
    bool Found = false;
    if (!KindFileExists(TitleFile)) Found = KindRebuildTitle(*this, false);
    if (!Found || KindTitleImagePresent(*this, ProjectFile, Element)) KindTitleImageTexts(*this, ProjectFile, Element);
  }
  TitleSize = TPoint(KindReadSize(ProjectFile, Element, QStringLiteral("TitleWidth")),
                     KindReadSize(ProjectFile, Element, QStringLiteral("TitleHeigth")));
}

void TVideoItemTitles::LoadFromStream(TElementDocXML* Element, TProjectStream& ProjectStream) {
  ReadClipBase(*this, ProjectStream, Element, TClipReadContext{TClipReadKind::Stream, nullptr, QString()});
  if (!Element) return;
  // A pasted clip has a work folder of its own: its picture is looked for there. One made again (an
  // undo, a paste) copies the picture its record names, when that is still there, rather than
  // drawing the page again: the same picture, without an encode on the window thread.
  const QString Recorded = ProjectStream.ReadString(Element, QStringLiteral("TitleFile"), TitleFile);
  TitleFile = FPlxTempDir + ClipFilePart(Recorded);
  bool Found = false;
  if (!KindFileExists(TitleFile)) Found = KindRebuildTitle(*this, true, ClipConfinedPath(Recorded, FPlxTempDir));
  if (!Found || KindTitleImagePresent(*this, ProjectStream, Element)) KindTitleImageTexts(*this, ProjectStream, Element);
  TitleSize = TPoint(KindReadSize(ProjectStream, Element, QStringLiteral("TitleWidth")),
                     KindReadSize(ProjectStream, Element, QStringLiteral("TitleHeigth")));
  SavePlxTemplateToFile(ProjectPLX, TFileDurability::Replaced);
  DropLayerPackCache();
}
