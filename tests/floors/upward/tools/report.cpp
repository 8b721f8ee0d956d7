#include "toolkit/window.h"
#include "usage/record_reader.h"
#include "recorder/dos_name.h"
