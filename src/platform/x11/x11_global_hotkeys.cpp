#include "platform/x11/x11_global_hotkeys.h"
