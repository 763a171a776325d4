#pragma once
// An adapter whose recording outlived its receiver (the program or the
// command was killed, the machine stalled) goes on streaming at the fast
// link's speed and answers nothing on the bus: a search would call it
// missing until it is unplugged. Before an adapter is given up for lost, the
// port is listened to at the fast link's speed; frames there are a running
// recording, which gets the stop command and is drained until the line
// falls silent. The bus port must be closed meanwhile.

#include <chrono>
#include <cstdint>

namespace ardanis {

struct LaufendeAufnahme {
    bool gefunden = false; // frames of a recording came (and it was stopped)
};

// Listens for at most `horchen` (a recording sends at least one frame a
// cycle; cycles up to a second are heard with the default).
LaufendeAufnahme laufendeAufnahmeStoppen(int16_t port,
                                         std::chrono::milliseconds horchen = std::chrono::milliseconds(1500));

// The search's question to bus address 1 (function 12) on the open bus port
// `port`. When no adapter answers, a recording left running is looked for
// and stopped, the bus port opened again and the question asked again.
struct Suchantwort {
    int16_t ergebnis = 0;    // of the (last) question
    int16_t oeffnen = 0;     // < 0: the bus port could not be opened again (closed)
    int32_t id = 0;
    bool adapter = false;    // an answer whose ID is an adapter's
    bool aufnahmeGestoppt = false;
};
Suchantwort adapterFragen(int16_t port);

} // namespace ardanis
