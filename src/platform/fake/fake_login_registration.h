#pragma once

#include "platform/login_registration.h"

namespace inkvale {

// Log-in registration for tests: a flag, how often each change was asked for (failed attempts
// included), and a switch that makes every operation fail the way a refusing desktop does.
class FakeLoginRegistration : public LoginRegistration {
public:
    bool registered = false;
    int registerCalls = 0;
    int unregisterCalls = 0;
    bool fail = false;

    bool isRegistered() const override;
    void registerAtLogin() override;
    void unregisterAtLogin() override;
};

} // namespace inkvale
