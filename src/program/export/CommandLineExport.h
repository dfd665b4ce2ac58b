// Saving a project as a video from the command line, with no one to answer a window:
//   tessaromedia --export <project> <video>
// The editor starts hidden, opens the project and hands it to the export job at the project's own
// frame size (fitted into 1920 x 1080), as H.264 with AAC sound in MP4 at the settings of the HD
// kind's MP4 entries. Every window that would wait for an answer meanwhile is closed with "no" and
// its text printed to the error output; so is every failure. A project with slides is refused: their
// pages are made into videos by the export window's preparation, which this run does not have.
#pragma once

#include <QStringList>

// Arguments: the project file and the video file (which must not exist yet). The exit status: 0 with
// the video written, 1 when it could not be (the reason printed), 2 for wrong arguments (the usage
// printed).
int ProgramExport(const QStringList& Arguments);
