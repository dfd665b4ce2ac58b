// The title editor's page controls found by name, and their values read and set whatever widget
// class stands for them (a bar may be a TPosbar or a slider, a swatch a shape or a plain frame).
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QFrame>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "controls/PosBar.h"
#include "platform/base/Types.h"
#include "platform/widgets/Shape.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"

namespace title_page {

template <class T = QWidget>
T* Find(const QWidget* Root, const char* Name) {
  return Root->findChild<T*>(QString::fromLatin1(Name));
}

inline int32_t BarPos(const QWidget* Bar) {
  if (auto* S = qobject_cast<const QAbstractSlider*>(Bar)) return S->value();
  if (auto* P = dynamic_cast<const TPosbar*>(Bar)) return int32_t(P->Position());
  return 0;
}
inline int32_t BarMax(const QWidget* Bar) {
  if (auto* S = qobject_cast<const QAbstractSlider*>(Bar)) return S->maximum();
  if (auto* P = dynamic_cast<const TPosbar*>(Bar)) return int32_t(P->Max());
  return 100;
}
inline void SetBarPos(QWidget* Bar, int32_t Value) {
  if (auto* S = qobject_cast<QAbstractSlider*>(Bar)) {
    S->setValue(Value);
  } else if (auto* P = dynamic_cast<TPosbar*>(Bar)) {
    P->SetPosition(Value);
    P->update();
  }
}
// Sets the range when the bar has none of its own yet (a fresh bar runs 0 .. 100).
inline void SetBarRange(QWidget* Bar, int32_t Min, int32_t Max) {
  if (auto* S = qobject_cast<QAbstractSlider*>(Bar)) {
    S->setRange(Min, Max);
  } else if (auto* P = dynamic_cast<TPosbar*>(Bar)) {
    P->SetMin(Min);
    P->SetMax(Max);
  }
}
// The integer "Tag" a control carries (0 when none).
inline int32_t Tag(const QObject* O) { return O ? O->property("Tag").toInt() : 0; }
inline void SetTag(QObject* O, int32_t Value) {
  if (O) O->setProperty("Tag", Value);
}

// A swatch's window colour (blue, green, red).
inline TColor SwatchColor(const QWidget* W) {
  if (auto* S = dynamic_cast<const TShape*>(W)) return S->Brush().Color();
  const QVariant V = W ? W->property("Color") : QVariant();
  return V.isValid() ? TColor(V.toUInt()) : TColor(0x808080);
}
inline void SetSwatchColor(QWidget* W, TColor C) {
  if (!W) return;
  if (auto* S = dynamic_cast<TShape*>(W)) {
    S->Brush().SetColor(C);
    S->update();
    return;
  }
  W->setProperty("Color", uint32_t(C));
  W->setStyleSheet(QStringLiteral("QFrame { background-color: #%1%2%3; border: 1px solid #353B47; }")
                       .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg((C >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg((C >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
}

inline bool Down(const QWidget* Root, const char* Name) {
  auto* B = Find<QAbstractButton>(Root, Name);
  return B && B->isChecked();
}
inline void SetDown(QWidget* Root, const char* Name, bool Value) {
  if (auto* B = Find<QAbstractButton>(Root, Name)) B->setChecked(Value);
}

// The layer's first effect of class T (every layer is made with one of each kind); null without.
template <class T>
T* EffectOf(TPlxLayer* L) {
  TPlxEffectCollection* List = L ? L->Effects() : nullptr;
  for (int32_t i = 0; List && i < List->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(List->Item(i))) return E;
  return nullptr;
}

// Rounds half to even, as the pages' conversions do.
inline int32_t RoundEven(double V) { return int32_t(std::nearbyint(V)); }

}  // namespace title_page
