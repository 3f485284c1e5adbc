/*
 * One flag holds the registration. Each change is counted before the failure switch is checked, so
 * a refused attempt raises its counter and leaves the flag as it was.
 */
#include "platform/fake/fake_login_registration.h"

#include "platform/platform_error.h"

namespace inkvale {
namespace {

void failIf(bool fail) {
    if (fail)
        throw PlatformError(QStringLiteral("log-in registration refused"));
}

} // namespace

bool FakeLoginRegistration::isRegistered() const {
    failIf(fail);
    return registered;
}

void FakeLoginRegistration::registerAtLogin() {
    ++registerCalls;
    failIf(fail);
    registered = true;
}

void FakeLoginRegistration::unregisterAtLogin() {
    ++unregisterCalls;
    failIf(fail);
    registered = false;
}

} // namespace inkvale
