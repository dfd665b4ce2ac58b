// What every opener of the export dialog provides: the main window, the postcard wizard, the cutting
// and the chroma-key tools. The dialog calls the opener's routines to fill its presets and quality
// pages and, before a run, to draw the clips' layer pages.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class IExportHost {
public:
  virtual ~IExportHost() = default;
  // Fills the presets page for a category (0 formats, 1 devices, 2 sites) and selects its entry.
  virtual void ShowPagePresets(int32_t CategoryIndex, bool OnlyCreate) = 0;
  // Creates and configures the quality page for a conversion mode and loads the chosen entry.
  virtual void ShowPageQuality(int32_t Mode) = 0;
  // Draws the clips' layer pages to pictures for the job builder.
  virtual void GetImages() = 0;
  // Before a run whose job reads no layer pictures (the project's): only what the render reads of the
  // clips' layer documents, without drawing a picture.
  virtual void PrepareLayers() { GetImages(); }
  // The pictures the last GetImages made, one per clip.
  virtual QStringList LayerPictures() const { return {}; }
  // The name the save dialog proposes for an output of extension Ext (with its "."); empty: the
  // project's name and Ext.
  virtual QString ProposedFileName(const QString& /*Ext*/) const { return QString(); }
};
