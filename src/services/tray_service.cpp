#include "services/tray_service.h"

namespace inkvale {

TrayService& TrayService::instance() {
    static TrayService* service = new TrayService; // lives as long as the process
    return *service;
}

void TrayService::init() {}

void TrayService::updateContextMenuState(bool toolbarCollapsed, bool toolbarHorizontal) {
    m_toolbarCollapsed = toolbarCollapsed;
    m_toolbarHorizontal = toolbarHorizontal;
}

} // namespace inkvale
