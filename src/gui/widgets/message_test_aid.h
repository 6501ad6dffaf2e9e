#pragma once

// A test aid for runs of the whole program in a test: every message is
// written to standard error and answered with its first button, without a
// window. Only main() turns it on, and only when the test asks for it.

namespace nupera::ui {

// The variable a test sets to 1 in the program's environment.
inline constexpr char kMessagesToStandardErrorVariable[] = "NUPERA_TEST_AID_MESSAGES_TO_STDERR";

void answerMessagesOnStandardError();

}  // namespace nupera::ui
