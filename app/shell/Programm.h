#pragma once
// Entry of the program: one copy per user, the main window's start-up, the
// event loop.

namespace ardanis {

int programmStarten(int argc, char** argv);

} // namespace ardanis
