#include "app/run.h"

int main() { velmora::lib::run(); }
