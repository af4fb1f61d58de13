/* Test support for hosts written in C: a headless window of the window system for an editor to open in. */
#ifndef HOST_WINDOW_H
#define HOST_WINDOW_H

#ifdef __cplusplus
extern "C" {
#endif

/* A host window on the headless backend, the size of the DTS editor; null when none can be made. */
void* hostWindowOpen(void);
/* Dispatches the messages waiting for the host's windows. */
void hostWindowPump(void);
void hostWindowClose(void* window);

#ifdef __cplusplus
}
#endif

#endif
