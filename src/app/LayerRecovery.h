// Recovery copies: when the system ends the program (logout, shutdown), the
// unsaved changes of each layer are written as a layer file into the folder
// "Recuperacao" of the data folder, with a note of the layer's name and file.
// The next start offers each one back; taken back, the layer shows the
// recovered objects and stays marked as modified, so the user decides whether
// to save them. Either answer removes the copy.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TGlobe4;

// The folder of the recovery copies.
QString RecoveryFolder();

// Writes a recovery copy of every modified layer of the user's (the special
// layers excepted); answers the layers whose copy could not be written.
QStringList WriteRecoveryCopies(TGlobe4& globe);

// Asks, for each recovery copy, "Recuperar as alterações não salvas de
// LAYER (FILE)?"; yes puts the recovered objects into the layer (opening its
// file when the session did not). A copy whose layer cannot be found stays
// for the next start.
void OfferRecoveries(TGlobe4& globe, const std::function<bool(const QString& question)>& ask);
