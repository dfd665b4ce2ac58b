// The shipped sound effects, made by the program itself: a dozen short sounds synthesised in code
// (partials with envelopes, sweeps, noise from a fixed seed) encoded as mono MP3, their catalogues,
// category icons, "new" lists and one add-on pack. Every run writes the same bytes.
#pragma once

#include <QString>

// Writes the sounds folder (its "Base/", catalogue files, icons and "ADDITIONS/Pack1/"). Waits for
// the encoder with the calling thread's event loop. False with Error when something cannot be
// written.
bool WriteSoundEffects(const QString& Folder, QString* Error = nullptr);
