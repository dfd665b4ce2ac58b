/*
 * Collects helpers for the editor that keep no state between calls: results go back to the caller,
 * into the view passed in, or, for the run counters, to the registry. PrintSlideOrTitle builds a
 * view of its own and fills it through LoadTemplateFromString, which first trims the text with
 * CutBeforeXmlDeclaration; only then is the page resized and printed. The bounce easings all go
 * through EaseBounceCurve, and SameRatio depends on RoundHalfAwayFromZero for its pixel
 * comparisons.
 */
#include "engine/project/EditorRoutines.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/project/SplicerClass.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Registry.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

void SpLibLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

}  // namespace

double ReadIniDouble(const TIniSections& Ini, const QString& Section, const QString& Ident, double Default) {
  const QString text = ReadIniString(Ini, Section, Ident);
  // Parsed into a local, so whatever a failed conversion leaves there never reaches the caller.
  double value = 0;
  if (!text.isEmpty() && TryParseFloat(text, value)) return value;
  return Default;
}

bool ColorArraysEqual(const std::vector<TColor32>& A, const std::vector<TColor32>& B) { return A == B; }

int32_t CountTextLayersWithText(const TPlxProjectView* View) {
  return View ? CountTextLayersWithText(View->View()) : 0;
}

int32_t CountTextLayersWithText(const TPlxView* View) {
  if (!View || !View->Pages()) return 0;
  int32_t count = 0;
  const TPlxPageCollection* pages = View->Pages();
  for (int32_t p = 0; p < pages->Count(); ++p) {
    // Items of another class, and pages without a layer list, are passed over rather than ending
    // the count.
    const auto* page = dynamic_cast<const TPlxPage*>(pages->Item(p));
    if (!page || !page->Layers()) continue;
    for (int32_t i = 0; i < page->Layers()->Count(); ++i) {
      const auto* text = dynamic_cast<const TPlxLayerText*>(page->Layers()->Item(i));
      if (text && text->Text() && !text->Text()->Text().isEmpty()) ++count;
    }
  }
  return count;
}

// The first limit is exclusive and the later ones inclusive: 59 gives "<1", 60 and 300 give "1-5",
// 301 gives "6-10". A negative duration also falls into "<1".
QString GetDurationRangeLabel(int64_t Seconds) {
  if (Seconds < 60) return QStringLiteral("<1");
  if (Seconds <= 300) return QStringLiteral("1-5");
  if (Seconds <= 600) return QStringLiteral("6-10");
  if (Seconds <= 1200) return QStringLiteral("11-20");
  if (Seconds <= 3600) return QStringLiteral("20-60");
  if (Seconds <= 7200) return QStringLiteral("Более часа");
  return QStringLiteral("Более двух часов");
}

namespace {

// The counter Name + version digits: read (a missing value as -1, 0 or less as 0), raised and written
// back when Increment; -1 when the program's key does not open.
int32_t SpLibRunsCounter(const QString& Name, bool Increment) {
  TRegistry registry;
  if (!OpenProgramRegKey(&registry)) return -1;
  const QString value = Name + VersionDigitsSuffix(ProjectVersion);
  int32_t runs = registry.ValueExists(value) ? registry.ReadInteger(value) : -1;
  // Folds the -1 of a missing value into 0, so the first counted start stores 1.
  if (runs <= 0) runs = 0;
  if (Increment) {
    // At the largest int32_t the count stays put, because raising it would overflow.
    if (runs < std::numeric_limits<int32_t>::max()) ++runs;
    registry.WriteInteger(value, runs);
  }
  return runs;
}

}  // namespace

int32_t IncRunsCounter() { return SpLibRunsCounter(QStringLiteral("Runs"), true); }

int32_t GetRunsToolsCounter(bool Increment) { return SpLibRunsCounter(QStringLiteral("RunsTools"), Increment); }

// ---- Easing ----

float EaseSineInOut(float T) { return static_cast<float>((std::cos(std::numbers::pi * double(T)) - 1) * -0.5); }

float EaseCubicIn(float T) { return static_cast<float>(double(T) * T * T); }

// The cubic mirrored about the end point: T = 0.5 gives U = -0.5 and -0.125 + 1 = 0.875.
float EaseCubicOut(float T) {
  const double U = static_cast<float>(double(T) - 1);
  return static_cast<float>(U * U * U + 1);
}

// Two half-size cubics that meet at 0.5. T = 0.25 gives U = 0.5 and 0.0625; T = 0.75 gives U =
// 1.5, V = -0.5 and (-0.125 + 2) * 0.5 = 0.9375.
float EaseCubicInOut(float T) {
  const double U = static_cast<float>(2.0 * T);
  if (U < 1) return static_cast<float>(0.5 * U * U * U);
  const double V = static_cast<float>(U - 2);
  return static_cast<float>((V * V * V + 2) * 0.5);
}

