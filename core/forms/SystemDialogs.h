#pragma once

// Installs the window side of the seams below the forms: the system's message, input, file
// and print dialogs behind Dialogs, and the please-wait window behind BusyNotice.
void installSystemDialogs();
