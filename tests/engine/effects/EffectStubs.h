// Recording stand-ins for effect classes that later groups bring (curves, toning, shake, lines):
// registered under those class names for a test, they log each paint and invert the frame's clip.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "engine/effects/Effects.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Exceptions.h"
#include "plx/PlxFlatFilter.h"

namespace EffectStubs {

struct TStubEffectInfo {
  const char* Class;
  TEffTypes Kind;
  bool Dynamic;
};

// The position in this table is the number given to MakeStub in SetUp, so MakeStub with 2 builds
// the TShakeEffect row; reordering rows without changing SetUp would register a stub under another
// class's name.
inline constexpr TStubEffectInfo kStubInfos[] = {
    {"TCurvesEffect", eftCurvesEffect, false}, {"TToningEffect", eftToningEffect, false},
    {"TShakeEffect", eftShakeEffect, true},    {"THorizLineEffect", eftHorizLineEffect, true},
    {"TVillusEffect", eftVillusEffect, true},
};

// "Class#Tag" per paint, in order.
inline QStringList& PaintLog() {
  // One list shared by every stub in the program, since the inline function has a single static;
  // entries stay until SetUp or a test clears them.
  static QStringList log;
  return log;
}
// The bitmap each paint went to, in order.
inline std::vector<const TBitmap32*>& PaintTargets() {
  // The addresses are for comparison with a live frame; a work bitmap may be gone by the time a
  // test looks, so do not dereference them.
  static std::vector<const TBitmap32*> targets;
  return targets;
}

class TStubEffect : public TImageEffect {
public:
  explicit TStubEffect(const TStubEffectInfo& Info) : FInfo(Info) { isDinamic_ = Info.Dynamic; }
  QString ClassName() const override { return QString::fromLatin1(FInfo.Class); }
  TEffTypes EFType() const override { return FInfo.Kind; }
  void CopyFrom(const TImageEffect* Effect) override {
    TImageEffect::CopyFrom(Effect);
    // Throws is not copied, so a copy of a failing stub paints normally.
    if (const auto* other = dynamic_cast<const TStubEffect*>(Effect)) Tag = other->Tag;
  }
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override {
    // Logged before the throw, so a failing paint still leaves its entry, while the frame stays
    // uninverted.
    PaintLog().append(ClassName() + QLatin1Char('#') + QString::number(Tag));
    PaintTargets().push_back(&Bitmap);
    if (Throws) throw Exception(QStringLiteral("stub failure"));
    InvertBitmap32(Bitmap);
  }
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override {
    XML.WriteInteger(WriteBaseElement(XML, RootElement), QStringLiteral("Tag"), Tag);
  }
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override {
    TImageEffect::LoadFromXMLElement(XML, Element);
    Tag = ReadEffectInt(XML, Element, QStringLiteral("Tag"), 0);
  }

  int32_t Tag = 0;
  bool Throws = false;

private:
  TStubEffectInfo FInfo;
};

template <int I>
std::unique_ptr<TImageEffect> MakeStub() {
  // The index is a template argument so that each instance is a plain function without parameters,
  // the form in which SetUp passes it to the registry.
  return std::make_unique<TStubEffect>(kStubInfos[I]);
}

// Registers the stubs for the test's life and restores the registry afterwards.
class TEffectStubsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Taken before the first registration; a later snapshot would hold the stubs, and TearDown
    // would leave them registered for the tests that follow.
    FSaved = EffectRegistrySnapshot();
    RegisterEffectClass({QStringLiteral("TCurvesEffect"), eftCurvesEffect, MakeStub<0>, true});
    RegisterEffectClass({QStringLiteral("TToningEffect"), eftToningEffect, MakeStub<1>, true});
    RegisterEffectClass({QStringLiteral("TShakeEffect"), eftShakeEffect, MakeStub<2>, true});
    RegisterEffectClass({QStringLiteral("THorizLineEffect"), eftHorizLineEffect, MakeStub<3>, true});
    RegisterEffectClass({QStringLiteral("TVillusEffect"), eftVillusEffect, MakeStub<4>, true});
    PaintLog().clear();
    PaintTargets().clear();
  }
  void TearDown() override { RestoreEffectRegistry(FSaved); }

private:
  std::vector<TEffectClassInfo> FSaved;
};

}  // namespace EffectStubs
