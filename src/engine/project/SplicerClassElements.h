// The clip's element in project containers: the pieces that clips, layer tracks and the layer
// clipboard share (the censorship group, the text form of layer documents, the names taken from a
// file), and the helpers of the clip-kind elements.
//
// Every reader treats its element as untrusted: counts only bound loops over the children and
// bytes actually present, values outside their limits read as the defaults.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/effects/Censorship.h"
#include "engine/project/CheckedReaders.h"

// Bytes of one stored censorship key point (the key point without its selection mark).
inline constexpr int32_t kCensorStoredPointSize = 25;
// The largest stored key-point size a reader accepts.
inline constexpr int64_t kCensorMaxPointSize = 4096;

// The layer document as stored in "VideoItemStream": UTF-8 with a byte-order mark.
QByteArray EncodeLayerText(const QString& Text);

// The last component of a stored name (split at "/" and "\"); empty for "", "." and "..".
QString ClipFilePart(const QString& Name);
// The folder part of a name, up to and including its last "/" or "\".
QString ClipFolderPart(const QString& Name);
// Path as given when it lies inside the clips' work-folder root, inside ExtraFolder (a clip's own
// work folder; may be empty) or inside the program folder; "" otherwise. Free paths taken from a
// container's texts go through here before any file is read or copied.
QString ClipConfinedPath(const QString& Path, const QString& ExtraFolder);
// Replaces Target with a copy of Source; nothing when either is empty, Source is no file or both
// are the same file. Targets are work-folder files: the copy is not flushed to disk.
bool ClipReplaceFile(const QString& Source, const QString& Target);
// Replaces Target with Source as ClipReplaceFile does, and then removes Source when a container's
// reader extracted it into the temporary folder: such a file is moved (renamed, or copied where the
// two folders lie on different file systems). False, with Source left, when nothing was placed.
bool ClipPlaceFile(const QString& Source, const QString& Target);

// The first 25 bytes of a key point, little-endian.
void EncodeCensorKeyPoint(const TCensorKeyPoint& Point, char* Record);
// Fills Point from the first Size (at most 25) bytes of Record; the rest keeps its values. A
// rectangle side that is not finite, or a time beyond +-2^53 ms, keeps its value as well.
void DecodeCensorKeyPoint(const char* Record, int32_t Size, TCensorKeyPoint& Point);

// Appends "CensorsData" to Parent with the list's settings and its areas. StreamOrder puts the
// source size before "AreaCount" (the memory container's order); otherwise "AreaCount" comes first.
template <class TDoc>
void WriteCensorsGroup(TDoc& Doc, TElementDocXML* Parent, const TCensors& Censors, bool StreamOrder) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("CensorsData"), Parent);
  Doc.WriteInteger(G, QStringLiteral("AngleRotate"), Censors.AngleRotate);
  Doc.WriteBoolean(G, QStringLiteral("VFlip"), Censors.VFlip);
  Doc.WriteBoolean(G, QStringLiteral("HFlip"), Censors.HFlip);
  if (!StreamOrder) Doc.WriteInteger(G, QStringLiteral("AreaCount"), Censors.Count());
  Doc.WriteInteger(G, QStringLiteral("SrcSizeX"), Censors.SrcSize.X);
  Doc.WriteInteger(G, QStringLiteral("SrcSizeY"), Censors.SrcSize.Y);
  if (StreamOrder) Doc.WriteInteger(G, QStringLiteral("AreaCount"), Censors.Count());
  Doc.WriteInteger(G, QStringLiteral("AreaDataSize"), kCensorStoredPointSize);
  for (int32_t i = 0; i < Censors.Count(); ++i) {
    const TCensorArea* A = Censors.GetCensorArea(i);
    TElementDocXML* E = Doc.AddElementXML(QStringLiteral("CensorsAreaData_") + QString::number(i), G);
    Doc.WriteInteger(E, QStringLiteral("AID"), A->ID());
    Doc.WriteBoolean(E, QStringLiteral("AVisible"), A->Visible);
    Doc.WriteInteger(E, QStringLiteral("APixelization"), A->Pixelization);
    Doc.WriteInteger(E, QStringLiteral("AIntensity"), A->Intensity);
    Doc.WriteInteger(E, QStringLiteral("ABlurRadius"), A->BlurRadius);
    Doc.WriteInteger(E, QStringLiteral("AMode"), A->Mode());
    Doc.WriteInteger(E, QStringLiteral("AColor"), static_cast<int32_t>(A->Color));
    Doc.WriteInteger(E, QStringLiteral("AShape"), A->Shape());
    Doc.WriteInteger(E, QStringLiteral("PointCount"), A->Count());
    if (A->Count() > 0) {
      QByteArray Points(qsizetype(A->Count()) * kCensorStoredPointSize, '\0');
      for (int32_t k = 0; k < A->Count(); ++k)
        EncodeCensorKeyPoint(*A->GetCensorKeyPoint(k), Points.data() + qsizetype(k) * kCensorStoredPointSize);
      QBuffer B(&Points);
      B.open(QIODevice::ReadOnly);
      Doc.WriteStream(E, QStringLiteral("StreamPointData"), &B);
    }
  }
}

