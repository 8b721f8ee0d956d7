#include "usage/chooser.h"

#include <string>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "shell/startup.h"
