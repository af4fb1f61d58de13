// Standard input of the hosts that show a window: a line typed there closes the window.
#pragma once

namespace hostconsole {

// True once a line came on standard input. An input that ends (or was never open) clears inputOpen
// and is not taken as a line, so a host started without a terminal keeps its window.
bool enterPressed(bool& inputOpen);

}  // namespace hostconsole
