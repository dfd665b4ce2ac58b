// The thumbnail strip record of a video clip: the video's geometry, the cut range and time window
// a strip was made for, and an owning list of decoded frames with their time stamps.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "platform/base/Object.h"
#include "platform/base/Types.h"

class TBitmap32;
class TFrame;

struct TFrameData {
  int64_t PTS = 0;
  std::unique_ptr<TBitmap32> Bmp32;
  TFrameData();
  ~TFrameData();
};

// An owning list of frame records: deleting, replacing or clearing an entry frees its record and bitmap.
class TFrameDataList {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Add(std::unique_ptr<TFrameData> Item);
  // Raises the list's index error outside 0..Count.
  void Insert(int32_t Index, std::unique_ptr<TFrameData> Item);
  TFrameData* First() const;
  TFrameData* Last() const;
  // Raise the list's index error outside the list.
  TFrameData* Get(int32_t Index) const;
  void Put(int32_t Index, std::unique_ptr<TFrameData> Item);
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }

private:
  void CheckIndex(int32_t Index) const;
  std::vector<std::unique_ptr<TFrameData>> FItems;
};

using TGetAngleRotateFunc = std::function<int32_t()>;

class TFramesPaintData : public TObject {
public:
  explicit TFramesPaintData(TFrame* OwnerPtr);
  ~TFramesPaintData() override;
  QString ClassName() const override { return QStringLiteral("TFramesPaintData"); }

  int64_t CutLeft = 0;
  int64_t CutRight = 0;
  int64_t TimeBgn = 0;
  int64_t TimeEnd = 0;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  AVRational FrameRate{25, -1};
  int32_t Angle = 0;
  TGetAngleRotateFunc GetAngleRotateFunc;
  std::unique_ptr<TFrameDataList> FramesData;
  bool IsErrorOpen = false;
  bool EndTimeIsEndDecode = false;
  QString FileName;

  void Clear();
  bool IsEmpty() const;
  // Whether the strip still fits the clip Frame (a null clip counts as fitting).
  bool EqualsFrame(const TFrame* Frame, int64_t ATimeBgn, int64_t ATimeEnd, double AScale, int32_t AAngle) const;

  const TRect& VisibleRect() const { return FVisibleRect; }
  void SetVisibleRect(const TRect& Value) { FVisibleRect = Value; }
  double Scale() const { return FScale; }
  void SetScale(double Value) { FScale = Value; }
  TFrame* Owner() const { return FOwner; }

private:
  TRect FVisibleRect;
  double FScale = 0;
  TFrame* FOwner = nullptr;
};
