/*
 * Ties the weak handles to the host's lifetime through a shared pointer that deletes nothing.
 */
#include "games/GameHost.h"

GameHost::GameHost()
    : anchor_(this, [](GameHost*) {}) {}

GameHost::~GameHost() = default;
