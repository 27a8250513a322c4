/*
 * Embeds an image as characters; the length excludes the terminating zero.
 */
#include "msc1211.h"

char const g_ab4170AMApp[] =
#include "amfirmware.inc"
    ;
unsigned int const g_ui4170AMAppLength = sizeof(g_ab4170AMApp) - 1;
