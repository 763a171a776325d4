#pragma once
// Export of a data set as HDF5: a dataset of times (seconds since 1970 UTC,
// float64), one per channel (float64, chunked and compressed, special
// values as NaN) with the special values' codes in an integer dataset
// beside it, and attributes for what the data are. The file is made in
// memory and then written to any device, so that it reaches a pipe or a
// terminal as well as a file.

#include "Datensatz.h"

#include "Anzeigezone.h"

#include <QIODevice>
#include <QString>

namespace ardanis {

struct HdfKontext {
    QString produkt;     // program and version that wrote the file
    QString quelle;      // the data's source (file or window)
    // The zone start_time is given in and time_zone names.
    Anzeigezone zone = anzeigezone();
};

// Whether a target's name asks for HDF5 (.h5, .hdf5, .he5).
bool istHdfEndung(const QString& pfad);

// Writes the whole export; 0 or a run-time error number.
int hdfExportieren(const Datensatz& d, const HdfKontext& k, QIODevice& ziel);

} // namespace ardanis
