#include "shell/Screens.h"
#include "core/MsgBox.h"
#include "shell/Startup.h"

void installScreens()
{
    // Each screen adds its line here as it comes into being.
    installOwnMessageBox();
}
