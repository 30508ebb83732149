/*
 * Hands the command line to run, which does the work.
 */
#include "app/run.h"

int main(int argc, char** argv) { velmora::lib::run(argc, argv); }
