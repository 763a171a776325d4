#pragma once
// Entry of the program: one copy per user, the main window's start-up, the
// event loop.

#include <functional>

namespace ardanis {

// anbinden registers the subsystems' entry points once the application exists.
int programmStarten(int argc, char** argv, const std::function<void()>& anbinden);

} // namespace ardanis
