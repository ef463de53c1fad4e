// The desktop program: a window on SDL, no Java VM (every call into the Java
// host is looked up, not found, and skipped).
#include "host/desktop/desktop_run.h"

int main(int argc, char** argv) { return numberzoo::runNumberZoo(argc, argv); }
