// appletMain, the applet's main routine: the console log in console mode,
// the version banner, the main dialog and the message loop it runs until
// the dialog closes.
#pragma once

class zApp;

// The banner as the library keeps it: a what-string marker, then the text.
extern const char kVersionBanner[];

void appletMain(zApp* application);
