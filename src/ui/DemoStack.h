#pragma once

// The first screens of the program, shown by a normal start: a menu that opens
// a passage, a prompt and a word board, and changes the colour scheme, the
// text size and the moving letters. Call once, with the application object
// made; returns the event loop's exit code.
namespace DemoStack {
int run();
}
