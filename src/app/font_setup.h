#pragma once

#include <QString>

// Loads the fonts shipped in the "fonts" folder beside the program and makes Noto Sans SC the
// font of every text. Returns the family in use; a missing font is logged and the system's
// default stays.
QString setUpApplicationFonts();
