// The effect base, the kinds and the registry.
#include <gtest/gtest.h>

#include "EffectStubs.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "foundation/ContainerFile.h"

using EffectStubs::TEffectStubsTest;
using EffectStubs::TStubEffect;

// Checks how effect kinds map to stored texts, display names and objects, and how an effect's
// shared state survives clamping, copying and XML. Kinds are turned into objects through a
// registry shared by the chains, so a test that edits it must put the saved entries back. The last
// test follows a stub class along the full path: creation by kind, adding to a chain, saving as
// text, reading into a second chain and copying into a third.
TEST(EffectKinds, TextsAndNames) {
  struct Case {
    const char* Text;
    TEffTypes Kind;
  };
  const Case cases[] = {
      {"eftToning_Effect", eftToningEffect},       {"eftToningEffect", eftToningEffect},
      {"eftNewCoolLight_Effect", eftNewCoolLightEffect}, {"eftGrayScaleEffect", eftGrayScaleEffect},
      {"eftVideoOverlayEffect", eftVideoOverlayEffect},  {"eftgrayscaleeffect", eftNone},
      {"eftFrameShiftEffect", eftNone},            {"eftNone", eftNone},
      {"", eftNone},
  };
  // The lookup is case-sensitive and accepts a spelling with or without the underscore for toning.
  // A text it does not know gives eftNone, and so does eftFrameShiftEffect, although that kind
  // exists in the enumeration.
  for (const Case& c : cases) EXPECT_EQ(StrToEffType(QString::fromLatin1(c.Text)), c.Kind) << c.Text;

  EXPECT_EQ(EffTypeToName(eftNone), QString());
  EXPECT_EQ(EffTypeToName(eftFrameShiftEffect), QString());
  // A number outside the named kinds must give an empty name and not index past a table.
  EXPECT_EQ(EffTypeToName(static_cast<TEffTypes>(200)), QString());
  EXPECT_EQ(EffTypeToName(eftShakeEffect), QStringLiteral("Тряска"));
  EXPECT_EQ(EffTypeToName(eftGrayScaleEffect), QStringLiteral("Оттенки серого"));
  EXPECT_EQ(TGrayScaleEffect().Name(), QStringLiteral("Оттенки серого"));
  EXPECT_EQ(TImageEffect::StaticName(), QStringLiteral("Unkown"));

  const TRect r = RectFromBounds(1, 2, 3, 4);
  EXPECT_EQ(r, TRect(1, 2, 3, 4));
}

TEST(EffectKinds, CreationByKindGoesThroughTheRegistry) {
  TVideoEffectsManager chain;
  EXPECT_EQ(chain.CreateEffByType(eftNone), nullptr);
  EXPECT_EQ(chain.CreateEffByType(eftFrameShiftEffect), nullptr);
  EXPECT_EQ(chain.CreateEffByType(static_cast<TEffTypes>(99)), nullptr);
  const auto bcsh = chain.CreateEffByType(eftBCSHEffect);
  ASSERT_NE(bcsh, nullptr);
  EXPECT_EQ(bcsh->ClassName(), QStringLiteral("TBCSHEffect"));
  // Creation ties the effect to the chain but does not add it: the count below stays 0 until
  // AddImageEffect takes the object over.
  EXPECT_EQ(bcsh->VideoEffectsManager(), &chain);
  EXPECT_EQ(chain.ImageEffectsCount(), 0);
  // Every simple user kind is there, in its constructor's state.
  for (TEffTypes k : {eftGrayScaleEffect, eftSepiaEffect, eftNegativeEffect, eftMonochromeEffect, eftEmbossEffect,
                      eftPixelizedEffect, eftLightnessEffect, eftDarknessEffect, eftJitterEffect,
                      eftAdditiveNoiseEffect, eftRotateChannelEffect, eftHSLCorrectEffect}) {
    const auto e = chain.CreateEffByType(k);
    ASSERT_NE(e, nullptr) << int(k);
    EXPECT_EQ(e->EFType(), k);
    // A created effect starts switched off at full strength, so a caller has to set Enabled before
    // adding it if it is to paint.
    EXPECT_FALSE(e->Enabled);
    EXPECT_EQ(e->MasterAlpha(), 255);
  }
  // A kind whose class is not registered gives nothing.
  const std::vector<TEffectClassInfo> saved = EffectRegistrySnapshot();
  std::vector<TEffectClassInfo> without;
  for (const TEffectClassInfo& info : saved)
    if (info.Kind != eftVignetteEffect) without.push_back(info);
  // The same chain object is asked before and after the swap, so the registry has to be consulted
  // at the moment of creation. The check in between is an EXPECT, which does not leave the test,
  // so the saved entries are put back even when it fails.
  RestoreEffectRegistry(without);
  EXPECT_EQ(chain.CreateEffByType(eftVignetteEffect), nullptr);
  RestoreEffectRegistry(saved);
  EXPECT_NE(chain.CreateEffByType(eftVignetteEffect), nullptr);
}

