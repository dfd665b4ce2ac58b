// Between the clip's base element and the clip-kind elements: which reader runs, and the base
// steps the kinds call.
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
class TElementDocXML;
class TProjectFile;
class TProjectStream;
class TVideoItem;

enum class TClipReadKind { Paths, Replacement, Stream };

struct TClipReadContext {
  TClipReadKind Kind = TClipReadKind::Paths;
  const QStringList* Paths = nullptr;  // the path reader's folders, each ending with "/"
  QString NewFileName;                 // the replacement reader's file
};

// The base children of Item into V (TDoc: TProjectFile or TProjectStream).
template <class TDoc>
void ReadClipBase(TVideoItem& V, TDoc& Doc, TElementDocXML* Item, const TClipReadContext& Ctx);

// Name when a file exists there; otherwise the first folder of Paths holding its last component;
// otherwise Name.
QString ClipSearchPaths(const QString& Name, const QStringList* Paths);

// A file name a container's reader returned, when it is an absolute path ("" otherwise: a record
// without bytes gives back only its stored bare name, which names no file of ours).
QString ClipExtractedFile(const QString& Name);

// Target holds Bytes afterwards: a target that holds them already is left untouched, any other is
// replaced (a work-folder file: not flushed to disk). False when the file could not be written whole.
bool ClipPlaceBytes(const QByteArray& Bytes, const QString& Target);

// Whether Name lies in the process's temporary folder, where a container's reader extracts files.
bool ClipIsExtracted(const QString& Name);
// Removes a file a container's reader extracted into the temporary folder once it has been used.
void ClipDropExtracted(const QString& Name);

// "VideoItem" (when the pack exists) and "VideoItemStream" of V's layer document under Item, the
// document packed in PackFolder ("" for a private scratch folder).
void WriteClipLayerDocument(TVideoItem& V, TProjectFile& Doc, TElementDocXML* Item, const QString& PackFolder);

// While alive (on this thread), the clip writers embed into Doc a layer pack they hold in memory
// and know ProjectPLX to hold, from memory rather than by reading the file back: the same bytes.
// Container: the device Doc's records go to (its memory stream or the device given to WriteTo).
class TClipHeldPackScope {
public:
  TClipHeldPackScope(const TProjectStream& Doc, QIODevice* Container);
  ~TClipHeldPackScope();
  TClipHeldPackScope(const TClipHeldPackScope&) = delete;
  TClipHeldPackScope& operator=(const TClipHeldPackScope&) = delete;

private:
  const TProjectStream* FOuterDoc;
  QIODevice* FOuterContainer;
};

// Packs V's layer document into its ProjectPLX: saved in a private scratch folder when Folder is
// empty, else with its picture layers pointed at Folder and saved there as "Project.xml". False on
// failure.
bool PackClipLayerDocument(const TVideoItem& V, const QString& Folder);

// Unpacks V's ProjectPLX into its work folder and loads the document; when it has a first page,
// draws that page into PictureFile and reports the file of the page's picture fill in Background.
// Drawn, when a file: the clip's picture as drawn before (the record's own, in another work
// folder), copied into PictureFile instead of drawing the page again. FromStream: when a picture
// LayersData names is missing, also points the picture layers at the work folder and stores the
// document in LayersData (which otherwise stays as it is). False when the document does not load.
bool RebuildClipPicture(TVideoItem& V, const QString& PictureFile, bool FromStream, QString& Background,
                        bool& BackgroundFound, const QString& Drawn = QString());

// Unpacks V's ProjectPLX into its work folder and points each picture layer of LayersData whose
// file is gone (a document naming an earlier session's work folder) at the picture the packed
// copy holds for the same layer. LayersData stays as it is while its pictures are all there.
void RepointClipLayerPictures(TVideoItem& V);

// Unpacks the packed layer document File into the work folder Folder (what
// TVideoItem::UnpackPlxTemplateFiles does for a clip's own); touches no clip, so any thread may
// call it. False when File is missing or does not unpack.
bool UnpackClipLayerDocument(const QString& File, const QString& Folder);
