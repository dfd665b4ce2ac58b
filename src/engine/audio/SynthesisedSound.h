// Sound the program makes itself (the shipped sound effects and library music): samples computed
// by the caller, encoded through the program's own encoder.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Encodes Frames sample frames of Channels channels at Rate into File: Sample fills one frame, a
// value from -1 to 1 per channel (clamped), which becomes 16-bit PCM for the encoder's output options
// OutputOptions ("-c:a libmp3lame -b:a 48k -ac 1"). Waits for the encoder with the calling thread's
// event loop. False with Error when the encoder cannot start or stops.
bool EncodeSynthesisedSound(const QString& File, int32_t Rate, int32_t Channels, int64_t Frames,
                            const QString& OutputOptions, const std::function<void(int64_t Frame, double* Values)>& Sample,
                            QString* Error = nullptr);
