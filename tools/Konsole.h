#pragma once
// Questions of the chart for command-line tools: messages go to standard
// error, every question is answered with its default.

#include "Prompts.h"

namespace ardanis {

PromptService& konsolenPrompts();

} // namespace ardanis
