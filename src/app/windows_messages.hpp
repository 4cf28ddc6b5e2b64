// SPDX-License-Identifier: MIT
// Windows: where the game's messages go. A GUI program starts without a console.
#pragma once

// Standard output and error that the starter did not redirect go to the console of the program
// that started the game (Command Prompt, PowerShell) or, with none (started from Explorer),
// into one message box shown when the game ends. Call first thing in main.
void route_messages_to_console_or_box();
