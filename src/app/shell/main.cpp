/*
 * Hands the command line to the application's Main and returns its exit status.
 */
#include "shell/AppMain.h"

int main(int argc, char** argv)
{
    return qinglan::app::Main(argc, argv);
}
