// The files a user gathers in the project wizards: one record per chosen photo or video, kept in the
// same order as the thumbnails of the wizard's files page. The routines add, insert, delete and move
// records, turn a record into a clip of the project (for the trim, display-time and crop windows and
// for the generation of the project), crop and turn a picture exactly as a clip is cropped and
// turned, and make the thumbnail of a video record. They keep no state of their own; everything they
// return belongs to the caller. All times of a record are whole milliseconds.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "engine/media/MediaProbe.h"
#include "platform/base/Types.h"

class TBitmap32;
class TVideoEffectsManager;
class TVideoItemFile;
class TVideoItemPhoto;

// The kind of a record's file; the slideshow wizard leaves every record at wtfUnknown and goes by
// IsVideoFile alone.
enum TWizardTypeFile : uint8_t { wtfUnknown = 0, wtfVideo = 1, wtfImage = 2, wtfAudio = 3 };

struct TWizardFileItem {
  // The name has a video extension: the record becomes a video clip, else a photo clip.
  bool IsVideoFile = false;
  TWizardTypeFile TypeFile = wtfUnknown;
  QString FileName;
  // A video: the used part starts at CutBegin and lasts Duration; a picture: its display time.
  // Duration 0: a video's length is still to be read (its first thumbnail fills it).
  int64_t CutBegin = 0;
  int64_t Duration = 0;
  // The length of the whole video file.
  int64_t MaxDuration = 0;
  // The clip's turn: 0, 90 (a quarter clockwise), 180, 270 (a quarter anticlockwise).
  int32_t RotateAngle = 0;
  TCropInfo CropInfo;
  bool IsVideoMute = false;
  // Percent, 0 .. 100.
  int32_t Volume = 100;
  // The turn the video stream's metadata states, as read.
  TMetaInfo MetaInfo;
};

using TWizardFileItems = std::vector<TWizardFileItem>;

// The defaults above, the crop part reset as ResetWizardItemCrop does.
void InitWizardFileItem(TWizardFileItem& Item);
// RotateAngle 0 and every field of CropInfo 0 or false; nothing else.
void ResetWizardItemCrop(TWizardFileItem& Item);

// A default record at the end; its index.
int32_t AddWizardFileItem(TWizardFileItems& Items);
// A default record at Index, the records from there on moved up by one; an Index outside
// 0 .. count - 1 appends as AddWizardFileItem. The new record's index.
int32_t InsertWizardFileItem(TWizardFileItems& Items, int32_t Index);
// False, nothing changed, for an Index outside the records.
bool DeleteWizardFileItem(TWizardFileItems& Items, int32_t Index);
// Takes the record at From out and puts it at To of the shortened list (at the end when To lies
// outside it): To = From - 1 swaps it with its left neighbour, From + 1 with its right one. False,
// nothing changed, for a From outside the records.
bool MoveWizardFileItem(TWizardFileItems& Items, int32_t From, int32_t To);

// Clamps a crop rectangle to a picture of W x H, in this order: a width below 1 or at least W
// becomes W; an X at or beyond W - width becomes W - width - 1, then an X below 0 becomes 0; the
// same for the height and Y. Every other field stays.
void ClampWizardCrop(TCropInfo& Crop, int32_t W, int32_t H);

// The record as a video clip, probed from its file: its cut, its mute, the effect chain of Effects
// with the record's turn, and its crop (clamped to the frame, only for a frame of known size and a
// file of at least 20 ms). Null for a picture record or a file that does not probe. Effects takes
// the record's turn (0 when it has none) and keeps it.
std::unique_ptr<TVideoItemFile> WizardFileItemToVideoItem(const TWizardFileItem& Item, TVideoEffectsManager& Effects);
// The record as a photo clip: its file, display time, size (as the picture loads within
// 7680 x 4320), the effect chain as for a video and the crop clamped to the picture. Null for a
// video record and for a picture that is missing or does not read.
std::unique_ptr<TVideoItemPhoto> WizardFileItemToPhotoItem(const TWizardFileItem& Item, TVideoEffectsManager& Effects);
// The size a picture file loads at within 7680 x 4320, read from its header where that tells it
// (orientation applied), else by loading it; (0, 0) for a picture that does not read.
TPoint WizardPictureSize(const QString& FileName);

// Crops Bitmap to the crop's rectangle taken as fractions of its SrcSize (so a bitmap of any size is
// cut alike), when the crop applies; then turns it by Angle (90 a quarter clockwise, 180, 270 a
// quarter anticlockwise; any other angle leaves it).
void CropAndRotateBitmap32(TBitmap32& Bitmap, const TCropInfo& Crop, int32_t Angle);

// The turn a record takes from a video's metadata: 90, 180 and 270 as they are, -90 as 270; any
// other value leaves Current.
int32_t WizardRotateFromMeta(int32_t Meta, int32_t Current);
// The display aspect of a frame of Width x Height with the sample aspect SarNum : SarDen (0,
// negative or undefined terms count as 1:1), reduced to its lowest terms.
TPoint WizardDisplayAspect(int32_t Width, int32_t Height, int32_t SarNum, int32_t SarDen);

// The thumbnail of a video record, fitted into Width x Height with its proportions (so one side may
// be shorter): the frame at the middle of the used part, shown at its display aspect, cropped and
// turned as the record says. A record whose Duration is 0 takes the file's length into Duration and
// MaxDuration; with ReadRotation the metadata's turn goes into MetaInfo and RotateAngle. A file that
// does not open, has no video or gives no frame leaves an opaque grey Width x Height picture. Never
// null.
std::unique_ptr<TBitmap32> LoadWizardVideoThumbnail(TWizardFileItem& Item, int32_t Width, int32_t Height,
                                                    bool ReadRotation);
