/*
 * Passes the command line to rotavistaMain() and returns its exit code.
 */
#include "app/wzstartup.h"

int main(int argc, char **argv)
{
    return rotavistaMain(argc, argv);
}
