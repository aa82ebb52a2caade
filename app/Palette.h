#pragma once
#include <QPalette>

// The application palette of a branding profile: its family (dark grey or navy) from the profile table.
QPalette setup_color(int profile);
