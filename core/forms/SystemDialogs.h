#pragma once

// Installs the window side of the seams below the forms: the system's message, input, file
// and print dialogs behind Dialogs, and the please-wait window behind BusyNotice; Qt's own
// texts in Chinese first.
void installSystemDialogs();

// Loads Qt's Chinese translations (qtbase_zh_CN) once; false when they are not installed.
bool installQtTranslations();
