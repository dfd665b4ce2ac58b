// The measure of a layer document: TPlxFormat holds the units and the resolution, TPlxFormatPage
// adds a named page size, TPlxFormatPrint what a print layout needs (producer and model names,
// paper size, grid size, margins, border). The formats hold values only and convert nothing.
//
// Every setter clamps its value, does nothing when the result equals the stored value, and
// otherwise records the change in the document's history and stores it inside an update bracket
// closed with level 2. Reading from XML stores the attributes as they are (no clamping, no history).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxObjectEx.h"

enum TPlxUnits : uint8_t { u_Px, u_Mm, u_Cm, u_Inch };

class TPlxFormatPage;

// Implemented by an owner of a page format that lays out its pages after the format's size (the
// document view): told after the format has stored a size set through SetSize, never when the size
// comes back through undo or redo or is read from a document.
class TPlxFormatSizeListener {
public:
  virtual void FormatSizeChanged(TPlxFormatPage* Format) = 0;

protected:
  virtual ~TPlxFormatSizeListener() = default;
};

class TPlxFormat : public TPlxObject4 {
  PLX_OBJECT_CLASS(TPlxFormat)

public:
  TPlxUnits Units() const { return mUnits; }
  void SetUnits(TPlxUnits Value);
  // Dots per inch.
  float Dpi() const { return mDpi; }
  void SetDpi(float Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoSetUnits(TPlxUnits Value, TPlxUnits Old);
  void DoSetDpi(float Value, float Old);

private:
  TPlxUnits mUnits = u_Px;
  float mDpi = 96;
};

class TPlxFormatPage : public TPlxFormat {
  PLX_OBJECT_CLASS(TPlxFormatPage)

public:
  // "Standart" for a new page format.
  QString FormatName() const { return mFormatName; }
  void SetFormatName(const QString& Value);
  // Width and height in the format's units, each held within 0 .. 10000; (800, 600) at first.
  TFloatPoint Size() const { return mSize; }
  void SetSize(const TFloatPoint& Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetFormatName(const QString& Value, const QString& Old);
  // Stores the size, then tells an owner that is a TPlxFormatSizeListener.
  virtual void DoSetSize(const TFloatPoint& Value, const TFloatPoint& Old);

  QString mFormatName;
  TFloatPoint mSize{800, 600};
};

class TPlxFormatPrint : public TPlxFormatPage {
  PLX_OBJECT_CLASS(TPlxFormatPrint)

public:
  QString ProducerName() const { return mProducerName; }
  void SetProducerName(const QString& Value);
  QString ModelName() const { return mModelName; }
  void SetModelName(const QString& Value);
  // Each component within 0 .. 10000; (210, 297) at first.
  TFloatPoint PaperSize() const { return mPaperSize; }
  void SetPaperSize(const TFloatPoint& Value);
  // Each component within 0 .. 1000; (0, 0) at first.
  TFloatPoint GridSize() const { return mGridSize; }
  void SetGridSize(const TFloatPoint& Value);
  // Each side within 0 .. 10000, compared as a whole; (5, 5, 5, 5) at first.
  TFloatRect Margin() const { return mMargin; }
  void SetMargin(const TFloatRect& Value);
  // Each component within 0 .. 10000; (1, 1) at first.
  TFloatPoint Border() const { return mBorder; }
  void SetBorder(const TFloatPoint& Value);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  // A new print format has no name.
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  virtual void DoSetProducerName(const QString& Value, const QString& Old);
  virtual void DoSetModelName(const QString& Value, const QString& Old);
  virtual void DoSetPaperSize(const TFloatPoint& Value, const TFloatPoint& Old);
  virtual void DoSetGridSize(const TFloatPoint& Value, const TFloatPoint& Old);
  virtual void DoSetMargin(const TFloatRect& Value, const TFloatRect& Old);
  virtual void DoSetBorder(const TFloatPoint& Value, const TFloatPoint& Old);

private:
  QString mProducerName;
  QString mModelName;
  TFloatPoint mPaperSize{210, 297};
  TFloatPoint mGridSize{0, 0};
  TFloatRect mMargin{5, 5, 5, 5};
  TFloatPoint mBorder{1, 1};
};
