#include "soundfont/soundfont.h"
