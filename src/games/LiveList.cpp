/*
 * Builds the rows before the base class handles the appearance, so that step already works with
 * fresh rows.
 */
#include "games/LiveList.h"

void LiveList::didAppear() {
    rebuild();
    ListScreen::didAppear();
}
