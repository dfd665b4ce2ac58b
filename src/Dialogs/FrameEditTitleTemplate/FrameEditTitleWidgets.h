// The title editor's page controls found by name, and their values read and set whatever widget
// class stands for them (a bar may be a TPosbar or a slider).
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
#include "engine/titles/TitleLayerSettings.h"
#include "plx/PlxEffect.h"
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
// A bar's "Tag" (the outline bar's divisor): a TPosbar's own, else the widget's property.
inline int32_t PosbarTag(const QWidget* Bar) {
  if (auto* P = dynamic_cast<const TPosbar*>(Bar)) return P->Tag;
  return Bar ? Bar->property("Tag").toInt() : 0;
}
// The integer "Tag" a control carries (0 when none).
inline int32_t Tag(const QObject* O) { return O ? O->property("Tag").toInt() : 0; }
inline void SetTag(QObject* O, int32_t Value) {
  if (O) O->setProperty("Tag", Value);
}

// The open dialog's one filter for pictures: its caption lists the patterns the way the dialog shows them.
inline QString PictureFilter() {
  return QStringLiteral(
      "Все изображения и фото (*.jpg *.jpeg *.tif *.gif *.pcx *.bmp *.ico *.cur *.png *.dcm *.wmf *.emf *.tga *.pxm "
      "*.wbmp *.jp2 *.j2k *.dcx *.crw *.psd *.iev *.lyr *.all)");
}

inline bool Down(const QWidget* Root, const char* Name) {
  auto* B = Find<QAbstractButton>(Root, Name);
  return B && B->isChecked();
}
inline void SetDown(QWidget* Root, const char* Name, bool Value) {
  if (auto* B = Find<QAbstractButton>(Root, Name)) B->setChecked(Value);
}

// The four shadow bars of the page Kind ("Text" or "Shape") from a shadow effect (the size bar only
// from a relative shadow), and the effect's values from them.
inline QWidget* ShadowBar(const QWidget* Root, const char* Bar, const char* Kind) {
  return Root->findChild<QWidget*>(QLatin1String(Bar) + QLatin1String(Kind) + QStringLiteral("Shadow"));
}
inline void ShadowToBars(QWidget* Root, const char* Kind, const TPlxEffectShadow& S) {
  QWidget* Smooth = ShadowBar(Root, "Smooth", Kind);
  const TTitleShadowBars B = ShadowBarsOf({S.Angle(), S.Size(), S.Transparent(), S.Smooth()}, S.Persent(),
                                          Smooth ? BarMax(Smooth) : 100);
  SetBarPos(ShadowBar(Root, "Angle", Kind), B.Angle);
  if (B.HasSize) SetBarPos(ShadowBar(Root, "Size", Kind), B.Size);
  SetBarPos(ShadowBar(Root, "Transparent", Kind), B.Strength);
  if (Smooth) SetBarPos(Smooth, B.Smooth);
}
inline void BarsToShadow(const QWidget* Root, const char* Kind, TPlxEffectShadow& S) {
  QWidget* Smooth = ShadowBar(Root, "Smooth", Kind);
  const TTitleShadowValues V =
      ShadowOfBars({BarPos(ShadowBar(Root, "Angle", Kind)), BarPos(ShadowBar(Root, "Size", Kind)),
                    BarPos(ShadowBar(Root, "Transparent", Kind)), BarPos(Smooth)},
                   Smooth ? BarMax(Smooth) : 100);
  S.SetAngle(float(V.Angle));
  S.SetSize(float(V.Size));
  S.SetTransparent(float(V.Transparent));
  S.SetSmooth(float(V.Smooth));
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
