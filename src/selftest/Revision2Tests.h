#pragma once

class SelfTester;

// Which typed characters the games accept, and saves validated before they
// are written (a bad snapshot never replaces a good save; a bad file found at
// load time is moved aside, never deleted).
namespace Revision2Tests {

void run(SelfTester& t);

} // namespace Revision2Tests
