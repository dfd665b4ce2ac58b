// The fixture title open for editing (mode 2) in a shown title editor, for the editor's page tests.
#pragma once

#include <QString>
#include <memory>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/TitleFixtures.h"

// Opens a fixture title in a shown editor and gives short access to the layers of its first page.
// The duration, template name and template string are all set before FormShow runs. The accessors
// look the page up again on each call, so they follow layers that a test adds or removes. Last()
// needs at least one layer, as it asks for index Count() - 1.
struct TTitleEditorFrame {
  std::unique_ptr<TFrameTitleTemplate> F;
  TTitleFixture Fixture;
  explicit TTitleEditorFrame(const QString& Name) {
    Fixture = MakeTitleFixture(Name);
    F = std::make_unique<TFrameTitleTemplate>(nullptr);
    F->resize(1000, 640);
    F->show();
    F->SetDuration(Fixture.Duration);
    F->TypeItem = 2;
    F->TemplateName = Fixture.Folder + QStringLiteral("Fixture.acdt");
    F->TemplateData = Fixture.TemplateString;
    F->FormShow();
  }
  TPlxView* View() const { return F->ProjectViewMenu->View(); }
  TPlxPage* Page() const { return dynamic_cast<TPlxPage*>(View()->Pages()->Item(0)); }
  int Count() const { return Page()->Layers()->Count(); }
  TPlxLayer* Layer(int i) const { return dynamic_cast<TPlxLayer*>(Page()->Layers()->Item(i)); }
  TPlxLayer* Last() const { return Layer(Count() - 1); }
};
