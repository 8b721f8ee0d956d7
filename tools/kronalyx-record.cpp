// kronalyx-record: the recorder. Runs a command and files its use, or watches programs and
// files each of their uses, as records of NAME.KXD in the data directory of drive C.

#include "recorder/recorder_main.h"

int main(int argc, char** argv) {
  kx::SystemClock clock;
  return kx::RecorderMain(argc, argv, clock);
}
