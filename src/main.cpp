/*
 * Hands the command line to velkMain and returns its result as exit code.
 */
#include "velkMain.h"

int main(int argc, char** argv)
{
    return velkMain(argc, argv);
}
