// What a top-level form dialog and a notebook share: the modal run over its
// owner's window, centring on the owner, and the tear-down that ends a run,
// hides the window and, when marked, deletes the object once the caller's
// handler has returned. Private to the kit.
#pragma once

class zWindow;

namespace kit {

// Runs the window modally over its owner's window; answers the result.
int runOwnedModal(zWindow& w);
// Centred on the owner's window, or on the screen without an owner.
void centreOnOwner(zWindow& w);
// Ends a running modal run of the window with result (a destructor's last word).
void endRunOf(const zWindow& w, int result);
// destroyWindow: once only (destroyed is the window's flag); ends a modal run
// with result, hides the window and, with deleteWidget, deletes it later;
// with deleteObject the window object deletes itself later.
void tearDown(zWindow& w, bool& destroyed, int result, bool deleteWidget, bool deleteObject);

}  // namespace kit
