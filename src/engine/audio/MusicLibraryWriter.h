// The shipped music library, made by the program itself from a readable table: a handful of tracks
// synthesised in code (pads, arpeggios, bass and light percussion at several tempos) and encoded as
// MP3, their covers drawn by Qt, the category files, the "new" lists and the track list, which lists
// a few tracks that only the music service has. Every run writes the same bytes.
#pragma once

#include <QString>

// Writes the library folder Folder ("Audio/", "Cover/", the seven category files, "NewTracks.dat",
// "NewAudioCtg.dat" and, last, "Tracks.dat") from the table CatalogueFile. A track's length is that
// of its written file. Waits for the encoder with the calling thread's event loop. False with Error
// when the table cannot be read or something cannot be written.
bool WriteMusicLibrary(const QString& CatalogueFile, const QString& Folder, QString* Error = nullptr);
