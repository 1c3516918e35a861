#include "app/Driver.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  PlatformStart(argc, argv);
  RunQuillo();
}
