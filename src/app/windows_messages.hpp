// SPDX-License-Identifier: MIT
// Windows: where the game's messages go. A GUI program starts without a console.
#pragma once

// Standard output and error that the starter did not redirect go to the console of the program
// that started the game (Command Prompt, PowerShell) or, with none (started from Explorer),
// into one message box shown when the game ends. Call first thing in main. Returns whether
// the messages go to that box.
bool route_messages_to_console_or_box();

// How the program ends, which gives the box its icon: the information icon for what the
// player asked for (--help, --version), the error icon for a refused command line, no display
// and the runtime error, the warning icon for anything else said at an ordinary end.
void messages_end_with(int status, bool asked_for);
