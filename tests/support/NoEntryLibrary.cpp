// A library that loads but has neither effect entry.
extern "C" __attribute__((visibility("default"))) int notAnEffect() {
    return 0;
}
