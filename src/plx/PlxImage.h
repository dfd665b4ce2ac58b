// The layer engine's image source: the pixels a picture or sticker layer, a fill's texture or
// picture, the mask filter, the frame effect or an overlay video layer draws from.
//
// TPlxImage names a picture file and an optional grey mask file, crops the picture by a rectangle
// in fractions of its size, fits itself and its layer to each other (AutoCrop, AutoProp), plays
// animated GIF files and shows video frames the host delivers. Pixels are loaded lazily, at the size
// the caller draws at, while a cache bracket is open, and dropped when the outermost bracket closes;
// video frames without a provider and animated GIFs keep their frame. Every stored property is
// recorded in the document's history and written to the layer document's XML.
//
// TPlxTexture paints its picture in tiles over a buffer, TPlxPicture paints it stretched, contained
// or covering.
//
// Threads: the image takes no lock. Hosts that push frames or set GIF times from worker threads
// serialise that themselves; off the main thread an animated GIF writes Bitmap only when the frame
// has Bitmap's size already.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/GifImage.h"
#include "platform/raster/Picture.h"
#include "plx/PlxObjectEx.h"

class TPlxImage;

// The settings of SaveImageEn.
class TPlxImageParam : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxImageParam)

public:
  struct TJpeg {
    int32_t Compress = 80;  // the JPEG quality
    int32_t Smooth = 0;     // kept for the documents' sake; the writer has no smoothing
    bool Optimaze = true;   // optimal Huffman tables
  };
  TJpeg JPEG;
  bool ExtractAlpha = false;
  // Save the alpha channel (where the format keeps one); else every pixel is saved opaque.
  bool Alpha = false;
};

enum TFrameRatMode : uint8_t { frmConst, frmVar };

// The timing of an animated GIF (in memory only).
struct TPlxGifParams {
  int32_t Width = 0;      // the logical screen
  int32_t Height = 0;
  int32_t DelayTime = 0;  // milliseconds of frame 0, 40 when it has none
  int32_t Duration = 0;   // total playing time in milliseconds
  int32_t ImageCount = 0;
  int32_t ImageIndex = 0;
  TColor32 Background = 0;
  TColor32 Background32 = 0;
  bool FlagTranspColor = false;  // some frame has alpha below 255
  TColor32 TranspColor = 0;
  TColor32 TranspColor32 = 0;
  TFrameRatMode FrameRatMode = frmConst;
};

// The frames of an animated GIF as the decoder composed them: each frame the whole picture of its
// moment (disposal applied, transparency in its alpha) with its delay in milliseconds.
using TPlxGifFrame = TGifFrame;

using TPlxImageNotifyEvent = std::function<void(TPlxImage* Sender)>;
// Sets the alpha channel of a freshly loaded bitmap.
using TPrepareAlphaChannelEvent = std::function<void(TPlxImage* Sender, TBitmap32& Bitmap)>;
// Fills Bitmap (the image's own, which it keeps owning) with the frame of the video FileName at
// CurTime (milliseconds), at any size; an empty bitmap afterwards means there is no frame.
using TLoadFrameExternalProc =
    std::function<void(TPlxImage* Sender, const QString& FileName, int64_t CurTime, TBitmap32& Bitmap)>;
using TLoadPlxImageFileEvent = std::function<void(TPlxImage* PlxImage)>;

// What the document view offers its images: the image follows Owner five times (image, layer,
// layer list, page, page list, view) and, when that object implements this, calls
// OnLoadPlxImageFile after it has loaded a still picture.
class TPlxImageViewEvents {
public:
  TLoadPlxImageFileEvent OnLoadPlxImageFile;

protected:
  virtual ~TPlxImageViewEvents() = default;
};

class TPlxImage : public TPlxObject6 {
  PLX_OBJECT_CLASS(TPlxImage)

public:
  // --- Stored properties (recorded setters) ---
  QString FileName() const { return mFileName; }
  // Records the change and clears ImageSize; loads nothing (the next cache bracket does).
  void SetFileName(const QString& Value);
  QString MaskFileName() const { return mMaskFileName; }
  // Records the change, then loads the mask.
  void SetMaskFileName(const QString& Value);
  bool MaskApply() const { return mMaskApply; }
  void SetMaskApply(bool Value);
  // Fractions of the picture's width and height; (0, 0, 1, 1) at first. The setter clamps each
  // coordinate to 0..1; a value read from a document is kept as it is, and every use clamps it.
  TFloatRect Crop() const { return mCrop; }
  void SetCrop(const TFloatRect& Value);
  bool AutoCrop() const { return mAutoCrop; }
  void SetAutoCrop(bool Value);
  bool AutoProp() const { return mAutoProp; }
  void SetAutoProp(bool Value);
  bool IsVideo() const { return mIsVideo; }
  void SetIsVideo(bool Value);
  // The video times are the host's; the image stores and passes them on. The three recorded ones
  // record without an update bracket; VideoCurrentTime is stored plainly.
  int64_t VideoDuration() const { return mVideoDuration; }
  void SetVideoDuration(int64_t Value);
  int64_t VideoCurrentTime() const { return mVideoCurrentTime; }
  void SetVideoCurrentTime(int64_t Value) { mVideoCurrentTime = Value; }
  int64_t VideoCutBgn() const { return mVideoCutBgn; }
  void SetVideoCutBgn(int64_t Value);
  int64_t VideoCutEnd() const { return mVideoCutEnd; }
  void SetVideoCutEnd(int64_t Value);

