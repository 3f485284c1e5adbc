#pragma once

class QScrollBar;

namespace inkvale {

// A thin bar inside a card's rounded edge, in the theme's own shade, rather than the platform's
// bar with arrows (white whatever the theme).
void styleThinScrollBar(QScrollBar* bar, bool dark);

} // namespace inkvale
