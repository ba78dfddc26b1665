/*
 * Creates the application object and returns Startup's result as exit code.
 */
#include "shell/Startup.h"

#include "core/forms/Application.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    return Startup::run(app);
}
