#include "screens/tray_menu_updater.h"
