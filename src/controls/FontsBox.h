// The font-name chooser of the text tools: a combo box that lists the installed font families and
// paints each entry in its own face with a sample ("Русский" for fonts with Cyrillic letters,
// "Abcd" for symbol fonts, whose name is shown in the box's own font). The closed box shows the
// name only. The families and their writing systems come from a catalogue that tests replace.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <memory>

#include "platform/base/Object.h"

class QPainter;

// What the box needs to know of the installed fonts.
class TFontCatalogue {
public:
  virtual ~TFontCatalogue() = default;
  // The family names in the system's order (duplicates possible).
  virtual QStringList Families() const = 0;
  virtual bool IsSymbol(const QString& Family) const = 0;
  virtual bool IsCyrillic(const QString& Family) const = 0;
  // Smoothly scalable outlines (what a TrueType family offers).
  virtual bool IsTrueType(const QString& Family) const = 0;
};

// The catalogue over QFontDatabase.
std::shared_ptr<TFontCatalogue> SystemFontCatalogue();

class TFontsBox : public QComboBox, public TObject {
  Q_OBJECT
public:
  explicit TFontsBox(QWidget* Parent = nullptr, std::shared_ptr<TFontCatalogue> Catalogue = {});
  QString ClassName() const override { return QStringLiteral("TFontsBox"); }

  void SetCatalogue(std::shared_ptr<TFontCatalogue> Catalogue);
  // Refills the list from the catalogue (each name once), refreshes the character-set lists and
  // selects "Arial" (nothing when missing).
  void UpdateFonts();
  void UpdateCharsetLists();
  bool IsRussianFont(int Index) const;
  bool ShowRussiansCaption() const { return FShowRussiansCaption; }
  void SetShowRussiansCaption(bool Value);
  const QStringList& SymbolsFonts() const { return FSymbolsFonts; }
  const QStringList& RussiansFonts() const { return FRussiansFonts; }

  // The sample of an item: "Русский", "Abcd" or "".
  QString SampleText(int Index) const;
  // Paints the item Index into Rect as the list shows it; EditPart paints the closed box's text
  // (the name only).
  void DrawItem(QPainter& Canvas, const QRect& Rect, int Index, bool Selected, bool EditPart) const;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  std::shared_ptr<TFontCatalogue> FCatalogue;
  QStringList FSymbolsFonts;
  QStringList FRussiansFonts;
  bool FShowRussiansCaption = true;
};
