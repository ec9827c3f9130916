#pragma once

// The game's font names (see engine::FontLibrary for what each is drawn with).
#define FONT_ZH_USE "Arial"                   // texts and names
#define FONT_ZH_USE_C "Arial-BoldMT"          // labels on the standard button pictures
#define FONT_NUM_USE "fonts/ErasBoldITC.ttf"  // numbers and times
#define FONT_NUM_USE_1 "fonts/HATTEN.ttf"
