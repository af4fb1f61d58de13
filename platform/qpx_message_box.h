// Stand-in for the system-modal message box of the platform: the text goes to the error stream.
#pragma once

void qpxShowSystemModalMessage(const char* text, const char* caption);
