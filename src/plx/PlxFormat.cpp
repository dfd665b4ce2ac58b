/*
 * Holds the values of three format classes, each built on the one before, and moves them between
 * setters, history and XML. A public setter compares the new value with the stored one and hands a
 * real change to its DoSet method, which records it and stores it. Undo, redo and XML loading
 * write the fields directly, so they add no history of their own. Construct, DoAssign,
 * LoadNoteProp and SaveNoteProp call the base class first; DoHistoryAction restores its own fields
 * first and calls the base class last.
 */
#include "plx/PlxFormat.h"

#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// These strings are keys in stored data as well as names in the code: changing one makes existing
// documents or recorded entries unreadable under the new name.
const QString kUnits = QStringLiteral("Units");
const QString kDpi = QStringLiteral("Dpi");
// Three values have two keys. FormatName, ProducerName and ModelName name the history entries,
// while Format, Producer and Model name the XML attributes. The other values use one key for both.
const QString kFormatName = QStringLiteral("FormatName");
const QString kFormat = QStringLiteral("Format");
const QString kSize = QStringLiteral("Size");
const QString kProducerName = QStringLiteral("ProducerName");
const QString kProducer = QStringLiteral("Producer");
const QString kModelName = QStringLiteral("ModelName");
const QString kModel = QStringLiteral("Model");
const QString kPaperSize = QStringLiteral("PaperSize");
const QString kGridSize = QStringLiteral("GridSize");
const QString kMargin = QStringLiteral("Margin");
const QString kBorder = QStringLiteral("Border");

// The spelling is part of the data: it is stored as the format name and written to documents, so
// it has to stay as it is.
const QString kStandart = QStringLiteral("Standart");

// Construct, LoadNoteProp and SaveNoteProp share these defaults, and the field initialisers in the
// header repeat the same numbers. A changed default has to be changed in both places, and it also
// alters how a document without the attribute is read.
constexpr float kDefaultDpi = 96;
constexpr TFloatPoint kDefaultSize{800, 600};
constexpr TFloatPoint kDefaultPaperSize{210, 297};
constexpr TFloatPoint kDefaultGridSize{0, 0};
constexpr TFloatRect kDefaultMargin{5, 5, 5, 5};
constexpr TFloatPoint kDefaultBorder{1, 1};

// Limits both components to 0 .. Max, each on its own: with Max 10000, (12000, -5) becomes (10000,
// 0).
TFloatPoint ClampPoint(const TFloatPoint& Value, float Max) {
  return PlxClampPoint(TFloatPoint(0, 0), Value, TFloatPoint(Max, Max));
}

// The text of a recorded entry, or Value unchanged when the note holds none.
void RestoreString(const TPlxObject* Object, TPlxHistoryNote* Note, const QString& Name, TPlxHistoryAction Action,
                   QString& Value) {
  TPlxVariant entry;
  if (Note->GetValue(Object, Name, Action, entry)) Value = PlxVariantToString(entry);
}

}  // namespace

// --- TPlxFormat -----------------------------------------------------------------------------------

void TPlxFormat::Construct() {
  TPlxObject4::Construct();
  mUnits = u_Px;
  mDpi = kDefaultDpi;
}

void TPlxFormat::SetUnits(TPlxUnits Value) {
  if (Value != mUnits) DoSetUnits(Value, mUnits);
}

void TPlxFormat::DoSetUnits(TPlxUnits Value, TPlxUnits Old) {
  Bracketed(2, [&] {
    // The change is recorded before the field is written, and both happen inside one bracket, so
    // the update ends with the new value in place.
    RecordChange(kUnits, TPlxVariant(int64_t{Value}), TPlxVariant(int64_t{Old}));
    mUnits = Value;
  });
}

void TPlxFormat::SetDpi(float Value) {
  if (Value != mDpi) DoSetDpi(Value, mDpi);
}

void TPlxFormat::DoSetDpi(float Value, float Old) {
  Bracketed(2, [&] {
    RecordChange(kDpi, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
    mDpi = Value;
  });
}

void TPlxFormat::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject4::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFormat*>(From);
  if (!from || !TargetAccepts<TPlxFormat>(Target)) return;
  // Copying goes through the setters, so each value that differs gets its own history record and
  // bracket, and equal values cause nothing.
  SetUnits(from->mUnits);
  SetDpi(from->mDpi);
}

void TPlxFormat::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kUnits, Action, value)) {
      // The number is checked at full width before the cast. Cast first, 256 would wrap to 0 in
      // the 8-bit enumeration and pass as u_Px. A value out of range leaves the current units
      // alone, whereas loading from XML falls back to u_Px.
      const int64_t units = PlxVariantToInt(value);
      if (units >= u_Px && units <= u_Inch) mUnits = static_cast<TPlxUnits>(units);
    }
    if (Note->GetValue(this, kDpi, Action, value)) mDpi = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxObject4::DoHistoryAction(Action, Note);
}