// A colour stored as a signed or unsigned 32-bit number; Default for anything else.
template <class TDoc>
TColor ReadCheckedColor(TDoc& Doc, TElementDocXML* Parent, const QString& Tag, TColor Default) {
  const int64_t V = Doc.ReadInteger(Parent, Tag, static_cast<int64_t>(Default));
  return V >= INT32_MIN && V <= int64_t(UINT32_MAX) ? static_cast<TColor>(static_cast<uint32_t>(V)) : Default;
}

// Empties Censors' areas, then, when Group is given, reads the settings and the areas present:
// areas numbered anew from 1 in reading order; each area's key points come from its stored
// records (as many as "PointCount" says and the bytes hold, a short last record keeping the
// defaults of a new point; a record size below 1 reads none).
template <class TDoc>
void ReadCensorsGroup(TDoc& Doc, TElementDocXML* Group, TCensors& Censors) {
  Censors.Clear();
  if (!Group) return;
  Censors.AngleRotate = int32_t(ReadCheckedInteger(Doc, Group, QStringLiteral("AngleRotate"), 0, -360, 360));
  Censors.VFlip = Doc.ReadBoolean(Group, QStringLiteral("VFlip"), false);
  Censors.HFlip = Doc.ReadBoolean(Group, QStringLiteral("HFlip"), false);
  Censors.SrcSize.X = int32_t(ReadCheckedInteger(Doc, Group, QStringLiteral("SrcSizeX"), -1, -1, kCheckedMaxSize));
  Censors.SrcSize.Y = int32_t(ReadCheckedInteger(Doc, Group, QStringLiteral("SrcSizeY"), -1, -1, kCheckedMaxSize));
  const int64_t AreaCount = Doc.ReadInteger(Group, QStringLiteral("AreaCount"), 0);
  const int64_t Size =
      ReadCheckedInteger(Doc, Group, QStringLiteral("AreaDataSize"), kCensorStoredPointSize, 0, kCensorMaxPointSize);
  for (const TNumberedChild& C : NumberedChildren(Group, QStringLiteral("CensorsAreaData_"), AreaCount)) {
    TElementDocXML* E = C.second;
    TCensorArea* A = Censors.GetCensorArea(Censors.AddCensorship());
    A->Visible = Doc.ReadBoolean(E, QStringLiteral("AVisible"), A->Visible);
    A->Pixelization = uint8_t(ReadCheckedInteger(Doc, E, QStringLiteral("APixelization"), A->Pixelization, 0, 255));
    A->Intensity = uint8_t(ReadCheckedInteger(Doc, E, QStringLiteral("AIntensity"), A->Intensity, 0, 255));
    A->BlurRadius = uint8_t(ReadCheckedInteger(Doc, E, QStringLiteral("ABlurRadius"), A->BlurRadius, 0, 255));
    A->SetMode(ReadCheckedEnum(Doc, E, QStringLiteral("AMode"), A->Mode(), tcmColor));
    A->Color = ReadCheckedColor(Doc, E, QStringLiteral("AColor"), A->Color);
    A->SetShape(ReadCheckedEnum(Doc, E, QStringLiteral("AShape"), A->Shape(), tcsMaskFile));
    const int64_t PointCount = Doc.ReadInteger(E, QStringLiteral("PointCount"), 0);
    A->ClearAll();
    if (PointCount <= 0 || Size < 1) continue;
    QByteArray Bytes;
    {
      QBuffer B(&Bytes);
      B.open(QIODevice::ReadWrite);
      try {
        Doc.ReadStream(E, QStringLiteral("StreamPointData"), &B);
      } catch (...) {
        Bytes.clear();  // an unreadable stream holds no points
      }
    }
    const int64_t Records = std::min<int64_t>(PointCount, (int64_t(Bytes.size()) + Size - 1) / Size);
    for (int64_t k = 0; k < Records; ++k) {
      const int32_t Index = A->AddKeyPointDefault();
      TCensorKeyPoint Point = *A->GetCensorKeyPoint(Index);
      const int64_t Left = int64_t(Bytes.size()) - k * Size;
      DecodeCensorKeyPoint(Bytes.constData() + k * Size, int32_t(std::min<int64_t>({Left, Size, kCensorStoredPointSize})),
                           Point);
      *A->GetCensorKeyPoint(Index) = Point;
    }
  }
}
