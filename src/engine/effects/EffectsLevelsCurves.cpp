/*
 * Holds, copies and stores the settings of two tone effects, levels and curves, and registers both
 * classes. Each effect keeps its values in one record with a slot per channel, which is written to
 * the project under numbered keys and cut into its valid range when read back. The curves effect
 * paints by handing a copy of its record to a mapping tool. Registration must come before the
 * chain creates, reads or copies either effect, because the chain finds them only through the
 * registry.
 */
#include "engine/effects/EffectsLevelsCurves.h"

#include <algorithm>
#include <cstring>

#include "foundation/ContainerFile.h"

// Copies the record as raw bytes, so TCurves must stay a plain structure without members that own
// memory. The address test is needed because memcpy must not get overlapping areas.
void CopyCurvesRecord(const TCurves& Source, TCurves& Dest) {
  if (&Source != &Dest) std::memcpy(&Dest, &Source, sizeof(TCurves));
}

// --- Levels -------------------------------------------------------------------------------------------

namespace {

// Returns a reference to the real array, so saving and loading can share one loop form. The case
// numbers must follow the order of LevelsIntNames, or values would be stored under another array's
// name.
int32_t (&LevelsIntArray(TGimpLevels& L, int Which))[4] {
  switch (Which) {
    case 0: return L.InputMinValues;
    case 1: return L.InputMaxValues;
    case 2: return L.OutputMinValues;
    default: return L.OutputMaxValues;
  }
}

const char* const LevelsIntNames[4] = {"InputMinValues", "InputMaxValues", "OutputMinValues", "OutputMaxValues"};

}  // namespace

void TLevelsEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  // For null or an effect of another class the cast gives null and the levels stay as they are.
  if (const auto* other = dynamic_cast<const TLevelsEffect*>(Effect)) FActiveLevels.Assign(other->FActiveLevels);
}

void TLevelsEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteInteger(element, QStringLiteral("ActiveChannel"), FActiveLevels.ActiveChannel);
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 4; ++i)
      XML.WriteInteger(element, QLatin1String(LevelsIntNames[a]) + QString::number(i), LevelsIntArray(FActiveLevels, a)[i]);
  for (int i = 0; i < 4; ++i)
    XML.WriteDouble(element, QStringLiteral("InputGammaValues") + QString::number(i), FActiveLevels.InputGammaValues[i]);
}

void TLevelsEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  // A missing "E" counts as enabled here, unlike in the base class, where it means disabled.
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  const int32_t channel = ReadEffectInt(XML, Element, QStringLiteral("ActiveChannel"), 0);
  // A channel outside 0 .. 4 falls back to 0 and is not moved to the nearest limit: 7 gives 0, not
  // 4.
  FActiveLevels.ActiveChannel = channel >= 0 && channel <= 4 ? channel : 0;
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 4; ++i)
      LevelsIntArray(FActiveLevels, a)[i] =
          std::clamp(ReadEffectInt(XML, Element, QLatin1String(LevelsIntNames[a]) + QString::number(i), 0), 0, 255);
  for (int i = 0; i < 4; ++i)
    FActiveLevels.InputGammaValues[i] = XML.ReadDouble(Element, QStringLiteral("InputGammaValues") + QString::number(i), 0);
}

// --- Curves -------------------------------------------------------------------------------------------

TCurvesEffect::TCurvesEffect() {
  CurvesInit(FCurvesReset);
  CopyCurvesRecord(FCurvesReset, FCurves);
}

void TCurvesEffect::ResetCurves() {
  for (int c = 0; c < 5; ++c) CurvesChannelReset(FCurves, c);
}

void TCurvesEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TCurvesEffect*>(Effect)) {
    FPreload = other->FPreload;
    CopyCurvesFrom(other->FCurves);
    Fprty_CurveType = other->Fprty_CurveType;
    Enabled = other->Enabled;
  }
}

void TCurvesEffect::OnPaint32(TBitmap32& Bitmap) {
  // The identity record leaves every byte as it is.
  if (!Enabled) return;
  // The tool is new for each frame and works on its own copy, so painting does not touch the
  // effect's settings.
  TGimpCurvesTool32 tool;
  CopyCurvesRecord(FCurves, tool.f_curves);
  tool.gimp_curves_tool_map(Bitmap);
}

namespace {

// Joins the parts with underscores: "Curve", 2 and 17 give "Curve_2_17".
QString CurvesKey(const char* Name, int A, int B) { return QStringLiteral("%1_%2_%3").arg(QLatin1String(Name)).arg(A).arg(B); }

}  // namespace

void TCurvesEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteBoolean(element, QStringLiteral("Preload"), FPreload);
  TElementDocXML* types = XML.AddElementXML(QStringLiteral("curve_type"), element);
  for (int c = 0; c < 5; ++c) XML.WriteInteger(types, QStringLiteral("CT_") + QString::number(c), FCurves.curve_type[c]);
  TElementDocXML* points = XML.AddElementXML(QStringLiteral("Points"), element);
  for (int c = 0; c < 5; ++c)
    for (int p = 0; p < 17; ++p)
      for (int k = 0; k < 2; ++k)
        XML.WriteInteger(points, QStringLiteral("Points_%1_%2_%3").arg(c).arg(p).arg(k), FCurves.points[c][p][k]);
  // All 5 x 256 = 1280 table values go into the "Points" element, next to the points.
  for (int c = 0; c < 5; ++c)
    for (int i = 0; i < 256; ++i) XML.WriteInteger(points, CurvesKey("Curve", c, i), FCurves.curve[c][i]);
  XML.WriteInteger(points, QStringLiteral("prty_CurveType"), Fprty_CurveType);
  // This element stays empty and serves as a marker: LoadFromXMLElement looks for it to decide
  // which keys hold the tables.
  XML.AddElementXML(QStringLiteral("Curve"), element);
}

// Reads two layouts: values in the sub-elements "curve_type" and "Points", or flat keys directly
// on Element, such as "curve217" for channel 2, entry 17. The choice is made separately for types,
// points and tables.
void TCurvesEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  FPreload = XML.ReadBoolean(Element, QStringLiteral("Preload"), true);
  // Must come before the reading, because values missing from the sub-elements keep what is set
  // here. Missing flat point and table keys become 0 instead.
  CurvesInit(FCurves);
  TElementDocXML* types = XML.GetElementXML(QStringLiteral("curve_type"), Element);
  for (int c = 0; c < 5; ++c) {
    const int32_t v = types ? ReadEffectInt(XML, types, QStringLiteral("CT_") + QString::number(c), FCurves.curve_type[c])
                            : ReadEffectInt(XML, Element, QStringLiteral("curve_type") + QString::number(c), FCurves.curve_type[c]);
    FCurves.curve_type[c] = std::clamp(v, 0, 1);
  }
  TElementDocXML* points = XML.GetElementXML(QStringLiteral("Points"), Element);
  for (int c = 0; c < 5; ++c)
    for (int p = 0; p < 17; ++p)
      for (int k = 0; k < 2; ++k) {
        int32_t& slot = FCurves.points[c][p][k];
        const int32_t v = points ? ReadEffectInt(XML, points, QStringLiteral("Points_%1_%2_%3").arg(c).arg(p).arg(k), slot)
                                 : ReadEffectInt(XML, Element,
                                                 QStringLiteral("points") + QString::number(c) + QString::number(p) +
                                                     QString::number(k),
                                                 0);
        // -1 is a permitted point value and must survive loading, so the lower limit is not 0.
        slot = std::clamp(v, -1, 255);
      }
  const bool curvesStored = XML.GetElementXML(QStringLiteral("Curve"), Element) != nullptr;
  for (int c = 0; c < 5; ++c)
    for (int i = 0; i < 256; ++i) {
      uint8_t& entry = FCurves.curve[c][i];
      // With the marker but no "Points" element, ReadEffectInt gets null and returns the entry, so
      // the initial table stays.
      const int32_t v = curvesStored
                            ? ReadEffectInt(XML, points, CurvesKey("Curve", c, i), entry)
                            : ReadEffectInt(XML, Element, QStringLiteral("curve") + QString::number(c) + QString::number(i), 0);
      entry = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  Fprty_CurveType = ReadEffectInt(XML, points, QStringLiteral("prty_CurveType"), 0);
}

// The names must equal each class's ClassName(), since copying a chain looks up the factory by it.
// The final true marks both as user effects, which creation by kind requires.
void RegisterLevelsCurvesEffects() {
  RegisterEffectClass({QStringLiteral("TCurvesEffect"), eftCurvesEffect, MakeImageEffect<TCurvesEffect>, true});
  RegisterEffectClass({QStringLiteral("TLevelsEffect"), eftLevelsEffect, MakeImageEffect<TLevelsEffect>, true});
}
