#include <toolkit/window.h>

#include <vector>

#include "platform/terminal/terminal_machine.h"
#include "usage/record_reader.h"
