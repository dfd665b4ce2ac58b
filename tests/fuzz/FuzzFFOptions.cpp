// FFmpeg option texts as the encoder and the inputs take them (TFFOptions, TFFInputOptions): parsed,
// checked and resolved into settings; every value is turned back into a text that parses again.
#include "fuzz/FuzzFloors.h"
#include "platform/media/FFOptions.h"

TM_FUZZ_SERVICES(FuzzPlatformServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  const QString Text = QString::fromUtf8(In.Bytes());
  TFFOptions Output;
  if (Output.Parse(Text)) {
    Output.Resolve(AVRational{25, 1});
    Output.Resolve(AVRational{0, 0});
    for (const TFFParsedOption& O : Output.Items()) {
      QStringList Tokens;
      QString Error;
      if (!TokenizeFFOptions(QuoteFFOptionValue(O.Value), Tokens, Error) || Tokens.size() != 1 || Tokens[0] != O.Value)
        FuzzFail("a quoted value does not come back whole");
    }
  }
  TFFInputOptions Input;
  Input.Parse(Text);
  return 0;
}
