#pragma once

// The program's font for every widget: Inter from the resources at 14 points, unhinted and
// antialiased, as the windows are laid out for it. False when the font cannot be loaded; the
// platform's font then stays.
bool applyApplicationFont();
