#pragma once
// Names shared by the Windows resource file and the program: plain macros, as the resource
// compiler reads this header too.

// String 101: the text of the menu item that opens the About box.
#define TEMBROLA_ABOUT_ITEM 101
#define TEMBROLA_ABOUT_ITEM_TEXT "&A propos de Tembrola..."
