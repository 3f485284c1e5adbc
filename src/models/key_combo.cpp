/*
 * Both functions ignore their text and answer nullopt, so no combination parses.
 */
#include "models/key_combo.h"

namespace inkvale {

std::optional<ParsedKeyCombo> parseKeyCombo(const QString&) {
    return std::nullopt;
}

std::optional<Key> stringToKey(const QString&) {
    return std::nullopt;
}

} // namespace inkvale
