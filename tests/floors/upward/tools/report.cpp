#include "recorder/dos_name.h"
#include "toolkit/window.h"
#include "usage/record_reader.h"