  // --- Pixels ---
  TBitmap32* Bitmap() const { return mBitmap.get(); }
  TBitmap32* Cache() const { return mBitmap.get(); }
  // The mask as loaded (nil before the first mask load).
  TBitmap32* MaskBitmap() const { return mMaskBitmap.get(); }
  // The mask turned by MetaAngle and stretched to Bitmap's size (nil before the first).
  const TBitmap32* ScaledMask() const { return mMaskBmp.get(); }
  // The picture's pixel size as last measured by ApplyTo; cleared when FileName changes.
  TPoint ImageSize() const { return mImageSize; }
  bool AnimatedGIF() const { return mAnimatedGIF; }
  const TPlxGifParams& GifParams() const { return mPlxGifParams; }
  // The frames of an animated GIF (empty otherwise).
  const std::vector<std::unique_ptr<TPlxGifFrame>>& GifFrames() const { return mGifFrames; }

  // --- Hooks, empty when unset ---
  TPlxImageNotifyEvent LayerChangeCalback;
  TLoadFrameExternalProc LoadFrameExternalProc;
  TPrepareAlphaChannelEvent OnPrepareAlphaChannel;

  // --- The host's fields ---
  int32_t AudioStreamCount = -1;
  // The host's rotation of the video in degrees (0, 90, 180, 270 or -90); turns the mask.
  int32_t MetaAngle = 0;
  TPoint VideoSize;

  // --- Cache brackets and loading on demand ---
  // The outermost bracket gives Bitmap Surface's resampler and draw and combine modes and loads the
  // picture at Rect's size with Crop applied (emptying Bitmap when that fails).
  void BeginCache(TBitmap32* Surface, const TRect& Rect) override;
  // The outermost bracket's close unloads.
  void EndCache() override;
  // Empties Bitmap, except for a video without a frame provider and an animated GIF.
  void Unload();
  bool ReloadImageEn(bool Croped);
  // False for an empty or missing file; true without loading for a video that has a frame.
  bool ReloadImageEn(const TPoint& Size, bool Croped);
  // Surface cleared, Bitmap copied onto it unscaled, every alpha of Surface set to 0. Nothing when
  // the image is disabled or Bitmap is empty. Rect is not used.
  void PrepareSurface(TBitmap32* Surface, const TFloatRect& Rect);
  // Fits image and layer (Obj a TPlxGraphic1): AutoCrop crops the picture to the layer's proportions,
  // else AutoProp gives the layer the picture's proportions about the same centre.
  void ApplyTo(TPlxObject* Obj);

  // --- Loading, masks, frames and saving ---
  bool LoadImageEn(const QString& FileName, bool Croped);
  // Fills Bitmap from FileName at about Size ((0, 0): the picture's own size); True when filled.
  // A video source asks the frame provider instead and never touches FileName.
  bool LoadImageEn(const QString& FileName, TPoint Size, bool Croped);
  // Loads the grey mask picture (its blue byte caps the alpha); False for an empty, missing or
  // unreadable file.
  bool LoadMaskImageEn(const QString& MaskFileName);
  // The picture's upright size from its header, (0, 0) when it cannot be read; Bitmap's size for a
  // video source.
  TPoint LoadImageEnSize(const QString& FileName);
  // Takes a pushed frame (size and pixels), caps it with the mask and calls LayerChangeCalback.
  void VideoFrameChange(const TBitmap32& AFrame);
  // As VideoFrameChange, but the frame's pixels move into the image: AFrame is left empty.
  void VideoFrameTake(TBitmap32& AFrame);
  // A Format_RGB32 or Format_ARGB32 frame of Bitmap's size is copied row by row with alpha 255;
  // any other frame is converted.
  void VideoFrameChange(const TBitmap& AFrame);
  // Saves Bitmap in the format the extension names (missing folders created). A failed save leaves
  // no new file and an old one as it was. Prop nil: opaque, the writer's default quality.
  bool SaveImageEn(const QString& FileName, const TPlxImageParam* Prop);
  // The same with the longer side scaled to Size; Bitmap stays as it is.
  bool SaveImageEn(const QString& FileName, int32_t Size, const TPlxImageParam* Prop);

