#pragma once
// Registers the bus library, the fast link and their dialogs with the main
// window, and the program's settings as the source of a port's additional
// delay.

namespace ardanis {

void busAnbinden();
void linkAnbinden();

} // namespace ardanis
