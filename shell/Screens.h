#pragma once

// Installs the program's own screens into start-up and the dialog seam: the message box,
// the account-set chooser, the server settings, the login and the main window.
void installScreens();
