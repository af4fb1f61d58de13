// The standard's 512-tap prototypes of the 32-band QMF bank (c[511 - n] = -c[n]).
#pragma once

constexpr int kQmfTaps = 512;
extern const double kQmfNonPerfect[kQmfTaps];  // non-perfect reconstruction
extern const double kQmfPerfect[kQmfTaps];     // perfect reconstruction, as tabulated
