#pragma once

namespace inkvale {

// Whether the program starts when the user logs in. Each operation throws PlatformError when
// the desktop refuses it.
class LoginRegistration {
public:
    virtual ~LoginRegistration() = default;

    virtual bool isRegistered() const = 0;
    virtual void registerAtLogin() = 0;
    virtual void unregisterAtLogin() = 0;
};

} // namespace inkvale
