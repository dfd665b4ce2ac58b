// Gradients: an ordered list of colours drawn in one of 23 fixed patterns (radial from a centre,
// an edge or a corner, linear, reflected, diagonal, arrow, diamond, butterfly), optionally stretched
// along the colour list, reversed and rotated.
//
// TPlxGradientData holds the colours and settings, records every change in the document's history
// and draws into a bitmap. TPlxGradient adds a file name: a gradient can live in a gradient file of
// its own (an engine XML document whose root is a "TPlxGradient" element), which documents refer to
// and pack into containers with them. A gradient always shows the content of its file.
//
// Drawing: a table of 256 colours is taken along the colour list, the style's small pattern (at
// most 362 x 362 pixels) is filled from it, rotated when Angle is set, and stretched over the whole
// buffer with the buffer's resampler. The pattern is read with wrap-around access while it is
// rotated, so the corners of the rotated pattern's box are filled from the repeated pattern and a
// rotated gradient covers the whole buffer.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "plx/PlxObjectEx.h"

class TBitmap32;

using TArrayOfColor32 = std::vector<TColor32>;

enum TPlxGradientStyle : uint8_t {
  gsRadialC,
  gsRadialT,
  gsRadialB,
  gsRadialL,
  gsRadialR,
  gsRadialTL,
  gsRadialTR,
  gsRadialBL,
  gsRadialBR,
  gsLinearH,
  gsLinearV,
  gsReflectedH,
  gsReflectedV,
  gsDiagonalLF,
  gsDiagonalLB,
  gsDiagonalRF,
  gsDiagonalRB,
  gsArrowL,
  gsArrowR,
  gsArrowU,
  gsArrowD,
  gsDiamond,
  gsButterfly,
};
constexpr int32_t PlxGradientStyleCount = 23;

// Fills Pattern with the style's small pattern at its own size (362 x 362 for a radial style, 256 x 1
// for a linear one ...) from a table of 256 colours taken along Colors (stretched by Shift, reversed
// when asked). No gradient object and no history: any thread may call it. Fewer than two colours, or
// a style outside the 23, leave Pattern empty.
void FillPlxGradientPattern(TBitmap32& Pattern, TPlxGradientStyle Style, const TArrayOfColor32& Colors,
                            float Shift = 1, bool Reverse = false);

class TPlxGradientData : public TPlxObject6 {
  PLX_OBJECT_CLASS(TPlxGradientData)

public:
  // The colour list, first to last; empty at first.
  const TArrayOfColor32& Colors() const { return mColors; }
  // Always recorded, even when the list equals the present one.
  void SetColors(const TArrayOfColor32& Value);
  // gsLinearH at first.
  TPlxGradientStyle Style() const { return mStyle; }
  void SetStyle(TPlxGradientStyle Value);
  // How far along the colour list the 256 steps of the pattern run (1 = the whole list); 1 at first.
  float Shift() const { return mShift; }
  void SetShift(float Value);
  // Rotation of the pattern in degrees; 0 at first.
  float Angle() const { return mAngle; }
  void SetAngle(float Value);
  // Use the colour list last to first.
  bool Reverse() const { return mReverse; }
  void SetReverse(bool Value);

  // Fills the whole buffer with the gradient. Nothing happens for an empty buffer or fewer than two
  // colours. Never raises.
  void Draw(TBitmap32* Buffer);
  // No colours, gsLinearH, Shift 1, Angle 0, Reverse off, as one undoable change.
  void Empty();
  // Append a transparent black slot, or an opaque colour, and return its index; neither records
  // history nor sends an update.
  int32_t AddColor();
  int32_t AddColorRGB(int32_t R, int32_t G, int32_t B);
  // Removes the colour at Id (later ones move down); an Id outside the list changes nothing. Not
  // recorded.
  void RemoveColor(int32_t Id);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  // The colours are the element's text, "$AARRGGBB;" after every entry; an entry that is no integer
  // fails the element. A stored "Style" outside the 23 styles reads as gsLinearH.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterUpdate() override;
  virtual void DoSetColors(const TArrayOfColor32& New, const TArrayOfColor32& Old);
  virtual void DoSetStyle(TPlxGradientStyle New, TPlxGradientStyle Old);
  virtual void DoSetShift(float New, float Old);
  virtual void DoSetAngle(float New, float Old);
  virtual void DoSetReverse(bool New, bool Old);

  // The values of the five properties, copied as a whole.
  struct TValues {
    TArrayOfColor32 Colors;
    TPlxGradientStyle Style = gsLinearH;
    float Shift = 1;
    float Angle = 0;
    bool Reverse = false;
  };
  TValues Values() const { return {mColors, mStyle, mShift, mAngle, mReverse}; }
  void SetValues(const TValues& Value);

private:
  TArrayOfColor32 mColors;
  TPlxGradientStyle mStyle = gsLinearH;
  float mShift = 1;
  float mAngle = 0;
  bool mReverse = false;
};

class TPlxGradient : public TPlxGradientData {
  PLX_OBJECT_CLASS(TPlxGradient)

public:
  // The gradient file whose content the gradient shows; empty at first.
  QString FileName() const { return mFileName; }
  // A name without a base name (nothing between the last separator and the last ".") becomes "";
  // a name that then differs from FileName is stored and the gradient reloaded from it.
  void SetFileName(const QString& Value);

  using TPlxGradientData::Load;
  using TPlxGradientData::Save;
  // Loads the gradient from a gradient file (an empty FileName means the present FileName). A file
  // that cannot be loaded empties the gradient, except while a document that names it is being
  // read: then the colours and settings read from the document stay.
  bool Load(const QString& FileName, TPlxPacked* Pack) override;
  // Saves the gradient as a gradient file (an empty FileName means the present FileName).
  bool Save(const QString& FileName, TPlxPacked* Pack) override;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  // A non-empty "FileName" is looked up in the base and temporary library folders and reloads the
  // gradient from that file. While the gradient reads its own file, a "FileName" in it is ignored:
  // the gradient keeps the name of the file it is loading, and two files that name each other
  // load once each.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  // "FileName" relative to a library folder where the file lies in one. With a container, a file
  // outside the base and advance folders travels in it: the attribute holds its stored name and
  // the container gets one file block for it.
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetFileName(const QString& New, const QString& Old);

private:
  QString mFileName;
  // Depth of document reading (LoadNoteProp) and of reading the gradient's own file (Load).
  int32_t mReadingDocument = 0;
  int32_t mReadingFile = 0;
};
