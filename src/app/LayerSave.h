// Saving a layer: "Salvar" writes the layer file at once, through a temporary
// file that replaces the old one only when complete, and the layer then reads
// its objects from the new file. The file's previous version is kept as a
// backup in the program's data folder.
//
// Backups are named after the file they keep (its name up to the first "."
// and a short digest of its full path), so two layers whose names share that
// first part never share a backup. A layer read from a shapefile or a MIF
// file is saved as a layer file the user names: the source's own reader could
// not read layer-file data, so the source itself is never written.
#pragma once

#include <QString>
#include <vector>

class TGlobeLayer;
class TGlobePresenter;

// The absolute name of the file a layer reads; empty when it reads none.
QString LayerSourceFile(const TGlobeLayer& layer);
// The layer file a layer reads, which "Salvar" writes; empty when it reads a
// shapefile, a MIF file or no file at all.
QString LayerFileOf(const TGlobeLayer& layer);
// The layer file suggested for a layer read from a shapefile or MIF file
// ("paises.shp" -> "paises.lyr" beside it); empty without a source file.
QString SuggestedLayerFile(const TGlobeLayer& layer);
QString BackupFileName(const QString& layerFile);
// The presenters of the layer that none of its objects uses: the layer file
// keeps only the presenters its objects use, so a save drops these.
std::vector<const TGlobePresenter*> UnusedPresenters(TGlobeLayer& layer);

// Writes the layer into the layer file, keeping the file's previous version
// as its backup; the layer then reads from the new file and takes its name.
// Raises EGlobeException when the backup or the file cannot be written; the
// file and the layer are then as they were.
void SaveLayerFile(TGlobeLayer& layer, const QString& file);
