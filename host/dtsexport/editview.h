// dtsexport --edit: the export settings' "EncoderView" (the DTS effect's editor) in a window.
#pragma once

#include <iosfwd>

#include "enterkey.h"
#include "ipluginterfaces.h"

// Shows the settings' effect editor in an X11 window until the user closes it or presses Enter
// where enter reads; false with a message in err when there is no display or no view.
bool editEncoderView(Corvane::IAudioCodecSettings* settings, std::ostream& err, EnterKey& enter);
