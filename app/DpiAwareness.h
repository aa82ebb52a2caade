#pragma once

// Declares the process DPI-aware on Windows 8 and later, before any window exists. Elsewhere, and
// wherever the call is unavailable, it does nothing; it never stops the start.
void make_dpi_aware();
