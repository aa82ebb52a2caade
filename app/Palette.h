#pragma once
#include <QPalette>

// The application palette of a branding profile: dark grey for profiles 0 and 2, navy for profile 1.
QPalette setup_color(int profile);
