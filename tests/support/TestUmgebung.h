#pragma once
// Every test process runs offscreen with its own configuration, runtime and
// temporary folders; TestMain sets them up before anything reads them.

#include <QString>

namespace ardanis::test {

// The isolated base folder of this test process.
QString testOrdner();
// Removes the whole configuration folder (a fresh user).
void konfigurationLeeren();

} // namespace ardanis::test
