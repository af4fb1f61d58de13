// Standard input of the hosts that show a window: a line typed there closes the window.
#pragma once

namespace hostconsole {

// True once a line came on standard input. An input that ends (or was never open) clears inputOpen
// and is not taken as a line, so a host started without a terminal keeps its window.
bool enterPressed(bool& inputOpen);
// The same from another descriptor (a terminal opened for it); none below 0.
bool enterPressed(int fd, bool& inputOpen);

}  // namespace hostconsole
