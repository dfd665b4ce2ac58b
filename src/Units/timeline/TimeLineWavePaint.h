// The waveform cache of a clip, a music or voice piece or an overlay video: one byte peak per group
// of decoded 16-bit samples, from which the timeline draws the item's waveform at any zoom.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class QPainter;
class TBitmap32;
class TFrame;
class TMusicTrack;
class TVideoLayerTrack;
class TVolumeMapControl;

// The longest span a cache is sized for: 24 hours of peaks.
inline constexpr int64_t WaveMaxCacheMs = 24LL * 3600 * 1000;

class TWavePaintData {
public:
  TWavePaintData() { Clear(); }

  int64_t StartTime = 0;
  int64_t EndTime = 0;
  int32_t PixelsPerSecond = 441;
  int32_t SamplesPerPixels = 100;
  int32_t Channels = 1;
  int32_t SamplaRate = 44100;
  int32_t WaveDataPos = 0;
  std::vector<uint8_t> WaveData;
  bool IsErrorOpen = false;
  bool EndTimeIsEndDecode = false;
  QString FileName;

  void Clear();
  void Assign(const TWavePaintData* Source);
  // Takes the peak rate from the sample rate, sizes the peaks for StartTime..EndTime, starts at 0.
  void Init();
  // Resizes the peaks for the current times, keeping the bytes that remain.
  void UpdateLenWaveData();
  // Folds Count bytes of interleaved signed 16-bit samples into peaks; Value and CountSamples carry
  // over from one buffer to the next of one extraction.
  void ReadWaveData(const uint8_t* Data, int32_t Count, int32_t& Value, int32_t& CountSamples);
  bool IsEmpty() const { return FileName.isEmpty() || WaveData.empty(); }

  // Whether the cache covers the item (a null item counts as covered).
  bool EqualsTrack(const QString& AFileName, int64_t CutBegin, int64_t CutEnd) const;
  bool EqualsTrack(const TMusicTrack* Track) const;
  bool EqualsTrack(const TFrame* Frame) const;
  bool EqualsTrack(const TVideoLayerTrack* Layer) const;

  // Draws the peaks of TimeLeft..TimeRight (source ms) into (X, Y, W, H), PixsSec pixels a second.
  void PaintWaveData(TBitmap32& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                     int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                     int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength, int32_t FaderOutLength,
                     const TVolumeMapControl* VolumeControlMain, const TVolumeMapControl* VolumeControlTrack,
                     int64_t VolumeControlTimeOffset, double PixsSec, double GainVolume) const;
  void PaintWaveData(QPainter& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                     int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                     int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength, int32_t FaderOutLength,
                     const TVolumeMapControl* VolumeControlMain, const TVolumeMapControl* VolumeControlTrack,
                     int64_t VolumeControlTimeOffset, double PixsSec, double GainVolume) const;
  // The waveform of an item in its drawn rectangle.
  void PaintWaveData(TBitmap32& Buffer, const TMusicTrack& Track, TColor32 WaveColor, const TRect& DstRect,
                     int32_t Border, bool DoubleMode, const TVolumeMapControl* VolumeControlMain,
                     int64_t VolumeControlTimeOffset, double PixsSec, double GainVolume) const;
  void PaintWaveData(TBitmap32& Buffer, const TVideoLayerTrack& Track, TColor32 WaveColor,
                     const TRect& DstRect, int32_t Border, bool DoubleMode,
                     const TVolumeMapControl* VolumeControlMain, int64_t VolumeControlTimeOffset,
                     double PixsSec, bool ChangeCutting, double GainVolume) const;
  void PaintWaveData(TBitmap32& Buffer, const TFrame& Frame, TColor32 WaveColor, const TRect& DstRect,
                     int32_t Border, bool DoubleMode, const TVolumeMapControl* VolumeControlMain,
                     int64_t VolumeControlTimeOffset, double PixsSec, bool ChangeCutting) const;
  // The whole range TimeLeft..TimeRight fitted into the width W.
  void PaintWaveDataPB(TBitmap32& Buffer, TColor32 WaveColor, int64_t TimeLeft, int64_t TimeRight,
                       int32_t X, int32_t Y, int32_t W, int32_t H, bool DoubleMode, int64_t CutBegin,
                       int64_t CutEnd, int32_t VolumeTrack, int32_t FaderInLength, int32_t FaderOutLength,
                       const TVolumeMapControl* VolumeControlMain,
                       const TVolumeMapControl* VolumeControlTrack, int64_t VolumeControlTimeOffset) const;

private:
  // The number of peaks for StartTime..EndTime, 0 for a negative span, capped at 24 hours.
  int64_t PeakCount() const;
};
