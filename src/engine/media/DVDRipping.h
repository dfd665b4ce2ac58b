// DVD titles as sources: the titles of a DVD folder offered as items, their pseudo file names
// ("opendvd:" + folder + "|Title=..." selection), captions, sound choice and preview pictures. Every
// other part of the editor stores and passes such a name like a file name; the media engine opens
// it with the old back-end. IsDVDFileName (MediaProbe.h) tells such a name.
//
// The keys of a name are read only after its last "|Title=": what comes before is the folder, which
// no routine here reads keys from or changes.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/DVDTitleReader.h"
#include "platform/raster/Bitmap32.h"

// One title as offered to the user.
struct TDVDItem {
  bool Enabled = false;     // the title is a film (longer than 600 s)
  int32_t FilmIndex = -1;   // its number among the films, from 0; -1 for a bonus title
  int32_t BonusIndex = -1;  // its number among the bonus titles, from 0; -1 for a film
  TDVDTitle Title{};
  TDVDParam Param{};                    // the selection its name carries (Title from 0)
  std::vector<bool> EncodingChapters;   // one per chapter: chosen as an item of its own
};
using TDVDItems = std::vector<TDVDItem>;

struct TDVDItemPreview {
  std::unique_ptr<TBitmap32> MainPreview;
  std::vector<std::unique_ptr<TBitmap32>> ChaptersPreview;  // null where none
};

// The caption of a title's name: "Фильм N" or "Бонус-видео N", and " (Эпизод F)" for a single
// chapter F of a title with several. A missing chapter key counts as 0, a key that is no number as -1.
QString GetDVDItemCaption(const QString& FileName, const TDVDItem& Item);
// Dest becomes a copy of Source with its own chapter choice.
void CopyDVDItem(const TDVDItem& Source, TDVDItem& Dest);
// The index among the item's sound streams of the ID the name chooses; the ID itself when none has
// it; 0 when the name has no sound key.
int32_t GetDVDAudioIndex(const QString& FileName, const TDVDItem& Item);
// The name choosing the item's sound stream Index; unchanged for an index outside its streams or a
// name without the keys.
QString SetDVDAudioID(const QString& FileName, const TDVDItem& Item, int32_t Index);

class TDVDRipper {
public:
  // Loads the placeholder pictures "Data/Title.png" and "Data/Chapter.png" of the program folder (one
  // that does not load stays empty).
  TDVDRipper();
  ~TDVDRipper();
  TDVDRipper(const TDVDRipper&) = delete;
  TDVDRipper& operator=(const TDVDRipper&) = delete;

  // Binds the DVD library when it is not yet.
  void LoadDLLs();
  // Reads the titles of Folder into the items: empty on success, else the text to show ("Не удалось
  // найти DVD в указанной папке." for a folder without a DVD, "Разделов DVD не найдено." when no
  // item is left). The previews are cleared first; a failure keeps the items of the folder before.
  QString OpenDVDFolder(const QString& Folder);
  // The names of the films, then of every chosen chapter, with a copy of each one's item; nothing
  // when the folder is gone.
  void GetFileNames(QStringList& Strings, TDVDItems& Items);
  // The name of title TitleIndex (from 0): the whole title for ChapterIndex -1, else that chapter
  // (from 0); empty for a title outside the items.
  QString GetDVDParams(int32_t TitleIndex, int32_t ChapterIndex);
  // Bitmap, fitted in place within 80 x 80, copied as the title's picture (Chapter -1) or its
  // chapter's. Ignored for a title outside the previews or a chapter outside the title.
  void SetPreview(TBitmap32* Bitmap, int32_t Title, int32_t Chapter);
  // The picture of a title or chapter, the placeholder where it has none; null for a title outside
  // the previews. The ripper keeps it.
  TBitmap32* GetPreview(int32_t Title, int32_t Chapter);

  TDVDItems& DVDItems() { return FDVDItems; }
  const QString& DVDFolder() const { return FDVDFolder; }

private:
  void ClearPreviews();
  QString NameOf(int32_t TitleIndex, uint32_t From, uint32_t To) const;

  QString FDVDFolder;
  TDVDItems FDVDItems;
  TBitmap32 FBlankTitle;
  TBitmap32 FBlankChapter;
  std::vector<TDVDItemPreview> FDVDPreviews;
};

// The DVD folder a user's choice names: the VIDEO_TS folder of a chosen "VIDEO_TS.IFO", a folder
// named VIDEO_TS that holds it, or the VIDEO_TS folder inside a chosen folder; empty for anything
// else (letter case aside).
QString DVDFolderOfPath(const QString& Path);
// The names of the clips a DVD folder gives with Ripper: its films, or, when it has none, every title
// of a second or more. Error gets the ripper's text when the folder gives none.
QStringList DVDClipNames(TDVDRipper& Ripper, const QString& Folder, QString& Error);
// The display caption of a DVD clip's name: its title re-read from the folder (the folder's films
// and bonus titles numbered as OpenDVDFolder numbers them); empty when the folder gives no such title.
QString DVDClipCaption(const QString& FileName);
// The name a clip shows for its source: a DVD title's caption ("Фильм 1"), else the file's name
// (also for a title whose folder is away).
QString ClipSourceName(const QString& FileName);

// The shared ripper, made by InitializeDvdRipping (a step of the program's start) and freed by
// FinalizeDvdRipping; null outside them.
extern TDVDRipper* DVDRipper;
void InitializeDvdRipping();
void FinalizeDvdRipping();