TEST(EffectBase, MasterAlphaCopyAndStoredForm) {
  TNegativeEffect e;
  // Out-of-range strengths are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
  for (auto [in, want] : {std::pair{300, 255}, {-5, 0}, {77, 77}}) {
    e.SetMasterAlpha(in);
    EXPECT_EQ(e.MasterAlpha(), want);
  }
  e.Enabled = true;
  e.SetMasterAlpha(90);
  // Copying from nothing is allowed. It switches the effect off but keeps its strength of 90.
  e.CopyFrom(nullptr);
  EXPECT_FALSE(e.Enabled);
  EXPECT_EQ(e.MasterAlpha(), 90);

  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("R"));
  TSysBCSHEffect sys;
  sys.SaveToXML(xml, root);
  // Saving adds one child element named after the class, and loading finds its data by that same
  // name.
  ASSERT_EQ(root->Elements().size(), 1u);
  EXPECT_EQ(root->Elements()[0]->Name(), QStringLiteral("TSysBCSHEffect"));

  // A parent without the class's element leaves the effect as it was.
  TNegativeEffect other;
  other.Enabled = true;
  other.SetMasterAlpha(12);
  other.LoadFromXML(xml, root);
  EXPECT_TRUE(other.Enabled);
  EXPECT_EQ(other.MasterAlpha(), 12);
  other.LoadFromXML(xml, nullptr);
  EXPECT_EQ(other.MasterAlpha(), 12);

  // Stored MasterAlpha goes through the setter.
  TElementDocXML* el = xml.AddElementXML(QStringLiteral("TNegativeEffect"), root);
  xml.WriteBoolean(el, QStringLiteral("E"), true);
  xml.WriteInteger(el, QStringLiteral("MasterAlpha"), 999);
  other.LoadFromXML(xml, root);
  EXPECT_EQ(other.MasterAlpha(), 255);
}

// A class of a later group becomes creatable by kind, readable and copyable by registering it alone.
TEST_F(TEffectStubsTest, ALaterClassPlugsInByRegistering) {
  TVideoEffectsManager chain;
  auto toning = chain.CreateEffByType(eftToningEffect);
  ASSERT_NE(toning, nullptr);
  // static_cast checks nothing, so this relies on the fixture having registered TStubEffect for
  // the toning kind.
  static_cast<TStubEffect*>(toning.get())->Tag = 7;
  toning->Enabled = true;
  chain.AddImageEffect(std::move(toning));
  const QString text = chain.SaveToString();

  TVideoEffectsManager read;
  read.LoadFromString(text, true, false);
  ASSERT_EQ(read.ImageEffectsCount(), 1);
  // The accessor for the kind must return the very object held at index 0, not another instance.
  EXPECT_EQ(read.ToningEffect(), read.GetImageEffect(0));
  EXPECT_EQ(static_cast<TStubEffect*>(read.GetImageEffect(0))->Tag, 7);

  TVideoEffectsManager copy;
  copy.CopyFrom(&read);
  ASSERT_EQ(copy.ImageEffectsCount(), 1);
  EXPECT_EQ(static_cast<TStubEffect*>(copy.GetImageEffect(0))->Tag, 7);
  // Equal text shows that the copy carries the stored state, Tag and Enabled included, and not
  // just the class.
  EXPECT_EQ(copy.SaveToString(), text);
}
