// The censorship window's preview tick on a 1920 x 1080 frame turned a quarter and mirrored, with
// four areas (a mosaic, a blur, a colour and an ellipse), beside the engine's DrawCensure alone on
// the same turned frame, timed in the same run ("ratio"). The tick runs every 55 ms while the
// source plays; its copies and its turn are its overhead.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "Dialogs/DlgCensorship/DlgCensorship.h"
#include "engine/effects/Censorship.h"

namespace {

void FourAreas(TCensors& C) {
  const TCensorMode Modes[] = {tcmMosaic, tcmBlur, tcmColor, tcmMosaic};
  for (int32_t I = 0; I < 4; ++I) {
    TCensorArea* A = C.GetCensorArea(C.AddCensorshipAt(0));
    A->SetMode(Modes[I]);
    if (I == 3) A->SetShape(tcsEllipse);
    A->Color = 0x00336699;
    const float L = 0.05f + 0.22f * float(I);
    A->GetCensorKeyPoint(0)->Rect = TFloatRect(L, 0.2f, L + 0.2f, 0.6f);
  }
}

void BM_CensorshipDialog_PreviewTick(benchmark::State& State) {
  TFormCensorship Form;
  Form.BitMapPhoto.SetSize(1920, 1080);
  bench::FillPhoto(Form.BitMapPhoto);
  Form.RotateItemIndex = 1;
  Form.FAngleRotate = 90;
  Form.HFlip = true;
  Form.WidthMaxValue = 1080;
  Form.HeightMaxValue = 1920;
  Form.FCensors.RecalcAreas(90, true, false);
  FourAreas(Form.FCensors);
  TCensors Reference;
  Reference.Assign(Form.FCensors);
  TBitmap32 Turned;
  Turned.Assign(Form.BitMapPhoto);
  Turned.Rotate90();
  Turned.FlipHorz();
  TBitmap32 Frame;
  bench::RunAgainstQt(
      State, 1920.0 * 1080.0,
      [&] {
        Form.PreviewTimerTag = 1;
        Frame.Assign(Turned);
      },
      [&] { Form.PreviewTimerTimer(); },
      [&] { Reference.DrawCensure(Frame, 0, 0, 90, true, false); });
}

}  // namespace

BENCHMARK(BM_CensorshipDialog_PreviewTick)->UseManualTime()->Unit(benchmark::kMillisecond);
