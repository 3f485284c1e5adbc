#pragma once

#include <QString>

namespace inkvale {

// The program's version, from the one place it is kept (the CMake project's VERSION): the About
// tab, `inkvale --version`, crash reports and the package all say the same.
QString programVersion();

} // namespace inkvale
