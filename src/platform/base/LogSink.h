// The platform layer's one way to report a problem it survives (a player without sound, a file
// that did not open): a settable sink that takes a text. The application log installs itself as
// the sink when it starts and removes itself when it ends; until then, and after, texts go to
// standard error.
//
// Every thread may log. The sink runs under one lock, so removing it waits for a text being
// written and the sink's owner may be freed as soon as SetPlatformLogSink returns.
#pragma once

#include <QString>
#include <functional>

using TPlatformLogSink = std::function<void(const QString& Text)>;

// Installs the sink (an empty function brings standard error back).
void SetPlatformLogSink(TPlatformLogSink Sink);
// Hands a warning to the sink.
void PlatformLogW(const QString& Text);