// Four parabolas joined at Base. The first climbs from 0 and reaches Base at t = 1 / 2.75; each
// later one starts and ends at Base and sinks by Amplitude * Dip at its Centre. With Base 1 and
// Amplitude 1.3, t = 1.5 / 2.75 gives 1 - 1.3 * 0.25 = 0.675.
float EaseBounceCurve(float T, float Base, float Amplitude) {
  const double B = Base, C = Amplitude, t = T;
  // Makes the end point exact instead of leaving it to the rounding of the last parabola.
  if (T == 1.0f) return Base;
  if (t < 1 / 2.75) return static_cast<float>(B * 7.5625 * t * t);
  double Dip, Centre;
  if (t < 2 / 2.75) {
    Centre = 1.5 / 2.75;
    Dip = 0.25;
  } else if (t < 2.5 / 2.75) {
    Centre = 2.25 / 2.75;
    Dip = 0.0625;
  } else {
    Centre = 2.625 / 2.75;
    Dip = 0.015625;
  }
  // Dip equals 7.5625 times the squared half-width of the segment, which is what brings the curve
  // back to Base at both joints. Changing a Centre or Dip alone opens a jump there.
  const double U = static_cast<float>(t - Centre);
  return static_cast<float>(B - C * (Dip - 7.5625 * U * U));
}

float EaseBounceOut(float T, float Amplitude) { return EaseBounceCurve(T, 1, Amplitude); }

// The bounce-out curve turned round in both time and value, so the small bounces come first; T = 0
// gives exactly 0 through the end-point case of the curve.
float EaseBounceIn(float T, float Amplitude) {
  return static_cast<float>(1 - double(EaseBounceCurve(static_cast<float>(1 - double(T)), 1, Amplitude)));
}

// Bounce-in squeezed into the first half and bounce-out into the second; both reach 0.5 at T =
// 0.5.
float EaseBounceInOut(float T, float Amplitude) {
  if (T == 1.0f) return 1;
  if (T < 0.5f) return static_cast<float>(EaseBounceIn(static_cast<float>(2.0 * T), Amplitude) / 2.0);
  return static_cast<float>(EaseBounceOut(static_cast<float>(2.0 * T - 1), Amplitude) / 2.0 + 0.5);
}

float EaseByChoice(int32_t Choice, float T) {
  switch (Choice) {
    case 1: return EaseSineInOut(T);
    case 2: return EaseBounceOut(T, EaseBounceAmplitude);
    case 3: return EaseBounceInOut(T, EaseBounceAmplitude);
    case 4: return EaseCubicIn(T);
    case 5: return EaseCubicOut(T);
    case 6: return EaseCubicInOut(T);
    default: return T;
  }
}

// ---- Sizes and ratios ----

int64_t RoundHalfAwayFromZero(double X) {
  const int64_t t = Trunc(X);
  // The cut-off fraction is compared by magnitude, so both signs share one test: -2.5 gives t =
  // -2, F = 0.5 and the result -3. Adding 0.5 before cutting could instead round up a value lying
  // just under a half.
  const double F = std::fabs(X) - std::fabs(static_cast<double>(t));
  if (F < 0.5) return t;
  return X >= 0 ? t + 1 : t - 1;
}

bool SameRatio(const TPoint& A, const TPoint& B, int32_t TolerancePercent) {
  // A zero term would divide by zero below: such a size matches only itself.
  if (A.X == 0 || A.Y == 0 || B.X == 0 || B.Y == 0) return A.X == B.X && A.Y == B.Y;
  const double RA = double(A.X) / A.Y, RB = double(B.X) / B.Y;
  if (RA == RB) return true;
  bool Result;
  if (B.X < A.X) {
    // Height of B scaled to A's width, multiplied in 64 bits so large sizes do not overflow. A =
    // 1920x1080 and B = 854x480 give 921600 / 854, rounded to 1079, which the one-pixel allowance
    // accepts.
    const int64_t H = RoundHalfAwayFromZero(double(int64_t(A.X) * B.Y) / B.X);
    if (A.X > 50 && B.X > 50)
      Result = H >= int64_t(A.Y) - 1 && H <= int64_t(A.Y) + 1;
    else
      Result = H == A.Y;
  } else {
    // With B as wide or wider, A is scaled to B's width and must match exactly. The order of the
    // arguments therefore matters: 854x480 against 1920x1080 gives 1079, not 1080, and fails
    // without a tolerance.
    Result = RoundHalfAwayFromZero(double(int64_t(B.X) * A.Y) / A.X) == B.Y;
  }
  // The tolerance can only turn a failed match into a match. It is relative to A: 16:9 with 5
  // percent accepts ratios from about 1.689 to 1.867.
  if (!Result && TolerancePercent > 0)
    Result = RA * (100 - TolerancePercent) / 100 <= RB && RB <= RA * (100 + TolerancePercent) / 100;
  return Result;
}