  // --- Animated GIF ---
  // The current frame, -1 when not an animated GIF; setting selects a frame (beyond the last: 0).
  int32_t GifFrameIndex() const;
  void SetGifFrameIndex(int32_t Value);
  // GifFrameIndex x DelayTime, 0 when not animated; setting selects the frame shown at that time.
  int32_t GifFrameTime() const;
  void SetGifFrameTime(int32_t Value);
  // The frame index for the time Value (milliseconds), without selecting it.
  int32_t GetGifTimeIndex(int32_t Value);
  // Bmp := frame 0 with its alpha (merge combine mode, blend draw mode). False when not animated;
  // with no frames Bmp takes Bitmap and the answer is False.
  bool GetFirstGifBitmap(TBitmap32& Bmp);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void Destruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterUpdate() override;

  virtual void DoSetFileName(const QString& New, const QString& Old);
  virtual void DoSetMaskFileName(const QString& New, const QString& Old);
  virtual void DoSetMaskApply(bool New, bool Old);
  virtual void DoSetCrop(const TFloatRect& New, const TFloatRect& Old);
  virtual void DoSetAutoCrop(bool New, bool Old);
  virtual void DoSetAutoProp(bool New, bool Old);

  // Textures store their file relative to the program's folder.
  virtual bool IsTexture() const { return false; }

private:
  void DoSetIsVideo(bool New, bool Old);
  void DoSetVideoDuration(int64_t New, int64_t Old);
  void DoSetVideoCutBgn(int64_t New, int64_t Old);
  void DoSetVideoCutEnd(int64_t New, int64_t Old);
  void RecordInt64(const QString& Name, int64_t& Field, int64_t New, int64_t Old);

  // Crop clamped to 0..1 with Right >= Left and Bottom >= Top: what every use of Crop works with.
  TFloatRect WorkingCrop() const;
  // Decodes a still picture or sets up an animated GIF; false (Bitmap emptied) on any failure.
  bool LoadStill(const QString& FileName, TPoint Size, bool Croped);
  void CallViewEvent();
  // Rebuilds the scaled mask (always with Force, else only when Bitmap's size changed).
  void PrepareMask(bool Force);
  // Caps Bitmap's alpha with the scaled mask.
  void ApplyMask(bool Force);
  void AfterFrame();

  // The timing known from the file's blocks alone, before its frames are read.
  void ReadGifParams(const QString& FileName, const QSize& Screen, int32_t Count);
  bool SetUpGif(const QString& FileName);
  void GifChange();
  // Copies the frame into Bitmap: on the main thread always, elsewhere only when the sizes match.
  bool TakeGifFrame(int32_t Index);

  QString mFileName;
  QString mMaskFileName;
  bool mMaskApply = false;
  std::unique_ptr<TBitmap32> mBitmap;
  std::unique_ptr<TBitmap32> mMaskBitmap;
  std::unique_ptr<TBitmap32> mMaskBmp;
  TFloatRect mCrop{0, 0, 1, 1};
  bool mAutoCrop = false;
  bool mAutoProp = true;
  bool mAnimatedGIF = false;
  TPlxGifParams mPlxGifParams;
  TPoint mImageSize;
  std::vector<std::unique_ptr<TPlxGifFrame>> mGifFrames;
  int32_t mGifFrameIndex = 0;
  bool mIsVideo = false;
  int64_t mVideoDuration = 0;
  int64_t mVideoCurrentTime = 0;
  int64_t mVideoCutBgn = 0;
  int64_t mVideoCutEnd = 0;
};

// A picture repeated in tiles over a buffer.
class TPlxTexture : public TPlxImage {
  PLX_OBJECT_CLASS(TPlxTexture)

public:
  // One tile as a fraction of the size that covers the buffer with the picture's proportions.
  float Scale() const { return mScale; }
  void SetScale(float Value);
  // Paints the tiles over the whole buffer inside a cache bracket of the buffer's size. A Scale that
  // is not finite draws nothing; a tile larger than the buffer draws the picture stretched into it.
  virtual void Draw(TBitmap32* Buffer);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  bool IsTexture() const override { return true; }
  virtual void DoSetScale(float New, float Old);

private:
  float mScale = 0.1f;
};

enum TPlxPictureMode : uint8_t { pm_Stretch, pm_Center, pm_Fit };

// A single picture over a buffer: stretched, contained and centred, or covering and centred.
class TPlxPicture : public TPlxImage {
  PLX_OBJECT_CLASS(TPlxPicture)

public:
  TPlxPictureMode Mode() const { return mMode; }
  void SetMode(TPlxPictureMode Value);
  virtual void Draw(TBitmap32* Buffer);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetMode(TPlxPictureMode New, TPlxPictureMode Old);

private:
  TPlxPictureMode mMode = pm_Stretch;
};