void TPlxFormat::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject4::LoadNoteProp(Note, Pack);
  const int32_t units = Note.GetProperty(kUnits, int32_t{u_Px});
  // An ordinal outside the enumeration reads as the default.
  mUnits = units >= u_Px && units <= u_Inch ? static_cast<TPlxUnits>(units) : u_Px;
  mDpi = Note.GetProperty(kDpi, kDefaultDpi);
}

void TPlxFormat::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject4::SaveNoteProp(Note, Pack);
  // The last argument is the default and has to match the one LoadNoteProp passes for the same
  // attribute, or a value could come back changed after saving and loading.
  Note.SetProperty(kUnits, int32_t{mUnits}, int32_t{u_Px});
  Note.SetProperty(kDpi, mDpi, kDefaultDpi);
}

// --- TPlxFormatPage -------------------------------------------------------------------------------

void TPlxFormatPage::Construct() {
  TPlxFormat::Construct();
  mFormatName = kStandart;
  mSize = kDefaultSize;
}

void TPlxFormatPage::SetFormatName(const QString& Value) {
  if (Value != mFormatName) DoSetFormatName(Value, mFormatName);
}

void TPlxFormatPage::DoSetFormatName(const QString& Value, const QString& Old) {
  ChangeValue(kFormatName, mFormatName, Value, Old);
}

void TPlxFormatPage::SetSize(const TFloatPoint& Value) {
  // The comparison uses the limited size. With (10000, 600) stored, a request for (20000, 600)
  // comes out equal, so nothing is recorded and the owner is not told.
  const TFloatPoint size = ClampPoint(Value, 10000);
  if (!(size == mSize)) DoSetSize(size, mSize);
}

void TPlxFormatPage::DoSetSize(const TFloatPoint& Value, const TFloatPoint& Old) {
  Bracketed(2, [&] {
    // SetSize passes mSize itself as Old, by reference. The record has to be made before the
    // assignment below, because from then on Old reads as the new size.
    RecordChange(kSize, Value, Old);
    mSize = Value;
    // The call comes after the store, so a listener that asks for Size() gets the new value, and
    // it still runs inside the bracket. An owner of another kind, or none, makes the cast null and
    // is skipped.
    if (auto* listener = dynamic_cast<TPlxFormatSizeListener*>(Owner())) listener->FormatSizeChanged(this);
  });
}

void TPlxFormatPage::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxFormat::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFormatPage*>(From);
  if (!from || !TargetAccepts<TPlxFormatPage>(Target)) return;
  SetFormatName(from->mFormatName);
  SetSize(from->mSize);
}

void TPlxFormatPage::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    // The fields are written without SetFormatName and SetSize, so undo neither records a new
    // change nor calls FormatSizeChanged.
    RestoreString(this, Note, kFormatName, Action, mFormatName);
    Note->GetValue(this, kSize, Action, mSize);
  }
  TPlxFormat::DoHistoryAction(Action, Note);
}

void TPlxFormatPage::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFormat::LoadNoteProp(Note, Pack);
  // A missing attribute reads as an empty name, not as "Standart", which only Construct sets.
  // SaveNoteProp uses the same empty default, so "Standart" counts as a value to be written.
  mFormatName = Note.GetProperty(kFormat, QString());
  mSize = Note.GetProperty(kSize, kDefaultSize);
}

void TPlxFormatPage::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFormat::SaveNoteProp(Note, Pack);
  Note.SetProperty(kFormat, mFormatName, QString());
  Note.SetProperty(kSize, mSize, kDefaultSize);
}

// --- TPlxFormatPrint ------------------------------------------------------------------------------

void TPlxFormatPrint::Construct() {
  TPlxFormatPage::Construct();
  // This has to follow the base class, whose Construct has just set the name to "Standart".
  mFormatName.clear();
  mProducerName.clear();
  mModelName.clear();
  mPaperSize = kDefaultPaperSize;
  mGridSize = kDefaultGridSize;
  mMargin = kDefaultMargin;
  mBorder = kDefaultBorder;
}

void TPlxFormatPrint::SetProducerName(const QString& Value) {
  if (Value != mProducerName) DoSetProducerName(Value, mProducerName);
}

void TPlxFormatPrint::SetModelName(const QString& Value) {
  if (Value != mModelName) DoSetModelName(Value, mModelName);
}

void TPlxFormatPrint::SetPaperSize(const TFloatPoint& Value) {
  const TFloatPoint size = ClampPoint(Value, 10000);
  if (!(size == mPaperSize)) DoSetPaperSize(size, mPaperSize);
}