// ---- Layer documents ----

QString CutBeforeXmlDeclaration(const QString& Template, qsizetype* Position) {
  // Adding 1 turns "not found" (-1) into 0 and makes a hit 1-based; mid() below takes the 1 off
  // again.
  qsizetype N = Template.indexOf(QLatin1String("<?xml encoding")) + 1;
  if (N == 0) N = Template.indexOf(QLatin1String("<?xml version")) + 1;
  if (Position) *Position = N;
  return N > 0 ? Template.mid(N - 1) : Template;
}

void PrintSlideOrTitle(TBitmap32* Bitmap, const QString& LayersData, const QString& TempDir, TPoint Ratio,
                       QString& ImageName) {
  TPlxView* View = TPlxView::Create(nullptr);
  // Frees the view on every way out, the early return and exceptions included.
  struct TFree {
    TPlxView* V;
    ~TFree() { V->Free(); }
  } Free{View};
  LoadTemplateFromString(View, LayersData, TempDir, QString(), QString());
  if (Ratio.X > 0 && Ratio.Y > 0) {
    // The width is that of the loaded document, so this must follow the load. A 640 wide document
    // at Ratio 16:9 becomes 960 by 960 / 16 * 9 = 540.
    const float W = View->Format()->Size().X;
    const float NewW = W < 960 ? 960.0f : W;
    View->Format()->SetSize(TFloatPoint(NewW, float(double(NewW) / Ratio.X * Ratio.Y)));
  }
  // ImageName keeps the caller's value here, and also when the page's fill has no picture.
  if (View->Pages()->Count() < 1) return;
  if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0))) {
    if (Page->Fill() && Page->Fill()->Picture()) ImageName = Page->Fill()->Picture()->FileName();
    if (Bitmap) Page->Print(Bitmap);
  }
}

bool LoadTemplateFromString(TPlxView* View, const QString& Template, const QString& TempPath,
                            const QString& CorrectPath, const QString& CorrectPath2, bool* Accepted) {
  if (Accepted) *Accepted = false;
  if (!View) return false;
  bool Result = false;
  try {
    SpLibLog(QStringLiteral("SP_Lib -> LoadTemplateFromString bgn"));
    SpLibLog(QStringLiteral("PlxView.View.Pages.Count = ") + QString::number(View->Pages()->Count()));
    View->UnSelectLayer(true);
    for (int32_t p = 0; p < View->Pages()->Count(); ++p)
      if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p))) Page->Layers()->Clear(true);
    // Stays true for an empty text, which leaves the emptied pages and still goes through the path
    // correction.
    bool Loaded = true;
    if (!Template.isEmpty()) {
      qsizetype N = 0;
      const QString Text = CutBeforeXmlDeclaration(Template, &N);
      if (AppLog) AppLog->LogE(QStringLiteral("N = ") + QString::number(N));
      Loaded = View->LoadFromString(Text);
    }
    // Set before the paths are corrected: an exception there returns false while Accepted already
    // says true.
    if (Accepted) *Accepted = Loaded;
    if (Loaded) {
      SpLibLog(QStringLiteral("PlxView.View.LoadFromString result = true"));
      if (!CorrectPath.isEmpty()) {
        CorrectPlxPathLayers(View, CorrectPath, false);
        if (!CorrectPath2.isEmpty()) CorrectPlxPathLayers(View, CorrectPath2, false);
      } else if (!TempPath.isEmpty()) {
        CorrectPlxPathLayers(View, TempPath, false);
      }
    } else {
      SpLibLog(QStringLiteral("PlxView.View.LoadFromString result = false"));
      // An exception while emptying the pages is swallowed, so the units, resolution and border
      // below are still reset and the call still returns true.
      try {
        if (View->Pages()->Count() > 0) {
          for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
            auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
            if (!Page) continue;
            Page->Fill()->SetMode(fm_Solid);
            Page->Fill()->SetSolid(0);
            Page->Fill()->Picture()->SetFileName(QString());
            Page->Layers()->Clear(true);
          }
        } else {
          View->UnSelectLayer(true);
          View->UnSelectPage(true);
        }
      } catch (...) {
      }
      View->Format()->SetUnits(u_Px);
      View->Format()->SetDpi(96);
      if (TPlxPage* Page = View->GetActivePage()) Page->SetBorder(TFloatRect(0, 0, 0, 0));
    }
    SpLibLog(QStringLiteral("SP_Lib -> LoadTemplateFromString point 3"));
    // Reached for a refused text too; callers that need to tell the difference must pass Accepted.
    Result = true;
  } catch (...) {
    SpLibLog(QStringLiteral("SP_Lib -> LoadTemplateFromString except"));
    Result = false;
  }
  SpLibLog(QStringLiteral("SP_Lib -> LoadTemplateFromString end"));
  return Result;
}

