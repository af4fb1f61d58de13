// A loadable library without an effect entry, for the host's load errors.
extern "C" __attribute__((visibility("default"))) int qpxNotAnEffect() { return 7; }
