/*
 * Passes the list's closing on to onClose, if set.
 */
#include "app/HelpListScreen.h"

void HelpListScreen::didClose() {
    if (onClose)
        onClose();
}