void TPlxFormatPrint::SetGridSize(const TFloatPoint& Value) {
  // The grid has a tighter limit than the other measures: (1500, 20) is stored as (1000, 20).
  const TFloatPoint size = ClampPoint(Value, 1000);
  if (!(size == mGridSize)) DoSetGridSize(size, mGridSize);
}

void TPlxFormatPrint::SetMargin(const TFloatRect& Value) {
  // All four sides are limited to the same range, and a difference in one side is enough to record
  // the old and new rectangles whole.
  const TFloatRect margin = PlxClampRect(0, Value, 10000);
  if (!(margin == mMargin)) DoSetMargin(margin, mMargin);
}

void TPlxFormatPrint::SetBorder(const TFloatPoint& Value) {
  const TFloatPoint border = ClampPoint(Value, 10000);
  if (!(border == mBorder)) DoSetBorder(border, mBorder);
}

void TPlxFormatPrint::DoSetProducerName(const QString& Value, const QString& Old) {
  // In this group of methods, Old is the field itself when the call comes from the setter, so an
  // override that needs the old value after the store has to copy it first.
  ChangeValue(kProducerName, mProducerName, Value, Old);
}
void TPlxFormatPrint::DoSetModelName(const QString& Value, const QString& Old) {
  ChangeValue(kModelName, mModelName, Value, Old);
}
void TPlxFormatPrint::DoSetPaperSize(const TFloatPoint& Value, const TFloatPoint& Old) {
  ChangeValue(kPaperSize, mPaperSize, Value, Old);
}
void TPlxFormatPrint::DoSetGridSize(const TFloatPoint& Value, const TFloatPoint& Old) {
  ChangeValue(kGridSize, mGridSize, Value, Old);
}
void TPlxFormatPrint::DoSetMargin(const TFloatRect& Value, const TFloatRect& Old) {
  ChangeValue(kMargin, mMargin, Value, Old);
}
void TPlxFormatPrint::DoSetBorder(const TFloatPoint& Value, const TFloatPoint& Old) {
  ChangeValue(kBorder, mBorder, Value, Old);
}

void TPlxFormatPrint::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxFormatPage::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxFormatPrint*>(From);
  if (!from || !TargetAccepts<TPlxFormatPrint>(Target)) return;
  // These run after the base class has copied units, resolution, name and size. A source that is
  // only a TPlxFormatPage fails the cast above, so those common values are still copied while the
  // print values stay as they are.
  SetProducerName(from->mProducerName);
  SetFormatName(from->mFormatName);
  SetModelName(from->mModelName);
  SetPaperSize(from->mPaperSize);
  SetGridSize(from->mGridSize);
  SetMargin(from->mMargin);
  SetBorder(from->mBorder);
}

void TPlxFormatPrint::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    // Only the print values are handled here; name, size, units and resolution are restored by the
    // base classes in the call at the end.
    RestoreString(this, Note, kProducerName, Action, mProducerName);
    RestoreString(this, Note, kModelName, Action, mModelName);
    Note->GetValue(this, kPaperSize, Action, mPaperSize);
    Note->GetValue(this, kGridSize, Action, mGridSize);
    Note->GetValue(this, kMargin, Action, mMargin);
    Note->GetValue(this, kBorder, Action, mBorder);
  }
  TPlxFormatPage::DoHistoryAction(Action, Note);
}

void TPlxFormatPrint::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFormatPage::LoadNoteProp(Note, Pack);
  // Values are taken as the document gives them, so a paper size above 10000 stays until the
  // setter is next called with a different value.
  mProducerName = Note.GetProperty(kProducer, QString());
  mModelName = Note.GetProperty(kModel, QString());
  mPaperSize = Note.GetProperty(kPaperSize, kDefaultPaperSize);
  mGridSize = Note.GetProperty(kGridSize, kDefaultGridSize);
  mMargin = Note.GetProperty(kMargin, kDefaultMargin);
  mBorder = Note.GetProperty(kBorder, kDefaultBorder);
}

void TPlxFormatPrint::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFormatPage::SaveNoteProp(Note, Pack);
  Note.SetProperty(kProducer, mProducerName, QString());
  Note.SetProperty(kModel, mModelName, QString());
  Note.SetProperty(kPaperSize, mPaperSize, kDefaultPaperSize);
  Note.SetProperty(kGridSize, mGridSize, kDefaultGridSize);
  Note.SetProperty(kMargin, mMargin, kDefaultMargin);
  Note.SetProperty(kBorder, mBorder, kDefaultBorder);
}

void RegisterPlxFormatClasses() {
  RegisterPlxClass<TPlxFormat>();
  RegisterPlxClass<TPlxFormatPage>();
  RegisterPlxClass<TPlxFormatPrint>();
}
