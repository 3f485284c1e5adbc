/*
 * Returns the version text that the build supplies as INKVALE_VERSION.
 */
#include "base/version.h"

namespace inkvale {

QString programVersion() {
    return QStringLiteral(INKVALE_VERSION);
}

} // namespace inkvale
